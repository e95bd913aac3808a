// The import command through the reference host, as a user runs it:
// `kvhost import FILE.tdproj ...` on the examples and on hand-made projects,
// compared with the expected outlines of the host project, and the failure
// roads a user meets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "RunProgram.h"
#include "kvhost/ProjectJson.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string ImportTests() { return SourceDir() + "/tests/import"; }
std::string MediaDir() { return ImportTests() + "/fixtures/media"; }

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A scratch file of this test, removed when the test ends.
class TempFile {
public:
  explicit TempFile(const std::string& name)
      : mPath(::testing::TempDir() + "import_e2e_" + std::to_string(::getpid()) + "_" + name) {}
  ~TempFile() { std::remove(mPath.c_str()); }
  const std::string& Path() const { return mPath; }

private:
  std::string mPath;
};

// The outline of a saved host project, with the media folder written as @MEDIA@.
std::string Outline(const std::string& jsonPath) {
  std::string error;
  if (!kvhost::model::LoadProjectFile(jsonPath, &error)) return "unreadable host project: " + error;
  std::ostringstream out;
  kvhost::model::PrintOutline(*kvhost::model::Current(), out);
  return ReplaceAll(out.str(), MediaDir(), "@MEDIA@");
}

// The hand-made road project with its media folder filled in.
std::string RoadProject(const TempFile& file) {
  WriteWholeFile(file.Path(), ReplaceAll(ReadWholeFile(ImportTests() + "/fixtures/road.tdproj"), "@MEDIA@", MediaDir()));
  return file.Path();
}

ProgramRun Import(const std::string& arguments) { return RunKvhost("import " + arguments + " </dev/null"); }

TEST(ImportEndToEnd, EveryExampleBuildsItsExpectedHostProject) {
  for (const char* name : {"two-clips", "audio-video", "nested-sequences", "markers", "effects", "special-effects",
                           "graphic-shape", "graphic-text", "graphics"}) {
    SCOPED_TRACE(name);
    TempFile saved(std::string(name) + ".json");
    const ProgramRun run = Import("'" + SourceDir() + "/examples/" + name + ".tdproj' --no-ui --save '" + saved.Path() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Outline(saved.Path()), ReadWholeFile(ImportTests() + "/expected/" + name + ".outline"));
  }
}

TEST(ImportEndToEnd, ShowOutlinesTheKeyframesAndEffectsAnImportMade) {
  TempFile saved("effects-show.json");
  const ProgramRun run = Import("'" + SourceDir() + "/examples/effects.tdproj' --no-ui --save '" + saved.Path() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const ProgramRun show = RunKvhost("show '" + saved.Path() + "'");
  ASSERT_EQ(show.exitCode, 0) << show.output;
  EXPECT_EQ(show.output, ReadWholeFile(ImportTests() + "/expected/effects.outline"));
  EXPECT_THAT(show.output, HasSubstr("Position 2 keyframes: 0.000 s (480, 810, 0) bezier, 2.000 s (960, 540, 0) bezier"));
}

TEST(ImportEndToEnd, TheSequenceDialogsChoicesShapeTheImport) {
  struct Case {
    const char* arguments;
    const char* expected;
  };
  const Case cases[] = {
      {"--no-ui", "road-all"},                       // no dialog: every sequence, with audio
      {"", "road-all"},                              // not on a terminal: the dialog's defaults
      {"--sequence 0", "road-all"},                  // "All Sequences"
      {"--sequence 2", "road-edit"},                 // one sequence that nests another twice
      {"--sequence 2 --no-audio", "road-edit-noaudio"},
      {"--sequence 1", "road-inner"},
      {"--cancel", "road-cancel"},                   // nothing is made
  };
  TempFile project("road.tdproj");
  RoadProject(project);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    TempFile saved("road.json");
    const ProgramRun run = Import("'" + project.Path() + "' " + c.arguments + " --save '" + saved.Path() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Outline(saved.Path()), ReadWholeFile(ImportTests() + "/expected/" + c.expected + ".outline"));
    EXPECT_THAT(run.output, HasSubstr("Finished Loading Tandrel Project."));
  }
}

