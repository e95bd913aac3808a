// The fault sweep over every road the module offers. Each row of the table
// is one road: its name, its setup, its run, what it produces and its own
// checks (see FaultSweep.h for the checks every run is held to). A road that
// the module gains joins the table as a row of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "FaultSweep.h"
#include "PB/Engine.h"
#include "Plugin/public/TandrelCopyPasteSuite.h"
#include "Plugin/public/CorvixPlaybackSuite.h"
#include "kvhost/Host.h"
#include "kvhost/Memory.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"
#include "kvinternal/FILE_OpenDialog.h"
#include "kvinternal/FILE_SaveDialog.h"
#include "playback/SoundFiles.h"
#include "qelcore/utility/TextConversion.h"
#include "qelui/ModalDriver.h"
#include "qelui/UI_Node.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sweep::CommandOutcome;
using sweep::Road;
using sweep::RunRecord;

// The table is built when the tests are registered, before the test
// environment may have named the source folder: the build's own is the fallback.
std::string SourceDir() {
  const char* source = std::getenv("TANDREL_SOURCE");
  return source ? source : TANDREL_SWEEP_SOURCE;
}

// Every example project, by name.
const std::vector<std::string>& Examples() {
  static const std::vector<std::string> examples = [] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SourceDir() + "/examples"))
      if (entry.path().extension() == ".tdproj") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
  }();
  return examples;
}

// A folder of the test's own, in this process, for the files of a road.
fs::path SweepFolder(const std::string& name) {
  return fs::temp_directory_path() / ("fault-sweep-" + std::to_string(::getpid()) + "-" + name);
}

// Removes every folder the roads of this process made.
void RemoveSweepFolders() {
  const std::string prefix = SweepFolder("").filename().string();
  std::error_code error;
  for (fs::directory_iterator entry(fs::temp_directory_path(), error), end; !error && entry != end;
       entry.increment(error))
    if (entry->path().filename().string().rfind(prefix, 0) == 0) fs::remove_all(entry->path(), error);
}

// Where the export of an example goes: a folder of its own for the test.
fs::path ExportTarget(const std::string& example) { return SweepFolder(example) / (example + ".tdproj"); }

void LoadHostProject(const std::string& text) {
  std::string error;
  if (!kvhost::model::LoadProjectJson(text, &error)) throw std::runtime_error("cannot load the host project: " + error);
}

// ---- the import roads ----

// The items and layers of an import, told apart by what they show rather
// than by their ids (a missing item moves the ids of those after it).
struct Outline {
  std::multiset<std::string> others;           // folders and compositions with their settings
  std::map<std::string, std::string> footage;  // path -> description
  // Layers by composition, source and name: their descriptions, and whether
  // the layer plays only sound (its picture switch off).
  std::map<std::string, std::multiset<std::string>> layers;
  std::set<std::string> soundOnly;
};

Outline OutlineOf(const std::string& projectJson) {
  Outline outline;
  const json project = json::parse(projectJson);
  std::map<int64_t, const json*> items;
  for (const json& item : project.at("items")) items[item.at("id").get<int64_t>()] = &item;
  const auto pathOf = [&](const json& item) {
    std::string path = item.at("type").get<std::string>() + " " + item.at("name").get<std::string>();
    for (const json* at = &item; !at->at("parent").is_null();) {
      at = items.at(at->at("parent").get<int64_t>());
      path = at->at("name").get<std::string>() + "/" + path;
    }
    return path;
  };
  for (const json& item : project.at("items")) {
    json described = item;
    for (const char* key : {"id", "parent", "layers"}) described.erase(key);
    const std::string path = pathOf(item);
    if (item.at("type") == "footage") {
      outline.footage[path] = described.dump();
      continue;
    }
    outline.others.insert(path + " " + described.dump());
    for (const json& layer : item.value("layers", json::array())) {
      json l = layer;
      std::string source = "(none)";
      if (!layer.at("source").is_null()) source = pathOf(*items.at(layer.at("source").get<int64_t>()));
      for (const char* key : {"id", "source", "parent"}) l.erase(key);
      const std::string key = path + " | " + source + " | " + layer.value("name", std::string());
      outline.layers[key].insert(l.dump());
      if ((layer.value("flags", 0) & 0x1) == 0) outline.soundOnly.insert(key);
    }
  }
  return outline;
}

