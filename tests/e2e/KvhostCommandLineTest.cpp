// kvhost's command lines as a user types them: each exit status (0 done,
// 1 an error reported, 2 a command line that is off) with the message that
// says why, the shared options in either place, the call counts and the
// host's log of what failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RunProgram.h"
#include "kvhost/Host.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class KvhostCommandLine : public testing::Test {
protected:
  // Runs kvhost with @SRC@ as the source tree and @TMP@ as this test's folder.
  ProgramRun Run(const std::string& arguments) const {
    return RunKvhost(ReplaceAll(ReplaceAll(arguments, "@SRC@", SourceDir()), "@TMP@", folder.string()) + " </dev/null");
  }
  // Runs a command line and checks its status and part of what it prints
  // (@SRC@ and @TMP@ replaced as in Run), and that the message stays short.
  void ExpectRun(const std::string& arguments, int status, const std::string& said) const {
    SCOPED_TRACE(arguments);
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, status) << run.output;
    EXPECT_THAT(run.output, HasSubstr(ReplaceAll(ReplaceAll(said, "@SRC@", SourceDir()), "@TMP@", folder.string())));
    EXPECT_THAT(run.output, Not(HasSubstr("unexpected failure")));
    EXPECT_LT(run.output.size(), 20000u) << "the message should be short";
  }
  ScratchFolder scratch{"kvhost-cli"};
  const fs::path& folder = scratch.Path();
};

TEST_F(KvhostCommandLine, EachCommandLineAnswersItsStatusAndSaysWhy) {
  struct Case {
    const char* arguments;
    int status;
    const char* said;  // part of what it prints
  };
  const Case cases[] = {
      // Done.
      {"info", 0, "clean: nothing left held"},
      {"--help", 0, "Subcommands:"},
      {"import @SRC@/examples/two-clips.tdproj --no-ui --save @TMP@/two.json", 0, "Finished Loading Tandrel Project."},
      {"export @SRC@/tests/e2e/ExportHandMade.json @TMP@/hand.tdproj", 0, "exported @TMP@/hand.tdproj"},
      {"export @SRC@/tests/e2e/ExportHandMade.json @TMP@/never.tdproj --cancel", 0, ""},
      {"show @SRC@/tests/e2e/ExportHandMade.json", 0, "project \"Hand Made\""},
      // The shared options after the subcommand as well as before it.
      {"info --fail-call 23 --fail-code 2", 1, "host shows: Only projects created with Tandrel are supported."},
      {"info --without-suite 'KVGP Command Suite'", 1, "failed with code 13 (KVGP_Err_MISSING_SUITE: the suite asked for is not offered)"},
      // An error the module or the host reported, or a run that did not end clean.
      {"--module /nonexistent/TandrelImport.so info", 1, "cannot open"},
      {"--without-suite 'KVGP Proj Suite' import @SRC@/examples/two-clips.tdproj --no-ui",
       1, "host shows: Cannot acquire a required suite.\nkvhost: the entry point GPMain_TandrelImport failed with code 13"},
      {"--fail-call 31 import @SRC@/examples/two-clips.tdproj --no-ui --save @TMP@/x.json", 1,
       "kvhost: the module put no command into the import menu"},
      {"import @SRC@/tests/import/fixtures/road.tdproj --sequence 9 --save @TMP@/x.json", 1,
       "kvhost: the project has no sequence 9 (it has 2); the dialog is cancelled"},
      {"import @TMP@/missing.tdproj --no-ui --save @TMP@/x.json", 1, "@TMP@/missing.tdproj: no such file"},
      {"import @TMP@ --no-ui --save @TMP@/x.json", 1, "kvhost: @TMP@: a folder, not a file"},
      {"import @SRC@/examples/two-clips.tdproj --no-ui --project @TMP@/none.json", 1,
       "cannot read the host project @TMP@/none.json: no such file"},
      {"export /nonexistent.json @TMP@/out.tdproj", 1, "cannot read the host project /nonexistent.json: no such file"},
      // A file that cannot be written says why: the system's reason, the project library's below the module's text.
      {"import @SRC@/examples/two-clips.tdproj --no-ui --save @TMP@/nodir/x.json", 1,
       "kvhost: cannot write @TMP@/nodir/x.json: No such file or directory"},
      {"export @SRC@/tests/e2e/ExportHandMade.json @TMP@/nodir/out.tdproj", 1,
       "save the Nuvlar Tandrel project to the chosen file.\nkvhost: no new file can be made in @TMP@/nodir: No such file or directory"},
      {"export @TMP@ @TMP@/out.tdproj", 1, "a folder, not a file"},
      {"--fail-procedure Comp.GetCompFramerate export @SRC@/tests/e2e/ExportHandMade.json @TMP@/out.tdproj", 1,
       "host shows: Unknown error."},
      {"show /nonexistent.json", 1, "kvhost: /nonexistent.json: no such file"},
      {"show @TMP@", 1, "kvhost: @TMP@: a folder, not a file"},
      {"show @SRC@/tests/e2e/CMakeLists.txt", 1, "kvhost: @SRC@/tests/e2e/CMakeLists.txt: "},
      // A command line that is off.
      {"", 2, "kvhost: a command is required: "},
      {"bogus", 2, "kvhost: \"bogus\" is not a command; the commands are "},
      {"--fail-call 3 bogus", 2, "\"bogus\" is not a command"},
      {"--fail-call -1 info", 2, "--fail-call"},
      {"--fail-call 0 info", 2, "--fail-call"},
      {"--fail-call 3 --fail-code 0 info", 2, "the code 0 would make nothing fail"},
      {"--fail-call 3 --fail-code 99999999999 info", 2, "is not a 32-bit number"},
      {"--fail-procedure No.Such info", 2, "\"No.Such\" is not a procedure of the host"},
      {"--fail-procedure String.RegisterTable=seven info", 2, "the code \"seven\" is not a 32-bit number"},
      {"--without-suite 'No Such Suite' info", 2, "\"No Such Suite\" is not a suite the host offers"},
      {"import @SRC@/examples/two-clips.tdproj --sequence -1", 2, "not \"-1\""},
      {"import @SRC@/examples/two-clips.tdproj --sequence 99999999999", 2, "not \"99999999999\""},
      {"import", 2, "file is required"},
      {"export @SRC@/tests/e2e/ExportHandMade.json ''", 2, "the target file has no name"},
      {"show", 2, "project is required"},
      {"info extra", 2, "extra"},
  };
  for (const Case& c : cases) ExpectRun(c.arguments, c.status, c.said);
}

