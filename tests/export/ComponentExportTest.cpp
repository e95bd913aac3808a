// What the exporter makes of a layer's streams and effects: the opacity and
// motion components of its video item with their keyframes (interpolation,
// ease, spatial tangents), its blend mode, and its effects as offline filters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "BE/BE.h"
#include "export/ExportErrors.h"
#include "export/HostReads.h"
#include "export/ProjectExporter.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"
#include "kvinternal/FILE_SaveDialog.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

namespace fs = std::filesystem;
// Ticks in one second, as keyframe times count them. It divides by 2000 and by 5 without a
// remainder (1/2000 s is 127008000 ticks), so the times expected below are exact integers.
constexpr int64_t kSecond = 254016000000;

// One composition "Main" of 10 s at 25 fps, 1280 x 720, with a footage item
// of the same size (its sound as the footage members say).
std::string HostProject(const std::string& layers, const std::string& sound = R"("hasAudio": false)") {
  // The two arguments are pasted in as text. The sound is a run of object members with no comma at
  // its end, since one follows it here; the layers go between the brackets as they are, and a
  // layer shows the footage by giving 1 as its source.
  return R"({"format": "kvhost project", "version": 1, "name": "Components", "items": [
    {"id": 1, "type": "footage", "name": "clip.mov", "parent": null,
     "footage": {"kind": "placeholder", "path": "/f/clip.mov", "width": 1280, "height": 720, "duration": [20, 1],
                 "hasVideo": true, )" + sound + R"(,
                 "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": 25.0, "conformFps": 25.0}}},
    {"id": 2, "type": "composition", "name": "Main", "parent": null, "width": 1280, "height": 720,
     "duration": [10, 1], "frameDuration": [1, 25], "layers": [)" +
         layers + "]}]}";
}

const char* const kStereoSound = R"("hasAudio": true, "sound": {"sampleRate": 48000.0, "bytesPerSample": 2, "channels": 2})";

// An installed effect with a parameter of every kind the host has (after the
// input layer), for the generic filter; installed once per test program.
const char* const kEveryKind = "Test Every Kind";
void InstallEveryKind() {
  using namespace kvhost::model;
  // A function's static is set up once, so the effect is added in the first test of the program
  // and not again, though SetUp calls this after each reset of the host. The tests therefore need
  // installed effects to outlast a reset.
  static const bool installed = [] {
    InstalledEffect e;
    e.matchName = kEveryKind;
    e.name = kEveryKind;
    e.category = "Test";
    auto param = [&](int32_t type, StreamType streamType, bool canVary, int32_t flags = 0) {
      EffectParamInfo p;
      p.paramType = type;
      // Named by the count so far, so the name carries the index the project JSON uses: the point,
      // added fifth, is P4 and is set with index 4.
      p.stream.name = "P" + std::to_string(e.params.size());
      p.stream.type = streamType;
      p.stream.canVary = canVary;
      p.stream.flags = flags;
      p.stream.minValue = -1e6;
      p.stream.maxValue = 1e6;
      e.params.push_back(p);
    };
    param(kParamLayer, StreamType::kLayerID, false);
    param(kParamSlider, StreamType::kOneD, true);                               // 1
    param(kParamPopup, StreamType::kOneD, true);                                // 2
    param(kParamPath, StreamType::kMaskID, false);                              // 3: no value type
    param(kParamPoint, StreamType::kTwoDSpatial, true, KVGP_StreamFlag_SPATIAL);  // 4
    param(kParamGroupStart, StreamType::kNoData, false);                        // 5
    param(kParamFloatSlider, StreamType::kOneD, true);                          // 6
    param(kParamCheckbox, StreamType::kOneD, true);                             // 7
    param(kParamColor, StreamType::kColor, true);                               // 8
    param(kParamAngle, StreamType::kOneD, true);                                // 9
    param(kParamArbitrary, StreamType::kArbitrary, true);                       // 10: no value type
    AddInstalledEffect(std::move(e));
    return true;
  }();
  (void)installed;
}

class ComponentExportTest : public testing::Test {
protected:
  void SetUp() override {
    kvhost::Host::Get().Reset();
    InstallEveryKind();
    registry = std::make_unique<SuiteRegistry>(kvhost::Host::Get().GetBasicSuite(), 5);
    // The process id keeps test programs that run at the same time out of one another's files.
    folder = fs::temp_directory_path() / ("components-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The exporter was given a bare pointer to the registry, so it goes first; the other order
    // would leave it holding a registry that is gone.
    exporter.reset();
    registry.reset();
    fs::remove_all(folder);
  }
  // Exports a project with one layer of the footage (its JSON members after id and source).
  void ExportLayer(const std::string& members, const std::string& sound = R"("hasAudio": false)") {
    // The flags stand before the caller's members. A test that gives flags of its own thus writes
    // the name twice in the object, with its own value second.
    Load(std::string(R"({"id": 10, "name": "L", "source": 1, "flags": 1, )") + members + "}", sound);
    NewExporter();
    exporter->ExportProjectAs();
  }
  void Load(const std::string& layer, const std::string& sound) {
    std::string error;
    ASSERT_TRUE(kvhost::model::LoadProjectJson(HostProject(layer, sound), &error)) << error;
  }
  // The Export As exporter, its save dialog answering out.tdproj.
  void NewExporter() {
    kvhost::internal::ScriptSaveDialogAnswer(qelcore::utility::UTF8ToUTF16((folder / "out.tdproj").string()));
    exporter = std::make_unique<ProjectExporter>(5, registry.get(), nullptr);
  }
  // The components of the video (or audio) item of the layer, in chain order.
  std::vector<BE::IComponentRef> Components(const qelcore::Guid& mediaType = BE::kMediaType_Video,
                                            const std::u16string& sequenceName = u"Main") const {
    // No item gives an empty list, so a caller's size check or its at() fails the test instead of
    // a null item being asked for its chain.
    const BE::ITrackItemRef item = Item(mediaType, sequenceName);
    if (!item) return {};
    return VRT::InterfaceRef<BE::IComponentOwner>(item)->GetComponentChain()->GetComponents();
  }
  BE::ITrackItemRef Item(const qelcore::Guid& mediaType, const std::u16string& sequenceName = u"Main") const {
    BE::ISequenceRef sequence;
    // The walk goes on while the callback returns true, so it ends at the first clip of that name
    // that has a sequence. An item that is no clip gives an empty reference and is passed over.
    BE::ForEachProjectItem(exporter->GetProject()->GetRootItem(), [&](const BE::IProjectItemRef& item) {
      const BE::IClipProjectItemRef clip(item);
      if (clip && clip->GetMasterClip()->GetName() == sequenceName) sequence = clip->GetMasterClip()->GetSequence();
      return !sequence;
    });
    // The inner loop returns in its first turn: the result is the first clip item of the first
    // track that has one, and tracks without clips are passed over. The name must belong to a
    // sequence of the project, or there is no track group to ask.
    for (const BE::ITrackRef& track : sequence->GetTrackGroup(mediaType)->GetTracks())
      for (const BE::ITrackItemRef& item : track->GetTrackItems(BE::kTrackItemType_Clip)) return item;
    return {};
  }
  static std::string Name(const BE::IComponentRef& c) { return c->GetMatchName().ToUTF8(); }
  template <class T>
  static T Start(const BE::IParameterRef& p) {
    // Starts as zero, so a failed read is reported and the test goes on with a known value. T must
    // fit the parameter's value type: float for type 9 but double for type 10.
    T v{};
    EXPECT_TRUE(BE::GetStartValue(p, v));
    return v;
  }

  std::unique_ptr<SuiteRegistry> registry;
  std::unique_ptr<ProjectExporter> exporter;
  fs::path folder;
};

TEST_F(ComponentExportTest, ConstantLayerGivesOpacityThenMotionWithFractionsOfTheFrames) {
  // Stream kinds are 0 anchor point, 1 position, 2 scale, 3 rotation and 4 opacity. The points
  // come out as fractions of the 1280 x 720 frame: 320 / 1280 and 180 / 720 are 0.25, 960 / 1280
  // and 540 / 720 are 0.75.
  ExportLayer(R"("transferMode": {"mode": 4}, "streams": [
      {"kind": 0, "value": [320, 180, 0]}, {"kind": 1, "value": [960, 540, 0]}, {"kind": 2, "value": [100, 50, 100]},
      {"kind": 3, "value": 30}, {"kind": 4, "value": 75}])");
  const auto components = Components();
  ASSERT_EQ(components.size(), 2u);
  // The two fixed components stand first in the chain, in this order, and the layer's effects
  // follow from index 2 on. The tests below rely on those places.
  const BE::IComponentRef opacity = components[0], motion = components[1];
  EXPECT_EQ(Name(opacity), "KV.NVLR Opacity");
  EXPECT_TRUE(opacity->IsMarked());
  ASSERT_EQ(opacity->GetParamCount(), 3u);
  EXPECT_EQ(Start<float>(opacity->GetParam(0)), 75.0f);
  EXPECT_FALSE(opacity->GetParam(0)->IsTimeVarying());
  EXPECT_EQ(Start<int32_t>(opacity->GetParam(1)), 14);  // the host's mode 4