// The import passes over two failures by design: the footage of one master
// clip (the clip gets no item, or an item it does not finish, and the layers
// that would use it are not made) and the sound tracks of one sequence (the
// sound layers from the failure on are missing or unfinished). A run that
// differs from the clean run only so is what the import is meant to give.
// So is a refused open dialog: it is a dialog in which nothing was chosen.
bool ImportPassedOver(const RunRecord& clean, const RunRecord& run) {
  if (run.failedProcedure == "FILE.DoOpenDialog") return run.result == run.projectBefore;
  const Outline a = OutlineOf(clean.result), b = OutlineOf(run.result);
  const auto sourceOf = [](const std::string& key) {
    const auto from = key.find(" | ") + 3;
    return key.substr(from, key.rfind(" | ") - from);
  };
  const auto isFootage = [](const std::string& path) {
    const auto slash = path.rfind('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, 8, "footage ") == 0;
  };
  // Sources that the run lost or changed: footage, and the compositions that
  // the import made only to hold such footage.
  std::set<std::string> lost;
  for (const auto& [path, description] : a.footage) {
    const auto other = b.footage.find(path);
    if (other == b.footage.end() || other->second != description) lost.insert(path);
  }
  for (const std::string& line : a.others) {
    if (b.others.count(line)) continue;
    const std::string path = line.substr(0, line.find(" {"));
    bool madeForLost = false;
    for (const auto& [key, lines] : a.layers) {
      if (key.rfind(path + " | ", 0) != 0) continue;
      if (!lost.count(sourceOf(key))) return false;
      madeForLost = true;
    }
    if (!madeForLost) return false;
    lost.insert(path);
  }
  for (const std::string& line : b.others)
    if (!a.others.count(line)) return false;
  std::set<std::string> keys;
  for (const auto& [key, lines] : a.layers) keys.insert(key);
  for (const auto& [key, lines] : b.layers) keys.insert(key);
  for (const std::string& key : keys) {
    const auto x = a.layers.find(key), y = b.layers.find(key);
    if (x != a.layers.end() && y != b.layers.end() && x->second == y->second) continue;
    const std::string source = sourceOf(key);
    const bool lostSource = lost.count(source) || (isFootage(source) && !a.footage.count(source));
    if (!a.soundOnly.count(key) && !lostSource) return false;
  }
  return true;
}

std::string ExampleFile(const std::string& example) { return SourceDir() + "/examples/" + example + ".tdproj"; }

// Imports the example into the open project; the sequence dialog is shown
// and answered with its defaults (every sequence, with sound).
Road ImportRoad(const std::string& example, bool intoExistingProject) {
  Road road;
  road.name = "import " + example;
  road.setup = [example, intoExistingProject] {
    if (intoExistingProject)
      LoadHostProject(sweep::ReadFileBytes(SourceDir() + "/tests/e2e/ExportHandMade.json"));
    else
      kvhost::model::OpenProject("Untitled Project");
    kvhost::Host::Get().Shell().suppressUI = false;
    qelui::SetModalDriver([](qelui::UI_Dialog&) { return qelui::UI_Dialog::kResultOK; });
    kvhost::internal::ScriptOpenDialogAnswer(std::vector<std::u16string>{qelcore::utility::UTF8ToUTF16(ExampleFile(example))});
  };
  road.run = [] { return sweep::RunMenuCommand(KVGP_Menu_IMPORT); };
  road.result = [] { return sweep::ProjectJson(); };
  road.designedSilentLoss = ImportPassedOver;
  return road;
}

// ---- the export roads ----

const std::string kExistingTarget = "a file that was there before the export\n";

// The host project the clean import of the example gives.
std::string ImportedProject(const std::string& example) {
  static std::map<std::string, std::string> made;
  auto it = made.find(example);
  if (it == made.end()) {
    const RunRecord clean = sweep::RunRoad(ImportRoad(example, false), sweep::Fault{});
    if (clean.command.result != 0 || !clean.reports.empty()) throw std::runtime_error("the import of " + example + " fails");
    it = made.emplace(example, clean.result).first;
  }
  return it->second;
}

// The exported file with what differs from run to run named by its order
// instead: GUIDs, the project library's numeric ids and the time of the
// stamp, each the n-th one met.
std::string WithoutMadeIds(const std::string& text) {
  static const std::regex made(
      "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}|numericId=\"[0-9]+\"|"
      "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
  std::map<std::string, std::size_t> seen;
  std::string out;
  auto from = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), made), end; it != end; ++it) {
    out.append(from, (*it)[0].first);
    const auto [entry, added] = seen.emplace(it->str(), seen.size());
    out += "(id " + std::to_string(entry->second) + ")";
    from = (*it)[0].second;
  }
  out.append(from, text.cend());
  return out;
}

