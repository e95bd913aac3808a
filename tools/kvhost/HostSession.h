#pragma once
// Loading the module into the reference host for a subcommand, with the
// failure roads the global options ask for, and shutting it down.
#include <iosfwd>
#include <optional>
#include <string>

#include "Commands.h"
#include "kvhost/Module.h"

namespace kvtool {

class HostSession {
public:
  /// Resets the host and applies the failure options.
  explicit HostSession(const GlobalOptions& options);

  /// The module's path: --module, or TandrelImport.so next to the program.
  std::string ModulePath() const;

  /// Loads the module and calls its entry point. Prints what goes wrong to err;
  /// answers false when the module could not be loaded or its entry point failed.
  bool Start(std::ostream& out, std::ostream& err);
  const kvhost::LoadedModule& Module() const { return *mModule; }
  int32_t EntryResult() const { return mEntryResult; }

  /// Runs the death hooks and reports to out anything left held; answers true
  /// when the shutdown was clean.
  bool Shutdown(std::ostream& out);

  /// Prints the texts the host showed since the last call (reports).
  void PrintReports(std::ostream& out);

  static constexpr KVGP_PluginID kPluginID = 1;

private:
  const GlobalOptions& mOptions;
  std::optional<kvhost::LoadedModule> mModule;
  int32_t mEntryResult = 0;
  std::size_t mReportsShown = 0;
};

}  // namespace kvtool