  EXPECT_EQ(Name(motion), "KV.NVLR Motion");
  EXPECT_TRUE(motion->IsMarked());
  ASSERT_EQ(motion->GetParamCount(), 7u);
  EXPECT_EQ(Start<TVM::Point>(motion->GetParam(0)), (TVM::Point{0.75, 0.75}));
  // The host's scale is width, height, depth, so parameter 1 takes the second number of [100, 50,
  // 100] and parameter 2 the first. Parameter 3 is false here, where the two differ; it is true in
  // the keyed scale test, where they are equal.
  EXPECT_EQ(Start<float>(motion->GetParam(1)), 50.0f);   // scale height
  EXPECT_EQ(Start<float>(motion->GetParam(2)), 100.0f);  // scale width
  EXPECT_FALSE(Start<bool>(motion->GetParam(3)));
  EXPECT_EQ(Start<float>(motion->GetParam(4)), 30.0f);
  EXPECT_EQ(Start<TVM::Point>(motion->GetParam(5)), (TVM::Point{0.25, 0.25}));
  for (std::size_t i = 0; i < 6; ++i) EXPECT_FALSE(motion->GetParam(static_cast<int64_t>(i))->IsTimeVarying()) << i;
}

// The signatures of the fixed components: a value type per parameter, and
// whether the layer stream it comes from is keyed.
TEST_F(ComponentExportTest, FixedComponentSignatures) {
  const struct {
    const char* what;
    const char* streams;
    std::size_t component;
    // The codes as the tests here read them: 5 is int32_t, 8 a packed colour, 9 float, 10 double,
    // 12 bool and 15 a point.
    std::vector<uint32_t> types;
    // One stream can key several parameters. A keyed scale makes both scales and the flag after
    // them vary with time (1, 2 and 3), a keyed anchor point just parameter 5.
    std::vector<bool> keyed;
  } cases[] = {
      {"opacity, constant", "", 0, {9, 5, 5}, {false, false, false}},
      {"opacity, keyed", R"({"kind": 4, "keyframes": [{"time": [0, 1], "value": 0}, {"time": [1, 1], "value": 100}]})", 0,
       {9, 5, 5}, {true, false, false}},
      {"motion, constant", "", 1, {15, 9, 9, 12, 9, 15, 10}, {false, false, false, false, false, false, false}},
      {"motion, keyed scale", R"({"kind": 2, "keyframes": [{"time": [0, 1], "value": [50, 50, 100]}, {"time": [1, 1], "value": [100, 100, 100]}]})",
       1, {15, 9, 9, 12, 9, 15, 10}, {false, true, true, true, false, false, false}},
      {"motion, keyed anchor point", R"({"kind": 0, "keyframes": [{"time": [0, 1], "value": [0, 0, 0]}, {"time": [1, 1], "value": [5, 5, 0]}]})",
       1, {15, 9, 9, 12, 9, 15, 10}, {false, false, false, false, false, true, false}},
  };
  for (const auto& c : cases) {
    ExportLayer(std::string(R"("streams": [)") + c.streams + "]");
    const auto components = Components();
    ASSERT_EQ(components.size(), 2u) << c.what;
    const BE::IComponentRef component = components[c.component];
    ASSERT_EQ(component->GetParamCount(), c.types.size()) << c.what;
    for (std::size_t i = 0; i < c.types.size(); ++i) {
      const BE::IParameterRef param = component->GetParam(static_cast<int64_t>(i));
      EXPECT_EQ(param->GetValueType(), c.types[i]) << c.what << " parameter " << i;
      EXPECT_EQ(param->IsTimeVarying(), c.keyed[i]) << c.what << " parameter " << i;
    }
    // gtest calls this pair once around the whole test, so the cases do it themselves to begin
    // with a reset host and an empty folder. SetUp has to come second, as gtest's own TearDown
    // still follows the last case.
    TearDown();
    SetUp();
  }
}

TEST_F(ComponentExportTest, KeyedPositionKeepsInterpolationEaseAndSpatialTangentsAsFractions) {
  ExportLayer(R"("streams": [{"kind": 1, "keyframes": [
      {"time": [0, 1], "value": [640, 360, 0], "interpolation": [2, 2], "easeIn": [[36, 0.25]], "easeOut": [[72, 0.5]],
       "tangentIn": [0, 0, 0], "tangentOut": [128, 72, 0], "flags": 12},
      {"time": [1, 1], "value": [1280, 720, 0], "interpolation": [1, 3], "flags": 4}]}])");
  const auto components = Components();
  ASSERT_EQ(components.size(), 2u);
  const BE::IParameterRef position = components[1]->GetParam(0);
  EXPECT_TRUE(position->IsTimeVarying());
  EXPECT_EQ(Start<TVM::Point>(position), (TVM::Point{0.5, 0.5}));
  const auto keys = position->GetKeyframes();
  ASSERT_EQ(keys.size(), 2u);

  EXPECT_EQ(keys[0].time.GetTicks(), 0);
  // The JSON gives positions in the composition's pixels: 640 / 1280 and 360 / 720 are 0.5. The
  // second key, at 1280, 720, becomes 1.0 on both axes.
  EXPECT_EQ(keys[0].value, TVM::AnyValue(TVM::Point{0.5, 0.5}));
  EXPECT_EQ(keys[0].interpolation, TVM::kInterpolation_Bezier);
  EXPECT_EQ(keys[0].temporalMode, TVM::kTemporalMode_None);  // flags 12 hold no temporal continuity
  // A spatial path's speeds scale with its values: divided by the frame's height.
  EXPECT_DOUBLE_EQ(keys[0].inEase.GetSpeed(), 0.05);
  EXPECT_DOUBLE_EQ(keys[0].inEase.GetInfluence(), 0.25);
  EXPECT_DOUBLE_EQ(keys[0].outEase.GetSpeed(), 0.1);
  EXPECT_DOUBLE_EQ(keys[0].outEase.GetInfluence(), 0.5);
  EXPECT_EQ(keys[0].inTangent, (TVM::Point{0.0, 0.0}));
  // A tangent is divided axis by axis, 128 / 1280 and 72 / 720, whereas a speed is a single number
  // for both axes and takes the height alone: 36 / 720 = 0.05 and 72 / 720 = 0.1.
  EXPECT_EQ(keys[0].outTangent, (TVM::Point{0.1, 0.1}));
  EXPECT_EQ(keys[0].spatialInterpolation, TVM::kSpatialInterpolation_Bezier);
  // Flags 12 are 4 and 8 together. The second key has 4 alone and comes out as Continuous, so the
  // 8 is what makes this one AutoBezier.
  EXPECT_EQ(keys[0].spatialMode, TVM::kSpatialMode_AutoBezier);

  EXPECT_EQ(keys[1].time.GetTicks(), kSecond);
  EXPECT_EQ(keys[1].value, TVM::AnyValue(TVM::Point{1.0, 1.0}));
  // The JSON pair is in, then out, while a Tandrel key has one interpolation for both. The out
  // side's 3 makes this key a hold, as it does for the [2, 3] of the rotation test.
  EXPECT_EQ(keys[1].interpolation, TVM::kInterpolation_Hold);
  EXPECT_DOUBLE_EQ(keys[1].inEase.GetInfluence(), 1.0 / 3.0);
  EXPECT_EQ(keys[1].spatialInterpolation, TVM::kSpatialInterpolation_Linear);  // no tangent
  EXPECT_EQ(keys[1].spatialMode, TVM::kSpatialMode_Continuous);
}

