// A project file the project library refuses, imported through kvhost: below
// the module's own text comes the library's reason, with the place (line,
// column, element, attribute, value) and what was expected, one row per class
// of refusal. Each row is the two-clips example with one edit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "RunProgram.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each row expects this same text from the module, so only the library's line below it tells the
// refusals apart. The apostrophe is the typographic U+2019; a plain one would not match.
const char* const kCorrupt = "host shows: Can\u2019t load Tandrel project, the version number is wrong or the file is corrupt.";

std::string Example() { return ReadWholeFile(SourceDir() + "/examples/two-clips.tdproj"); }

// Changes the first occurrence of `from` and leaves later ones alone, so a row's `from` must be
// long enough to reach the place it means. The text is taken by value, so the caller's example
// stays intact for the next row.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  // Non-fatal, since gtest's fatal failures need a void function. The text goes back unedited, so
  // the import then succeeds and the exit status check fails as well.
  if (at == std::string::npos) ADD_FAILURE() << "not in the example: " << from;
  else text.replace(at, from.size(), to);
  return text;
}

TEST(ImportRefusal, TheLibrarysReasonAndPlaceFollowTheModulesText) {
  // `reason` is matched as a prefix, so a row may stop early, as the frame rate one does before
  // its upper limit.
  struct Row {
    const char* refusal;
    std::string from, to;
    const char* reason;  // what kvhost prints after "kvhost: FILE: "
  };
  const std::string footage = "<bin name=\"Footage\">\n      <item masterclip=\"beach-clip\"/>\n"
                              "      <item masterclip=\"city-clip\"/>\n    </bin>";
  std::string deepBins = footage;
  // 33 wrappers, one more than the limit of 32. They share one line and each opening tag is 14
  // characters, so after an indent of 4 the 33rd starts at column 4 + 32 * 14 + 1 = 453, the place
  // its row expects.
  for (int i = 0; i < 33; ++i) deepBins = "<bin name=\"b\">" + deepBins + "</bin>";
  const Row rows[] = {
      {"not well-formed XML", "  </root>\n</tdproj>", "  </root>\n", "line 35, column 1: not well-formed XML: "},
      {"a DOCTYPE", "?>\n", "?>\n<!DOCTYPE tdproj>\n", "line 2, column 1: not allowed: a DOCTYPE"},
      {"a processing instruction", "<tdproj ", "<?style x?>\n<tdproj ", "line 3, column 1: not allowed: a processing instruction"},
      {"nested too deep", footage, deepBins,
       "line 29, column 453: element <bin>: nested too deep: bins nest deeper than 32"},
      {"unknown element", "  <root>", "  <bogus/>\n  <root>", "line 28, column 3: element <bogus>: unknown element <bogus> inside <tdproj>"},
      {"stray text", "  <root>", "  <root>hello", "line 28, column 9: unexpected text inside <root>"},
      {"id not defined", "media=\"city\"", "media=\"nowhere\"",
       "line 12, column 30: element <masterclip>, attribute media=\"nowhere\": the media id \"nowhere\" is not defined"},
      {"id defined twice", "<masterclip id=\"city-clip\"", "<masterclip id=\"beach-clip\"",
       "line 12, column 3: element <masterclip>: the master clip id \"beach-clip\" is defined twice"},
      {"given twice", "</tdproj>", "<root/>\n</tdproj>", "line 35, column 1: element <root>: given twice: a second <root>"},
      {"a value that does not parse", "<video frameRate=\"8475667200\" frame=\"0 0 1920 1080\" par=\"1:1\">",
       "<audio channels=\"2\"/>\n    <video frameRate=\"8475667200\" frame=\"0 0 1920 1080\" par=\"1:1\">",
       "line 16, column 12: element <audio>, attribute channels=\"2\": the value does not parse: expected a channel "
       "layout: mono, stereo, 5.1 or multi"},
      {"a value out of range", "frameRate=\"8475667200\" duration=\"8s\"", "frameRate=\"-5\" duration=\"8s\"",
       "line 8, column 34: element <video>, attribute frameRate=\"-5\": the value is out of range: expected a frame "
       "duration from 254016000 ticks (1000 frames per second) to "},
      {"a required attribute missing", "<clip masterclip=\"beach-clip\" start=\"0s\"", "<clip masterclip=\"beach-clip\"",
       "line 18, column 9: element <clip>, attribute start missing: a required attribute is missing: expected a time"},
      {"not allowed where it stands", "<param type=\"float\" value=\"100\"/>",
       "<param type=\"float\" value=\"100\" text=\"abc\"/>",
       "line 21, column 45: element <param>, attribute text=\"abc\": not allowed: "},
      {"master clip contents", "  <masterclip id=\"main-clip\"", "  <masterclip id=\"empty\"/>\n  <masterclip id=\"main-clip\"",
       "line 13, column 3: element <masterclip>: a master clip needs exactly one content: "},
      {"a sequence in itself", "<clip masterclip=\"beach-clip\"", "<clip masterclip=\"main-clip\"",
       "line 15, column 3: element <sequence>: the sequence contains itself, directly or through other sequences"},
  };
  const ScratchFolder folder("import-refusal");
  const std::string example = Example();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.refusal);
    const std::string file = (folder.Path() / "refused.tdproj").string();
    // The temporary stream closes at the end of this statement, so the file is written out before
    // kvhost opens it. Each row overwrites the file of the one before.
    std::ofstream(file, std::ios::binary) << Replaced(example, row.from, row.to);
    const ProgramRun run = RunKvhost("import '" + file + "' --no-ui --save '" + file + ".json' </dev/null");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string said = "kvhost: " + file + ": ";
    const auto shown = run.output.find(kCorrupt);
    const auto reason = run.output.find(said);
    // Fatal, because the checks below use both positions; a row that fails here ends the test and
    // later rows do not run.
    ASSERT_NE(shown, std::string::npos) << run.output;
    ASSERT_NE(reason, std::string::npos) << run.output;
    EXPECT_GT(reason, shown) << "below the module's text";
    EXPECT_THAT(run.output.substr(reason + said.size()), testing::StartsWith(row.reason));
  }
}

TEST(ImportRefusal, ANewerVersionAndAFileThatIsNotThereSayWhy) {
  const std::string fixtures = SourceDir() + "/tests/import/fixtures/";
  const ProgramRun newer = RunKvhost("import '" + fixtures + "unsupported-version.tdproj' --no-ui </dev/null");
  EXPECT_EQ(newer.exitCode, 1);
  // One string across the line break, so the library's line must come directly under the module's;
  // the rows above only check that it comes later.
  EXPECT_THAT(newer.output, HasSubstr("host shows: Can\u2019t load Tandrel project, this version is not supported\nkvhost: " +
                                      fixtures + "unsupported-version.tdproj: line 7, column 9: element <tdproj>, "
                                      "attribute version=\"99\": a newer format version: "));
  // Nothing the library refused, nothing printed for it.
  const ProgramRun fine = RunKvhost("import '" + SourceDir() + "/examples/two-clips.tdproj' --no-ui </dev/null");
  EXPECT_EQ(fine.exitCode, 0) << fine.output;
  // The bare prefix, without a file name, so other messages kvhost prints under its own name fail
  // this too.
  EXPECT_THAT(fine.output, Not(HasSubstr("kvhost: ")));
}

}  // namespace
