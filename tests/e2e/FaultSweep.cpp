/*
 * Turns one run of a road into a RunRecord and a sweep of runs into a SweepSummary, with each
 * broken rule kept as a line of text. RunRoad resets the host, lets the road's setup fill it, arms
 * the fault, then takes the module through entry point, command and death hooks, reading the
 * host's counters between them. Judge weighs the record against the clean one. Sweep has to make
 * the clean run first, because its call total and acquired suites decide which faults are tried.
 * The runs share one loaded module and the host behind Host::Get(), so they must follow one
 * another.
 */
#include "FaultSweep.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "RunProgram.h"
#include "VRT/Messaging.h"
#include "kvhost/Host.h"
#include "kvhost/Memory.h"
#include "kvhost/Module.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"
#include "qelui/ModalDriver.h"

namespace sweep {
namespace {

using kvhost::Host;

constexpr KVGP_PluginID kPluginID = 1;
constexpr KVGP_Err kInjectedError = KVGP_Err_GENERIC;

// The static is filled on the first call and serves every later run. If loading throws, it stays
// uninitialised and the next call tries again.
const kvhost::LoadedModule& Module() {
  static const kvhost::LoadedModule module = [] {
    std::string error;
    std::optional<kvhost::LoadedModule> loaded = kvhost::LoadModule(BinDir() + "/TandrelImport.so", &error);
    if (!loaded) throw std::runtime_error("cannot load the module: " + error);
    return *loaded;
  }();
  return module;
}

// The texts the module showed. The host's own error reports (a file it
// could not open, shown when the quiet-error bracket ends) are the host's.
std::size_t ReportCount() { return Host::Get().Shell().reports.size(); }

// The procedure whose call answered the injected error; empty when none did.
std::string InjectedProcedure() {
  // Only the first injected failure is named, so the checks and the failure table work with one
  // procedure per run.
  const auto& injected = Host::Get().InjectedFailures();
  return injected.empty() ? std::string() : injected.front().procedure;
}

// A procedure that takes something back from the module: when the host
// refuses it, the thing stays with the host's count and the module cannot
// give it back another way.
bool IsGiveBack(const std::string& procedure) {
  // Two names must match exactly, while ".Dispose" may stand anywhere after the suite's name, so
  // any procedure beginning with Dispose counts.
  return procedure == "Basic.ReleaseSuite" || procedure == "Memory.FreeMemHandle" ||
         procedure.find(".Dispose") != std::string::npos;
}

// What the module still holds after its shutdown, one line per kind.
std::vector<std::string> Leftovers(std::size_t memHandlesBefore, std::size_t* count) {
  // The count adds up units, not lines: two streams and one mask give two lines but a count of 3.
  // RunRoad relies on this when it excuses exactly one leftover thing.
  std::vector<std::string> lines;
  *count = 0;
  const auto note = [&](std::size_t n, const std::string& what) {
    if (n == 0) return;
    *count += n;
    lines.push_back(std::to_string(n) + " " + what);
  };
  Host& host = Host::Get();
  for (const kvhost::HeldSuite& held : host.HeldSuites())
    note(static_cast<std::size_t>(held.count), "x suite \"" + held.name + "\" " + std::to_string(held.version) + " still held");
  note(host.UnmatchedReleases().size(), "release(s) without an acquire");
  // The counter is signed. A negative value is raised to 0 first, since the cast would otherwise
  // turn it into a huge count.
  note(static_cast<std::size_t>(std::max(host.Shell().liveStringTables, 0)), "string table(s) not disposed");
  // Handles that were live before the module started are not the module's, so only the growth
  // counts: 5 before and 7 now gives 2. With fewer now than before the answer is 0, because the
  // unsigned subtraction would wrap.
  const std::size_t memNow = kvhost::LiveMemHandleCount();
  note(memNow > memHandlesBefore ? memNow - memHandlesBefore : 0, "memory handle(s) not freed");
  const kvhost::model::Handles& handles = kvhost::model::LiveHandles();
  note(handles.LiveStreams(), "stream(s) not disposed");
  note(handles.LiveEffects(), "effect(s) not disposed");
  note(handles.LiveMasks(), "mask(s) not disposed");
  note(handles.LiveMarkers(), "marker(s) not disposed");
  note(handles.LiveOutlines(), "mask outline(s) not disposed");
  note(handles.LiveTextDocuments(), "text document(s) not disposed");
  note(handles.LiveCollections(), "collection(s) not disposed");
  if (const kvhost::model::Project* project = kvhost::model::Current())
    note(project->LooseFootageCount(), "footage not added and not disposed");
  return lines;
}

// Every item of the project before is still there, unchanged.
void CheckNothingLost(const std::string& before, const std::string& after, const std::set<int64_t>& changedByDesign,
                      std::vector<std::string>& problems) {
  // With no project open before the run there is nothing to lose, and an empty string could not be
  // parsed as JSON.
  if (before.empty()) return;
  if (after.empty()) {
    problems.push_back("the host project that was open is gone");
    return;
  }
  const nlohmann::json b = nlohmann::json::parse(before), a = nlohmann::json::parse(after);
  // The pointers lead into the parsed document a, which has to outlive this map.
  std::map<int64_t, const nlohmann::json*> afterItems;
  for (const nlohmann::json& item : a.at("items")) afterItems[item.at("id").get<int64_t>()] = &item;
  // The loop goes over the old items only, so items the module added are no problem: ids 1 and 2
  // before, and 1, 2 and 3 after, passes. An id in changedByDesign may differ but must still be
  // present.
  for (const nlohmann::json& item : b.at("items")) {
    const auto it = afterItems.find(item.at("id").get<int64_t>());
    if (it == afterItems.end())
      problems.push_back("the host's item " + item.at("name").dump() + " is gone");
    else if (*it->second != item && !changedByDesign.count(it->first))
      problems.push_back("the host's item " + item.at("name").dump() + " was changed");
  }
}

// Whether a command hook stands behind the command.
bool HasHook(KVGP_Command command) {
  const auto& hooks = Host::Get().Shell().commandHooks;
  return std::any_of(hooks.begin(), hooks.end(), [&](const kvhost::CommandHookRecord& h) { return h.command == command; });
}

// Runs a module call that must not let an exception out.
template <typename F>
void Guarded(const char* what, std::vector<std::string>& problems, F&& call) {
  // An exception becomes a problem line and the run goes on, so the later phases are still
  // measured. The variable the call was to assign keeps its old value: an entry point that throws
  // leaves entryResult at 0, and the command is still tried.
  try {
    call();
  } catch (const std::exception& e) {
    problems.push_back(std::string("an exception left the module in ") + what + ": " + e.what());
  } catch (...) {
    problems.push_back(std::string("an exception left the module in ") + what);
  }
}

// Where two texts part, as "line N: A | B" (each side cut short).
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(x, la)), moreB = static_cast<bool>(std::getline(y, lb));
    if (!moreA && !moreB) return "(no difference)";
    if (!moreA) la = "(end)";
    if (!moreB) lb = "(end)";
    // The two more flags are tested as well, because a real line reading "(end)" would equal the
    // marker put in for a text that has run out.
    if (la != lb || !moreA || !moreB)
      return "line " + std::to_string(line) + ": clean " + la.substr(0, 160) + " | this run " + lb.substr(0, 160);
  }
}

}  // namespace