TEST_F(ComponentExportTest, KeyedOneDimensionalStreamsKeepTheirEaseUnscaled) {
  ExportLayer(R"("streams": [
      {"kind": 3, "keyframes": [
        {"time": [0, 1], "value": 0, "interpolation": [2, 3], "easeIn": [[40, 0.2]], "easeOut": [[80, 0.6]], "flags": 2},
        {"time": [2, 1], "value": 90, "interpolation": [2, 2], "flags": 1},
        {"time": [3, 1], "value": 45}]},
      {"kind": 4, "keyframes": [{"time": [0, 1], "value": 100}, {"time": [1, 1], "value": 0}]}])");
  const auto components = Components();
  ASSERT_EQ(components.size(), 2u);
  const auto rotation = components[1]->GetParam(4)->GetKeyframes();
  ASSERT_EQ(rotation.size(), 3u);
  EXPECT_EQ(Start<float>(components[1]->GetParam(4)), 0.0f);
  // Out hold with in bezier and temporal continuity: a held key that keeps its continuity.
  EXPECT_EQ(rotation[0].interpolation, TVM::kInterpolation_Hold);
  EXPECT_EQ(rotation[0].temporalMode, TVM::kTemporalMode_Continuous);
  // Rotation is not a fraction of a frame, so nothing is divided: the speed 40 stays 40, where the
  // 36 of the position test becomes 0.05.
  EXPECT_DOUBLE_EQ(rotation[0].inEase.GetSpeed(), 40.0);
  EXPECT_DOUBLE_EQ(rotation[0].outEase.GetSpeed(), 80.0);
  EXPECT_DOUBLE_EQ(rotation[0].outEase.GetInfluence(), 0.6);
  EXPECT_EQ(rotation[1].interpolation, TVM::kInterpolation_Bezier);
  // Flags 2 on the first key and flags 1 on this one both end as Continuous; the third key has no
  // flags and gets None.
  EXPECT_EQ(rotation[1].temporalMode, TVM::kTemporalMode_Continuous);
  // AnyValue is a variant (a later test takes its float out with std::get) and compares type as
  // well as number, so the suffix matters: 90.0f would not match a key that held the double 90.0.
  EXPECT_EQ(rotation[1].value, TVM::AnyValue(90.0f));
  EXPECT_EQ(rotation[1].time.GetTicks(), 2 * kSecond);
  EXPECT_EQ(rotation[2].interpolation, TVM::kInterpolation_Linear);
  EXPECT_EQ(rotation[2].temporalMode, TVM::kTemporalMode_None);

  const BE::IParameterRef opacity = components[0]->GetParam(0);
  EXPECT_TRUE(opacity->IsTimeVarying());
  EXPECT_EQ(Start<float>(opacity), 100.0f);
  ASSERT_EQ(opacity->GetKeyframes().size(), 2u);
  EXPECT_EQ(opacity->GetKeyframes()[1].value, TVM::AnyValue(0.0f));
}

// Each scale key keeps the interpolation and the ease (of the first
// dimension, as every key does) of its host key.
TEST_F(ComponentExportTest, KeyedScaleGoesToBothScalesWithTheAttributesOfItsKeys) {
  ExportLayer(R"("streams": [{"kind": 2, "keyframes": [
      {"time": [0, 1], "value": [100, 100, 100], "interpolation": [2, 2], "easeOut": [[5, 0.5], [6, 0.25], [7, 0.75]]},
      {"time": [1, 1], "value": [50, 50, 100], "interpolation": [3, 3]}]}])");
  const BE::IComponentRef motion = Components().at(1);
  for (int64_t p : {1, 2}) {
    const BE::IParameterRef scale = motion->GetParam(p);
    EXPECT_TRUE(scale->IsTimeVarying()) << p;
    EXPECT_EQ(Start<float>(scale), 100.0f) << p;
    const auto keys = scale->GetKeyframes();
    ASSERT_EQ(keys.size(), 2u) << p;
    EXPECT_EQ(keys[1].value, TVM::AnyValue(50.0f));
    EXPECT_EQ(keys[1].time.GetTicks(), kSecond);
    EXPECT_EQ(keys[0].interpolation, TVM::kInterpolation_Bezier);
    // The key's out ease lists a pair per dimension. Height is the second dimension, yet its
    // parameter gets the first pair (5, 0.5) and not (6, 0.25), the same as width.
    EXPECT_EQ(keys[0].outEase, TVM::TemporalEase(5.0, 0.5));
    EXPECT_EQ(keys[1].interpolation, TVM::kInterpolation_Hold);
  }
  EXPECT_TRUE(Start<bool>(motion->GetParam(3)));
}

TEST_F(ComponentExportTest, PictureEffectsFollowTheFixedComponentsLastFirstAndAnEffectThatIsOffIsDisabled) {
  ExportLayer(R"("effects": [
      {"matchName": "NVLR Tint", "params": [{"index": 1, "value": [1, 0.5, 0.25, 0]},
                                            {"index": 3, "keyframes": [{"time": [0, 1], "value": 40},
                                                                       {"time": [1, 1], "value": 80}]}]},
      {"matchName": "NVLR Fill", "flags": 0}, {"matchName": "NVLR Aud Stereo Mixer"},
      {"matchName": "NVLR Posterize"}, {"matchName": "NVLR Oculane"}])");
  // The mixer is no picture filter: the layer's sound carries it. Posterize
  // goes as Tandrel's own filter; colour grading, which Tandrel keeps as a
  // component of its own, makes no offline filter.
  const auto components = Components();
  // Two fixed components and three of the five effects. Read from the end of the layer's list: the
  // colour grading is left out, then come posterize at 2, the mixer left out, fill at 3 and tint
  // at 4.
  ASSERT_EQ(components.size(), 5u);
  EXPECT_EQ(Name(components[2]), "KV.NVLR Posterize");
  EXPECT_EQ(Name(components[3]), "KV.NVLR Fill");
  EXPECT_TRUE(components[3]->IsDisabled());
  EXPECT_FALSE(components[3]->IsMarked());
  const BE::IComponentRef tint = components[4];
  EXPECT_EQ(Name(tint), "KV.NVLR Tint");
  EXPECT_FALSE(tint->IsDisabled());
  ASSERT_EQ(tint->GetParamCount(), 3u);
  EXPECT_EQ(tint->GetParam(0)->GetValueType(), BE::kParamValueType_UInt64);
  // Host colours have alpha first, then red, with channels from 0 to 1, and the packing function
  // is given them times 255: 0.5 becomes 127.5 and 0.25 becomes 63.75.
  EXPECT_EQ(Start<TVM::PackedColor>(tint->GetParam(0)), BE::ConvertValueToColorParameter(255.0f, 127.5f, 63.75f, 0.0f));
  const BE::IParameterRef amount = tint->GetParam(2);
  EXPECT_TRUE(amount->IsTimeVarying());
  EXPECT_EQ(Start<double>(amount), 40.0);
  ASSERT_EQ(amount->GetKeyframes().size(), 2u);
  EXPECT_EQ(amount->GetKeyframes()[1].value, TVM::AnyValue(80.0));
}