// The host reads whose refusal the export does not consult: the item's main
// footage (a refusal is no footage, so no path) and a layer's in-point and
// duration (a refusal leaves the time the read started from).
bool ExportPassedOver(const RunRecord&, const RunRecord& run) {
  return run.failedProcedure == "Footage.GetMainFootageFromItem" || run.failedProcedure == "Layer.GetLayerInPoint" ||
         run.failedProcedure == "Layer.GetLayerDuration";
}

// Exports a host project (the imported example when none is given) over a
// file that is already there.
Road ExportRoad(const std::string& example, const std::string& hostProject = "") {
  Road road;
  road.name = "export " + example;
  const std::string target = ExportTarget(example).string();
  road.setup = [example, target, hostProject] {
    // The first call runs the import in this host: the host starts afresh after it.
    const std::string project = hostProject.empty() ? ImportedProject(example) : hostProject;
    kvhost::Host::Get().Reset();
    LoadHostProject(project);
    fs::create_directories(fs::path(target).parent_path());
    sweep::WriteFileBytes(target, kExistingTarget);
    kvhost::internal::ScriptSaveDialogAnswer(qelcore::utility::UTF8ToUTF16(target));
  };
  road.run = [] { return sweep::RunMenuCommand(KVGP_Menu_EXPORT); };
  road.result = [target] { return WithoutMadeIds(sweep::ReadFileBytes(target)); };
  road.checks = [target](const RunRecord&, const RunRecord& run, std::vector<std::string>& problems) {
    if (run.projectAfter != run.projectBefore) problems.push_back("the export changed the host project");
    const bool exported = run.command.ran && run.command.result == 0;
    if (!exported && run.result != kExistingTarget) problems.push_back("the target that was there is not kept as it was");
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
      if (entry.path() != fs::path(target)) problems.push_back("the export left " + entry.path().filename().string());
  };
  road.designedSilentLoss = ExportPassedOver;
  return road;
}

// ---- the audio preview road ----

