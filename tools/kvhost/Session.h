#pragma once
// One run of the module in the reference host, the same for every command:
// the host is reset and given the failure roads of the global options, the
// command prepares the host, the module is loaded and its entry point called,
// the command runs, and then the end-of-run checks (the texts the module
// showed, the brackets it must have closed, its shutdown and what it left
// held) decide the exit status together with what the command found.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "Commands.h"
#include "InfoPanel.h"
#include "kvgp/KVGP.h"
#include "kvhost/Module.h"

namespace kvtool {

class Session;

/// What a command does in its session; every step may be left out.
struct SessionSteps {
  /// Before the module is loaded (the host project the command starts from).
  /// Answers false, after a Fail, to end the run there.
  std::function<bool(Session&)> prepare;
  /// Once the module's file is loaded, before its entry point runs.
  std::function<void(Session&)> loaded;
  /// With the module started: its entry point answered 0.
  std::function<void(Session&)> run;
  /// In place of run when the entry point failed.
  std::function<void(Session&)> failedStart;
  /// The file the command hands the module, named with the project library's
  /// reason when the library refuses it.
  std::string input;
  /// The texts the host shows and the shutdown report go to standard output,
  /// the shutdown report also when clean (a command that describes the
  /// module); otherwise they go to standard error, the report only when the
  /// shutdown was not clean.
  bool transcriptOnOutput = false;
};

/// Runs one session and answers its exit status.
int RunSession(const GlobalOptions& options, const SessionSteps& steps);

class Session {
public:
  static constexpr KVGP_PluginID kPluginID = 1;

  /// Standard output: what the command produces.
  std::ostream& Out() const;
  /// Where diagnostics and the host's texts go.
  std::ostream& Transcript() const;

  /// Prints "kvhost: message" to standard error; the run answers 1.
  void Fail(const std::string& message);
  /// Prints "kvhost: message" on standard error without failing the run.
  void Note(const std::string& message);
  /// Loads the host project a command starts from (JSON); fails the run,
  /// saying why, when it cannot.
  bool LoadHostProject(const std::string& path);
  /// The run answers 1; what went wrong was printed already.
  void MarkFailed() { mFailed = true; }
  bool Failed() const { return mFailed; }

  /// The module's path: --module, or TandrelImport.so next to the program.
  std::string ModulePath() const;
  /// The loaded module (valid from the loaded step on).
  const kvhost::LoadedModule& Module() const { return *mModule; }
  int32_t EntryResult() const { return mEntryResult; }

  /// The info panel's printer (a live line on a terminal).
  InfoPanel& Panel() { return mPanel; }

  /// Runs the update-menu hooks, then the command the module put into menu,
  /// as the host does when the user chooses it, and prints what the module
  /// showed. Fails the run when there is no such command, when no hook
  /// handled it or when it answered an error; answers whether it ran clean.
  bool RunMenuCommand(KVGP_MenuID menu, const std::string& what);

  /// Prints the texts the module and the host showed since the last call.
  void PrintReports();
  /// Prints why the project library refused the last project file or
  /// exchange text the module gave it, once a session, below the module's
  /// text (RunMenuCommand and the end of the run call it).
  void PrintLoadDiagnostic();

private:
  friend int RunSession(const GlobalOptions& options, const SessionSteps& steps);
  Session(const GlobalOptions& options, const SessionSteps& steps);

  bool ApplyFailureOptions();
  bool Start();
  void CheckBrackets();
  void Shutdown();
  void PrintHostLog();

  const GlobalOptions& mOptions;
  const SessionSteps& mSteps;
  std::optional<kvhost::LoadedModule> mModule;
  int32_t mEntryResult = 0;
  bool mFailed = false;
  std::size_t mReportsShown = 0;
  std::size_t mHostReportsShown = 0;
  bool mDiagnosticShown = false;
  InfoPanel mPanel;
};

}  // namespace kvtool