// Every host parameter after the input layer has its entry, in its place:
// entry k stands for host parameter k + 1, also after parameters that carry
// no value (a path, arbitrary data), so an import puts each value back where
// it came from.
TEST_F(ComponentExportTest, GenericFilterKeepsEveryParameterInItsPlace) {
  ExportLayer(std::string(R"("effects": [{"matchName": ")") + kEveryKind + R"(", "params": [
      {"index": 1, "value": 7}, {"index": 2, "value": 3}, {"index": 4, "value": [640, 180]},
      {"index": 6, "value": 0.75}, {"index": 7, "value": 1}, {"index": 8, "value": [1, 1, 0, 0]},
      {"index": 9, "keyframes": [{"time": [0, 1], "value": 45}, {"time": [1, 1], "value": 90}]}]}])");
  const auto components = Components();
  ASSERT_EQ(components.size(), 3u);
  const BE::IComponentRef filter = components[2];
  EXPECT_EQ(Name(filter), std::string("KV.") + kEveryKind);
  // Entries 2 and 9, the path and the arbitrary data, have type 14 and serve to hold their places.
  // The group start at entry 4 stands as a bool that is false, though the project gives it no
  // value.
  const uint32_t types[] = {5, 5, 14, 15, 12, 10, 12, 8, 9, 14};
  ASSERT_EQ(filter->GetParamCount(), std::size(types));
  for (std::size_t k = 0; k < std::size(types); ++k) {
    EXPECT_EQ(filter->GetParam(static_cast<int64_t>(k))->GetValueType(), types[k]) << k;
    EXPECT_EQ(filter->GetParam(static_cast<int64_t>(k))->IsTimeVarying(), k == 8) << k;
  }
  EXPECT_EQ(Start<int32_t>(filter->GetParam(0)), 7);
  EXPECT_EQ(Start<int32_t>(filter->GetParam(1)), 2);  // choices count from 0
  EXPECT_FALSE(filter->GetParam(2)->HoldsData());
  EXPECT_EQ(Start<TVM::Point>(filter->GetParam(3)), (TVM::Point{0.5, 0.25}));  // of the 1280 x 720 source
  EXPECT_FALSE(Start<bool>(filter->GetParam(4)));
  EXPECT_EQ(Start<double>(filter->GetParam(5)), 0.75);
  EXPECT_TRUE(Start<bool>(filter->GetParam(6)));
  EXPECT_EQ(Start<TVM::PackedColor>(filter->GetParam(7)), BE::ConvertValueToColorParameter(255.0f, 255.0f, 0.0f, 0.0f));
  EXPECT_EQ(Start<float>(filter->GetParam(8)), 45.0f);
  EXPECT_EQ(filter->GetParam(8)->GetKeyframes().size(), 2u);
}


// ---------------------------------------------------------------- effects under another layout

// The effect's host parameters 1..n as JSON, parameter h holding value(h).
template <class F>
std::string EffectJson(const std::string& matchName, int n, F value) {
  // What value returns is pasted in unquoted, so it may be a number or an array such as a colour.
  // Numbers made with std::to_string have six decimals, and a test below searches for one in that
  // form.
  std::string params;
  for (int h = 1; h <= n; ++h) params += (h > 1 ? ", " : "") + std::string(R"({"index": )") + std::to_string(h) + R"(, "value": )" + value(h) + "}";
  return R"("effects": [{"matchName": ")" + matchName + R"(", "params": [)" + params + "]}]";
}

TEST_F(ComponentExportTest, LevelsScaleEachGroupsLevelsAndGamma) {
  ExportLayer(EffectJson("NVLR Pro Levels", 29, [](int h) { return std::to_string(h / 100.0); }));
  const BE::IComponentRef levels = Components().at(2);
  EXPECT_EQ(Name(levels), "JQ.NVLR Levels");
  ASSERT_EQ(levels->GetParamCount(), 20u);
  // For each group from host b: b, b+1, b+3, b+4 times 255, then b+2 times 100.
  const struct {
    int host, filter;
    double factor;
  } group[] = {{0, 0, 255}, {1, 1, 255}, {3, 2, 255}, {4, 3, 255}, {2, 4, 100}};
  int g = 0;
  for (int b : {4, 11, 18, 25}) {
    for (const auto& r : group) {
      // Groups start at hosts 4, 11, 18 and 25 and fill five entries apiece, 20 in all; the value
      // scaled by 100 is third of the host's five and last of the filter's. For b = 11, g = 1 and
      // the row {3, 2, 255}, host 14 goes to filter 7 as 0.14 * 255 = 35.7, stored as 35.
      const int host = b + r.host, filter = 5 * g + r.filter;
      SCOPED_TRACE("filter " + std::to_string(filter));
      EXPECT_EQ(levels->GetParam(filter)->GetValueType(), BE::kParamValueType_Int32);
      EXPECT_EQ(Start<int32_t>(levels->GetParam(filter)), static_cast<int32_t>(host / 100.0 * r.factor));
    }
    ++g;
  }
  // Halves truncate; a keyed level keeps its keys, scaled, with their ease unscaled.
  ExportLayer(R"("effects": [{"matchName": "NVLR Pro Levels", "params": [{"index": 4, "value": 0.5},
      {"index": 6, "value": 1.25}, {"index": 5, "keyframes": [{"time": [0, 1], "value": 1, "outInterpolation": 2,
      "easeOut": [[2, 0.25]]}, {"time": [1, 1], "value": 0.5}]}]}])");
  const BE::IComponentRef keyed = Components().at(2);
  // 0.5 * 255 is 127.5 and is cut to 127, not rounded to 128. Hosts 4, 5 and 6 of the first group
  // are entries 0, 1 and 4, so the JSON's index 5 is looked up as parameter 1 below.
  EXPECT_EQ(Start<int32_t>(keyed->GetParam(0)), 127);
  EXPECT_EQ(Start<int32_t>(keyed->GetParam(4)), 125);
  const BE::IParameterRef white = keyed->GetParam(1);
  EXPECT_TRUE(white->IsTimeVarying());
  ASSERT_EQ(white->GetKeyframes().size(), 2u);
  EXPECT_EQ(white->GetKeyframes()[0].value, TVM::AnyValue(int32_t{255}));
  EXPECT_EQ(white->GetKeyframes()[1].value, TVM::AnyValue(int32_t{127}));
  EXPECT_FALSE(keyed->GetParam(0)->IsTimeVarying());
}

