// A project built through the wrappers the way the importer builds one: a
// folder, footage, a composition with a keyed layer, an effect, a mask and a
// marker. Written to JSON and read back it is the same project, and
// `kvhost show` prints it.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "BE/Types.h"
#include "HostBridgeFixture.h"
#include "host/KvComp.h"
#include "host/KvEffect.h"
#include "host/KvFootage.h"
#include "host/KvKeyframe.h"
#include "host/KvMarker.h"
#include "host/KvMask.h"
#include "host/KvMaskOutline.h"
#include "host/KvProject.h"
#include "kvhost/ProjectJson.h"

namespace {

namespace fs = std::filesystem;
using namespace kvhost::model;

const FrameRate k2997 = qelmediatypes::kFrameRate_VideoNTSC;

class KvProjectBuildTest : public HostBridgeFixture {
protected:
  void SetUp() override {
    HostBridgeFixture::SetUp();
    // The process id keeps test processes that run at the same time out of each other's directory.
    mDir = fs::temp_directory_path() / ("kvbuild-" + std::to_string(::getpid()));
    fs::create_directories(mDir);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before Build imports it.
    std::ofstream(mDir / "clip.mov") << "not really a movie";
  }
  void TearDown() override {
    HostBridgeFixture::TearDown();
    fs::remove_all(mDir);
  }

  // Turns a frame number into host time by way of ticks. Frame 15, for example, is 15 x 1001/30000
  // s, or 0.5005 s.
  KVGP_Time At(int64_t frame) const { return TickTimeToHostTime(k2997, TickTime(frame * k2997.GetTicksPerFrame())); }

  // Builds the project and answers the keyed layer's id.
  int32_t Build() {
    const KvItem root = KvProject::GetProject().GetRootFolder();
    const KvItem folder = KvItem::CreateFolder(root, u"Footage \u00e9t\u00e9");
    KvFootage footage = KvFootage::New((mDir / "clip.mov").u16string(), nullptr, nullptr, 0);
    EXPECT_FALSE(footage.IsNull());
    // From here on the project owns the footage, and the wrapper no longer disposes it when Build
    // returns.
    const KvItem clip = footage.AddToProject(folder);
    clip.SetComment(u"from the shoot");

    const KvComp comp = KvComp::Create(root, u"Main", BE::FrameRect{0, 0, 1280, 720},
                                       qelmediatypes::PixelAspectRatio{1, 1}, TickTime(k2997.GetTicksPerFrame() * 300),
                                       k2997);
    const KvLayer layer = comp.AddLayer(clip, k2997);
    layer.SetOffset(At(15));
    layer.SetStretch(KVGP_Ratio{2, 1});
    layer.SetFlag(KVGP_LayerFlag_LOCKED, true);

    // Position keyed three times, the middle one eased and bezier.
    const KvStream position = layer.GetStream(KVGP_LayerStream_POSITION);
    for (int64_t frame : {0, 30, 60}) {
      const KvKeyframe k = position.InsertKeyframe(KVGP_TimeMode_COMP, At(frame));
      // The key's value is fetched, changed and set back, so the parts of the record not touched
      // here stay as the host answered them. The keys get x = 100, 130 and 160, with y at 200.
      KvStreamValue v = k.GetValue();
      v.GetRecord().val.three_d[0] = 100.0 + double(frame);
      v.GetRecord().val.three_d[1] = 200.0;
      k.SetValue(v);
    }
    // Indices start at 0, so this is the key at frame 30.
    const KvKeyframe middle = position.GetKeyframe(1);
    middle.SetInterpolation(KVGP_Interp_BEZIER, KVGP_Interp_BEZIER);
    middle.SetTemporalEase(0, KVGP_KeyframeEase{40.0, 0.25}, KVGP_KeyframeEase{-3.5, 0.8});
    middle.SetFlag(KVGP_KeyframeFlag_SPATIAL_AUTOBEZIER, true);
    KvStreamValue tangent = middle.GetInTangent();
    tangent.GetRecord().val.three_d[0] = -12.0;
    // Both tangents are set in one call, so the unchanged outgoing one is read and passed back.
    middle.SetSpatialTangents(tangent, middle.GetOutTangent());

    // An effect with a parameter set.
    KVGP_InstalledEffectKey key = 0;
    EXPECT_TRUE(FindInstalledEffect(u"NVLR Gaussian Blur 2", key));
    const KvEffect blur = layer.ApplyEffect(key);
    // Parameter 0 is the effect's input layer, so the first adjustable one is 1.
    const KvStream blurriness = blur.GetParamStream(1);
    KvStreamValue amount = blurriness.GetValue(KVGP_TimeMode_LAYER, KVGP_Time{0, 1}, 0);
    amount.GetRecord().val.one_d = 12.5;
    blurriness.SetValue(amount);
    blur.SetFlags(1, 0);

    // A mask with a closed triangle, inverted, referred to by the effect.
    const KvMask mask = KvMask::Create(layer);
    mask.SetInverted(true);
    const KvStream outline = mask.GetStream(KVGP_MaskStream_OUTLINE);
    KvStreamValue shape = outline.GetValue(KVGP_TimeMode_LAYER, KVGP_Time{0, 1}, 0);
    // The outline is borrowed from shape: the vertices set through it change shape, which must
    // outlive it, and they reach the project with SetValue below.
    const KvMaskOutline triangle = shape.GetMaskOutline();
    for (int32_t i = 0; i < 3; ++i) {
      // A vertex has to exist before it can be set. The three land at (0, 0), (10, 5) and (20,
      // 20).
      triangle.CreateVertex(i);
      triangle.SetVertex(i, KVGP_MaskVertex{10.0 * i, 5.0 * i * i, 1.0, -1.0, 0.5, 0.25});
    }
    outline.SetValue(shape);
    // The effect refers to the mask by id, so the link outlasts this mask wrapper.
    blur.AddMask(mask.GetID());

    // A chapter marker with a cue point on the layer.
    const KvMarker marker = KvMarker::New();
    marker.SetString(KVGP_MarkerString_COMMENT, u"Scene 2");
    marker.SetString(KVGP_MarkerString_CHAPTER, u"Chapter \U0001F3AC");
    marker.SetDuration(TickTime(k2997.GetTicksPerFrame() * 45), k2997);
    marker.SetFlag(2, true);
    marker.AddCuePointParam(0, u"speaker", u"Ana");
    const KvStream markers = layer.GetStream(KVGP_LayerStream_MARKER);
    const KvKeyframe mk = markers.InsertKeyframe(KVGP_TimeMode_LAYER, At(10));
    // This value is assembled by hand around the handle of a marker that the wrapper above still
    // owns, so it must be set while that wrapper is alive.
    KvStreamValue ours;
    ours.SetStream(markers.GetHandle());
    ours.GetRecord().val.marker = marker.GetHandle();
    mk.SetValue(ours);

    // Four are the named streams; the keyframes middle and mk account for the other two.
    EXPECT_EQ(handles().LiveStreams(), 6u);  // the ones still in scope here
    // An id is returned because the wrappers end with this function. The project has a single
    // layer, so the first one is the keyed layer.
    return project().FindLayer(project().Layers().begin()->first)->id;
  }

