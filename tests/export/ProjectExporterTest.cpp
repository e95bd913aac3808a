// The exporter over the reference host: the Export As road, the save dialog
// and default folder, project defaults, and the timing of track items.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "BE/BE.h"
#include "export/ExportErrors.h"
#include "export/ProjectExporter.h"
#include "export/PropertyWrites.h"
#include "host/Constants.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/PIN_Interpretation.h"
#include <fstream>
#include "kvhost/Host.h"
#include "kvhost/Memory.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "kvinternal/FILE_SaveDialog.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

namespace fs = std::filesystem;
constexpr int64_t kSecond = 254016000000;

// A footage item, 20 s of 25 fps video with or without sound, and one composition "Main" of 10 s at 25 fps.
std::string HostProject(const std::string& layers, const std::string& extraItems = "") {
  return R"({"format": "kvhost project", "version": 1, "name": "Unsaved Work", "items": [
    {"id": 1, "type": "footage", "name": "clip.mov", "parent": null,
     "footage": {"kind": "placeholder", "path": "/f/clip.mov", "width": 1280, "height": 720, "duration": [20, 1],
                 "hasVideo": true, "hasAudio": true, "sound": {"sampleRate": 48000.0, "bytesPerSample": 2, "channels": 2},
                 "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": 25.0, "conformFps": 25.0}}},
    {"id": 2, "type": "composition", "name": "Main", "parent": null, "width": 1280, "height": 720,
     "duration": [10, 1], "frameDuration": [1, 25], "layers": [)" +
         layers + "]}" + extraItems + "]}";
}

class ProjectExporterTest : public testing::Test {
protected:
  void SetUp() override {
    kvhost::Host::Get().Reset();
    registry = std::make_unique<SuiteRegistry>(kvhost::Host::Get().GetBasicSuite(), 5);
    folder = fs::temp_directory_path() / ("exporter-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    exporter.reset();
    registry.reset();
    fs::remove_all(folder);
  }
  void Load(const std::string& json) {
    std::string error;
    ASSERT_TRUE(kvhost::model::LoadProjectJson(json, &error)) << error;
  }
  // Runs Export As with the dialog accepting target (or cancelling for an empty one).
  void ExportAs(const std::string& target = "out.tdproj") {
    kvhost::internal::ScriptSaveDialogAnswer(
        target.empty() ? std::nullopt : std::optional<std::u16string>(qelcore::utility::UTF8ToUTF16((folder / target).string())));
    exporter = std::make_unique<ProjectExporter>(5, registry.get(), nullptr);
    exporter->ExportProjectAs();
  }
  BE::ISequenceRef Sequence(const std::u16string& name) const {
    BE::ISequenceRef found;
    BE::ForEachProjectItem(exporter->GetProject()->GetRootItem(), [&](const BE::IProjectItemRef& item) {
      const BE::IClipProjectItemRef clip(item);
      if (clip && clip->GetMasterClip()->GetName() == name) found = clip->GetMasterClip()->GetSequence();
      return !found;
    });
    return found;
  }
  std::vector<BE::ITrackItemRef> Items(const qelcore::Guid& mediaType) const {
    std::vector<BE::ITrackItemRef> all;
    for (const BE::ITrackRef& track : Sequence(u"Main")->GetTrackGroup(mediaType)->GetTracks())
      for (const BE::ITrackItemRef& item : track->GetTrackItems(BE::kTrackItemType_Clip)) all.push_back(item);
    return all;
  }
  static BE::IClipRef ClipOf(const BE::ITrackItemRef& item) {
    return BE::IClipTrackItemRef(item)->GetChildClip()->GetClip();
  }

  std::unique_ptr<SuiteRegistry> registry;
  std::unique_ptr<ProjectExporter> exporter;
  fs::path folder;
};

TEST_F(ProjectExporterTest, SaveDialogOffersTheProjectNameAndKeepsTheFolder) {
  Load(HostProject(""));
  kvhost::internal::SetDefaultDir(kFILE_DefaultDirProjectExport, u"/start/here");
  ExportAs();
  const auto& calls = kvhost::internal::SaveDialogCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].defaultName, u"Unsaved Work.tdproj");
  EXPECT_EQ(calls[0].startFolder, u"/start/here");
  EXPECT_EQ(calls[0].title, u"Export As Nuvlar Tandrel Project");
  ASSERT_EQ(calls[0].filters.size(), 1u);
  EXPECT_EQ(calls[0].filters[0].extension, u"tdproj");
  EXPECT_EQ(GetDefaultDirUTF16Str(kFILE_DefaultDirProjectExport), qelcore::utility::UTF8ToUTF16(folder.string()));
  EXPECT_TRUE(fs::exists(folder / "out.tdproj"));
  EXPECT_EQ(exporter->GetProject()->GetName(), u"out");
}