// A sequence that two bins list makes one composition, filled once, whether
// every sequence or one that nests it is chosen; a nested sequence that no bin
// lists gets a composition of its own in the project's folder, and its item a layer.
TEST(ImportEndToEnd, EverySequenceMakesOneCompositionFilledOnce) {
  const std::string project = SourceDir() + "/tests/e2e/fixtures/sequences-in-bins.tdproj";
  for (const char* arguments : {"--no-ui", "--sequence 3"}) {
    SCOPED_TRACE(arguments);
    TempFile saved("bins.json");
    const ProgramRun run = Import("'" + project + "' " + arguments + " --save '" + saved.Path() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string outline = Outline(saved.Path());
    EXPECT_EQ(Count(outline, "composition \"Inner\""), 1u) << outline;
    EXPECT_THAT(outline, HasSubstr("composition \"Inner\" (id "));
    EXPECT_THAT(outline, HasSubstr("): 1280x720, 25 fps, 2.000 s, 1 layers"));
    EXPECT_THAT(outline, HasSubstr("composition \"Unlisted\""));
    EXPECT_THAT(outline, HasSubstr("): 1280x720, 25 fps, 5.000 s, 2 layers"));
    EXPECT_THAT(outline, HasSubstr("): 1280x720, 25 fps, 3.000 s, 1 layers"));
  }
}

TEST(ImportEndToEnd, ProgressAndTextsGoToStandardErrorAsLines) {
  TempFile project("road.tdproj");
  TempFile saved("road.json");
  const ProgramRun run = Import("'" + RoadProject(project) + "' --no-ui --save '" + saved.Path() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"Loading Tandrel Project.\n", "100 % done.\n", "Loading Sequence Inner\n",
                           "Loading Sequence Edit\n", "Finished Loading Tandrel Project.\n"})
    EXPECT_THAT(run.output, HasSubstr(line));
}

TEST(ImportEndToEnd, WithoutASaveTheHostProjectIsPrintedAsJson) {
  const ProgramRun run = Import("'" + SourceDir() + "/examples/two-clips.tdproj' --no-ui 2>/dev/null");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("{\"format\":\"kvhost project\","));
  EXPECT_THAT(run.output, HasSubstr("\"name\":\"Two Clips\""));
}

// Compact by default, printed or saved; --indent lays it out for people.
TEST(ImportEndToEnd, IndentLaysOutTheJsonForPeople) {
  TempFile compact("compact.json"), indented("indented.json");
  const std::string example = "'" + SourceDir() + "/examples/two-clips.tdproj' --no-ui";
  ASSERT_EQ(Import(example + " --save '" + compact.Path() + "'").exitCode, 0);
  ASSERT_EQ(Import(example + " --indent --save '" + indented.Path() + "'").exitCode, 0);
  const ProgramRun printed = Import(example + " --indent");
  ASSERT_EQ(printed.exitCode, 0) << printed.output;
  const std::string compactText = ReadWholeFile(compact.Path()), indentedText = ReadWholeFile(indented.Path());
  EXPECT_EQ(Count(compactText, "\n"), 1u);
  EXPECT_THAT(indentedText, HasSubstr("{\n  \"format\": \"kvhost project\",\n"));
  // Printed, it follows the info-panel lines.
  ASSERT_GE(printed.output.size(), indentedText.size());
  EXPECT_EQ(printed.output.substr(printed.output.size() - indentedText.size()), indentedText);
  // Both hold the same project.
  std::string error;
  ASSERT_TRUE(kvhost::model::LoadProjectJson(indentedText, &error)) << error;
  EXPECT_EQ(kvhost::model::SaveProjectJson(*kvhost::model::Current()), compactText);
}

TEST(ImportEndToEnd, FailuresReportOnceCloseTheirBracketsAndLeaveTheProjectAsItWas) {
  // The host project holds an earlier import before each failing one.
  TempFile project("road.tdproj");
  TempFile before("before.json");
  ASSERT_EQ(Import("'" + RoadProject(project) + "' --no-ui --save '" + before.Path() + "'").exitCode, 0);
  const std::string corrupt = "Can\u2019t load Tandrel project, the version number is wrong or the file is corrupt.";
  struct Case {
    std::string file;
    std::string shown;
  };
  const Case cases[] = {
      {ImportTests() + "/fixtures/not-a-project.tdproj", corrupt},
      {ImportTests() + "/fixtures/truncated.tdproj", corrupt},
      {ImportTests() + "/fixtures/unsupported-version.tdproj",
       "Can\u2019t load Tandrel project, this version is not supported"},
      {ImportTests() + "/fixtures/no-such-project.tdproj", "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempFile after("after.json");
    const ProgramRun run =
        Import("'" + c.file + "' --no-ui --project '" + before.Path() + "' --save '" + after.Path() + "'");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(Count(run.output, c.shown), 1u) << run.output;
    EXPECT_THAT(run.output, Not(HasSubstr("undo group")));
    EXPECT_THAT(run.output, Not(HasSubstr("held back")));
    EXPECT_THAT(run.output, Not(HasSubstr("Unknown error.")));
    EXPECT_EQ(ReadWholeFile(after.Path()), ReadWholeFile(before.Path()));
  }
}

}  // namespace
