// kvhost: the reference host on the command line. It loads the module the way
// the host does and drives it through its suites and hooks.
#include <iostream>

#include "Commands.h"

namespace {
// The first argument that is neither an option nor an option's value.
std::string FirstWord(const CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-", 0) != 0) return arg;
    if (arg.find('=') != std::string::npos) continue;
    const CLI::Option* option = app.get_option_no_throw(arg);
    if (option && option->get_expected_min() > 0) ++i;  // its value follows
  }
  return std::string();
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"kvhost: the reference host for plug-in modules"};
  app.require_subcommand(0, 1);
  kvtool::GlobalOptions options;
  kvtool::AddGlobalOptions(app, options);
  int exitCode = 0;
  std::string names;
  for (auto& [name, setup] : kvtool::RegisteredCommands()) {
    setup(app, options, exitCode);
    names += (names.empty() ? "" : ", ") + name;
  }
  // The shared options are taken after the subcommand as well.
  for (CLI::App* sub : app.get_subcommands({})) sub->fallthrough();
  try {
    app.parse(argc, argv);
    if (app.get_subcommands().empty()) {
      std::cerr << "kvhost: a command is required: " << names << " (kvhost --help tells more)\n";
      return kvtool::kExitBadCommandLine;
    }
  } catch (const CLI::ParseError& e) {
    // Words left over before any subcommand: the first one is not a command.
    if (app.get_subcommands().empty() && dynamic_cast<const CLI::ExtrasError*>(&e)) {
      std::cerr << "kvhost: \"" << FirstWord(app, argc, argv) << "\" is not a command; the commands are " << names
                << " (kvhost --help tells more)\n";
      return kvtool::kExitBadCommandLine;
    }
    // --help answers 0; a command line that is off answers 2.
    const int status = app.exit(e);
    return status == 0 ? kvtool::kExitDone : kvtool::kExitBadCommandLine;
  } catch (const std::exception& e) {
    std::cerr << "kvhost: unexpected failure: " << e.what() << "\n";
    return kvtool::kExitReported;
  }
  return exitCode;
}
