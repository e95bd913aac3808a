// Copy and paste run through kvhost as a user runs them: layers copied from a
// composition and pasted into another, items copied from folders and pasted
// into another folder, footage shared within one paste, and clipboard texts
// that are not a copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <regex>

#include "RunProgram.h"
#include "playback/SoundFiles.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using nlohmann::json;

double Seconds(const json& t) { return t.at(0).get<double>() / t.at(1).get<double>(); }

// What a copy and paste must keep of a layer, as one line: its source, the
// part of the composition it covers, its speed and direction, its switches
// and its markers (in composition time).
std::string LayerLine(const json& layer, const std::map<int64_t, const json*>& items) {
  const double stretch = Seconds(layer.value("stretch", json::array({1, 1})));
  const double offset = Seconds(layer.value("offset", json::array({0, 1})));
  const double a = offset + Seconds(layer.value("inPoint", json::array({0, 1}))) * stretch;
  const double b = a + Seconds(layer.value("duration", json::array({0, 1}))) * stretch;
  std::string source = "none";
  if (!layer.at("source").is_null()) {
    const json& item = *items.at(layer.at("source").get<int64_t>());
    source = item.at("type").get<std::string>() + " " +
             (item.contains("footage") ? item.at("footage").value("path", std::string()) : item.at("name").get<std::string>());
  }
  char text[160];
  std::snprintf(text, sizeof text, " from %.4f to %.4f at %.4f, flags 0x%x", std::min(a, b), std::max(a, b), stretch,
                layer.value("flags", 0) & 0x3);  // picture and sound; the export carries no lock
  std::string markers;
  for (const json& marker : layer.value("markers", json::array()))
    markers += " marker " + std::to_string(offset + Seconds(marker.at("time")) * stretch).substr(0, 6) + " " +
               marker.at("value").dump();
  return source + text + markers;
}

std::map<int64_t, const json*> ItemsByID(const json& project) {
  std::map<int64_t, const json*> items;
  for (const json& item : project.at("items")) items[item.at("id").get<int64_t>()] = &item;
  return items;
}

