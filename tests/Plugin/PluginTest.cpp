/*
 * Runs the module's entry point against the reference host and judges it by what the host
 * recorded: calls, reports, commands, hooks and suites still held. The fixture resets the host
 * before a test and tears down what the test leaves running, so a test may stop after a start. Two
 * kinds of failure are kept apart: a required suite that is missing makes the entry point answer
 * 13, while a host call that fails later is shown as a report and the entry point still answers 0.
 * The tests that inject failures first record a clean start and use positions in that log to
 * choose the call that fails.
 */
#include <algorithm>
#include <new>

#include "Plugin/CopyPasteSuite.h"
#include "Plugin/PlaybackSuite.h"
#include "PluginFixture.h"
#include "kvhost/Internal.h"
#include "kvhost/Model.h"

namespace {

int CountWithPrefix(const std::vector<std::string>& log, const std::string& prefix) {
  // Searching backwards from position 0 can match at the start of the text only, which makes this
  // a starts-with test; entries may carry more text after the procedure's name.
  return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

TEST_F(PluginFixture, StartsRegistersEverythingAndShutsDownClean) {
  ASSERT_EQ(Start(), 0);
  ASSERT_NE(mGlobal, nullptr);
  // The global reference that the host keeps and the module's own instance pointer are the same
  // object; shutdown has to clear the latter.
  EXPECT_EQ(Tandrel::GetPluginInstance(), mGlobal);
  EXPECT_TRUE(Reports().empty());

  const auto& commands = host().Shell().commands;
  const auto exportCommand = commands.at(Tandrel::GetExportCommandID());
  const auto importCommand = commands.at(Tandrel::GetImportCommandID());
  EXPECT_EQ(exportCommand.label, "Nuvlar Tandrel Project...");
  EXPECT_EQ(exportCommand.menu, 13);
  EXPECT_EQ(exportCommand.position, -2);
  EXPECT_EQ(importCommand.label, "Nuvlar Tandrel Project...");
  EXPECT_EQ(importCommand.menu, 10);
  // The import entry is placed relative to the export entry by that entry's command ID, so the
  // export command needs its ID first.
  EXPECT_EQ(importCommand.position, Tandrel::GetExportCommandID());

  ASSERT_EQ(host().Shell().addedSuites.size(), 2u);
  EXPECT_EQ(host().Shell().addedSuites[0].name, "Tandrel Copy Paste Suite");
  EXPECT_EQ(host().Shell().addedSuites[0].version, 3);
  EXPECT_EQ(host().Shell().addedSuites[0].procs.size(), 10u);  // nine and the closing NULL
  EXPECT_EQ(host().Shell().addedSuites[1].name, "Corvix Playback Suite");
  EXPECT_EQ(host().Shell().addedSuites[1].version, 2);
  EXPECT_EQ(host().Shell().addedSuites[1].procs.size(), 11u);

  EXPECT_EQ(Shutdown(), 0);
  EXPECT_EQ(Tandrel::GetPluginInstance(), nullptr);
  EXPECT_TRUE(host().HeldSuites().empty());
  EXPECT_TRUE(host().UnmatchedReleases().empty());
  EXPECT_EQ(host().Shell().liveStringTables, 0);
  // Every suite acquired was released exactly once.
  EXPECT_EQ(host().AcquireLog().size(), 21u);
  EXPECT_EQ(CountWithPrefix(host().CallLog(), "Basic.ReleaseSuite"), 21);
}

TEST_F(PluginFixture, MissingCommandSuiteFailsWith13AndAddsNoMenuEntry) {
  host().WithholdSuite("KVGP Command Suite");
  // A marker that is not null tells an untouched output from one that was set to null.
  mGlobal = reinterpret_cast<KVGP_GlobalRefcon>(0x1);
  EXPECT_EQ(Start(), 13);
  EXPECT_EQ(mGlobal, reinterpret_cast<KVGP_GlobalRefcon>(0x1));  // left unwritten
  // The marker is no object: with no death hook registered, TearDown would hand it to OnDeath.
  mGlobal = nullptr;
  EXPECT_EQ(CountWithPrefix(host().CallLog(), "Command."), 0);
  EXPECT_EQ(CountWithPrefix(host().CallLog(), "Register."), 0);
  EXPECT_TRUE(host().Shell().commands.empty());
  EXPECT_TRUE(host().HeldSuites().empty());
  EXPECT_EQ(Reports(), std::vector<std::string>{"Cannot acquire a required suite."});
}

TEST_F(PluginFixture, MissingAdvancedApplicationSuiteShowsTheMessageAndReleasesWhatWasAcquired) {
  host().WithholdSuite("PF KV Adv App Suite");
  EXPECT_EQ(Start(), 13);
  // The message can be shown because the utility suite is already held when this later suite is
  // refused.
  EXPECT_EQ(Reports(), std::vector<std::string>{"Cannot acquire a required suite."});
  // The three holders and the sixteen named suites before it (the host offers QEL).
  EXPECT_EQ(host().AcquireLog().size(), 19u);
  EXPECT_EQ(CountWithPrefix(host().CallLog(), "Basic.ReleaseSuite"), 19);
  EXPECT_TRUE(host().HeldSuites().empty());
  EXPECT_TRUE(host().UnmatchedReleases().empty());
}

TEST_F(PluginFixture, MissingSuiteBeforeTheUtilitySuiteShowsNothing) {
  for (const char* name : {"KVGP Memory Suite", "KVGP Effect Suite", "KVGP Stream Suite"}) {
    // Each round starts from a fresh host, so one suite at a time is withheld and the reports of
    // the round before are gone.
    host().Reset();
    host().WithholdSuite(name);
    EXPECT_EQ(Start(), 13) << name;
    EXPECT_TRUE(Reports().empty()) << name;
    EXPECT_TRUE(host().HeldSuites().empty()) << name;
  }
}

TEST_F(PluginFixture, OptionalSuitesMayBeMissing) {
  host().WithholdSuite("KV QEL Suite");
  host().WithholdSuite("KVGP Marker Suite");
  ASSERT_EQ(Start(), 0);
  const auto& registry = static_cast<Tandrel::Plugin*>(mGlobal)->GetSuiteRegistry();
  // A missing optional suite is kept as a null pointer, so code that uses it has to test for null
  // first.
  EXPECT_EQ(registry.QELSuite(), nullptr);
  EXPECT_EQ(registry.MarkerSuite(), nullptr);
  EXPECT_EQ(Shutdown(), 0);
  EXPECT_TRUE(host().HeldSuites().empty());
}

TEST_F(PluginFixture, AcquireThatAnswersAnErrorButFillsThePointerHoldsTheSuite) {
  host().SetAcquireResult("KVGP Layer Suite", 5);
  ASSERT_EQ(Start(), 0);
  // The pointer decides, not the returned code: the host answered 5 but filled the pointer, so the
  // suite counts as held and has to be released at shutdown.
  EXPECT_NE(static_cast<Tandrel::Plugin*>(mGlobal)->GetSuiteRegistry().LayerSuite(), nullptr);
  EXPECT_EQ(Shutdown(), 0);
  EXPECT_TRUE(host().HeldSuites().empty());
}

// A failure in any host call of the construction steps after the registry is
// shown once; the steps after it make no host call, and the entry point succeeds.
TEST_F(PluginFixture, EveryConstructionStepFailureIsShownAndSkipsTheRest) {
  ASSERT_EQ(Start(), 0);
  // A copy, because the shutdown and the resets below change the host's own log.
  const std::vector<std::string> clean = host().CallLog();
  Shutdown();
  const auto first = std::find(clean.begin(), clean.end(), "String.RegisterTable");
  ASSERT_NE(first, clean.end());
  const std::size_t from = static_cast<std::size_t>(first - clean.begin());
  // The range under test runs from the first string table call up to, but not including, the next
  // Basic call or project count, or the end of the log.
  std::size_t to = from;
  while (to < clean.size() && clean[to].rfind("Basic.", 0) != 0 && clean[to] != "Proj.GetNumProjects") ++to;
  // Guards against a range so short that the loop below would prove next to nothing.
  ASSERT_GT(to - from, 10u);

  for (std::size_t i = from; i < to; ++i) {
    if (clean[i] == "String.GetString") continue;  // answers a text, not a code
    SCOPED_TRACE("failing call " + std::to_string(i + 1) + ": " + clean[i]);
    host().Reset();
    // The host counts calls from 1 and the log from 0, so the entry at index i is call i + 1.
    host().FailNthCall(i + 1, 7);
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(Tandrel::GetPluginInstance(), nullptr);
    EXPECT_EQ(host().Shell().reports.size(), 1u);
    // Nothing of the later steps reached the host: only the report's own
    // calls follow, and those that give back what the failed start took.
    const auto& log = host().CallLog();
    // Index i is the failing call itself, so the check begins one after it.
    for (std::size_t k = i + 1; k < log.size(); ++k)
      EXPECT_TRUE(log[k] == "String.GetString" || log[k] == "Utility.ReportInfo" ||
                  log[k] == "Command.RemoveMenuCommand" || log[k] == "String.DisposeTable" ||
                  log[k].rfind("Basic.ReleaseSuite", 0) == 0)
          << log[k];
    // Called by hand in each round, so that what this start left is freed before the next round
    // resets the host.
    TearDown();
    EXPECT_TRUE(host().HeldSuites().empty());
  }
}

// A start that stops part-way: what nothing would tear down is given back at
// once, and no menu command is left without the hook that answers it.
TEST_F(PluginFixture, FailedStartKeepsNothingAndLeavesNoCommandWithoutItsHook) {
  struct Row {
    const char* procedure;
    int failingCall;           // which call of the procedure fails
    bool objectKept;           // the death hook was registered: the host holds the object
    int menuCommands;          // commands left in the menus
  };
  // Each row fails one call of the clean start. When the second command hook is refused, the first
  // command already has its hook and stays, while the second is taken out again: one command left.
  // A refused suite comes after both hooks, so two remain.
  const Row rows[] = {
      {"String.RegisterTable", 1, false, 0},         {"Register.RegisterDeathHook", 1, false, 0},
      {"Register.RegisterUpdateMenuHook", 1, true, 0}, {"Register.RegisterCommandHook", 1, true, 0},
      {"Register.RegisterCommandHook", 2, true, 1},    {"Suites.AddSuite", 1, true, 2},
  };
  ASSERT_EQ(Start(), 0);
  const std::vector<std::string> clean = host().CallLog();
  Shutdown();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.procedure) + " #" + std::to_string(row.failingCall));
    // The call number of the procedure's n-th call in the clean start.
    std::size_t at = 0;
    // The count goes up only on a matching name, and the break leaves the index on the wanted
    // call. If the procedure is called less often than that, the index reaches the end and the
    // assertion below stops the test.
    for (int seen = 0; at < clean.size(); ++at)
      if (clean[at] == row.procedure && ++seen == row.failingCall) break;
    ASSERT_LT(at, clean.size());
    host().Reset();
    host().FailNthCall(at + 1, 7);
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(host().Shell().reports.size(), 1u);
    EXPECT_EQ(mGlobal != nullptr, row.objectKept);
    // Without a death hook nobody would call back to free the object, so everything must be
    // returned before TearDown runs.
    if (!row.objectKept) {
      EXPECT_TRUE(host().HeldSuites().empty());
      EXPECT_EQ(host().Shell().liveStringTables, 0);
    }
    int inMenu = 0;
    for (const auto& [id, command] : host().Shell().commands) {
      // The host's map can still list a command that is no longer in a menu; such an entry needs
      // no hook.
      if (!command.inMenu) continue;
      ++inMenu;
      const auto& hooks = host().Shell().commandHooks;
      EXPECT_TRUE(std::any_of(hooks.begin(), hooks.end(), [id = id](const auto& h) { return h.command == id; }))
          << command.label;
    }
    EXPECT_EQ(inMenu, row.menuCommands);
    // An open project is what makes the update hook enable the export command, so this shows that
    // the hook does not enable an export command that was taken out of the menu.
    kvhost::model::OpenProject("Untitled Project");
    host().RunUpdateMenuHooks();
    for (const auto& [id, command] : host().Shell().commands) {
      if (command.enabled && id == Tandrel::GetExportCommandID()) {
        EXPECT_TRUE(command.inMenu);
      }
    }
    TearDown();
    EXPECT_TRUE(host().HeldSuites().empty());
    EXPECT_EQ(host().Shell().liveStringTables, 0);
  }
}

