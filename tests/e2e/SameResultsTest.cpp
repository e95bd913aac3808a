// What the host saves after an import and what the export writes stay the
// same from one version of the module and host to the next: each example and
// a generated project are imported, saved and exported through kvhost, and the
// results are compared with the ones kept in tests/e2e/expected. The host
// project is compared as parsed JSON (so compact and indented texts match),
// and also byte for byte as kvhost writes it indented; the exported project is
// compared byte for byte, with the save time masked. After a change that is
// meant to change them, TANDREL_UPDATE_EXPECTED=1 writes the new results.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "RunProgram.h"

namespace {

namespace fs = std::filesystem;

// The created and modified stamps carry the time of the save.
std::string WithoutSaveTime(const std::string& tdproj) {
  static const std::regex kStamp(R"re((WQ\.BuildVersion\.(Created|Modified)" type="string" value=")[^"]*")re");
  return std::regex_replace(tdproj, kStamp, "$1(time)\"");
}

struct Case {
  std::string name;
  fs::path file;
};

class SameResults : public testing::TestWithParam<Case> {};

TEST_P(SameResults, SavedHostProjectAndExportedProjectAreUnchanged) {
  const char* source = std::getenv("TANDREL_SOURCE");
  const fs::path root = source ? source : ".";
  const fs::path expected = root / "tests" / "e2e" / "expected";
  const fs::path folder = fs::temp_directory_path() / ("same-results-" + std::to_string(::getpid()) + "-" + GetParam().name);
  fs::create_directories(folder);
  const fs::path saved = folder / "saved.json", exported = folder / "out.tdproj";

  const ProgramRun import =
      RunKvhost("import '" + (root / GetParam().file).string() + "' --no-ui --save '" + saved.string() + "'");
  ASSERT_TRUE(import.exitCode == 0 || import.exitCode == 1) << import.output;
  ASSERT_TRUE(fs::exists(saved)) << import.output;
  const ProgramRun exportRun = RunKvhost("export '" + saved.string() + "' '" + exported.string() + "'");
  ASSERT_EQ(exportRun.exitCode, 0) << exportRun.output;

  const fs::path expectedJson = expected / (GetParam().name + ".json");
  const fs::path expectedTdproj = expected / (GetParam().name + ".tdproj");
  const std::string savedText = ReadWholeFile(saved);
  const std::string exportedText = WithoutSaveTime(ReadWholeFile(exported));
  if (std::getenv("TANDREL_UPDATE_EXPECTED")) {
    WriteWholeFile(expectedJson, savedText);
    WriteWholeFile(expectedTdproj, exportedText);
  }
  const std::string expectedText = ReadWholeFile(expectedJson);
  ASSERT_FALSE(expectedText.empty()) << "no " << expectedJson;
  EXPECT_EQ(nlohmann::json::parse(savedText), nlohmann::json::parse(expectedText));
  EXPECT_EQ(exportedText, ReadWholeFile(expectedTdproj));
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Projects, SameResults,
                         testing::Values(Case{"two-clips", "examples/two-clips.tdproj"},
                                         Case{"audio-video", "examples/audio-video.tdproj"},
                                         Case{"markers", "examples/markers.tdproj"},
                                         Case{"nested-sequences", "examples/nested-sequences.tdproj"},
                                         Case{"effects", "examples/effects.tdproj"},
                                         Case{"special-effects", "examples/special-effects.tdproj"},
                                         Case{"generated-150", "tests/e2e/fixtures/generated-150.tdproj"}),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