// A short stereo sound file, footage of a composition with it as one layer
// whose stereo mixer sets each channel's level, previewed from start to end on
// the playback engine's driven clock, its levels read for both channels and
// for one the meter does not have.
Road PreviewRoad() {
  Road road;
  road.name = "preview composition";
  const fs::path folder = SweepFolder("preview");
  const std::string sound = (folder / "tone.wav").string();
  const std::string played = (folder / "played.wav").string();
  road.setup = [folder, sound, played] {
    fs::create_directories(folder);
    // 0.2 s of 48 kHz 16-bit stereo, a ramp in both channels.
    soundfiles::WriteWav(sound, 48000, 2, 9600,
                         [](long f, int c) { return static_cast<double>((f * 7 + c * 1000) % 20000 - 10000) / 32768.0; });
    fs::remove(played);
    LoadHostProject(R"({"format": "kvhost project", "version": 1, "name": "Preview",
      "soundFormat": {"sampleRate": 48000.0, "encoding": 1, "bytesPerSample": 2, "channels": 2, "reserved": 0},
      "items": [{"id": 1, "type": "footage", "name": "tone.wav", "parent": null,
                 "footage": {"kind": "file", "path": ")" + sound + R"(", "duration": [1, 5]}},
                {"id": 2, "type": "composition", "name": "Edit", "parent": null, "width": 640, "height": 480,
                 "duration": [1, 5], "frameRate": 25,
                 "layers": [{"id": 5, "source": 1, "flags": 2, "duration": [1, 5],
                   "effects": [{"matchName": "NVLR Aud Stereo Mixer",
                                "params": [{"index": 1, "value": 100}, {"index": 2, "value": 25}]}]}]}]})");
    PB::Engine::Reset();
    PB::Engine::SetDrivenClock(true);
    PB::Engine::StartRecording(played);
  };
  // The host calls the suite's procedures itself, in the order of a preview;
  // the first that answers other than 0 ends it.
  road.run = [] {
    CommandOutcome outcome;
    const auto* suite = static_cast<const CorvixPlaybackSuite2*>(
        kvhost::Host::Get().FindSuiteTable(kCorvixPlaybackSuite, kCorvixPlaybackSuiteVersion2));
    if (!suite) return outcome;
    outcome.ran = outcome.handled = true;
    TandrelPlaybackH handle = nullptr;
    outcome.result = suite->NewPlayback(kvhost::model::ItemHandle(2), &handle);
    // -1 without a handle is the suite's answer for an item with nothing to
    // play: no error; the result (nothing played) tells it apart.
    if (outcome.result == -1 && !handle) return outcome.result = 0, outcome;
    if (outcome.result == 0) outcome.result = suite->PreparePlayback(handle);
    if (outcome.result == 0) outcome.result = suite->SetPlaybackTime(handle, KVGP_Time{0, 1});
    if (outcome.result == 0) outcome.result = suite->StartPlayback(handle, KVGP_Time{1, 5});
    for (int step = 0; outcome.result == 0 && step < 3; ++step) {
      PB::Engine::Advance(0.1);
      double levels[3];
      outcome.result = suite->GetPlaybackLevels(handle, step, &levels[0], &levels[1], &levels[2]);
    }
    if (handle) {
      const KVGP_Err disposed = suite->DisposePlayback(handle);
      if (outcome.result == 0) outcome.result = disposed;
    }
    return outcome;
  };
  road.result = [played] {
    std::string error;
    const bool recorded = PB::Engine::StopRecording(&error);
    PB::Engine::Reset();
    return recorded ? sweep::ReadFileBytes(played) : "(nothing played: " + error + ")";
  };
  road.checks = [](const RunRecord&, const RunRecord& run, std::vector<std::string>& problems) {
    if (run.projectAfter != run.projectBefore) problems.push_back("the preview changed the host project");
    if (PB::Engine::LivePlayers() != 0) problems.push_back("a player outlived its preview");
  };
  // The exporter's reads that pass over a refusal leave the preview with
  // less (or nothing) to play, as they leave an export with less.
  road.designedSilentLoss = ExportPassedOver;
  return road;
}

// ---- the copy and paste roads ----

// The copy-paste suite as the host reaches it; null when the module did not add it.
const TandrelCopyPasteSuite3* CopyPasteSuite() {
  return static_cast<const TandrelCopyPasteSuite3*>(
      kvhost::Host::Get().FindSuiteTable(kTandrelCopyPasteSuite, kTandrelCopyPasteSuiteVersion3));
}

// What the last copy handed to the host, freed by the host once read.
std::string& CopiedText() {
  static std::string text;
  return text;
}

void LoadCopyPasteHost() { LoadHostProject(sweep::ReadFileBytes(SourceDir() + "/tests/e2e/CopyPasteHost.json")); }