// What a new user meets on the way: an empty target, a Tandrel project where a
// host project belongs, a short --layers, a paste that pastes nothing and a
// text the module left empty each say plainly what happened.
TEST_F(KvhostCommandLine, WhatANewUserMeetsIsSaidPlainly) {
  const std::string host = "@SRC@/tests/e2e/CopyPasteHost.json";
  ASSERT_EQ(Run("copy " + host + " --items 1 > @TMP@/items.xml").exitCode, 0);
  const std::string tandrel =
      "@SRC@/examples/two-clips.tdproj: a Tandrel project, not a host project (JSON); kvhost import "
      "@SRC@/examples/two-clips.tdproj --save HOST.json imports it into one";
  const struct {
    std::string arguments;
    int status;
    std::string said;  // part of what it prints
  } cases[] = {
      {"import @SRC@/examples/two-clips.tdproj --no-ui --save ''", 2, "--save: the target file has no name"},
      {"paste " + host + " @TMP@/items.xml --into-folder 7 --save ''", 2, "--save: the target file has no name"},
      {"paste " + host + " @TMP@/items.xml --into-folder 7 --indent", 0, "{\n  \"format\": \"kvhost project\",\n"},
      {"show @SRC@/examples/two-clips.tdproj", 1, "kvhost: " + tandrel},
      {"export @SRC@/examples/two-clips.tdproj @TMP@/out.tdproj", 1, "cannot read the host project " + tandrel},
      {"copy " + host + " --layers 5", 2, "takes a composition's id (COMP_ID) and then at least one layer index (INDEX"},
      {"paste " + host + " @TMP@/items.xml --into-comp 6", 0,
       "kvhost: paste: nothing was pasted: the clip holds no copy-paste sequence, which a copy of layers carries"},
      {"--fail-procedure String.RegisterTable=7 info", 1, "host shows: (an empty text)\n"},
  };
  for (const auto& c : cases) ExpectRun(c.arguments, c.status, c.said);
}