TEST_F(PluginFixture, RefusedStringTableLeavesNoDeathHookNoCommandsNoSuites) {
  host().FailProcedure("String.RegisterTable", 7);
  // Even with the very first step after the registry refused, the entry point answers 0; the
  // failure is visible in the report alone.
  ASSERT_EQ(Start(), 0);
  EXPECT_TRUE(host().Shell().deathHooks.empty());
  EXPECT_TRUE(host().Shell().commands.empty());
  EXPECT_TRUE(host().Shell().addedSuites.empty());
  // Reported with the string table never registered: the host answers no text.
  EXPECT_EQ(Reports(), std::vector<std::string>{""});
  EXPECT_EQ(host().CountCalls("String.GetString"), 1);
}

TEST_F(PluginFixture, NonIntegerExceptionWhileBuildingTheRegistryAnswersMinusOne) {
  // The replacement below has to be a plain function pointer, so its lambda cannot capture and
  // counts in a static. The static outlives the test, hence the reset when the test is repeated.
  static int calls = 0;
  calls = 0;
  static KVGP_BasicSuite throwing;
  throwing = *host().GetBasicSuite();
  throwing.AcquireSuite = [](const char* name, int32_t version, const void** suiteP) -> KVGP_Err {
    // The first four requests reach the host, so suites are already held when the fifth throws,
    // and they must be given back while the exception unwinds.
    if (++calls == 5) throw std::bad_alloc();
    return kvhost::Host::Get().GetBasicSuite()->AcquireSuite(name, version, suiteP);
  };
  // Called directly, since Start would pass the host's own basic suite instead of the throwing
  // copy.
  EXPECT_EQ(GPMain_TandrelImport(&throwing, 1, 0, kPluginID, &mGlobal), -1);
  EXPECT_EQ(mGlobal, nullptr);
  EXPECT_TRUE(host().HeldSuites().empty());
}