// Copies items (by id) or the layers of composition 5 (by index) as the host
// does: begin, add each, finish exactly once, read the handle and free it;
// the first answer other than 0 is the road's.
Road CopyRoad(const std::string& name, bool layers, std::vector<int32_t> what) {
  Road road;
  road.name = name;
  road.setup = [] {
    LoadCopyPasteHost();
    CopiedText().clear();
  };
  road.run = [layers, what] {
    CommandOutcome outcome;
    const TandrelCopyPasteSuite3* suite = CopyPasteSuite();
    if (!suite) return outcome;
    outcome.ran = outcome.handled = true;
    TandrelExportH exportH = nullptr;
    outcome.result = layers ? suite->NewLayersExport(&exportH, 1920, 1080, 25 << 16) : suite->NewItemsExport(&exportH);
    if (outcome.result != 0 || !exportH) return outcome;
    kvhost::model::Project& project = *kvhost::model::Current();
    for (const int32_t id : what) {
      if (outcome.result != 0) break;
      if (layers) {
        const auto& stack = project.FindItem(5)->comp->layers;
        outcome.result = suite->AddLayerToExport(exportH, kvhost::model::LayerHandle(stack[stack.size() - 1 - id]));
      } else {
        const int32_t parent = project.FindItem(id)->parent;
        outcome.result = suite->AddItemToExport(exportH, parent == 0 ? nullptr : kvhost::model::ItemHandle(parent),
                                                kvhost::model::ItemHandle(id));
      }
    }
    KVGP_MemHandle memH = nullptr;
    const KVGP_Err finished = layers ? suite->FinishLayersExport(exportH, &memH) : suite->FinishItemsExport(exportH, &memH);
    if (outcome.result == 0) outcome.result = finished;
    if (const auto content = kvhost::ReadMemHandle(memH)) CopiedText().assign(content->bytes.begin(), content->bytes.end());
    if (memH) {
      const auto* memory = static_cast<const KVGP_MemorySuite1*>(
          kvhost::Host::Get().FindSuiteTable(kKVGPMemorySuite, kKVGPMemorySuiteVersion1));
      memory->FreeMemHandle(memH);
    }
    return outcome;
  };
  // The sequence's numeric id, named in the project's properties, is the library's count.
  road.result = [] {
    static const std::regex id("(key=\"CopyPasteSequenceID\" type=\"uint32\" value=\")[0-9]+");
    return WithoutMadeIds(std::regex_replace(CopiedText(), id, "$1(id)"));
  };
  road.checks = [](const RunRecord&, const RunRecord& run, std::vector<std::string>& problems) {
    if (run.projectAfter != run.projectBefore) problems.push_back("the copy changed the host project");
  };
  road.designedSilentLoss = ExportPassedOver;
  return road;
}

// What Tandrel puts on the clipboard: a copy-paste sequence with a stretched
// clip that has a marker, a nested sequence and a sound clip, and the bins.
const char* const kClipboard = R"(<tdexchange version="1" exchange="TandrelKovaneExchange" name="CopyPasteProject">
  <properties><property key="CopyPasteSequenceGUID" type="guid" value="0D6F3E2A-5B1C-4E8F-9A7D-3C2B1A0F9E8D"/></properties>
  <media id="v" path="/footage/beach.mov" offline="true" offlineKind="1">
    <video frame="0 0 640 480" frameRate="10160640000" duration="10s"/></media>
  <media id="s" path="/footage/voice.wav" offline="true" offlineKind="1"><audio duration="8s" channels="1"/></media>
  <masterclip id="cv" media="v"/><masterclip id="cs" media="s"/>
  <masterclip id="cn" sequence="n"/><masterclip id="cc" sequence="c"/>
  <sequence id="n" name="Nested"><video frameRate="10160640000" frame="0 0 640 480"><track>
    <clip masterclip="cv" start="0s" end="2s" in="0s" out="2s"/></track></video></sequence>
  <sequence id="c" name="CopyPasteSequence" guid="0D6F3E2A-5B1C-4E8F-9A7D-3C2B1A0F9E8D">
    <video frameRate="10160640000" frame="0 0 640 480">
      <track><clip masterclip="cv" start="0s" end="4s" in="0s" out="4s" speed="2"><marker start="1s" comment="beat"/></clip></track>
      <track><clip masterclip="cn" start="1s" end="3s" in="0s" out="2s"/></track>
    </video>
    <audio><track><clip masterclip="cs" start="0s" end="8s" in="0s" out="8s"/></track></audio>
  </sequence>
  <root><bin name="Shots"><item masterclip="cv"/></bin><item masterclip="cs"/><item masterclip="cn"/><item masterclip="cc"/></root>
</tdexchange>
)";

