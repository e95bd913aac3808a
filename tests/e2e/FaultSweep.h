#pragma once
// The fault sweep: a road is one thing a user does through the module, from
// the module's start in the reference host to its shutdown. The sweep runs a
// road once cleanly, counting the host calls it makes, then again with the
// k-th call failing for every k, and once with each suite it acquires
// withheld. Every run is held to the same checks: nothing leaves the module
// as an exception, a failure is reported exactly once (or is one the module
// is meant to pass over, and then the road's result is the clean one), the
// undo group and the quiet-error bracket are closed, every suite, handle and
// string table the module took is given back, and nothing the host project
// held before the run is lost.
//
// The module is loaded in this process the way the host program loads it,
// and each run starts from a freshly reset host.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kvgp/KVGP.h"

namespace sweep {

/// How a run is made to fail.
struct Fault {
  enum class Kind { kNone, kFailCall, kWithholdSuite } kind = Kind::kNone;
  uint64_t call = 0;   // kFailCall: the k-th host call of the run (1 = the first)
  std::string suite;   // kWithholdSuite
  std::string Text() const;
};

/// What the road's command did.
struct CommandOutcome {
  bool ran = false;      // the command was in its menu, with a hook behind it, and was run
  KVGP_Err result = 0;   // what the hooks answered
  bool handled = false;  // whether a hook said it handled the command
  bool disabled = false; // the command is in its menu but was not enabled, so it cannot be chosen
};

/// What one run left behind.
struct RunRecord {
  KVGP_Err entryResult = 0;
  CommandOutcome command;
  KVGP_Err deathResult = 0;
  // What the module showed through the host, counted for each phase of the run.
  std::vector<std::string> reports;
  std::size_t startReports = 0, commandReports = 0, shutdownReports = 0;
  // Host calls made by each phase.
  uint64_t startCalls = 0, commandCalls = 0, shutdownCalls = 0;
  std::string failedProcedure;  // the procedure whose call was made to fail
  std::string projectBefore;    // the host project (JSON) as the road's setup left it
  std::string projectAfter;     // ... and after the command
  std::string result;           // what the road produced, compared with the clean run
  std::vector<std::string> suitesAcquired;
  std::vector<std::string> problems;  // broken rules, one line each
};

/// A road of the sweep: a row of the table.
struct Road {
  std::string name;
  /// Prepares the host before the module starts: the open project, the
  /// dialogs' answers, files on disk.
  std::function<void()> setup;
  /// Runs the road once the module has started (RunMenuCommand below does
  /// for a menu command).
  std::function<CommandOutcome()> run;
  /// What the road produced, read after the run (before the shutdown).
  std::function<std::string()> result;
  /// Further checks of the road for one run against the clean run; each
  /// broken rule is a line in problems.
  std::function<void(const RunRecord& clean, const RunRecord& run, std::vector<std::string>& problems)> checks;
  /// A difference from the clean run that the road is designed to pass over
  /// in silence (null: none is).
  std::function<bool(const RunRecord& clean, const RunRecord& run)> designedSilentLoss;
  /// Items of the host project the road is meant to change (a paste's
  /// composition): they must stay, but may differ after the run.
  std::set<int64_t> changedByDesign;
  /// Known failures not mended yet: a run whose failed procedure is named
  /// here (or "without SUITE") may break the rules; it is counted apart in
  /// the summary. A full sweep in which no run fails there any more fails,
  /// so that the entry leaves the table once it is mended.
  std::vector<std::string> knownFailures;
};

/// Runs the road once under the fault.
RunRecord RunRoad(const Road& road, const Fault& fault);

/// Checks a run against the clean run: the problems it has (none when it passed).
std::vector<std::string> Judge(const Road& road, const RunRecord& clean, const RunRecord& run, const Fault& fault);

/// Whether a run that passed gave another result than the clean run, silently,
/// as the road is designed to (its designedSilentLoss).
bool ChangedByDesign(const Road& road, const RunRecord& clean, const RunRecord& run);

/// The figures of one road's sweep.
struct SweepSummary {
  std::string road;
  uint64_t cleanCalls = 0;
  std::size_t failurePoints = 0;  // runs made: failed calls sampled plus suites withheld
  std::size_t passed = 0;
  std::size_t changedByDesign = 0;  // of the passed: a silent result other than the clean run's, by design
  std::size_t knownFailures = 0;
  uint64_t stride = 1;
  // The failing runs by the procedure that was made to fail (or the suite
  // withheld): how many, and the first of them described.
  struct Failures {
    std::size_t runs = 0;
    std::string first;
  };
  std::map<std::string, Failures> failures;
  std::string Line() const;
};

/// Sweeps one road: the clean run, every stride-th failing call (and the
/// last), and each suite withheld.
SweepSummary Sweep(const Road& road, uint64_t stride);

/// The stride of the failing calls: TANDREL_SWEEP_STRIDE, 1 when unset.
uint64_t StrideFromEnvironment();

// ---- helpers for rows ----

/// Runs the plug-in command in the menu as the host does: menus updated, the
/// command found with a hook behind it, its hooks run.
CommandOutcome RunMenuCommand(KVGP_MenuID menu);

/// The open host project as JSON (empty when none is open).
std::string ProjectJson();

/// A file's bytes; "(missing)" when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace sweep