TEST_F(ComponentExportTest, TheThreeWayOutputFillsAChoiceOfTwoAndTheSwitchesForTheOtherTwo) {
  const struct {
    // The filter's choice does not take a third or fourth value: outputs 3 and 4 leave it at 0 and
    // turn on parameter 32 or 18 instead. Outputs 1 and 2 become 0 and 1 with both switches off.
    int output;
    int32_t choice;
    bool p32, p18;
  } cases[] = {{1, 0, false, false}, {2, 1, false, false}, {3, 0, true, false}, {4, 0, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    ExportLayer(R"("effects": [{"matchName": "NVLR Three-Way Color Corrector", "params": [{"index": 1, "value": )" +
                std::to_string(c.output) + "}]}]");
    const BE::IComponentRef filter = Components().at(2);
    EXPECT_EQ(Name(filter), "KV.NVLR Three-Way Color Corrector");
    ASSERT_EQ(filter->GetParamCount(), 107u);
    EXPECT_EQ(Start<int32_t>(filter->GetParam(0)), c.choice);
    EXPECT_EQ(filter->GetParam(0)->GetKind(), 7);  // a choice, so that a reader counts it from 0
    EXPECT_EQ(Start<bool>(filter->GetParam(32)), c.p32);
    EXPECT_EQ(Start<bool>(filter->GetParam(18)), c.p18);
  }
}

// A parameter that gets keys is declared time-varying: the three parameters
// a keyed output choice fills, and the levels of a keyed stereo mixer.
TEST_F(ComponentExportTest, EveryParameterThatGetsKeysIsTimeVarying) {
  ExportLayer(R"("effects": [{"matchName": "NVLR Three-Way Color Corrector", "params": [{"index": 1, "keyframes": [
      {"time": [0, 1], "value": 1}, {"time": [1, 1], "value": 3}, {"time": [2, 1], "value": 4}]}]}])");
  const BE::IComponentRef filter = Components().at(2);
  for (int64_t p : {0, 18, 32}) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(filter->GetParam(p)->IsTimeVarying());
    // One host key makes a key in all three parameters, changed or not. Outputs 1, 3, 4 are false,
    // true, false in parameter 32 and false, false, true in 18, while the choice in 0 stays 0.
    EXPECT_EQ(filter->GetParam(p)->GetKeyframes().size(), 3u);
  }
  EXPECT_EQ(filter->GetParam(32)->GetKeyframes()[1].value, TVM::AnyValue(true));
  EXPECT_EQ(filter->GetParam(18)->GetKeyframes()[2].value, TVM::AnyValue(true));
  EXPECT_FALSE(filter->GetParam(2)->IsTimeVarying());

  TearDown();
  SetUp();
  ExportLayer(R"("flags": 6, "effects": [{"matchName": "NVLR Aud Stereo Mixer", "params": [
                  {"index": 1, "keyframes": [{"time": [0, 1], "value": 100}, {"time": [2, 1], "value": 20}]}]}])",
              kStereoSound);
  const auto sound = Components(BE::kMediaType_Audio);
  // Found by name, since its place in the chain varies: it follows the volume when a mixer makes
  // it and precedes it when the layer's levels do. Name is a static member, so the lambda needs no
  // capture.
  const auto volume = std::find_if(sound.begin(), sound.end(), [](const BE::IComponentRef& x) {
    return Name(x) == "Internal Channel Volume Stereo";
  });
  ASSERT_NE(volume, sound.end());
  EXPECT_TRUE((*volume)->GetParam(1)->IsTimeVarying());
  EXPECT_EQ((*volume)->GetParam(1)->GetKeyframes().size(), 2u);
  EXPECT_FALSE((*volume)->GetParam(2)->IsTimeVarying());
}

// A one-dimensional keyed stream under a policy that is not the identity
// (the levels' scale by 255, the choices' minus one) keeps its ease speeds as
// the host gives them: only the values pass through the policy.
TEST_F(ComponentExportTest, OneDimensionalEaseSpeedsDoNotPassThroughThePolicy) {
  ExportLayer(R"("effects": [{"matchName": "NVLR Pro Levels", "params": [{"index": 4, "keyframes": [
      {"time": [0, 1], "value": 0.5, "interpolation": [2, 2], "easeOut": [[3, 0.5]]}, {"time": [1, 1], "value": 1}]}]},
      {"matchName": ")" + std::string(kEveryKind) + R"(", "params": [{"index": 2, "keyframes": [
      {"time": [0, 1], "value": 2, "interpolation": [2, 2], "easeOut": [[7, 0.25]]}, {"time": [1, 1], "value": 3}]}]}])");
  const auto components = Components();
  ASSERT_EQ(components.size(), 4u);
  // The chain holds effects last first, so the second effect of the list is at 2 and the levels
  // are at 3. Their 0.5 becomes 127 and the choice 2 becomes 1, while the speeds 3 and 7 come
  // through as given.
  const auto levels = components[3]->GetParam(0)->GetKeyframes();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0].value, TVM::AnyValue(int32_t{127}));
  EXPECT_DOUBLE_EQ(levels[0].outEase.GetSpeed(), 3.0);
  const auto choice = components[2]->GetParam(1)->GetKeyframes();
  ASSERT_EQ(choice.size(), 2u);
  EXPECT_EQ(choice[0].value, TVM::AnyValue(int32_t{1}));
  EXPECT_DOUBLE_EQ(choice[0].outEase.GetSpeed(), 7.0);
}

// A generic effect's point is a fraction of its layer's source frame, not of
// the composition's: a 640 x 480 source in a 1280 x 720 composition.
TEST_F(ComponentExportTest, AGenericPointIsAFractionOfTheSourcesFrame) {
  // HostProject makes the footage as large as the composition, where a wrong divisor would go
  // unnoticed. Here 320 / 640 and 120 / 480 give 0.5 and 0.25; the composition's size would give
  // 0.25 and about 0.17.
  std::string error;
  ASSERT_TRUE(kvhost::model::LoadProjectJson(R"({"format": "kvhost project", "version": 1, "name": "Sizes", "items": [
    {"id": 1, "type": "footage", "name": "small.mov", "parent": null,
     "footage": {"kind": "placeholder", "path": "/f/small.mov", "width": 640, "height": 480, "duration": [20, 1],
                 "hasVideo": true, "hasAudio": false,
                 "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": 25.0, "conformFps": 25.0}}},
    {"id": 2, "type": "composition", "name": "Main", "parent": null, "width": 1280, "height": 720,
     "duration": [10, 1], "frameDuration": [1, 25], "layers": [
      {"id": 10, "name": "L", "source": 1, "flags": 1, "effects": [{"matchName": ")" + std::string(kEveryKind) +
                                                         R"(", "params": [{"index": 4, "value": [320, 120]}]}]}]}]})",
                                             &error))
      << error;
  NewExporter();
  exporter->ExportProjectAs();
  const auto components = Components();
  ASSERT_EQ(components.size(), 3u);
  EXPECT_EQ(Start<TVM::Point>(components[2]->GetParam(3)), (TVM::Point{0.5, 0.25}));
}