TEST_F(ProjectExporterTest, CancelMakesNoProjectNoFileAndKeepsTheFolder) {
  Load(HostProject(""));
  kvhost::internal::SetDefaultDir(kFILE_DefaultDirProjectExport, u"/start/here");
  ExportAs("");
  EXPECT_FALSE(exporter->GetProject());
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(GetDefaultDirUTF16Str(kFILE_DefaultDirProjectExport), u"/start/here");
}

TEST_F(ProjectExporterTest, FirstCompositionInHostOrderSetsTheDefaults) {
  Load(HostProject("", R"(, {"id": 3, "type": "composition", "name": "Second", "parent": null, "width": 720,
     "height": 576, "duration": [1, 1], "frameDuration": [1, 30]})"));
  ExportAs();
  EXPECT_EQ(exporter->GetFrameWidth(), 1280u);
  EXPECT_EQ(exporter->GetFrameHeight(), 720u);
  EXPECT_EQ(exporter->GetFrameRate(), qelmediatypes::kFrameRate_VideoPAL);
  EXPECT_EQ(exporter->GetProjectSettings()->GetVideoSettings()->GetFrameRect(), (BE::FrameRect{0, 0, 1280, 720}));
  EXPECT_EQ(exporter->GetAudioSampleDuration(), 5292000);
}

TEST_F(ProjectExporterTest, ReadOnlyStillDurationIsWarnedAndTheRateStillWritten) {
  const BE::IPropertySetRef prefs(BE::GetBackend());
  prefs->SetValue(Constants::kKey_StillImagesDuration, BE::PropertyValue::UInt32(7), false);
  prefs->RemoveValue(BE::kPrefsStillImagesDefaultFramerate);
  prefs->SetReadOnly(Constants::kKey_StillImagesDuration, true);
  VRT::DiscardPendingMessages();
  struct Collect : VRT::Listener {
    int warnings = 0;
    void OnMessage(const VRT::Message& m) override {
      warnings += m.GetType() == BE::OverrideReadOnlyPropertyWarningMessage::GetMessageID();
    }
  } collect;
  VRT::StationUtils::AddListener(prefs->GetStationName(), &collect);
  { ProjectExporter first(5, registry.get(), nullptr); }
  VRT::ProcessPendingMessages();
  VRT::StationUtils::RemoveListener(prefs->GetStationName(), &collect);
  prefs->SetReadOnly(Constants::kKey_StillImagesDuration, false);
  EXPECT_EQ(collect.warnings, 1);
  EXPECT_EQ(BE::GetUInt32Property(prefs, Constants::kKey_StillImagesDuration, 0), 7u);
  EXPECT_EQ(BE::GetInt64Property(prefs, BE::kPrefsStillImagesDefaultFramerate, 0), 8467200000);
  { ProjectExporter second(5, registry.get(), nullptr); }
  EXPECT_EQ(BE::GetUInt32Property(prefs, Constants::kKey_StillImagesDuration, 0), 150u);
}

// One layer of the footage in "Main": where its items land and what they show.
struct TimingCase {
  const char* name;
  const char* layer;       // the layer's JSON members after its id and source
  int videoItems;          // 0 or 1
  int64_t start, end;      // of the video item, in ticks
  int64_t in, out;         // of its clip
  double speed;
  bool reversed;
  bool exportable;
};

class TrackItemTiming : public ProjectExporterTest, public testing::WithParamInterface<TimingCase> {};