// The commands a wrong command line names are the ones the program has.
TEST_F(KvhostCommandLine, TheCommandsNamedAreTheOnesTheProgramHas) {
  const ProgramRun help = Run("--help");
  ASSERT_EQ(help.exitCode, 0) << help.output;
  std::istringstream lines(help.output.substr(help.output.find("Subcommands:")));
  std::string line, names;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    names += (names.empty() ? "" : ", ") + name;
  }
  EXPECT_THAT(names, HasSubstr("export, import, info"));
  EXPECT_THAT(Run("").output, HasSubstr("a command is required: " + names + " (kvhost --help tells more)"));
  EXPECT_THAT(Run("bogus").output, HasSubstr("the commands are " + names + " (kvhost --help tells more)"));
}

TEST_F(KvhostCommandLine, AnExportThatSucceedsWritesItsTargetAndNothingElse) {
  const ProgramRun run = Run("export @SRC@/tests/e2e/ExportHandMade.json @TMP@/hand.tdproj");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::is_regular_file(folder / "hand.tdproj"));
  EXPECT_THAT(run.output, Not(HasSubstr("host shows:")));
  EXPECT_THAT(run.output, Not(HasSubstr("shutdown:")));  // a clean shutdown is not reported outside info
}

TEST_F(KvhostCommandLine, CallsCountsTheHostCallsByProcedure) {
  const ProgramRun run = Run("info --calls");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("host calls: "));
  EXPECT_THAT(run.output, testing::ContainsRegex("\n  Basic.AcquireSuite +21\n"));
  EXPECT_THAT(run.output, testing::ContainsRegex("\n  Basic.ReleaseSuite +21\n"));
  EXPECT_THAT(run.output, testing::ContainsRegex("\n  String.RegisterTable +1\n"));

  // A failure point shows in the counts.
  const ProgramRun failed = Run("--calls --fail-procedure Command.GetUniqueCommand=4 info");
  EXPECT_EQ(failed.exitCode, 1) << failed.output;
  EXPECT_THAT(failed.output, testing::ContainsRegex("\n  Command.GetUniqueCommand +1  \\(1 answered an injected error\\)\n"));
}

// Each procedure an import and an export call can be named to --fail-procedure.
TEST_F(KvhostCommandLine, EveryProcedureARunCallsIsOneTheCommandLineKnows) {
  for (const char* command : {"import @SRC@/tests/import/fixtures/road.tdproj --no-ui --save @TMP@/road.json",
                              "export @SRC@/tests/e2e/ExportHandMade.json @TMP@/hand.tdproj"}) {
    SCOPED_TRACE(command);
    const ProgramRun run = Run(std::string("--calls ") + command);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto counts = run.output.find("host calls: ");
    ASSERT_NE(counts, std::string::npos) << run.output;
    std::istringstream lines(run.output.substr(counts));
    std::string line;
    std::getline(lines, line);
    std::size_t procedures = 0;
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
      const std::string name = line.substr(2, line.find(' ', 2) - 2);
      EXPECT_TRUE(kvhost::Host::IsProcedure(name)) << name;
      ++procedures;
    }
    EXPECT_GT(procedures, 20u);
  }
}

TEST_F(KvhostCommandLine, VerboseShowsWhatFailedInTheHost) {
  const std::string command = "import @SRC@/examples/two-clips.tdproj --no-ui --save @TMP@/two.json --fail-call 40";
  const ProgramRun quiet = Run(command);
  EXPECT_EQ(quiet.exitCode, 1) << quiet.output;
  EXPECT_THAT(quiet.output, HasSubstr("host shows: Unknown error."));
  EXPECT_THAT(quiet.output, Not(HasSubstr("host log:")));
  const ProgramRun verbose = Run(command + " --verbose");
  EXPECT_EQ(verbose.exitCode, 1) << verbose.output;
  EXPECT_THAT(verbose.output, HasSubstr("host shows: Unknown error."));
  EXPECT_THAT(verbose.output, HasSubstr("host log: call 40, Item.GetActiveItem: injected error 1 (KVGP_Err_GENERIC: an unspecified failure)"));
  const ProgramRun named = Run(command + " --fail-code 1414791170 --verbose");
  EXPECT_THAT(named.output, HasSubstr("injected error 1414791170 (T_Err_BAD_VALUE: "));

  // The calls the host refused on its own: the example's media are not on this machine.
  const ProgramRun refused = Run("--verbose import @SRC@/examples/two-clips.tdproj --no-ui --save @TMP@/two.json");
  EXPECT_EQ(refused.exitCode, 0) << refused.output;
  EXPECT_THAT(refused.output, HasSubstr("host log: Footage.NewFootage: error 12 (KVGP_Err_NOT_FOUND: no such object)"));
}