TEST_F(ComponentExportTest, TheThreeWayFilterTakesEachRowFromItsHostParameter) {
  // Host parameter h holds h / 8 (colours: red h / 100); host 4 is keyed.
  std::string effect = EffectJson("NVLR Three-Way Color Corrector", 81, [](int h) {
    if (h == 5 || h == 6 || h == 7 || h == 23 || h == 25 || h == 27) return "[1, " + std::to_string(h / 100.0) + ", 0, 0]";
    // Choices get 2, so that they count as 1 in the filter. The string type is spelled out because
    // a lambda deduces one return type, and the colour branch above returns a std::string.
    if (h == 1 || h == 3 || h == 79) return std::string("2");
    if (h == 2 || h == 81) return std::string("1");
    // Eighths are exact in binary and fit in the six decimals of std::to_string, so float and
    // double entries can be compared without loss. Host 21, for one, is 2.625.
    return std::to_string(h / 8.0);
  });
  // Host 4 is 4 / 8, written as 0.500000, and the text replaced is 31 characters long. It has to
  // match what EffectJson writes to the character: when find fails, replace throws
  // std::out_of_range.
  effect.replace(effect.find(R"({"index": 4, "value": 0.500000})"), 31,
                 R"({"index": 4, "keyframes": [{"time": [0, 1], "value": 0.25}, {"time": [1, 1], "value": 0.75}]})");
  ExportLayer(effect);
  const BE::IComponentRef filter = Components().at(2);
  // (filter, host, code) as the map has them; lists pair in order.
  const struct {
    std::vector<int> filters, hosts;
    uint32_t code;
  } rows[] = {
      {{2}, {2}, 12}, {{3}, {3}, 5}, {{8, 9, 10}, {5, 6, 7}, 8}, {{19, 20, 21, 22}, {9, 10, 11, 12}, 10},
      {{25, 26, 27, 28}, {21, 38, 47, 56}, 10}, {{38, 39, 40, 41}, {60, 61, 62, 63}, 10},
      {{46, 47, 48, 49}, {66, 67, 68, 69}, 10}, {{54, 55, 56, 57}, {72, 73, 74, 75}, 10}, {{60, 61}, {77, 78}, 10},
      {{62}, {79}, 5}, {{71, 72, 73}, {23, 25, 27}, 8}, {{76, 79, 82, 85, 88, 91, 94, 97}, {33, 36, 42, 45, 51, 54, 16, 19}, 9},
      {{77, 78, 83, 84, 89, 90, 95, 96}, {34, 35, 43, 44, 52, 53, 17, 18}, 10},
      {{100, 101, 102, 103, 104}, {22, 24, 26, 28, 29}, 10}, {{106}, {81}, 12},
  };
  // Each entry begins as a bool. The next line sets the others that no row names, and the rows
  // write theirs as they are checked, so that the last loop can compare the types of all 107
  // entries.
  std::vector<uint32_t> codes(107, BE::kParamValueType_Bool);
  codes[0] = 5, codes[4] = 10, codes[13] = codes[14] = codes[15] = 8, codes[37] = 10;
  for (const auto& r : rows)
    for (std::size_t i = 0; i < r.filters.size(); ++i) {
      const int f = r.filters[i], h = r.hosts[i];
      SCOPED_TRACE("filter " + std::to_string(f) + " from " + std::to_string(h));
      codes[f] = r.code;
      const BE::IParameterRef p = filter->GetParam(f);
      switch (r.code) {
        case 5: EXPECT_EQ(Start<int32_t>(p), 1); break;  // a choice counts from 0
        case 8:
          EXPECT_EQ(Start<TVM::PackedColor>(p),
                    BE::ConvertValueToColorParameter(255.0f, static_cast<float>(h / 100.0 * 255.0), 0.0f, 0.0f));
          break;
        case 9: EXPECT_EQ(Start<float>(p), static_cast<float>(h / 8.0)); break;
        case 10: EXPECT_DOUBLE_EQ(Start<double>(p), h / 8.0); break;
        case 12: EXPECT_TRUE(Start<bool>(p)); break;
      }
    }
  for (int f = 0; f < 107; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(filter->GetParam(f)->GetValueType(), codes[static_cast<std::size_t>(f)]);
    EXPECT_EQ(filter->GetParam(f)->IsTimeVarying(), f == 4);
  }
  EXPECT_EQ(filter->GetParam(4)->GetKeyframes().size(), 2u);
}

TEST_F(ComponentExportTest, EchoBlursAndPosterizeBecomeTheirFilters) {
  const struct {
    std::string effect, filter;
    std::vector<uint32_t> codes;
    // The two blurs become one and the same filter. The third row sets two parameters where the
    // filter has three, and the entry without a source is false (0). Choices lose one: the echo's
    // 1 is 0, the blur's 3 is 2.
    std::vector<double> values;  // filter parameter values (bools as 0 / 1)
    int choice;                  // the filter parameter that is a choice; -1 none
  } cases[] = {
      {R"({"matchName": "NVLR Echo", "params": [{"index": 1, "value": -0.5}, {"index": 2, "value": 4},
          {"index": 3, "value": 0.75}, {"index": 4, "value": 0.25}, {"index": 5, "value": 1}]})",
       "KV.NVLR Echo", {9, 5, 9, 9, 5}, {-0.5, 4, 0.75, 0.25, 0}, 4},
      {R"({"matchName": "NVLR Gaussian Blur 2", "params": [{"index": 1, "value": 12.5}, {"index": 2, "value": 3},
          {"index": 3, "value": 1}]})",
       "KV.NVLR Gaussian Blur 2", {10, 5, 12}, {12.5, 2, 1}, 1},
      {R"({"matchName": "NVLR Gaussian Blur", "flags": 0, "params": [{"index": 1, "value": 7}, {"index": 2, "value": 2}]})",
       "KV.NVLR Gaussian Blur 2", {10, 5, 12}, {7, 1, 0}, 1},
      {R"({"matchName": "NVLR Posterize", "params": [{"index": 1, "value": 9}]})", "KV.NVLR Posterize", {5}, {9}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.effect);
    ExportLayer(R"("effects": [)" + c.effect + "]");
    const BE::IComponentRef filter = Components().at(2);
    EXPECT_EQ(Name(filter), c.filter);
    // An effect that is off goes as a filter that is off.
    EXPECT_EQ(filter->IsDisabled(), c.effect.find(R"("flags": 0)") != std::string::npos);
    ASSERT_EQ(filter->GetParamCount(), c.codes.size());
    for (std::size_t k = 0; k < c.codes.size(); ++k) {
      SCOPED_TRACE(k);
      const BE::IParameterRef p = filter->GetParam(static_cast<int64_t>(k));
      ASSERT_EQ(p->GetValueType(), c.codes[k]);
      // The value has to be read as the type its code names; the four kinds then meet as double.
      // The numbers used are exact as float, so the comparison loses nothing.
      const double v = c.codes[k] == 5    ? Start<int32_t>(p)
                       : c.codes[k] == 9  ? Start<float>(p)
                       : c.codes[k] == 10 ? Start<double>(p)
                                          : Start<bool>(p);
      EXPECT_DOUBLE_EQ(v, c.values[k]);
      // Choices (the echo's operator, the blurs' dimensions) are marked as such.
      EXPECT_EQ(p->GetKind() == 7, static_cast<int>(k) == c.choice);
    }
  }
}