TEST_P(TrackItemTiming, Table) {
  const TimingCase& c = GetParam();
  Load(HostProject(std::string(R"({"id": 10, "name": "L", "source": 1, "flags": 3, )") + c.layer + "}"));
  ExportAs();
  const auto video = Items(BE::kMediaType_Video);
  ASSERT_EQ(static_cast<int>(video.size()), c.videoItems);
  EXPECT_EQ(exporter->IsExportable(), c.exportable);
  if (!c.videoItems) return;
  EXPECT_EQ(video[0]->GetStart(), c.start);
  EXPECT_EQ(video[0]->GetEnd(), c.end);
  const BE::IClipRef clip = ClipOf(video[0]);
  EXPECT_EQ(clip->GetInPoint(), c.in);
  EXPECT_EQ(clip->GetOutPoint(), c.out);
  EXPECT_DOUBLE_EQ(clip->GetSpeed(), c.speed);
  EXPECT_EQ(clip->IsReversed(), c.reversed);
  // The sound of the same layer lands on the audio tracks at the same place.
  const auto audio = Items(BE::kMediaType_Audio);
  ASSERT_EQ(audio.size(), 1u);
  EXPECT_EQ(audio[0]->GetStart(), c.start);
  EXPECT_EQ(audio[0]->GetEnd(), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackItemTiming,
    testing::Values(
        TimingCase{"NormalSpeed", R"("inPoint": [1, 1], "duration": [3, 1], "offset": [2, 1])", 1, 3 * kSecond,
                   6 * kSecond, 1 * kSecond, 4 * kSecond, 1.0, false, true},
        TimingCase{"StartsBeforeZero", R"("inPoint": [0, 1], "duration": [5, 1], "offset": [-2, 1])", 1, 0,
                   3 * kSecond, 2 * kSecond, 5 * kSecond, 1.0, false, true},
        TimingCase{"EndsBeforeZero", R"("inPoint": [0, 1], "duration": [2, 1], "offset": [-3, 1])", 0, 0, 0, 0, 0, 1.0,
                   false, true},
        TimingCase{"DoubleSpeed", R"("inPoint": [0, 1], "duration": [4, 1], "offset": [1, 1], "stretch": [1, 2])", 1,
                   1 * kSecond, 3 * kSecond, 0, 2 * kSecond, 2.0, false, true},
        // In and out count in timeline time: one second from zero at double speed shows source 2 s to 4 s.
        TimingCase{"DoubleSpeedStartsBeforeZero",
                   R"("inPoint": [0, 1], "duration": [4, 1], "offset": [-1, 1], "stretch": [1, 2])", 1, 0, 1 * kSecond,
                   1 * kSecond, 2 * kSecond, 2.0, false, true},
        TimingCase{"HalfSpeed", R"("inPoint": [0, 1], "duration": [2, 1], "offset": [0, 1], "stretch": [2, 1])", 1, 0,
                   4 * kSecond, 0, 4 * kSecond, 0.5, false, true}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectExporterTest, ReversedLayerGetsReverseAndIsNotExportable) {
  Load(HostProject(R"({"id": 10, "name": "L", "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [2, 1],
                       "offset": [4, 1], "stretch": [-1, 1]})"));
  ExportAs();
  const auto video = Items(BE::kMediaType_Video);
  ASSERT_EQ(video.size(), 1u);
  EXPECT_TRUE(ClipOf(video[0])->IsReversed());
  EXPECT_FALSE(exporter->IsExportable());
}

// The library's speed must be positive: the direction goes apart, and a
// reversed layer's track item runs forward in the sequence from where its
// span begins (in point plus its negative duration) to its in point.
TEST_F(ProjectExporterTest, AReversedLayerGetsAPositiveSpeedAndAForwardSpan) {
  Load(HostProject(R"({"id": 10, "name": "L", "source": 1, "flags": 1, "inPoint": [2, 1], "duration": [4, 1],
                       "offset": [8, 1], "stretch": [-1, 2]})"));
  ExportAs();
  const auto video = Items(BE::kMediaType_Video);
  ASSERT_EQ(video.size(), 1u);
  // Layer time 2 s to 6 s at double speed backwards covers 8 - 3 = 5 s to 8 - 1 = 7 s.
  EXPECT_EQ(video[0]->GetStart(), 5 * kSecond);
  EXPECT_EQ(video[0]->GetEnd(), 7 * kSecond);
  const BE::IClipRef clip = ClipOf(video[0]);
  EXPECT_TRUE(clip->IsReversed());
  EXPECT_DOUBLE_EQ(clip->GetSpeed(), 2.0);
  // Counted back from the 20 s source's end on the timeline's scale: (20 - 6) / 2 and (20 - 2) / 2.
  EXPECT_EQ(clip->GetInPoint(), 7 * kSecond);
  EXPECT_EQ(clip->GetOutPoint(), 9 * kSecond);
}

// A change the library refuses ends the export with the library's answer
// and writes nothing: a stretch of 1 / 4000000 asks for a speed faster than
// the library holds, one of 3000 / 1 for one slower than a host layer
// could play again.
TEST_F(ProjectExporterTest, AChangeTheLibraryRefusesEndsTheExport) {
  for (const char* stretch : {"[1, 4000000]", "[3000, 1]"}) {
    SCOPED_TRACE(stretch);
    Load(HostProject(R"({"id": 10, "name": "L", "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [1, 1],
                         "offset": [0, 1], "stretch": )" + std::string(stretch) + "}"));
    try {
      ExportAs();
      ADD_FAILURE() << "the export went on";
    } catch (const ExportRefusedError& refused) {
      EXPECT_EQ(refused.Code(), BE::kErrorInvalidArgument);
    }
    EXPECT_FALSE(fs::exists(folder / "out.tdproj"));
  }
}

TEST_F(ProjectExporterTest, BottomLayerIsPlacedFirstOnTrackZero) {
  Load(HostProject(R"({"id": 10, "name": "top", "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [5, 1], "offset": [0, 1]},
                      {"id": 11, "name": "bottom", "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [5, 1], "offset": [0, 1]})"));
  ExportAs();
  const auto group = Sequence(u"Main")->GetTrackGroup(BE::kMediaType_Video);
  ASSERT_EQ(group->GetTrackCount(), 2u);
  // Each track item has a clip of its own, so the two layers of one footage keep their own ranges.
  const auto t0 = group->GetTrack(0)->GetTrackItems(BE::kTrackItemType_Clip);
  const auto t1 = group->GetTrack(1)->GetTrackItems(BE::kTrackItemType_Clip);
  ASSERT_EQ(t0.size(), 1u);
  ASSERT_EQ(t1.size(), 1u);
  EXPECT_NE(ClipOf(t0[0]).Get(), ClipOf(t1[0]).Get());
}

TEST_F(ProjectExporterTest, TwoLayersOfOneFootageKeepTheirOwnInAndOut) {
  Load(HostProject(R"({"id": 10, "name": "a", "source": 1, "flags": 1, "inPoint": [1, 1], "duration": [2, 1], "offset": [0, 1]},
                      {"id": 11, "name": "b", "source": 1, "flags": 1, "inPoint": [7, 1], "duration": [3, 1], "offset": [0, 1]})"));
  ExportAs();
  const auto video = Items(BE::kMediaType_Video);
  ASSERT_EQ(video.size(), 2u);
  std::vector<std::pair<int64_t, int64_t>> ranges;
  for (const auto& item : video) ranges.emplace_back(ClipOf(item)->GetInPoint(), ClipOf(item)->GetOutPoint());
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(ranges[0], std::make_pair(1 * kSecond, 3 * kSecond));
  EXPECT_EQ(ranges[1], std::make_pair(7 * kSecond, 10 * kSecond));
}

TEST_F(ProjectExporterTest, CompositionNestedTwiceIsConvertedAndFilledOnce) {
  Load(HostProject(R"({"id": 10, "name": "n1", "source": 3, "flags": 1, "inPoint": [0, 1], "duration": [2, 1], "offset": [0, 1]},
                      {"id": 11, "name": "n2", "source": 3, "flags": 1, "inPoint": [0, 1], "duration": [2, 1], "offset": [4, 1]})",
                   R"(, {"id": 3, "type": "composition", "name": "Inner", "parent": null, "width": 1280, "height": 720,
                        "duration": [2, 1], "frameDuration": [1, 25], "layers": [
                        {"id": 12, "name": "c", "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [2, 1], "offset": [0, 1]}]})"));
  ExportAs();
  const auto video = Items(BE::kMediaType_Video);
  ASSERT_EQ(video.size(), 2u);
  EXPECT_EQ(BE::IClipTrackItemRef(video[0])->GetChildClip()->GetMasterClip().Get(),
            BE::IClipTrackItemRef(video[1])->GetChildClip()->GetMasterClip().Get());
  const auto inner = Sequence(u"Inner")->GetTrackGroup(BE::kMediaType_Video)->GetTracks();
  std::size_t items = 0;
  for (const auto& track : inner) items += track->GetTrackItems(BE::kTrackItemType_Clip).size();
  EXPECT_EQ(items, 1u);
}

// The facts of a source are asked of the host once however many layers use
// it, and each layer's own facts once per layer: ten more layers of one
// footage cost the same calls each, and not many.
TEST_F(ProjectExporterTest, TheHostIsAskedEachFactOnce) {
  const auto callsFor = [&](int layers) {
    std::string list;
    for (int i = 0; i < layers; ++i)
      list += std::string(i ? "," : "") + R"({"id": )" + std::to_string(10 + i) +
              R"(, "source": 1, "flags": 3, "inPoint": [0, 1], "duration": [2, 1], "offset": [)" + std::to_string(i % 8) +
              ", 1]" + (i % 4 == 0 ? R"(, "markers": [{"time": [1, 2], "value": {"comment": "m"}}])" : "") + "}";
    SetUp();
    Load(HostProject(list));
    const kvhost::Host& host = kvhost::Host::Get();
    const uint64_t before = host.CallCount();
    ExportAs();
    EXPECT_EQ(Items(BE::kMediaType_Video).size(), static_cast<std::size_t>(layers));
    std::map<std::string, int> calls;
    for (const auto& [name, count] : host.CallsByProcedure()) calls[name] = count.calls;
    return std::make_pair(host.CallCount() - before, calls);
  };
  const auto [ten, tenCalls] = callsFor(10);
  const auto [twenty, twentyCalls] = callsFor(20);
  for (const char* once : {"Footage.GetMainFootageFromItem", "Footage.GetFootageSignature",
                           "Footage.GetFootageInterpretation", "Item.GetItemType"})
    EXPECT_EQ(twentyCalls.at(once), tenCalls.at(once)) << once;
  // The motion of each video item is read inside a quiet-errors bracket of its own.
  for (const char* perLayer : {"Layer.GetLayerSourceItem", "Layer.GetLayerFlags", "Layer.GetLayerStretch",
                               "Layer.GetLayerTransferMode", "Utility.StartQuietErrors"})
    EXPECT_EQ(twentyCalls.at(perLayer) - tenCalls.at(perLayer), 10) << perLayer;
  // Its in-point once in layer time and once in composition time, its duration in layer time.
  EXPECT_EQ(twentyCalls.at("Layer.GetLayerInPoint") - tenCalls.at("Layer.GetLayerInPoint"), 20);
  EXPECT_EQ(twentyCalls.at("Layer.GetLayerDuration") - tenCalls.at("Layer.GetLayerDuration"), 10);
  // A layer's streams (its components' values and keys) are asked for per layer.
  EXPECT_LE((twenty - ten) / 10, 140u);
}

TEST_F(ProjectExporterTest, LayersWithoutFootageOrCompositionMakeNoItems) {
  Load(HostProject(R"({"id": 10, "name": "words", "kind": "text", "source": null, "flags": 1, "inPoint": [0, 1],
                       "duration": [2, 1], "offset": [0, 1]})"));
  ExportAs();
  EXPECT_TRUE(Items(BE::kMediaType_Video).empty());
  EXPECT_TRUE(Items(BE::kMediaType_Audio).empty());
}

TEST_F(ProjectExporterTest, MarkersOfLayersAndCompositions) {
  Load(HostProject(
      R"({"id": 10, "name": "L", "source": 1, "flags": 3, "inPoint": [1, 1], "duration": [4, 1], "offset": [0, 1],
          "markers": [{"time": [0, 1], "value": {"comment": "before the start"}},
                      {"time": [2, 1], "value": {"comment": "cue", "chapter": "Named", "cuePointName": "go",
                                                 "duration": [1, 2], "flags": [1],
                                                 "cuePoints": [["b", "2"], ["a", "1"]]}},
                      {"time": [3, 1], "value": {"comment": "", "url": "https://example.org/", "frameTarget": "_top"}}]})"));
  ExportAs();
  const auto video = Items(BE::kMediaType_Video);
  const auto audio = Items(BE::kMediaType_Audio);
  ASSERT_EQ(video.size(), 1u);
  ASSERT_EQ(audio.size(), 1u);
  for (const auto& item : {video[0], audio[0]}) {
    // Each clip has its own copy; layer time 0 lies before the clip's source in-point and is still kept,
    // since only times before zero are left out.
    const auto markers = VRT::InterfaceRef<BE::IMarkerOwner>(ClipOf(item))->GetMarkers()->GetMarkers();
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[1]->GetStart(), 2 * kSecond);
    EXPECT_EQ(markers[1]->GetName(), u"Named");  // the chapter step comes after the cue point's
    EXPECT_TRUE(markers[1]->IsCueEnabled());
    EXPECT_TRUE(markers[1]->IsChapter());
    EXPECT_EQ(markers[1]->GetDuration(), kSecond / 2);  // half a second, not moved onto a frame
    const BE::CuePointData cue = VRT::InterfaceRef<BE::ICuePoint>(markers[1])->GetCuePointData();
    EXPECT_TRUE(cue.flag);
    ASSERT_EQ(cue.params.size(), 2u);
    EXPECT_EQ(cue.params[0].first, u"b");
    EXPECT_EQ(cue.params[1].second, u"1");
    EXPECT_EQ(markers[2]->GetName(), u"");
    EXPECT_TRUE(markers[2]->IsWebLinkEnabled());
  }
  EXPECT_NE(ClipOf(video[0]).Get(), ClipOf(audio[0]).Get());
}

// Reading a marker's texts, each refused lock or size read of a memory handle
// ends the export with the host's code, and every handle the host handed out
// for the marker (its texts, a cue point's key and value) is freed.
TEST_F(ProjectExporterTest, EveryMarkerTextHandleIsFreedWhenAReadFails) {
  const std::string project = HostProject(
      R"({"id": 10, "name": "L", "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [4, 1], "offset": [0, 1],
          "markers": [{"time": [2, 1], "value": {"comment": "cue", "cuePointName": "go",
                                                 "cuePoints": [["key", "value"], ["a", "1"]]}}]})");
  kvhost::Host& host = kvhost::Host::Get();
  Load(project);
  host.KeepCallLog(true);
  const uint64_t before = host.CallCount();  // the registry's calls, made before the log was kept
  const std::size_t live = kvhost::LiveMemHandleCount();
  ExportAs();
  ASSERT_EQ(kvhost::LiveMemHandleCount(), live);
  std::vector<std::pair<uint64_t, std::string>> reads;  // the memory reads, by their numbers in the export
  const auto& log = host.CallLog();
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i] == "Memory.LockMemHandle" || log[i] == "Memory.GetMemHandleSize") reads.emplace_back(i + 1, log[i]);
  // comment, chapter, URL, frame target and cue name, two keys and two values: a size and a lock each
  ASSERT_GE(reads.size(), 18u);
  for (const auto& [call, procedure] : reads) {
    SCOPED_TRACE("call " + std::to_string(call) + " of the export: " + procedure);
    TearDown();
    SetUp();
    Load(project);
    ASSERT_EQ(host.CallCount(), before);
    host.FailNthCall(call, 7);
    EXPECT_THROW(ExportAs(), HostErrorCode);
    EXPECT_EQ(kvhost::LiveMemHandleCount(), live);
  }
  host.KeepCallLog(false);
}

