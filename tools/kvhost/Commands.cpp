// The registry of subcommands, the options they all share and what they
// check alike.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>

#include "Commands.h"
#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"

namespace kvtool {

// The list is made on the first call. A CommandRegistration constructed while another source file
// initializes its globals therefore finds it ready, whichever file comes first. The entries keep
// the order of registration.
std::vector<std::pair<std::string, CommandSetup>>& RegisteredCommands() {
  static std::vector<std::pair<std::string, CommandSetup>> commands;
  return commands;
}

// Constructing an object is what registers a command. Names are not compared, so two registrations
// of one name give two entries.
CommandRegistration::CommandRegistration(const char* name, CommandSetup setup) {
  RegisteredCommands().emplace_back(name, std::move(setup));
}

namespace {

// A failing call's code: a 32-bit number other than 0 (0 would inject nothing).
std::string ParseCode(const std::string& text, int32_t* code) {
  std::size_t used = 0;
  long long value = 0;
  try {
    // stoll reads as far as it can and used says how far that was: "7x" stops after 1 of 2
    // characters and is refused below. Text without a number, or one too large for long long,
    // throws and ends with used at 0. The wide type lets 3000000000 be read and then refused by
    // the range check.
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    return "the code \"" + text + "\" is not a 32-bit number";
  // The code is stored only after this last check, so a refused text leaves the caller's value
  // alone. As elsewhere in these helpers, an empty string means success and any other is the
  // message.
  if (value == 0) return "the code 0 would make nothing fail";
  *code = static_cast<int32_t>(value);
  return std::string();
}

// Why a file that should be a host project is not one it can read, when it
// is a Tandrel project (an XML text): what it is and how to import it; empty
// for any other file.
std::string TandrelProjectInstead(const std::string& path) {
  // A host project is a JSON object; a Tandrel project is XML, so its first
  // character that is not white space is '<'.
  std::ifstream in(path, std::ios::binary);
  // Skips white space up to the first other character. The cast is needed because isspace is
  // undefined for a negative char, which a byte above 0x7F can be.
  char c = 0;
  while (in.get(c) && std::isspace(static_cast<unsigned char>(c))) {
  }
  // The stream has failed here if the file could not be opened, is empty or holds nothing but
  // white space. The caller then keeps the error it already had.
  if (!in || c != '<') return std::string();
  return "a Tandrel project, not a host project (JSON); kvhost import " + path +
         " --save HOST.json imports it into one";
}

// Quotes the names and puts commas between them, as in "A", "B". An empty list gives an empty
// text.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
  return text;
}

}  // namespace

// Splits at the first '=': "String.RegisterTable=7" gives the name and the code 7, and a text
// without '=' keeps defaultCode. Both results are written before the name is checked, so they mean
// something only if the answer is empty. "NAME=" is refused, because an empty code is no number.
std::string ParseFailProcedure(const std::string& text, int32_t defaultCode, std::string* name, int32_t* code) {
  const auto eq = text.find('=');
  *name = text.substr(0, eq);
  *code = defaultCode;
  if (!kvhost::Host::IsProcedure(*name))
    return "\"" + *name + "\" is not a procedure of the host (for instance \"String.RegisterTable\"; kvhost --calls lists those a run makes)";
  return eq == std::string::npos ? std::string() : ParseCode(text.substr(eq + 1), code);
}

// Tells whether a path can name an input file, and answers an empty string if so. stat follows
// symbolic links, so a link to a folder is reported as a folder. The file is not opened, so
// reading it may still fail.
std::string InputFileProblem(const std::string& path) {
  struct stat info {};
  if (path.empty()) return "no file named";
  if (::stat(path.c_str(), &info) != 0) return "no such file";
  if (S_ISDIR(info.st_mode)) return "a folder, not a file";
  return std::string();
}

std::string LoadHostProjectFile(const std::string& path) {
  // Loading is tried only if the path itself is in order. When either step fails, the look at the
  // first character may replace a parser's message by one that says how to import the file. For a
  // missing file that look finds nothing and the first error stands.
  std::string error = InputFileProblem(path);
  if (error.empty() && kvhost::model::LoadProjectFile(path, &error)) return std::string();
  if (const std::string instead = TandrelProjectInstead(path); !instead.empty()) error = instead;
  return error;
}

// CLI11 takes a non-empty answer as the error to show and "OUT" as the description in the help.
// Whether the target can be written is not checked here.
CLI::Validator NamedTarget() {
  return CLI::Validator(
      [](std::string& text) { return text.empty() ? std::string("the target file has no name") : std::string(); },
      "OUT");
}

// The options are bound by reference, so the GlobalOptions object must outlive the parsing, which
// fills it. The repeatable options refuse extra arguments: one use takes one value, and the words
// after it stay free for the subcommand.
void AddGlobalOptions(CLI::App& app, GlobalOptions& options) {
  app.add_option("--module", options.modulePath, "the module to load (default: TandrelImport.so next to kvhost)");
  app.add_option("--without-suite", options.withoutSuites, "a suite the host does not offer (repeatable)")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](std::string& name) {
            // The host is asked while an argument is being checked, so nothing happens here for a
            // run without this option.
            const auto offered = kvhost::Host::Get().OfferedSuiteNames();
            if (std::find(offered.begin(), offered.end(), name) != offered.end()) return std::string();
            return "\"" + name + "\" is not a suite the host offers; it offers " + Joined(offered);
          },
          "SUITE"));
  app.add_option("--fail-call", options.failCall, "the N-th host call answers an error code (N from 1)")
      ->check(CLI::Range(uint64_t(1), std::numeric_limits<uint64_t>::max() / 2, "N"));
  app.add_option("--fail-code", options.failCode, "the code that failing calls answer (default 1)")
      ->check(CLI::Validator(
          [](std::string& text) {
            // The validator only judges the text and drops the number. Storing the value in
            // options is left to CLI11.
            int32_t code = 0;
            return ParseCode(text, &code);
          },
          "CODE"));
  app.add_option("--fail-procedure", options.failProcedures,
                 "every call of a host procedure answers an error: NAME or NAME=CODE, e.g. String.RegisterTable=7")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](std::string& text) {
            // Name and code are thrown away again, and the default of 1 just fills the parameter.
            // The options keep the text as given, so whoever applies them has to split it once
            // more.
            std::string name;
            int32_t code = 0;
            return ParseFailProcedure(text, 1, &name, &code);
          },
          "NAME[=CODE]"));
  app.add_flag("--calls", options.calls, "print how many host calls the run made, by procedure (on standard error)");
  app.add_flag("--verbose", options.verbose,
               "print the host's log of what failed: each injected error with its call number and procedure, and "
               "each call the host refused with its code");
  app.add_option("--call-log", options.callLog, "write every host call of the run, in order, to this file");
}

}  // namespace kvtool