// A layer with sound (flags: video, audio and effects on) whose mixer has the given parameters.
std::string MixerLayer(const std::string& params) {
  // A whole project and not just a layer, so it goes to LoadProjectJson directly; Load would wrap
  // it in a second project.
  return R"({"format": "kvhost project", "version": 1, "name": "Mixer", "items": [
    {"id": 1, "type": "footage", "name": "clip.mov", "parent": null,
     "footage": {"kind": "placeholder", "path": "/f/clip.mov", "width": 1280, "height": 720, "duration": [20, 1],
                 "hasVideo": true, "hasAudio": true, "sound": {"sampleRate": 48000.0, "bytesPerSample": 2, "channels": 2},
                 "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": 25.0, "conformFps": 25.0}}},
    {"id": 2, "type": "composition", "name": "Main", "parent": null, "width": 1280, "height": 720,
     "duration": [10, 1], "frameDuration": [1, 25], "layers": [{"id": 10, "name": "L", "source": 1, "flags": 7,
     "effects": [{"matchName": "NVLR Aud Stereo Mixer", "params": [)" +
         params + "]}]}]}]}";
}

TEST_F(ComponentExportTest, AStereoMixerBecomesTheChannelVolumeOfTheAudioItem) {
  const struct {
    std::string params;
    // A mixer level of 100 is a gain of 0.5: the level over 200, stopped at 1.0. So 50 gives 0.25,
    // 250 would be 1.25 and gives 1.0, and a level the case leaves out is 0.5.
    float left, right;
    // False once a pan or the phase (parameters 3, 4 and 5) is moved, since the channel volume has
    // a place for the two levels but none for these. The export still goes through, with the
    // levels it can carry.
    bool exportable;
  } cases[] = {
      {R"({"index": 1, "value": 100}, {"index": 2, "value": 250})", 0.5f, 1.0f, true},
      {R"({"index": 1, "value": 50}, {"index": 3, "value": -50})", 0.25f, 0.5f, false},
      {R"({"index": 4, "value": 20})", 0.5f, 0.5f, false},
      {R"({"index": 5, "value": 1})", 0.5f, 0.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    std::string error;
    ASSERT_TRUE(kvhost::model::LoadProjectJson(MixerLayer(c.params), &error)) << error;
    kvhost::internal::ScriptSaveDialogAnswer(qelcore::utility::UTF8ToUTF16((folder / "out.tdproj").string()));
    exporter = std::make_unique<ProjectExporter>(5, registry.get(), nullptr);
    exporter->ExportProjectAs();
    BE::ISequenceRef sequence;
    BE::ForEachProjectItem(exporter->GetProject()->GetRootItem(), [&](const BE::IProjectItemRef& item) {
      const BE::IClipProjectItemRef clip(item);
      if (clip && clip->GetMasterClip()->GetName() == u"Main") sequence = clip->GetMasterClip()->GetSequence();
      return !sequence;
    });
    std::vector<BE::IComponentRef> components;
    for (const BE::ITrackRef& track : sequence->GetTrackGroup(BE::kMediaType_Audio)->GetTracks())
      for (const BE::ITrackItemRef& item : track->GetTrackItems(BE::kTrackItemType_Clip))
        components = VRT::InterfaceRef<BE::IComponentOwner>(item)->GetComponentChain()->GetComponents();
    const auto volume = std::find_if(components.begin(), components.end(),
                                     [](const BE::IComponentRef& x) { return Name(x) == "Internal Channel Volume Stereo"; });
    ASSERT_NE(volume, components.end());
    ASSERT_EQ((*volume)->GetParamCount(), 3u);
    EXPECT_FALSE(Start<bool>((*volume)->GetParam(0)));
    EXPECT_EQ(Start<float>((*volume)->GetParam(1)), c.left);
    EXPECT_EQ(Start<float>((*volume)->GetParam(2)), c.right);
    EXPECT_EQ(exporter->IsExportable(), c.exportable);
    // The mixer is no picture filter.
    for (const BE::IComponentRef& x : Components()) EXPECT_NE(Name(x), "KV.NVLR Aud Stereo Mixer");
  }
}

// The sound of a layer on its audio item: the volume, mono or stereo, and a
// channel volume before it when the levels are not both at 0 dB.
struct VolumeCase {
  const char* what;
  // The count decides between mono and stereo alone: one channel gives the mono volume, two or six
  // the stereo one. A mono sound whose levels are off 0 dB needs a left and a right level, so it
  // gets the stereo volume too.
  int channels;
  const char* levels;  // the audio levels stream's JSON value
  std::vector<std::string> components;
  float level;        // of the volume
  float left, right;  // of the channel volume, when there is one
};

class VolumeExport : public ComponentExportTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeExport, Table) {
  const VolumeCase& c = GetParam();
  ExportLayer(std::string(R"("flags": 3, "streams": [{"kind": 5, "value": )") + c.levels + "}]",
              R"("hasAudio": true, "sound": {"sampleRate": 48000.0, "bytesPerSample": 2, "channels": )" +
                  std::to_string(c.channels) + "}");
  const auto components = Components(BE::kMediaType_Audio);
  ASSERT_EQ(components.size(), c.components.size());
  for (std::size_t i = 0; i < components.size(); ++i) {
    EXPECT_EQ(Name(components[i]), c.components[i]);
    EXPECT_FALSE(Start<bool>(components[i]->GetParam(0)));
  }
  // The volume is last in the chain whether or not a channel volume stands before it.
  const BE::IComponentRef volume = components.back();
  EXPECT_TRUE(volume->IsMarked());
  const VRT::InterfaceRef<BE::IAudioComponent> audio(volume);
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->GetChannelType(), c.components.back() == "Internal Volume Mono" ? TVM::AudioChannelType::kMono
                                                                                  : TVM::AudioChannelType::kStereo);
  EXPECT_FLOAT_EQ(Start<float>(volume->GetParam(1)), c.level);
  if (components.size() == 2) {
    EXPECT_FLOAT_EQ(Start<float>(components[0]->GetParam(1)), c.left);
    EXPECT_FLOAT_EQ(Start<float>(components[0]->GetParam(2)), c.right);
    EXPECT_FALSE(components[0]->GetParam(1)->IsTimeVarying());
  }
  // The levels are carried by the components; the clip's own gain stays at 1, or they would count
  // twice.
  const BE::IAudioClipRef clip(BE::IClipTrackItemRef(Item(BE::kMediaType_Audio))->GetChildClip()->GetClip());
  EXPECT_EQ(clip->GetGain(), 1.0f);
}

// Gain as the mixer stores it: 0 dB is 0.5, and -6 dB is 0.501 * 0.5, about 0.251. By the same
// formula +6 dB is about 0.998, just under the top of 1.0, while +12 dB would be 1.99 and is held
// at 1.0.
const float kMinus6 = static_cast<float>(std::pow(10.0, -6.0 / 20.0) * 0.5);

INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeExport,
    testing::Values(VolumeCase{"MonoAtZero", 1, "[0, 0]", {"Internal Volume Mono"}, 0.5f, 0, 0},
                    VolumeCase{"StereoAtZero", 2, "[0, 0]", {"Internal Volume Stereo"}, 0.5f, 0, 0},
                    VolumeCase{"SixChannelsAtZero", 6, "[0, 0]", {"Internal Volume Stereo"}, 0.5f, 0, 0},
                    // The volume leaves the sound as it is: the channel volume carries the
                    // levels, left (the levels' first number) as its parameter 1.
                    VolumeCase{"MonoAtMinusSix", 1, "[-6, 0]",
                               {"Internal Channel Volume Stereo", "Internal Volume Stereo"}, 0.5f, kMinus6, 0.5f},
                    VolumeCase{"StereoRightAtMinusSix", 2, "[0, -6]",
                               {"Internal Channel Volume Stereo", "Internal Volume Stereo"}, 0.5f, 0.5f, kMinus6},
                    // Louder than the mixer reaches (+6 dB, a gain of 1.0) goes at that top.
                    VolumeCase{"LouderThanTheMixerReaches", 2, "[12, 6]",
                               {"Internal Channel Volume Stereo", "Internal Volume Stereo"}, 0.5f, 1.0f,
                               static_cast<float>(std::pow(10.0, 6.0 / 20.0) * 0.5)}),
    [](const testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.what); });

// Keyed levels become keys of linear gain, sampled more densely where the
// gain changes more; the last key is added once after all segments.
TEST_F(ComponentExportTest, KeyedLevelsAreSampledWhereTheGainChanges) {
  const struct {
    const char* what;
    const char* keys;
    // From 0 dB to -5 dB the gain falls from 0.5 to 0.281. Four steps over 2000 units are 500
    // each: a key at 0, then 1, 501, 1001 and 1501, one at 1999 just before the segment's end, and
    // the last key at 2000. From 0 dB to -0.7 dB it falls by 0.039, which gives the two end keys
    // alone.
    std::vector<int64_t> times;  // in 1/2000 s
  } cases[] = {
      {"a change of 0.219 in four steps", R"([{"time": [0, 1], "value": [0, 0]}, {"time": [1, 1], "value": [-5, -5]}])",
       {0, 1, 501, 1001, 1501, 1999, 2000}},
      {"a change below 0.05 is one sample", R"([{"time": [0, 1], "value": [0, 0]}, {"time": [1, 1], "value": [-0.7, -0.7]}])",
       {0, 2000}},
      {"a single key", R"([{"time": [1, 2], "value": [-6, -6]}])", {1000}},
  };
  for (const auto& c : cases) {
    ExportLayer(std::string(R"("flags": 2, "streams": [{"kind": 5, "keyframes": )") + c.keys + "}]",
                kStereoSound);
    const auto components = Components(BE::kMediaType_Audio);
    ASSERT_EQ(components.size(), 2u) << c.what;
    for (int64_t p : {1, 2}) {
      const BE::IParameterRef level = components[0]->GetParam(p);
      EXPECT_TRUE(level->IsTimeVarying());
      const auto keys = level->GetKeyframes();
      ASSERT_EQ(keys.size(), c.times.size()) << c.what;
      for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].time.GetTicks(), c.times[i] * (kSecond / 2000)) << c.what << " key " << i;
        EXPECT_EQ(keys[i].interpolation, TVM::kInterpolation_Linear);
      }
      // The start value repeats the first key's, also when that key is not at time 0, as in the
      // last case.
      EXPECT_FLOAT_EQ(Start<float>(level), std::get<float>(keys.front().value)) << c.what;
    }
    TearDown();
    SetUp();
  }
}

