#pragma once
// The subcommands of kvhost. Each lives in its own file under commands/ and
// registers itself with a static CommandRegistration; one that drives the
// module runs through RunSession (Session.h), which starts it, shuts it down
// and checks the end of the run the same way for every command.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvtool {

/// kvhost's exit statuses.
enum ExitStatus : int {
  kExitDone = 0,            // the command did what was asked
  kExitReported = 1,        // the module or the host reported an error, or the run did not end clean
  kExitBadCommandLine = 2,  // the command line is off
};

/// The options every subcommand shares (given before or after the subcommand).
struct GlobalOptions {
  std::string modulePath;                   // empty: next to the program
  std::vector<std::string> withoutSuites;   // suites the host withholds
  uint64_t failCall = 0;                    // the N-th host call fails (0: none)
  int32_t failCode = 1;                     // what that call answers
  std::vector<std::string> failProcedures;  // "Name" or "Name=code": every call of it fails
  bool calls = false;                       // print the host calls by procedure at the end
  bool verbose = false;                     // print what failed in the host: injected errors, refused calls
  std::string callLog;                      // write every host call, in order, to this file
};

/// Adds a subcommand to the application; its callback sets *exitCode.
using CommandSetup = std::function<void(CLI::App& app, GlobalOptions& options, int& exitCode)>;

struct CommandRegistration {
  CommandRegistration(const char* name, CommandSetup setup);
};

/// Every registered subcommand, in registration order.
std::vector<std::pair<std::string, CommandSetup>>& RegisteredCommands();

/// Splits "NAME" or "NAME=CODE" of --fail-procedure; the code is defaultCode
/// when none is given. Answers an explanation when the text is off.
std::string ParseFailProcedure(const std::string& text, int32_t defaultCode, std::string* name, int32_t* code);

/// Why a file a command reads cannot be read ("no such file", "a folder, not
/// a file"); empty when it is there.
std::string InputFileProblem(const std::string& path);

/// Refuses an empty file name for a file a command writes (an empty target
/// is a command-line error, not a request for standard output).
CLI::Validator NamedTarget();

/// Reads the host project JSON at path into the open project; empty when it
/// did, else why not: the file's problem, the reader's refusal, or, for a
/// Tandrel project, what it is and how to import it.
std::string LoadHostProjectFile(const std::string& path);

/// Adds the shared options to the application, with the checks that refuse
/// what the host does not know (a suite, a procedure, a code, call 0).
void AddGlobalOptions(CLI::App& app, GlobalOptions& options);

}  // namespace kvtool