std::string Fault::Text() const {
  switch (kind) {
    case Kind::kNone: return "clean run";
    case Kind::kFailCall: return "call " + std::to_string(call) + " fails";
    case Kind::kWithholdSuite: return "without \"" + suite + "\"";
  }
  return std::string();
}

std::string ProjectJson() {
  const kvhost::model::Project* project = kvhost::model::Current();
  return project ? kvhost::model::SaveProjectJson(*project, 2) : std::string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An empty file gives an empty string, so the marker keeps a file that was not written apart
  // from one written with nothing in it.
  if (!in) return "(missing)";
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Earlier contents are replaced. The stream closes when the function returns, so the bytes are
// flushed before a later step opens the file.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

CommandOutcome RunMenuCommand(KVGP_MenuID menu) {
  CommandOutcome outcome;
  Host& host = Host::Get();
  // Has to come before the enabled flag is read below, since the update hooks are what set it.
  host.RunUpdateMenuHooks();
  KVGP_Command command = 0;
  // Zero stands for no command found. If several commands sit in the same menu, the last one
  // visited is taken.
  for (const auto& [id, c] : host.Shell().commands)
    if (c.inMenu && c.menu == menu) command = id;
  if (command == 0 || !HasHook(command)) return outcome;  // the run's checks name a command without a hook
  // The import menu's entries are the host's to enable; a plug-in's export
  // command can be chosen only when its update-menu hook enabled it.
  if (menu == KVGP_Menu_EXPORT && !host.Shell().commands[command].enabled) {
    outcome.disabled = true;
    return outcome;
  }
  const auto [err, handled] = host.RunCommand(command);
  // Reached only when RunCommand returned. If it throws, the outcome is lost and RunRoad's record
  // keeps the default one, with ran false.
  outcome.ran = true;
  outcome.result = err;
  outcome.handled = handled;
  return outcome;
}

RunRecord RunRoad(const Road& road, const Fault& fault) {
  RunRecord record;
  Host& host = Host::Get();
  const kvhost::LoadedModule& module = Module();
  // The reset comes before the setup, which would otherwise lose the project and the answers it
  // prepares.
  host.Reset();
  VRT::DiscardPendingMessages();
  qelui::SetModalDriver(nullptr);
  if (road.setup) road.setup();
  // The snapshot and the handle baseline are taken after the setup, so what the setup itself made
  // is not blamed on the module.
  record.projectBefore = ProjectJson();
  const std::size_t memHandlesBefore = kvhost::LiveMemHandleCount();

  // Armed only after the setup, so that the failure falls on the module's run and not on its
  // preparation.
  if (fault.kind == Fault::Kind::kFailCall) host.FailNthCall(fault.call, kInjectedError);
  if (fault.kind == Fault::Kind::kWithholdSuite) host.WithholdSuite(fault.suite);
  const uint64_t callsAtStart = host.CallCount();

  Guarded("the entry point", record.problems, [&] { record.entryResult = kvhost::CallEntryPoint(module, kPluginID); });
  record.startCalls = host.CallCount() - callsAtStart;
  record.startReports = ReportCount();
  if (record.entryResult == 0) {
    // No menu entry without its hook.
    for (const auto& [id, c] : host.Shell().commands)
      if (c.inMenu && !HasHook(id)) record.problems.push_back("the menu command \"" + c.label + "\" has no hook behind it");
    if (road.run) Guarded("the road's command", record.problems, [&] { record.command = road.run(); });
  }
  // The host's counter runs on through all phases, so each phase is a difference. With 3 at the
  // start, 10 after the entry point, 25 after the command and 30 after the shutdown, the phases
  // made 7, 15 and 5 calls.
  record.commandCalls = host.CallCount() - callsAtStart - record.startCalls;
  record.commandReports = ReportCount() - record.startReports;
  // Project and result are read before the death hooks, so they show what the command left and not
  // what the shutdown did.
  record.projectAfter = ProjectJson();
  if (road.result) record.result = road.result();
  // A bracket stays open only where the host refused the call that ends it.
  const std::string refused = InjectedProcedure();
  const auto& undo = host.Shell().undoLog;
  // Every entry other than "end" is taken as a begin. Four entries with two ends pair up; five
  // with two ends do not, as 2 differs from 3.
  const auto ends = std::count(undo.begin(), undo.end(), "end");
  if (refused != "Utility.EndUndoGroup") {
    if (host.Shell().undoDepth != 0) record.problems.push_back("an undo group was left open");
    if (ends != static_cast<std::ptrdiff_t>(undo.size()) - ends)
      record.problems.push_back("the undo groups' begins and ends do not pair");
  }
  if (host.Shell().quietDepth != 0 && refused != "Utility.EndQuietErrors")
    record.problems.push_back("the host's error reports were left held back");

  // Runs even when the entry point failed, because a start that stopped part-way may already hold
  // suites or handles, and these are counted below.
  Guarded("the death hook", record.problems, [&] { record.deathResult = host.RunDeathHooks(); });
  record.shutdownCalls = host.CallCount() - callsAtStart - record.startCalls - record.commandCalls;
  record.shutdownReports = ReportCount() - record.startReports - record.commandReports;

  // Asked again here, since the failing call may be one the shutdown made, which the earlier
  // reading could not know.
  record.failedProcedure = InjectedProcedure();
  for (const auto& [name, version] : host.AcquireLog()) record.suitesAcquired.push_back(name);
  record.reports = host.Shell().reports;

  std::size_t leftover = 0;
  std::vector<std::string> left = Leftovers(memHandlesBefore, &leftover);
  // What the host refused to take back stays counted by the host.
  if (!(leftover == 1 && IsGiveBack(record.failedProcedure)))
    for (const std::string& line : left) record.problems.push_back("at shutdown: " + line);
  CheckNothingLost(record.projectBefore, record.projectAfter, road.changedByDesign, record.problems);
  // Calls are numbered from 1, so 0 leaves no failing call armed after the run.
  host.FailNthCall(0, 0);
  qelui::SetModalDriver(nullptr);
  return record;
}

// Starts from the rules RunRoad already found broken and adds those that need the clean run or the
// report counts. The clean run is judged too, against itself, so its results cannot differ there.
std::vector<std::string> Judge(const Road& road, const RunRecord& clean, const RunRecord& run, const Fault&) {
  std::vector<std::string> problems = run.problems;
  // The number is that of one phase, but the texts listed are all the reports of the run.
  const auto shown = [&](std::size_t n) {
    std::string text = std::to_string(n) + " time(s)";
    for (const std::string& report : run.reports) text += " [" + report + "]";
    return text;
  };
  if (run.startReports > 1) problems.push_back("the start showed " + shown(run.startReports));
  const bool startReported = run.startReports == 1;
  if (run.entryResult != 0) {
    if (run.command.ran) problems.push_back("the command ran after the entry point failed");
  } else if (!run.command.ran) {
    // A start that stopped part-way was reported; a disabled export command is
    // the menu update passing over a failure, and the user can choose nothing.
    if (!startReported && !run.command.disabled)
      problems.push_back("the road's command is missing and nothing was reported");
  } else if (run.command.result != 0) {
    if (!run.command.handled) problems.push_back("the failed command was not marked handled");
    // A failed command must show exactly one report, and the start none. A report at the start
    // followed by a failing command is therefore a problem, even if the command itself showed
    // nothing.
    if (run.commandReports != 1 || startReported)
      problems.push_back("the command answered " + std::to_string(run.command.result) + " and the run showed " +
                         shown(run.reports.size()));
  } else {
    if (!run.command.handled) problems.push_back("the command was not marked handled");
    if (run.commandReports != 0) problems.push_back("the command answered 0 but showed " + shown(run.commandReports));
    // A different result is accepted if the start already reported a failure or the road declares
    // this loss as designed. Otherwise the user would get less than asked for without being told.
    if (run.result != clean.result && !startReported && !ChangedByDesign(road, clean, run))
      problems.push_back("silent partial result: the command answered 0, nothing was shown, and its result differs "
                         "from the clean run at " + FirstDifference(clean.result, run.result));
  }
  if (run.shutdownReports != 0) problems.push_back("the shutdown showed " + shown(run.shutdownReports));
  // Runs for every run, including those that failed to start, so a row's checks must cope with a
  // command that never ran.
  if (road.checks) road.checks(clean, run, problems);
  return problems;
}

bool ChangedByDesign(const Road& road, const RunRecord& clean, const RunRecord& run) {
  // The road's predicate is asked last, only for a successful command with a different result and
  // no report at the start, and only if it is set, since calling an empty std::function throws.
  // Reports by the command itself are left to Judge.
  return run.command.ran && run.command.result == 0 && run.startReports == 0 && run.result != clean.result &&
         road.designedSilentLoss && road.designedSilentLoss(clean, run);
}

std::string SweepSummary::Line() const {
  std::ostringstream line;
  line << "fault sweep: " << road << ": " << cleanCalls << " host calls, " << failurePoints << " failure points";
  if (stride > 1) line << " (one call in " << stride << ")";
  line << ", " << passed << " passed (" << changedByDesign << " of them changed the result by design)";
  if (knownFailures) line << ", " << knownFailures << " known failures";
  // For 120 points with 115 passed and 3 known, this adds ", 2 FAILED". A failed clean run and an
  // outdated known failure are not in these figures; they appear only in the failures map.
  if (failurePoints > passed + knownFailures) line << ", " << failurePoints - passed - knownFailures << " FAILED";
  return line.str();
}

SweepSummary Sweep(const Road& road, uint64_t stride) {
  SweepSummary summary;
  summary.road = road.name;
  // A stride of 0 would keep the loop over the calls below from ever advancing.
  summary.stride = std::max<uint64_t>(stride, 1);
  const RunRecord clean = RunRoad(road, Fault{});
  const auto cleanProblems = Judge(road, clean, clean, Fault{});
  // The clean run must do more than break no rule: its command has to run, answer 0 and show
  // nothing. Otherwise it is no measure for the other runs, and the sweep stops with one entry and
  // no failure points.
  if (!cleanProblems.empty() || !clean.command.ran || clean.command.result != 0 || !clean.reports.empty()) {
    std::string text = "the clean run does not pass:";
    for (const std::string& p : cleanProblems) text += "\n    " + p;
    if (!clean.command.ran || clean.command.result != 0 || !clean.reports.empty())
      text += "\n    its command " + std::string(clean.command.ran ? "answered " + std::to_string(clean.command.result)
                                                                   : clean.command.disabled ? "was disabled" : "did not run") +
              ", the entry point answered " + std::to_string(clean.entryResult) + ", and it showed " +
              std::to_string(clean.reports.size()) + " report(s)";
    for (const std::string& report : clean.reports) text += "\n    shown: " + report;
    summary.failures["clean run"] = {1, text};
    return summary;
  }
  summary.cleanCalls = clean.startCalls + clean.commandCalls + clean.shutdownCalls;

  std::vector<Fault> faults;
  // With 10 calls and a stride of 4 this picks 1, 5 and 9, and the next statement adds 10. With 9
  // calls the last is already picked, as (9 - 1) % 4 is 0, and is not added twice.
  for (uint64_t k = 1; k <= summary.cleanCalls; k += summary.stride) faults.push_back({Fault::Kind::kFailCall, k, {}});
  if (summary.cleanCalls > 0 && (summary.cleanCalls - 1) % summary.stride != 0)
    faults.push_back({Fault::Kind::kFailCall, summary.cleanCalls, {}});
  // The set leaves one run for each suite name, however often or in however many versions it was
  // acquired.
  std::set<std::string> suites(clean.suitesAcquired.begin(), clean.suitesAcquired.end());
  for (const std::string& suite : suites) faults.push_back({Fault::Kind::kWithholdSuite, 0, suite});

  std::set<std::string> knownSeen;
  for (const Fault& fault : faults) {
    const RunRecord run = RunRoad(road, fault);
    const std::vector<std::string> problems = Judge(road, clean, run, fault);
    ++summary.failurePoints;
    // Passing is settled before the known failures are looked up, so a run at a listed procedure
    // that breaks no rule counts as passed and does not mark the entry as seen.
    if (problems.empty()) {
      ++summary.passed;
      if (ChangedByDesign(road, clean, run)) ++summary.changedByDesign;
      continue;
    }
    // Runs that fail at different calls of the same procedure share one key, which keeps the table
    // short.
    const std::string key = fault.kind == Fault::Kind::kWithholdSuite ? "without " + fault.suite : run.failedProcedure;
    if (std::find(road.knownFailures.begin(), road.knownFailures.end(), key) != road.knownFailures.end()) {
      ++summary.knownFailures;
      knownSeen.insert(key);
      continue;
    }
    SweepSummary::Failures& failures = summary.failures[key];
    // The old value is compared, so only the first failing run under a key is described, while all
    // of them are counted.
    if (failures.runs++ == 0) {
      failures.first = fault.Text() + (run.failedProcedure.empty() ? "" : " (" + run.failedProcedure + ")") + ":";
      for (const std::string& p : problems) failures.first += "\n    " + p;
    }
  }
  // A known failure that no run shows any more is mended: the table should
  // say so (only a full sweep can tell).
  if (summary.stride == 1)
    for (const std::string& known : road.knownFailures)
      if (!knownSeen.count(known))
        summary.failures[known] = {0, "listed as a known failure, but no run fails there any more: take it out of the table"};
  return summary;
}

uint64_t StrideFromEnvironment() {
  const char* text = std::getenv("TANDREL_SWEEP_STRIDE");
  if (!text || !*text) return 1;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // The whole text must be a number above 0: "4" gives 4, while "4x" and "0" fall back to 1, the
  // full sweep.
  return (end && *end == '\0' && value > 0) ? value : 1;
}

}  // namespace sweep
