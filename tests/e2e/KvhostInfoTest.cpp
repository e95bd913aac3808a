/*
 * Runs `kvhost info` as a separate program and judges by its exit status and printed text how the
 * module loads, what it registers and whether it shuts down with nothing held. Failures are
 * provoked from the command line, by withholding a suite, failing a host call or naming an
 * unsuitable file. The cases that fail a call by number rest on the order of the module's start-up
 * calls, so a new call early in start-up shifts them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RunProgram.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(KvhostInfo, ShowsWhatTheModuleRegistersAndShutsDownClean) {
  const ProgramRun run = RunKvhost("info");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Each text is looked for on its own, so the order in which they are printed is not checked.
  for (const char* line : {"kind:        KVgx", "name:        $$$/KV/KVGP/Name/TandrelImport=Tandrel Import",
                           "category:    Ignored", "version:     65536", "entry point: GPMain_TandrelImport",
                           "flags:       16", "export menu (13), position -2: \"Nuvlar Tandrel Project...\"",
                           "import menu (10), position 3000: \"Nuvlar Tandrel Project...\"",
                           "\"Tandrel Copy Paste Suite\" version 3, 9 procedures",
                           "\"Corvix Playback Suite\" version 2, 10 procedures", "2494  (a host command)",
                           "3000  \"Nuvlar Tandrel Project...\"", "clean: nothing left held"})
    EXPECT_THAT(run.output, HasSubstr(line));
  EXPECT_THAT(run.output, Not(HasSubstr("host shows:")));
}

TEST(KvhostInfo, FindsTheModuleNamedOnTheCommandLine) {
  const ProgramRun run = RunKvhost("--module '" + BinDir() + "/TandrelImport.so' info");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const ProgramRun missing = RunKvhost("--module /nonexistent/TandrelImport.so info");
  // 1 and not 2: the command line itself is well formed, and the error comes from opening the
  // file.
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.output, HasSubstr("cannot open"));
}

TEST(KvhostInfo, WithoutTheCommandSuiteTheEntryPointAnswers13) {
  const ProgramRun run = RunKvhost("--without-suite 'KVGP Command Suite' info");
  EXPECT_EQ(run.exitCode, 1);
  // 13 is the entry point's answer, while kvhost itself exits with 1.
  EXPECT_THAT(run.output, HasSubstr("failed with code 13"));
  EXPECT_THAT(run.output, HasSubstr("menu commands:\n  (none)"));
  EXPECT_THAT(run.output, HasSubstr("clean: nothing left held"));
}

TEST(KvhostInfo, WithoutTheAdvancedApplicationSuiteTheHostShowsTheMessage) {
  const ProgramRun run = RunKvhost("--without-suite 'PF KV Adv App Suite' info");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.output, HasSubstr("host shows: Cannot acquire a required suite."));
  EXPECT_THAT(run.output, HasSubstr("failed with code 13"));
  EXPECT_THAT(run.output, HasSubstr("clean: nothing left held"));
}

// The String suite's register call is the 22nd host call (21 acquires before it).
TEST(KvhostInfo, RefusedStringTableLeavesTheModuleLoadedWithNothingRegistered) {
  // The same failure reached two ways, by the procedure's name and by its place in the call order.
  // If the module acquired one more suite, the table would be registered by call 23 and only the
  // second form would miss it.
  for (const char* failure : {"--fail-procedure String.RegisterTable=7", "--fail-call 22 --fail-code 7"}) {
    SCOPED_TRACE(failure);
    const ProgramRun run = RunKvhost(std::string(failure) + " info");
    EXPECT_THAT(run.output, HasSubstr("entry point answered 0"));
    EXPECT_THAT(run.output, HasSubstr("menu commands:\n  (none)"));
    EXPECT_THAT(run.output, HasSubstr("added suites:\n  (none)"));
    // Reported before any text could be fetched: shown as an empty text.
    EXPECT_THAT(run.output, HasSubstr("host shows: (an empty text)\n"));
    // Without a death hook the module gives back at once what it took.
    EXPECT_THAT(run.output, HasSubstr("clean: nothing left held"));
    EXPECT_NE(run.exitCode, 0);  // the failure was reported
  }
}

TEST(KvhostInfo, LaterStepFailureIsShownAndTheRestSkipped) {
  // Call 23 is the death hook's registration, the step after the string table.
  const ProgramRun run = RunKvhost("--fail-call 23 --fail-code 2 info");
  EXPECT_THAT(run.output, HasSubstr("entry point answered 0"));
  // Here the message has its text, unlike in the test above, because the string table was already
  // registered by call 22 when call 23 failed.
  EXPECT_THAT(run.output, HasSubstr("host shows: Only projects created with Tandrel are supported."));
  EXPECT_THAT(run.output, HasSubstr("menu commands:\n  (none)"));
}

TEST(KvhostInfo, RejectsAFileWithoutAPropertyList) {
  // A real shared library, so it gets past the ELF check and is refused for the absent section;
  // the text file below already fails the ELF check.
  const ProgramRun run = RunKvhost("--module '" + BinDir() + "/libkvhost.so' info");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.output, HasSubstr("no .kvpipl section"));
  const char* source = std::getenv("TANDREL_SOURCE");
  // Fatal, because building a std::string from a null pointer in the next statement would be
  // undefined behaviour.
  ASSERT_NE(source, nullptr);
  const ProgramRun text = RunKvhost("--module '" + std::string(source) + "/tests/e2e/CMakeLists.txt' info");
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_THAT(text.output, HasSubstr("not an ELF file"));
}

}  // namespace