  fs::path mDir;
};

TEST_F(KvProjectBuildTest, WritesAndReadsBackTheSameProject) {
  const int32_t layerID = Build();
  // All wrappers of Build are gone by now, so a count above zero here means a handle that was not
  // given back.
  EXPECT_EQ(handles().LiveStreams(), 0u);
  EXPECT_EQ(handles().LiveMarkers(), 0u);
  EXPECT_EQ(handles().LiveOutlines(), 0u);
  EXPECT_EQ(handles().LiveEffects(), 0u);
  EXPECT_EQ(handles().LiveMasks(), 0u);

  // A copy, not a reference: loading the JSON below replaces the open project that the layer
  // belongs to.
  const Layer before = *project().FindLayer(layerID);
  ASSERT_EQ(before.streams.at(KVGP_LayerStream_POSITION).keyframes.size(), 3u);
  ASSERT_EQ(before.streams.at(KVGP_LayerStream_MARKER).keyframes.size(), 1u);
  const MarkerData& marker = before.streams.at(KVGP_LayerStream_MARKER).keyframes[0].value.Marker();
  EXPECT_EQ(marker.strings.at(KVGP_MarkerString_CHAPTER), u"Chapter \U0001F3AC");
  // 45 x 1001/30000 is 45045/30000, which reduces by 15 to 3003/2000.
  EXPECT_EQ(marker.duration.value, 3003);  // 45 frames of 1001/30000 s
  EXPECT_EQ(marker.duration.scale, 2000u);
  ASSERT_EQ(before.effects.size(), 1u);
  EXPECT_EQ(before.effects[0].params[1].value.v[0], 12.5);
  EXPECT_EQ(before.effects[0].maskIDs, std::vector<int32_t>{before.masks[0].id});
  const Footage clipFootage = *project().FindItem(before.sourceID)->main;

  const std::string text = SaveProjectJson(project());
  std::string error;
  ASSERT_TRUE(LoadProjectJson(text, &error)) << error;
  EXPECT_TRUE(*project().FindLayer(layerID) == before);
  EXPECT_TRUE(*project().FindItem(before.sourceID)->main == clipFootage);
  // Saving again must give the same text, which also catches differences that the comparisons
  // above do not look at.
  EXPECT_EQ(SaveProjectJson(project()), text);

  // The walk order and the folder tree come back too.
  std::vector<std::u16string> names;
  // The walk begins after the first item, the root folder, and ends at a negative id. A folder's
  // contents come before its next sibling, so the clip precedes Main.
  for (int32_t id = project().NextItem(project().FirstItem()); id >= 0; id = project().NextItem(id))
    names.push_back(project().FindItem(id)->name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Footage \u00e9t\u00e9", u"clip.mov", u"Main"}));
}

TEST_F(KvProjectBuildTest, KvhostShowPrintsTheProject) {
  Build();
  const fs::path file = mDir / "project.json";
  std::string error;
  ASSERT_TRUE(SaveProjectFile(project(), file.string(), &error)) << error;
  const char* bin = std::getenv("TANDREL_BIN");
  // Must stop the test here, since building a std::string from a null pointer is undefined.
  ASSERT_NE(bin, nullptr);
  // The quotes keep a path with spaces in one piece, and 2>&1 brings the tool's error messages
  // into the output printed on failure.
  const std::string command = std::string(bin) + "/kvhost show '" + file.string() + "' 2>&1";
  // With pclose as the deleter the pipe is closed on every way out of the test.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_TRUE(pipe);
  std::string out;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) out += buffer.data();
  EXPECT_NE(out.find("folder \"Footage \xc3\xa9t\xc3\xa9\""), std::string::npos) << out;
  EXPECT_NE(out.find("composition \"Main\""), std::string::npos) << out;
  // The printed list numbers layers from 1, while GetIndex counts from 0.
  EXPECT_NE(out.find("1. \"clip.mov\""), std::string::npos) << out;
  EXPECT_NE(out.find("Position 3 keyframes"), std::string::npos) << out;
  EXPECT_NE(out.find("effect \"NVLR Gaussian Blur 2\""), std::string::npos) << out;
}

}  // namespace