TEST_F(PluginFixture, NullBasicSuiteAnswers13) { EXPECT_EQ(GPMain_TandrelImport(nullptr, 1, 0, kPluginID, &mGlobal), 13); }

TEST_F(PluginFixture, DeathHookStillTearsDownWhenDisposingTheStringTableFails) {
  ASSERT_EQ(Start(), 0);
  host().FailProcedure("String.DisposeTable", 9);
  // The code of the failed call is passed on to the host, but the rest of the teardown still has
  // to run, as the next checks show.
  EXPECT_EQ(Shutdown(), 9);
  EXPECT_EQ(Tandrel::GetPluginInstance(), nullptr);
  EXPECT_TRUE(host().HeldSuites().empty());
  EXPECT_TRUE(Reports().empty());  // the death hook shows nothing
}

TEST_F(PluginFixture, DeathHookWithNullGlobalDoesNothing) { EXPECT_EQ(Tandrel::OnDeath(nullptr, nullptr), 0); }

TEST_F(PluginFixture, UpdateMenuEnablesExportAnd2494OnlyWithAProject) {
  ASSERT_EQ(Start(), 0);
  host().RunUpdateMenuHooks();
  // With no project open, the hook leaves every command disabled.
  for (const auto& [id, c] : host().Shell().commands) EXPECT_FALSE(c.enabled) << id;

  kvhost::model::OpenProject("p");
  host().RunUpdateMenuHooks();
  const auto& commands = host().Shell().commands;
  EXPECT_TRUE(commands.at(Tandrel::GetExportCommandID()).enabled);
  EXPECT_TRUE(commands.at(2494).enabled);
  // Import stays disabled here even with a project open: the hook does not enable it.
  EXPECT_FALSE(commands.at(Tandrel::GetImportCommandID()).enabled);
}

