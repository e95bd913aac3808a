// kvhost: the reference host on the command line. It loads the module the way
// the host does and drives it through its suites and hooks.
#include <iostream>

#include "Commands.h"

namespace kvtool {

std::vector<std::pair<std::string, CommandSetup>>& RegisteredCommands() {
  static std::vector<std::pair<std::string, CommandSetup>> commands;
  return commands;
}

CommandRegistration::CommandRegistration(const char* name, CommandSetup setup) {
  RegisteredCommands().emplace_back(name, std::move(setup));
}

}  // namespace kvtool

int main(int argc, char** argv) {
  CLI::App app{"kvhost: the reference host for plug-in modules"};
  app.require_subcommand(1);
  kvtool::GlobalOptions options;
  options.programPath = argc > 0 ? argv[0] : "kvhost";
  app.add_option("--module", options.modulePath, "the module to load (default: TandrelImport.so next to kvhost)");
  app.add_option("--without-suite", options.withoutSuites, "a suite the host does not offer (repeatable)")
      ->allow_extra_args(false);
  app.add_option("--fail-call", options.failCall, "the N-th host call answers an error code");
  app.add_option("--fail-code", options.failCode, "the code that failing calls answer (default 1)");
  app.add_option("--fail-procedure", options.failProcedures,
                 "every call of a host procedure answers an error: NAME or NAME=CODE, e.g. String.RegisterTable=7")
      ->allow_extra_args(false);
  int exitCode = 0;
  for (auto& [name, setup] : kvtool::RegisteredCommands()) setup(app, options, exitCode);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version answer 0; a command line that is off answers 2.
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  } catch (const std::exception& e) {
    std::cerr << "kvhost: " << e.what() << "\n";
    return 1;
  }
  return exitCode;
}
