#pragma once
// The reference host: one in-memory host per process, reached through
// Host::Get(). It offers its suite tables through the basic suite, keeps count
// of what each plug-in holds and of the calls made to each host procedure
// (the full call log only when asked for it), and can be told to fail in the
// ways a real host may (a suite withheld, an acquire that answers an error,
// the N-th call answering an error code).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kvgp/KVGP.h"

namespace kvhost {

/// A command that a plug-in asked for, with where it put it.
struct MenuCommand {
  KVGP_Command id = 0;
  bool inMenu = false;
  std::string label;
  KVGP_MenuID menu = 0;
  int32_t position = 0;
  bool enabled = false;
};

/// A suite that a plug-in added through the suites suite.
struct AddedSuite {
  std::string name;
  int32_t version = 0;
  std::vector<KVGP_SuiteProc> procs;  // without the closing NULL
};

struct CommandHookRecord {
  KVGP_PluginID pluginID;
  int32_t priority;
  KVGP_Command command;
  KVGP_CommandHook hook;
  KVGP_CommandRefcon refcon;
};
struct UpdateMenuHookRecord {
  KVGP_PluginID pluginID;
  KVGP_UpdateMenuHook hook;
  KVGP_UpdateMenuRefcon refcon;
};
struct DeathHookRecord {
  KVGP_PluginID pluginID;
  KVGP_DeathHook hook;
  KVGP_DeathRefcon refcon;
};

/// A dialog that the family's UI library opened through the host.
struct OpenedDialog {
  std::u16string name;
  bool onMainWindow = false;
  bool hadPayload = false;
};

/// What the shell suites keep: commands, hooks, string tables, reports.
struct ShellState {
  std::map<KVGP_Command, MenuCommand> commands;
  KVGP_Command nextCommand = 3000;
  std::vector<CommandHookRecord> commandHooks;
  std::vector<UpdateMenuHookRecord> updateMenuHooks;
  std::vector<DeathHookRecord> deathHooks;
  std::map<KVGP_PluginID, KVGP_GlobalRefcon> globals;  // what each plug-in's entry point handed back
  std::vector<AddedSuite> addedSuites;
  std::vector<std::string> reports;           // texts shown through the report call, localised
  std::vector<std::string> undoLog;           // "begin NAME" / "end"
  int undoDepth = 0;
  int quietDepth = 0;
  // The host's own error reports (a refused call): shown at once, or held
  // back while quiet errors are on, then shown or dropped when the outermost
  // bracket ends with report 1 or 0.
  std::vector<std::string> errorReports;
  std::vector<std::string> heldErrorReports;
  std::vector<std::string> droppedErrorReports;
  std::vector<std::string> quietLog;          // "start" / "end 1" / "end 0"
  std::vector<std::string> infoTexts;         // info panel lines
  int windowRefreshes = 0;                    // refresh calls of the adv-app suite
  // Called with each info panel line as it is shown (the program shows them live).
  std::function<void(const std::string&)> onInfoText;
  std::vector<OpenedDialog> dialogs;
  bool suppressUI = true;
  int liveStringTables = 0;
};

/// How often one host procedure was called, and how many of those calls
/// answered an injected error instead of running.
struct ProcedureCalls {
  uint64_t calls = 0;
  uint64_t injected = 0;
};

/// A host call that answered an injected error.
struct InjectedFailure {
  uint64_t call = 0;  // its number, counted from the last Reset
  std::string procedure;
  KVGP_Err code = KVGP_Err_NONE;
};

/// One (name, version) pair still held and how often.
struct HeldSuite {
  std::string name;
  int32_t version = 0;
  int count = 0;
};

class Host {
public:
  static Host& Get();

  /// A fresh host: no plug-in state, no faults, no calls counted, an empty call
  /// log. The host's own suite tables and whether it keeps the call log stay;
  /// the project model is reset through its reset hooks.
  void Reset();
  /// Registers something to run on every Reset (the project model does).
  void AddResetHook(std::function<void()> hook);

  const KVGP_BasicSuite* GetBasicSuite() const;

  /// Offers a suite table of the host's own under (name, version).
  void RegisterSuiteTable(const std::string& name, int32_t version, const void* table);
  /// The table offered under (name, version), the host's or an added one; null when none.
  const void* FindSuiteTable(const std::string& name, int32_t version) const;

  // ---- failure roads ----
  /// The suite is not offered under any version.
  void WithholdSuite(const std::string& name);
  /// Acquiring the suite answers err although the pointer is filled (and the suite counts as held).
  void SetAcquireResult(const std::string& name, KVGP_Err err);
  /// The n-th host call from now (1 = the next) answers err instead of running.
  void FailNthCall(uint64_t n, KVGP_Err err);
  /// Every call of the named procedure ("String.RegisterTable") answers err.
  void FailProcedure(const std::string& procedure, KVGP_Err err);

  /// Every procedure name that a host call can pass to the gate, in name order.
  static const std::vector<std::string>& ProcedureNames();
  static bool IsProcedure(const std::string& name);
  /// The names of the suites the host offers of its own.
  std::vector<std::string> OfferedSuiteNames() const;

  /// The gate every host call passes first: counts it (and logs it when the
  /// log is kept) and answers the injected error for it, or 0 when it is to run.
  KVGP_Err EnterCall(const char* procedure);