// A layer's switches: which track items are made, and the off switches that
// they carry as their disabled state. A switch that is off over footage with
// a picture drops that part's item, or, with the sound off too, leaves the
// picture item, disabled; over footage of sound alone the sound item is made,
// disabled.
TEST_F(ProjectExporterTest, LayerSwitchesGiveTrackItemsAndTheSoundItemsDisabledState) {
  const std::string soundOnly = R"(, {"id": 3, "type": "footage", "name": "music.wav", "parent": null,
     "footage": {"kind": "placeholder", "path": "/f/music.wav", "width": 0, "height": 0, "duration": [20, 1],
                 "hasVideo": false, "hasAudio": true, "sound": {"sampleRate": 48000.0, "bytesPerSample": 2, "channels": 2}}})";
  const struct {
    int source, flags;
    int videoItems, audioItems;
    bool videoDisabled, audioDisabled;
  } cases[] = {{1, 3, 1, 1, false, false}, {1, 1, 1, 0, false, false}, {1, 2, 0, 1, false, false},
               {1, 0, 1, 0, true, false},  {3, 2, 0, 1, false, false}, {3, 0, 0, 1, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("source " + std::to_string(c.source) + ", flags " + std::to_string(c.flags));
    Load(HostProject(R"({"id": 10, "name": "L", "source": )" + std::to_string(c.source) + R"(, "flags": )" +
                         std::to_string(c.flags) + R"(, "inPoint": [0, 1], "duration": [4, 1], "offset": [0, 1]})",
                     soundOnly));
    ExportAs();
    const auto video = Items(BE::kMediaType_Video);
    const auto audio = Items(BE::kMediaType_Audio);
    ASSERT_EQ(static_cast<int>(video.size()), c.videoItems);
    ASSERT_EQ(static_cast<int>(audio.size()), c.audioItems);
    for (const auto& item : video) EXPECT_EQ(BE::IClipTrackItemRef(item)->IsDisabled(), c.videoDisabled);
    for (const auto& item : audio) EXPECT_EQ(BE::IClipTrackItemRef(item)->IsDisabled(), c.audioDisabled);
  }
}