TEST_F(PluginFixture, UpdateMenuIgnoresAFailingProjectCount) {
  ASSERT_EQ(Start(), 0);
  kvhost::model::OpenProject("p");
  host().FailProcedure("Proj.GetNumProjects", 3);
  host().RunUpdateMenuHooks();
  // A count that cannot be read is treated like no project, and no message appears, since a menu
  // update is no place to report.
  EXPECT_FALSE(host().Shell().commands.at(Tandrel::GetExportCommandID()).enabled);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(PluginFixture, CommandHooksReportTheirUsageAndANonZeroCode) {
  ASSERT_EQ(Start(), 0);
  // Starts from an empty list, so the comparison at the end sees the events of these two commands
  // and no others.
  kvhost::internal::UsageEvents().clear();
  // Export fails here with no project open, yet the command still counts as handled; the two
  // results are independent.
  const auto [exportErr, exportHandled] = host().RunCommand(Tandrel::GetExportCommandID());
  EXPECT_NE(exportErr, 0);
  EXPECT_TRUE(exportHandled);
  // The import's open dialog is cancelled (the host has no answer scripted): nothing to report.
  const auto [importErr, importHandled] = host().RunCommand(Tandrel::GetImportCommandID());
  EXPECT_EQ(importErr, 0);
  EXPECT_TRUE(importHandled);
  // The one report belongs to the export, whose code was not zero; the cancelled import answered 0
  // and adds none. Usage is recorded for both.
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Unknown error."}));
  EXPECT_EQ(kvhost::internal::UsageEvents(),
            (std::vector<std::string>{"Exporters / Menu Command / Nuvlar Tandrel", "Importers / Menu Command / Nuvlar Tandrel"}));
}

}  // namespace