  // ---- what was called ----
  /// Keeps every call as a line of the call log from now on (off at first,
  /// since a long run makes millions of calls); kept across Reset.
  void KeepCallLog(bool keep) { mKeepCallLog = keep; }
  bool KeepsCallLog() const { return mKeepCallLog; }
  /// Every call since the last Reset in order, as "Procedure" with its details
  /// ("Basic.AcquireSuite NAME VERSION", "... -> injected error"); empty
  /// unless the log is kept.
  const std::vector<std::string>& CallLog() const { return mCallLog; }
  /// How many host calls were made since the last Reset.
  uint64_t CallCount() const { return mCallCount; }
  /// The calls since the last Reset by procedure name, in name order.
  std::map<std::string, ProcedureCalls> CallsByProcedure() const { return mCallsByName; }
  /// How often the named procedure ran (calls that answered an injected error not counted).
  int CountCalls(const std::string& procedure) const;
  /// How often the named procedure answered an injected error.
  int CountInjected(const std::string& procedure) const;
  /// Every call that answered an injected error, in order.
  const std::vector<InjectedFailure>& InjectedFailures() const { return mInjected; }

  // ---- suites held ----
  std::vector<HeldSuite> HeldSuites() const;
  /// Releases that matched no acquire, as "name version".
  const std::vector<std::string>& UnmatchedReleases() const { return mUnmatchedReleases; }
  /// Every acquire that succeeded (or answered an injected error with a filled pointer), in order.
  const std::vector<std::pair<std::string, int32_t>>& AcquireLog() const { return mAcquireLog; }

  // ---- the shell model ----
  ShellState& Shell() { return mShell; }
  const ShellState& Shell() const { return mShell; }

  /// Runs every update-menu hook the way the host does before it shows a menu:
  /// plug-in commands start disabled and the hooks enable theirs.
  void RunUpdateMenuHooks();
  /// Runs the command hooks registered for command; answers the first non-zero
  /// result, and whether a hook handled it.
  std::pair<KVGP_Err, bool> RunCommand(KVGP_Command command);
  /// Runs every death hook once with its plug-in's global reference and forgets
  /// them; answers the first non-zero result.
  KVGP_Err RunDeathHooks();

  /// Localises a "$$$/key=default" text: its default part, with "#{rsquo}" as
  /// a right single quotation mark. Other texts come back unchanged.
  static std::string Localize(const std::string& text);

  /// Shows one of the host's own error reports, or holds it back while quiet errors are on.
  void ReportHostError(const std::string& text);

  // ---- the family-UI objects the host offers ----
  void* MainWindowNode() const;
  void* DrawingSupplier() const;
  /// Makes the main window (and drawing supplier) missing, as in a host without a UI.
  void SetHeadless(bool noMainWindow, bool noDrawingSupplier);

private:
  Host();
  friend struct HostAccess;

  struct SuiteKey {
    std::string name;
    int32_t version;
    bool operator<(const SuiteKey& o) const { return std::tie(name, version) < std::tie(o.name, o.version); }
  };

  KVGP_Err Acquire(const char* name, int32_t version, const void** suiteP);
  KVGP_Err Release(const char* name, int32_t version);
  static KVGP_Err AcquireThunk(const char* name, int32_t version, const void** suiteP);
  static KVGP_Err ReleaseThunk(const char* name, int32_t version);

  std::map<SuiteKey, const void*> mTables;
  std::map<SuiteKey, int> mHeld;
  std::vector<std::pair<std::string, int32_t>> mAcquireLog;
  std::vector<std::string> mUnmatchedReleases;
  std::set<std::string> mWithheld;
  std::map<std::string, KVGP_Err> mAcquireResults;
  std::optional<std::pair<uint64_t, KVGP_Err>> mFailAt;  // absolute call number
  std::map<std::string, KVGP_Err> mFailedProcedures;
  KVGP_Err Inject(ProcedureCalls& counts, const char* procedure, KVGP_Err err);

  std::vector<std::string> mCallLog;
  bool mKeepCallLog = false;
  uint64_t mCallCount = 0;
  // The counts by name, found through the address of the name a call passes
  // (a literal, so the same few addresses come back millions of times).
  std::map<std::string, ProcedureCalls> mCallsByName;
  std::unordered_map<const char*, std::map<std::string, ProcedureCalls>::iterator> mCallsByAddress;
  std::vector<InjectedFailure> mInjected;
  ShellState mShell;
  std::vector<std::function<void()>> mResetHooks;
  KVGP_BasicSuite mBasic;
  bool mNoMainWindow = false;
  bool mNoDrawingSupplier = false;
};

/// Registers a host suite table for the life of the process (one per suite source file).
struct SuiteRegistration {
  SuiteRegistration(const char* name, int32_t version, const void* table) {
    Host::Get().RegisterSuiteTable(name, version, table);
  }
};

/// Answers the code of a call the host does not implement (after the gate).
KVGP_Err NotImplemented(const char* procedure);

}  // namespace kvhost

/// First statement of every host suite procedure.
#define KVHOST_ENTER(procedure)                                                 \
  do {                                                                          \
    if (KVGP_Err kvhostGateErr = ::kvhost::Host::Get().EnterCall(procedure))    \
      return kvhostGateErr;                                                     \
  } while (0)

/// A table entry that answers "not implemented" for any signature.
#define KVHOST_STUB(Suite, member, procedure) \
  static_cast<decltype(Suite::member)>([](auto...) -> KVGP_Err { return ::kvhost::NotImplemented(procedure); })