// Layer flags beyond the switches: 0x400 stops the export; 0x40000 stops it
// only while the layer's sound is heard; 0x200 makes the source an adjustment clip.
TEST_F(ProjectExporterTest, LayerFlagsThatStopTheExportOrMarkAnAdjustment) {
  const struct {
    int flags;
    bool exportable, adjustment;
  } cases[] = {{0x1, true, false},           {0x3, true, false},           {0x1 | 0x400, false, false},
               {0x3 | 0x400, false, false},   {0x3 | 0x40000, false, false}, {0x1 | 0x40000, true, false},
               {0x3 | 0x200, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    Load(HostProject(R"({"id": 10, "name": "L", "source": 1, "flags": )" + std::to_string(c.flags) +
                     R"(, "inPoint": [0, 1], "duration": [4, 1], "offset": [0, 1]})"));
    ExportAs();
    const auto video = Items(BE::kMediaType_Video);
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(exporter->IsExportable(), c.exportable);
    EXPECT_EQ(BE::IClipTrackItemRef(video[0])->GetChildClip()->GetMasterClip()->IsAdjustment(), c.adjustment);
  }
}

// The cue point's flag is the host marker's flag 1 (bit 0 of its flags), the
// one the importer sets; no other host flag turns it on.
TEST_F(ProjectExporterTest, CuePointFlagComesFromHostMarkerFlagOne) {
  const struct {
    const char* hostFlags;
    bool cueFlag;
  } cases[] = {{"[1]", true}, {"[]", false}, {"[0]", false}, {"[0, 1, 2]", true}, {"[2, 3]", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostFlags);
    Load(HostProject(std::string(R"({"id": 10, "name": "L", "source": 1, "flags": 1, "inPoint": [0, 1],
          "duration": [4, 1], "offset": [0, 1],
          "markers": [{"time": [1, 1], "value": {"comment": "", "cuePointName": "go", "flags": )") +
                     c.hostFlags + "}}]}"));
    ExportAs();
    const auto video = Items(BE::kMediaType_Video);
    ASSERT_EQ(video.size(), 1u);
    const auto markers = VRT::InterfaceRef<BE::IMarkerOwner>(ClipOf(video[0]))->GetMarkers()->GetMarkers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(VRT::InterfaceRef<BE::ICuePoint>(markers[0])->GetCuePointData().flag, c.cueFlag);
  }
}

TEST_F(ProjectExporterTest, MarkersBeforeZeroAreLeftOut) {
  Load(HostProject(
      R"({"id": 10, "name": "L", "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [4, 1], "offset": [0, 1],
          "markers": [{"time": [-1, 1], "value": {"comment": "gone"}}, {"time": [1, 1], "value": {"comment": "kept"}}]})"));
  ExportAs();
  const auto video = Items(BE::kMediaType_Video);
  ASSERT_EQ(video.size(), 1u);
  const auto markers = VRT::InterfaceRef<BE::IMarkerOwner>(ClipOf(video[0]))->GetMarkers()->GetMarkers();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->GetComment(), u"kept");
}

TEST_F(ProjectExporterTest, FootageBecomesOfflineMediaWithItsProxyStillAndInterpretation) {
  Load(HostProject("", R"(,
    {"id": 3, "type": "footage", "name": "with proxy.mov", "parent": null,
     "footage": {"kind": "placeholder", "path": "/f/full.mov", "width": 1920, "height": 1080, "duration": [4, 1],
                 "hasVideo": true, "hasAudio": false,
                 "interpretation": {"fieldOrder": 2, "alphaMode": 0, "pixelAspectRatio": [4, 3], "loops": 1,
                                    "nativeFps": 25.0, "conformFps": 25.0}},
     "proxy": {"kind": "placeholder", "path": "/f/small.mov", "width": 480, "height": 270, "duration": [4, 1],
               "hasVideo": true, "hasAudio": false,
               "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": 25.0, "conformFps": 25.0}}},
    {"id": 4, "type": "footage", "name": "still.png", "parent": null,
     "footage": {"kind": "placeholder", "path": "/f/still.png", "width": 100, "height": 100, "duration": [0, 1],
                 "hasVideo": true, "hasAudio": false, "still": true,
                 "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": 0.0, "conformFps": 0.0}}})"));
  ExportAs();
  std::map<std::u16string, BE::IMasterClipRef> clips;
  BE::ForEachProjectItem(exporter->GetProject()->GetRootItem(), [&](const BE::IProjectItemRef& item) {
    if (const BE::IClipProjectItemRef clip{item}) clips[clip->GetMasterClip()->GetName()] = clip->GetMasterClip();
    return true;
  });
  const BE::IMasterClipRef proxied = clips[u"with proxy.mov"];
  ASSERT_TRUE(proxied);
  ASSERT_EQ(proxied->GetProxyMediaCount(), 1u);
  EXPECT_EQ(proxied->GetProxyMedia(0)->GetPath(), u"/f/small.mov");
  const BE::IMediaRef media = proxied->GetMasterClipMedia(0);
  EXPECT_TRUE(media->IsOffline());
  EXPECT_EQ(media->GetOfflineKindID(), qelcore::Guid::FromString("BF7C0E58-488E-4211-9DAD-8A71D808748F"));
  const BE::IVideoStreamRef video(media->GetStream(BE::kMediaType_Video, 0));
  ASSERT_TRUE(video);
  EXPECT_TRUE(video->GetIgnoreAlpha());
  EXPECT_EQ(video->GetPixelAspectRatio(), (qelmediatypes::PixelAspectRatio{4, 3}));
  EXPECT_EQ(video->GetFrameRate(), qelmediatypes::kFrameRate_VideoPAL);
  EXPECT_EQ(video->GetFrameRect(), (BE::FrameRect{0, 0, 1920, 1080}));

  const BE::IMasterClipRef still = clips[u"still.png"];
  ASSERT_TRUE(still);
  EXPECT_TRUE(still->GetMasterClipMedia(0)->IsStill());
  EXPECT_EQ(still->GetMasterClipMedia(0)->GetDuration(), 10973491200000000);  // twelve hours
}

}  // namespace
}  // namespace Tandrel