// A change of gain in more steps than its segment has frames moves on one
// frame at a time; a level beyond any the mixer reaches counts as its top.
TEST_F(ComponentExportTest, ChangesOfLevelAreSampledOncePerFrameAtMost) {
  // The gain goes from about 0 to 1.0, twenty steps of 0.05 in 0.2 s, or 0.01 s each. A frame
  // lasts 0.04 s, so the step is held to a frame. The 1e300 would overflow when turned into a gain
  // and has to be limited to the mixer's top.
  ExportLayer(R"("flags": 2, "streams": [{"kind": 5, "keyframes": [
      {"time": [0, 1], "value": [-600, -600]}, {"time": [1, 5], "value": [1e300, 600]}]}])",
              kStereoSound);
  const auto keys = Components(BE::kMediaType_Audio).at(0)->GetParam(1)->GetKeyframes();
  // 0, 1/2000 s, then a frame (1/25 s) at a time, and the last key at 0.2 s.
  EXPECT_GE(keys.size(), 6u);
  // A range, because the count depends on whether a sample falls just before the end: 0, 0.0005,
  // 0.0405, 0.0805, 0.1205 and 0.1605 s are six, the last key makes seven, and one more may stand
  // close to the end.
  EXPECT_LE(keys.size(), 8u);
  EXPECT_EQ(keys.back().time.GetTicks(), kSecond / 5);
  EXPECT_EQ(keys.back().value, TVM::AnyValue(1.0f));
}

// A value no file holds stops the export with what it is and where: the
// parameter, the layer and the composition.
TEST_F(ComponentExportTest, AValueBeyondAnyNumberIsNamedWithItsPlace) {
  // 1e300 is a valid double but far beyond the largest float, about 3.4e38, and rotation is stored
  // as a float. The layer has a name of its own here for the message to repeat.
  Load(R"({"id": 10, "name": "Title card", "source": 1, "flags": 1, "streams": [{"kind": 3, "value": 1e300}]})",
       R"("hasAudio": false)");
  NewExporter();
  try {
    exporter->ExportProjectAs();
    ADD_FAILURE() << "the export went on";
  } catch (const ExportRefusedError& refused) {
    const std::string said = refused.what();
    EXPECT_NE(said.find("beyond any number"), std::string::npos) << said;
    const std::string place = ": parameter \"Rotation\" (layer \"Title card\" in composition \"Main\")";
    // The place has to be the end of the message. The length is compared first because the
    // subtraction is unsigned: on a shorter message it would wrap, and compare would throw.
    EXPECT_TRUE(said.size() > place.size() && said.compare(said.size() - place.size(), place.size(), place) == 0) << said;
  }
  // A refused export must leave no file, not even a partial one.
  EXPECT_FALSE(fs::exists(folder / "out.tdproj"));
}

// The stereo mixer goes as a channel volume; pans or a phase it moves make
// the export one that cannot be played back as it sounds.
TEST_F(ComponentExportTest, StereoMixerBecomesAChannelVolume) {
  const struct {
    const char* what;
    const char* pans;
    bool exportable;
  } cases[] = {
      {"pans at their ends", R"({"index": 3, "value": -100}, {"index": 4, "value": 100})", true},
      {"a left pan moved", R"({"index": 3, "value": -50}, {"index": 4, "value": 100})", false},
      {"the phase inverted", R"({"index": 5, "value": 1})", false},
  };
  for (const auto& c : cases) {
    ExportLayer(std::string(R"("flags": 6, "effects": [{"matchName": "NVLR Aud Stereo Mixer", "params": [
                    {"index": 1, "value": 100}, {"index": 2, "value": 250}, )") + c.pans + "]}]",
                R"("hasAudio": true, "sound": {"sampleRate": 48000.0, "bytesPerSample": 2, "channels": 1})");
    const auto components = Components(BE::kMediaType_Audio);
    ASSERT_EQ(components.size(), 2u) << c.what;
    EXPECT_EQ(Name(components[0]), "Internal Volume Stereo") << c.what;  // a mixer makes the volume stereo
    EXPECT_EQ(Name(components[1]), "Internal Channel Volume Stereo") << c.what;
    // The mixer's channel volume follows the volume, the reverse of the order for levels. 100
    // gives 0.5 and 250 stops at 1.0, the same in the three cases: the pans and the phase change
    // what IsExportable says, not the levels.
    EXPECT_FLOAT_EQ(Start<float>(components[1]->GetParam(1)), 0.5f);
    EXPECT_FLOAT_EQ(Start<float>(components[1]->GetParam(2)), 1.0f);
    EXPECT_EQ(exporter->IsExportable(), c.exportable) << c.what;
    TearDown();
    SetUp();
  }
}

// A layers copy carries its sound in native filters of the audio library.
TEST_F(ComponentExportTest, CopiedLayersCarryNativeAudioFilters) {
  Load(R"({"id": 10, "source": 1, "flags": 3, "streams": [{"kind": 5, "value": [-6, -6]}]})", kStereoSound);
  // No save dialog is scripted, as this exporter builds a sequence from single layers and
  // ExportProjectAs is not called. Frame size and rate are handed to it here.
  exporter = std::make_unique<ProjectExporter>(5, registry.get(), nullptr, 1280, 720, qelmediatypes::kFrameRate_VideoPAL,
                                               true, false, false);
  // Comes before AddLayer, which puts the layer into this sequence; Components finds it further
  // down by the name CopyPasteSequence.
  exporter->CreateCopyPasteSequence();
  // Null asks for the first item, and a null answer is the end of the list. The loop passes over
  // the footage and stops at the composition, or at null, which the check below turns into a
  // failure.
  KVGP_ItemH item = nullptr;
  do item = HostReads::NextItem(*registry, item);
  while (item && HostReads::ItemType(*registry, item) != KVGP_ItemType_COMP);
  ASSERT_TRUE(item);
  const KVGP_CompH comp = HostReads::ItemComp(*registry, item);
  exporter->AddLayer(HostReads::Layer(HostReads::CompLayer(*registry, comp, 0), qelmediatypes::kFrameRate_VideoPAL));
  const auto components = Components(BE::kMediaType_Audio, u"CopyPasteSequence");
  ASSERT_EQ(components.size(), 2u);
  for (const BE::IComponentRef& component : components) {
    EXPECT_FALSE(component->IsOffline()) << Name(component);
    EXPECT_TRUE(VRT::InterfaceRef<BE::IAudioComponent>(component)->GetFilter()) << Name(component);
  }
  EXPECT_EQ(Name(components[0]), "Internal Channel Volume Stereo");
  EXPECT_FLOAT_EQ(Start<float>(components[0]->GetParam(1)), kMinus6);
  EXPECT_EQ(Name(components[1]), "Internal Volume Stereo");
}

}  // namespace
}  // namespace Tandrel