// The layer lines of a composition, sorted: a paste puts the sound-only
// layers below the picture layers, so the stacking of layers with sound and
// without is not what is compared.
std::vector<std::string> CompositionLines(const json& project, const std::string& name) {
  const auto items = ItemsByID(project);
  std::vector<std::string> lines;
  for (const json& item : project.at("items"))
    if (item.at("type") == "composition" && item.at("name") == name)
      for (const json& layer : item.value("layers", json::array())) lines.push_back(LayerLine(layer, items));
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Every item under the folder named `folder` (all items when empty) but those
// named in `skip`, with its path below that folder and, for compositions,
// their layer lines.
std::vector<std::string> TreeLines(const json& project, const std::string& folder,
                                   const std::set<std::string>& skip = {}) {
  const auto items = ItemsByID(project);
  std::vector<std::string> lines;
  for (const json& item : project.at("items")) {
    std::string path = item.at("name").get<std::string>();
    bool inside = folder.empty();
    for (const json* at = &item; !at->at("parent").is_null();) {
      at = items.at(at->at("parent").get<int64_t>());
      if (at->at("name") == folder && at->at("parent").is_null()) {
        inside = true;
        break;
      }
      path = at->at("name").get<std::string>() + "/" + path;
    }
    if (!inside || (item.at("name") == folder && item.at("parent").is_null()) || skip.count(item.at("name"))) continue;
    std::string line = item.at("type").get<std::string>() + " " + path;
    if (item.contains("footage")) line += " " + item.at("footage").value("path", std::string());
    lines.push_back(line);
    for (const json& layer : item.value("layers", json::array())) lines.push_back("  " + LayerLine(layer, items));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class CopyPasteEndToEnd : public testing::Test {
protected:

  static std::string Host() { return SourceDir() + "/tests/e2e/CopyPasteHost.json"; }
  static json Project(const fs::path& path) { return json::parse(ReadWholeFile(path)); }

  // kvhost copy ARGS into clip.xml; answers the run (its output is what went to standard error).
  ProgramRun Copy(const std::string& host, const std::string& args, const fs::path& clip) {
    return RunProgram("'" + BinDir() + "/kvhost' copy '" + host + "' " + args + " 2>'" + (folder / "copy.err").string() +
                      "' >'" + clip.string() + "'; status=$?; cat '" + (folder / "copy.err").string() + "'; exit $status");
  }
  ProgramRun Paste(const std::string& host, const fs::path& clip, const std::string& args, const fs::path& out) {
    return RunKvhost("paste '" + host + "' '" + clip.string() + "' " + args + " --save '" + out.string() + "'");
  }
  ScratchFolder scratch{"copy-paste-e2e"};
  const fs::path folder = scratch.Path();
};

TEST_F(CopyPasteEndToEnd, LayersCopiedAndPastedComeBackWithTheirSourcesTimesSwitchesAndMarkers) {
  const fs::path clip = folder / "clip.xml", out = folder / "out.json";
  const ProgramRun copy = Copy(Host(), "--layers 5 0 1 2 3", clip);
  ASSERT_EQ(copy.exitCode, 0) << copy.output;
  EXPECT_THAT(ReadWholeFile(clip), HasSubstr("exchange=\"TandrelKovaneExchange\""));
  const ProgramRun paste = Paste(Host(), clip, "--into-comp 6", out);
  ASSERT_EQ(paste.exitCode, 0) << paste.output;

  // The pasted layers' sources are new items of the same files and compositions.
  const json original = Project(Host()), pasted = Project(out);
  EXPECT_EQ(CompositionLines(pasted, "Target"), CompositionLines(original, "Main"));
  // The composition grew from 2 s to the end of the last pasted layer.
  for (const json& item : pasted.at("items"))
    if (item.at("name") == "Target") {
      EXPECT_DOUBLE_EQ(Seconds(item.at("duration")), 8.0);
    }
}

TEST_F(CopyPasteEndToEnd, ItemsCopiedFromFoldersAndPastedIntoAnotherComeBackWithTheirFootageAndCompositions) {
  const fs::path clip = folder / "clip.xml", out = folder / "out.json";
  const ProgramRun copy = Copy(Host(), "--items 1 2 4 3 5", clip);
  ASSERT_EQ(copy.exitCode, 0) << copy.output;
  const ProgramRun paste = Paste(Host(), clip, "--into-folder 7", out);
  ASSERT_EQ(paste.exitCode, 0) << paste.output;
  const json original = Project(Host()), pasted = Project(out);
  EXPECT_EQ(TreeLines(pasted, "Pasted"), TreeLines(original, "", {"Target", "Pasted"}));
}

TEST_F(CopyPasteEndToEnd, FootageIsSharedWithinOnePasteAndNotAcrossTwo) {
  const fs::path clip = folder / "clip.xml", once = folder / "once.json", twice = folder / "twice.json";
  ASSERT_EQ(Copy(Host(), "--layers 5 0 2", clip).exitCode, 0);  // two layers of clip.mov, one through "Pre"
  ASSERT_EQ(Paste(Host(), clip, "--into-comp 6", once).exitCode, 0);
  ASSERT_EQ(Paste(once.string(), clip, "--into-comp 6", twice).exitCode, 0);
  const auto footageOf = [](const json& project) {
    int count = 0;
    for (const json& item : project.at("items"))
      if (item.contains("footage") && item.at("footage").value("path", std::string()) == "/footage/clip.mov") ++count;
    return count;
  };
  EXPECT_EQ(footageOf(Project(once)), 2);   // the host's own and the pasted one
  EXPECT_EQ(footageOf(Project(twice)), 3);  // and one more for the second paste
}

// The clipboard is outside input: whatever is on it, the paste says what is
// wrong and where, and leaves the project as it was.
TEST_F(CopyPasteEndToEnd, AClipboardThatHoldsNoCopyIsReportedWithItsPlaceAndChangesNothing) {
  const fs::path good = folder / "good.xml";
  ASSERT_EQ(Copy(Host(), "--layers 5 0", good).exitCode, 0);
  const std::string copy = ReadWholeFile(good);
  std::string foreign = copy;
  foreign.replace(foreign.find("TandrelKovaneExchange"), 21, "SomeOtherExchange");
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"empty", ""},
      {"a sentence", "Meet me at noon."},
      {"cut short", copy.substr(0, copy.size() / 3)},
      {"a foreign exchange", foreign},
      {"entities", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                   "<tdexchange version=\"1\" exchange=\"TandrelKovaneExchange\" name=\"&b;\"/>"},
      {"deep nesting", std::string(200000, '<')},
      {"nested elements", "<tdexchange version=\"1\" exchange=\"TandrelKovaneExchange\">" + std::string(5000, ' ') +
                              [] { std::string s; for (int i = 0; i < 5000; ++i) s += "<root>"; return s; }()},
      {"a huge name", "<tdexchange version=\"1\" exchange=\"TandrelKovaneExchange\" name=\"" +
                          std::string(17u * 1024u * 1024u, 'x') + "\"/>"},
  };
  const std::string before = RunKvhost("show '" + Host() + "'").output;
  for (const auto& [what, text] : texts) {
    SCOPED_TRACE(what);
    const fs::path clip = folder / "clip.xml", out = folder / "out.json";
    std::ofstream(clip, std::ios::binary) << text;
    for (const char* target : {"--into-comp 6", "--into-folder 7"}) {
      const ProgramRun run = Paste(Host(), clip, target, out);
      EXPECT_EQ(run.exitCode, 1) << run.output;
      EXPECT_THAT(run.output, HasSubstr("host shows: Error reading project file."));
      EXPECT_THAT(run.output, HasSubstr("kvhost: " + clip.string() + ": "));
      EXPECT_EQ(RunKvhost("show '" + out.string() + "'").output, before);
    }
  }
}

// What is pasted copies as it was copied: copy, paste and copy again give
// the same exchange XML but for the ids the host gave the new items.
TEST_F(CopyPasteEndToEnd, PastedLayersAndItemsCopyAsTheyWereCopied) {
  const auto sound = [&](const std::string& name, int channels) {
    const std::string path = (folder / name).string();
    EXPECT_TRUE(soundfiles::WriteWav(path, 48000, channels, 96000, [](long i, int c) { return 0.1 * ((i + c) % 7); }));
    return path;
  };
  const fs::path host = folder / "host.json";
  std::ofstream(host) << R"({"format": "kvhost project", "version": 1, "name": "Again",
    "soundFormat": {"sampleRate": 48000.0, "encoding": 1, "bytesPerSample": 2, "channels": 2, "reserved": 0},
    "items": [
      {"id": 1, "type": "footage", "name": "music.wav", "parent": null, "footage": {"kind": "file", "path": ")"
                      << sound("music.wav", 2) << R"("}},
      {"id": 2, "type": "footage", "name": "voice.wav", "parent": null, "footage": {"kind": "file", "path": ")"
                      << sound("voice.wav", 1) << R"("}},
      {"id": 3, "type": "footage", "name": "clip.mov", "parent": null,
       "footage": {"kind": "placeholder", "path": "/footage/clip.mov", "width": 640, "height": 480,
                   "duration": [4, 1], "hasVideo": true, "hasAudio": false}},
      {"id": 4, "type": "composition", "name": "Main", "parent": null, "width": 640, "height": 480,
       "duration": [4, 1], "frameDuration": [1, 25], "layers": [
         {"id": 10, "name": "music.wav", "source": 1, "flags": 2, "duration": [2, 1], "offset": [12, 25],
          "effects": [{"matchName": "NVLR Aud Stereo Mixer", "params": [{"index": 1, "value": 100}, {"index": 2, "value": 25}]}]},
         {"id": 11, "name": "voice.wav", "source": 2, "flags": 2, "inPoint": [12, 25], "duration": [1, 1], "offset": [0, 1]},
         {"id": 12, "name": "clip.mov", "source": 3, "flags": 1, "duration": [3, 1], "offset": [1, 1], "stretch": [1, 2],
          "markers": [{"time": [1, 1], "value": {"comment": "beat"}}]}]},
      {"id": 5, "type": "composition", "name": "Target", "parent": null, "width": 640, "height": 480,
       "duration": [4, 1], "frameDuration": [1, 25]},
      {"id": 6, "type": "folder", "name": "Pasted", "parent": null}]})";
  // The ids the host gives: of compositions and of the exchange's own objects.
  const auto withoutIDs = [](const std::string& xml) {
    return std::regex_replace(xml, std::regex(R"(key="KVCompID" type="int32" value="[0-9]+")"), "key=\"KVCompID\"");
  };
  const struct {
    const char* what;
    std::string copy, paste, copyAgain;
  } rows[] = {
      {"layers", "--layers 4 0 1 2", "--into-comp 5", "--layers 5 0 1 2"},
      {"items", "--items 1 2 3 4", "--into-folder 6", "--items 7 8 9 10"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path first = folder / "first.xml", again = folder / "again.xml", pasted = folder / "pasted.json";
    const ProgramRun copy = Copy(host.string(), row.copy, first);
    ASSERT_EQ(copy.exitCode, 0) << copy.output;
    const ProgramRun paste = Paste(host.string(), first, row.paste, pasted);
    ASSERT_EQ(paste.exitCode, 0) << paste.output;
    const ProgramRun copyAgain = Copy(pasted.string(), row.copyAgain, again);
    ASSERT_EQ(copyAgain.exitCode, 0) << copyAgain.output;
    EXPECT_EQ(withoutIDs(ReadWholeFile(again)), withoutIDs(ReadWholeFile(first)));
  }
}

TEST_F(CopyPasteEndToEnd, CommandLinesThatAreOffAnswer2AndWhatTheProjectLacksAnswers1) {
  const fs::path clip = folder / "clip.xml";
  ASSERT_EQ(Copy(Host(), "--layers 5 0", clip).exitCode, 0);
  const struct {
    std::string args;
    int exitCode;
  } rows[] = {
      {"copy '" + Host() + "'", 2},
      {"copy '" + Host() + "' --items 1 --layers 5 0", 2},
      {"paste '" + Host() + "' '" + clip.string() + "'", 2},
      {"paste '" + Host() + "' '" + clip.string() + "' --into-folder 7 --into-comp 6", 2},
      {"copy '" + Host() + "' --items 99", 1},
      {"copy '" + Host() + "' --layers 2 0", 1},
      {"copy '" + Host() + "' --layers 5 4", 1},
      {"paste '" + Host() + "' '" + clip.string() + "' --into-comp 7", 1},
      {"paste '" + Host() + "' '" + clip.string() + "' --into-folder 5", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args);
    EXPECT_EQ(RunKvhost(row.args + " >/dev/null").exitCode, row.exitCode);
  }
}

}  // namespace