TEST_F(KvhostCommandLine, WhatTheModuleAnswersIsNamedWhenItIsAHostCode) {
  // A preview of a layer 2^31 - 1 s long: its times do not fit host times.
  std::string wav = "RIFF" + std::string("\x28\x00\x00\x00", 4) + "WAVEfmt " + std::string("\x10\0\0\0\x01\0\x02\0", 8) +
                    std::string("\x80\xbb\0\0\0\xee\x02\0\x04\0\x10\0", 12) + "data" + std::string("\x04\0\0\0", 4) +
                    std::string(4, '\x10');
  std::ofstream(folder / "tone.wav", std::ios::binary) << wav;
  std::ofstream(folder / "long.json") << R"({"format": "kvhost project", "version": 1, "name": "Long",
    "soundFormat": {"sampleRate": 48000.0, "encoding": 1, "bytesPerSample": 2, "channels": 2, "reserved": 0},
    "items": [{"id": 1, "type": "footage", "name": "tone.wav", "parent": null,
               "footage": {"kind": "file", "path": ")" + (folder / "tone.wav").string() + R"(", "duration": [1, 10]}},
              {"id": 2, "type": "composition", "name": "Edit", "parent": null, "width": 640, "height": 480,
               "duration": [2147483647, 1], "frameRate": 25,
               "layers": [{"id": 5, "source": 1, "flags": 2, "duration": [2147483647, 1]}]}]})";
  const ProgramRun run = Run("preview @TMP@/long.json 2 --layer 0");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("making the preview answered 1414791169 (T_Err_OUT_OF_RANGE: a result that does not fit a host time)"));
}

TEST_F(KvhostCommandLine, VerboseShowsTheTelemetryEventsSent) {
  // The example's colour grading is imported: its usage event is in the host's log.
  const std::string command = "import @SRC@/examples/special-effects.tdproj --no-ui --save @TMP@/fx.json";
  const std::string event = "host log: telemetry: Tandrel Import / Effect applied / Oculane / 00000000-0000-0000-0000-000000000000";
  const ProgramRun verbose = Run("--verbose " + command);
  EXPECT_EQ(verbose.exitCode, 0) << verbose.output;
  EXPECT_THAT(verbose.output, HasSubstr(event + "\n"));
  const ProgramRun quiet = Run(command);
  EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
  EXPECT_THAT(quiet.output, Not(HasSubstr("telemetry")));
}

TEST_F(KvhostCommandLine, CallLogWritesEveryCallInOrder) {
  const ProgramRun run = Run("--call-log @TMP@/calls.txt --fail-call 22 --fail-code 7 info");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  std::ifstream log(folder / "calls.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 22u);
  EXPECT_EQ(lines[0], "1 Basic.AcquireSuite KVGP Memory Suite 1");
  EXPECT_EQ(lines[21], "22 String.RegisterTable -> injected error");

  const ProgramRun unwritable = Run("--call-log @TMP@/no/such/folder/calls.txt info");
  EXPECT_EQ(unwritable.exitCode, 1) << unwritable.output;
  EXPECT_THAT(unwritable.output, HasSubstr("cannot write the call log"));
}

// On a terminal the progress is one line drawn over itself: the bar, the
// percent and the current step; the plain lines are for files and pipes.
TEST_F(KvhostCommandLine, OnATerminalTheProgressIsOneLiveLine) {
  if (RunProgram("command -v script").exitCode != 0) GTEST_SKIP() << "no script program to give kvhost a terminal";
  const std::string kvhost = BinDir() + "/kvhost import " + SourceDir() + "/tests/import/fixtures/road.tdproj --no-ui --save " +
                             (folder / "road.json").string();
  const ProgramRun run = RunProgram("script -qec '" + kvhost + "' /dev/null");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string redraw = "\r\x1b[K[";
  EXPECT_THAT(run.output, HasSubstr(redraw + "                    ] 0 %  Loading Tandrel Project."));
  EXPECT_THAT(run.output, HasSubstr(redraw + "##########          ] 54 %  Loading Tandrel Project."));
  EXPECT_THAT(run.output, HasSubstr(redraw + "####################] 100 %  Loading Sequence Edit"));
  EXPECT_THAT(run.output, HasSubstr(redraw + "####################] 100 %  Finished Loading Tandrel Project.\r\n"));
  EXPECT_THAT(run.output, Not(HasSubstr("% done.")));
  EXPECT_THAT(run.output, Not(HasSubstr("\nLoading Sequence")));
}

}  // namespace
