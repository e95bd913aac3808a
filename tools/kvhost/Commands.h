#pragma once
// The subcommands of kvhost. Each lives in its own file under commands/ and
// registers itself with a static CommandRegistration.
#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace kvtool {

/// The options every subcommand shares.
struct GlobalOptions {
  std::string modulePath;                 // empty: next to the program
  std::vector<std::string> withoutSuites; // suites the host withholds
  uint64_t failCall = 0;                  // the N-th host call fails (0: none)
  int32_t failCode = 1;                   // what that call answers
  std::vector<std::string> failProcedures; // "Name" or "Name=code": every call of it fails
  std::string programPath;                // argv[0]
};

/// Adds a subcommand to the application; its callback sets *exitCode.
using CommandSetup = std::function<void(CLI::App& app, GlobalOptions& options, int& exitCode)>;

struct CommandRegistration {
  CommandRegistration(const char* name, CommandSetup setup);
};

/// Every registered subcommand, in registration order.
std::vector<std::pair<std::string, CommandSetup>>& RegisteredCommands();

}  // namespace kvtool