namespace Tandrel {
namespace {

// Cinema-raw footage keeps its source settings in the host's classic
// interpretation: the import hands a media's importer data to it, the export
// stores them with the media again, and an import of the export gives them
// back. The host names the file type by the file's extension.
TEST_F(ProjectExporterTest, CinemaRawSettingsGoThroughTheClassicInterpretationBothWays) {
  const fs::path media = folder / "take.r3d";
  std::ofstream(media).put('x');
  const fs::path project = folder / "raw.tdproj";
  std::ofstream(project) << "<tdproj version=\"1\" name=\"Raw\"><media id=\"m\" path=\"" << media.string()
                         << "\"><video frame=\"0 0 1920 1080\" frameRate=\"10160640000\" duration=\"10s\" par=\"1:1\"/>"
                            "<importerData>0a0b0c0d</importerData></media><masterclip id=\"c\" media=\"m\"/>"
                            "<root><item masterclip=\"c\"/></root></tdproj>";
  const auto importInto = [&](const fs::path& file) {
    KVGP_ItemH root = nullptr;
    ASSERT_EQ(registry->ProjSuite()->GetProjectRootFolder(kvhost::model::ProjectByIndex(0), &root), 0);
    ProjectImportSession session(5, registry.get(), root, nullptr);
    session.LoadProject(qelcore::utility::UTF8ToUTF16(file.string()));
  };
  // The settings the host holds for the footage item named "take.r3d".
  const auto hostSettings = [&] {
    std::vector<uint8_t> found;
    for (KVGP_ItemH item = HostReads::NextItem(*registry, nullptr); item; item = HostReads::NextItem(*registry, item))
      if (HostReads::ItemName(*registry, item) == u"take.r3d")
        found = kvhost::internal::ClassicImporterData(HostReads::MainFootage(*registry, item));
    return found;
  };
  kvhost::model::OpenProject("Host");
  importInto(project);
  const std::vector<uint8_t> settings{0x0a, 0x0b, 0x0c, 0x0d};
  EXPECT_EQ(hostSettings(), settings);

  ExportAs();
  BE::IMediaRef exported;
  for (const auto& [item, clip] : exporter->ClipsByItem())
    if (HostReads::ItemName(*registry, reinterpret_cast<KVGP_ItemH>(static_cast<uintptr_t>(item))) == u"take.r3d")
      exported = clip->GetMasterClipMedia(0);
  ASSERT_TRUE(exported);
  const TVM::BinaryData data = exported->GetImporterData();
  EXPECT_EQ(std::vector<uint8_t>(data.GetData(), data.GetData() + data.GetSize()), settings);
  EXPECT_EQ(kvhost::internal::LiveClassicInterpretations(), 0u);

  kvhost::Host::Get().Reset();
  kvhost::model::OpenProject("Again");
  importInto(folder / "out.tdproj");
  EXPECT_EQ(hostSettings(), settings);
}

}  // namespace
}  // namespace Tandrel