// Pastes the clipboard as layers into composition 6, or as items into the project.
Road PasteRoad(bool layers) {
  Road road;
  road.name = layers ? "paste layers" : "paste items";
  road.setup = [] {
    LoadCopyPasteHost();
    kvhost::model::Current()->FindItem(1)->selected = true;  // new footage goes to this folder
  };
  road.run = [layers] {
    CommandOutcome outcome;
    const TandrelCopyPasteSuite3* suite = CopyPasteSuite();
    if (!suite) return outcome;
    outcome.ran = outcome.handled = true;
    outcome.result = layers ? suite->PasteLayers(kClipboard, kvhost::model::CompHandle(6))
                            : suite->PasteItems(kClipboard, kvhost::model::ProjectHandle());
    return outcome;
  };
  road.result = [] { return sweep::ProjectJson(); };
  if (layers) road.changedByDesign = {6};
  // Footage the paste cannot make is passed over as in an import.
  road.designedSilentLoss = ImportPassedOver;
  return road;
}

// ---- the table ----

std::vector<Road> Roads() {
  std::vector<Road> roads;
  for (const std::string& example : Examples()) roads.push_back(ImportRoad(example, true));
  for (const std::string& example : Examples()) roads.push_back(ExportRoad(example));
  // Keyed motion, opacity and levels, a blend mode and picture effects.
  roads.push_back(ExportRoad("components", sweep::ReadFileBytes(SourceDir() + "/tests/e2e/fixtures/components-host.json")));
  // Keys between frames, keyed scale, a keyed mixer and output choice, uneven
  // and loud levels, layers whose effects are off.
  roads.push_back(ExportRoad("edges", sweep::ReadFileBytes(SourceDir() + "/tests/e2e/fixtures/edges-host.json")));
  // Keyed layers played in reverse, at speed 1 and 2.
  roads.push_back(
      ExportRoad("reversed-keys", sweep::ReadFileBytes(SourceDir() + "/tests/e2e/fixtures/reversed-keys-host.json")));
  roads.push_back(PreviewRoad());
  roads.push_back(CopyRoad("copy layers", true, {0, 1, 2, 3}));
  roads.push_back(CopyRoad("copy items", false, {1, 2, 4, 3, 5}));
  roads.push_back(PasteRoad(true));
  roads.push_back(PasteRoad(false));
  return roads;
}

class FaultSweep : public testing::TestWithParam<std::string> {};

TEST_P(FaultSweep, EveryFailureEndsWithOneReportAndNothingHeld) {
  std::vector<Road> roads = Roads();
  const auto road = std::find_if(roads.begin(), roads.end(), [](const Road& r) { return r.name == GetParam(); });
  ASSERT_NE(road, roads.end());
  const sweep::SweepSummary summary = sweep::Sweep(*road, sweep::StrideFromEnvironment());
  RemoveSweepFolders();
  std::cout << summary.Line() << std::endl;
  for (const auto& [what, failures] : summary.failures) {
    if (failures.runs == 0)
      ADD_FAILURE() << road->name << ": " << what << ": " << failures.first;
    else
      ADD_FAILURE() << road->name << ": " << failures.runs << " failing run(s) with " << what << ", the first: "
                    << failures.first;
  }
  EXPECT_GT(summary.cleanCalls, 0u);
  // Every example has footage, and a footage call that fails drops that
  // footage by design: an import's full sweep shows such runs among the passed.
  if (summary.stride == 1 && road->name.rfind("import ", 0) == 0) {
    EXPECT_GT(summary.changedByDesign, 0u);
  }
  if (!road->designedSilentLoss) {
    EXPECT_EQ(summary.changedByDesign, 0u);
  }
}

TEST(FaultSweepSummary, TheLineSaysHowManyPassedRunsChangedTheResultByDesign) {
  sweep::SweepSummary summary;
  summary.road = "import two-clips";
  summary.cleanCalls = 116;
  summary.failurePoints = 137;
  summary.passed = 136;
  summary.changedByDesign = 11;
  summary.knownFailures = 1;
  EXPECT_EQ(summary.Line(),
            "fault sweep: import two-clips: 116 host calls, 137 failure points, 136 passed (11 of them changed the result "
            "by design), 1 known failures");
}

std::vector<std::string> RoadNames() {
  std::vector<std::string> names;
  for (const Road& road : Roads()) names.push_back(road.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Roads, FaultSweep, testing::ValuesIn(RoadNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
