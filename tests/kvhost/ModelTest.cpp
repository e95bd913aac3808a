// The reference host's project model through its suites: the walk order,
// deterministic and checked handles, keyframes in time order, layer times,
// compositions that would hold themselves, quiet errors and fault injection.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"

namespace {

using namespace kvhost::model;

template <class Suite>
const Suite& Acquire(const char* name, int32_t version) {
  const void* table = nullptr;
  EXPECT_EQ(kvhost::Host::Get().GetBasicSuite()->AcquireSuite(name, version, &table), KVGP_Err_NONE);
  return *static_cast<const Suite*>(table);
}

class ModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    kvhost::Host::Get().Reset();
    mProject = OpenProject("Model");
  }
  KVGP_ItemH Root() {
    KVGP_ItemH root = nullptr;
    EXPECT_EQ(proj.GetProjectRootFolder(mProject, &root), KVGP_Err_NONE);
    return root;
  }
  KVGP_ItemH Folder(const char16_t* name, KVGP_ItemH parent) {
    KVGP_ItemH folder = nullptr;
    EXPECT_EQ(item.CreateNewFolder(name, parent, &folder), KVGP_Err_NONE);
    return folder;
  }
  KVGP_CompH Comp(const char16_t* name) {
    const KVGP_Ratio par{1, 1}, rate{30, 1};
    const KVGP_Time duration{10, 1};
    KVGP_CompH comp = nullptr;
    EXPECT_EQ(compSuite.CreateComp(nullptr, name, 640, 360, &par, &duration, &rate, &comp), KVGP_Err_NONE);
    return comp;
  }
  KVGP_ItemH ItemOfComp(KVGP_CompH comp) {
    KVGP_ItemH i = nullptr;
    EXPECT_EQ(compSuite.GetItemFromComp(comp, &i), KVGP_Err_NONE);
    return i;
  }
  // A stream of a new layer (of composition "Inner") in composition "C".
  KVGP_StreamH NewLayerStream(int32_t kind, KVGP_LayerH& l) {
    const KVGP_CompH c = Comp(u"C");
    EXPECT_EQ(layers.AddLayer(ItemOfComp(Comp(u"Inner")), c, &l), KVGP_Err_NONE);
    KVGP_StreamH s = nullptr;
    EXPECT_EQ(streams.GetNewLayerStream(1, l, kind, &s), KVGP_Err_NONE);
    return s;
  }
  std::vector<std::u16string> WalkNames() {
    std::vector<std::u16string> names;
    KVGP_ItemH at = nullptr;
    EXPECT_EQ(item.GetFirstProjItem(mProject, &at), KVGP_Err_NONE);
    while (at) {
      names.push_back(ItemOf(at)->name);
      EXPECT_EQ(item.GetNextProjItem(mProject, at, &at), KVGP_Err_NONE);
    }
    return names;
  }

  const KVGP_ProjSuite8& proj = Acquire<KVGP_ProjSuite8>(kKVGPProjSuite, 8);
  const KVGP_ItemSuite13& item = Acquire<KVGP_ItemSuite13>(kKVGPItemSuite, 13);
  const KVGP_CompSuite25& compSuite = Acquire<KVGP_CompSuite25>(kKVGPCompSuite, 25);
  const KVGP_LayerSuite10& layers = Acquire<KVGP_LayerSuite10>(kKVGPLayerSuite, 10);
  const KVGP_StreamSuite9& streams = Acquire<KVGP_StreamSuite9>(kKVGPStreamSuite, 9);
  const KVGP_KeyframeSuite4& keys = Acquire<KVGP_KeyframeSuite4>(kKVGPKeyframeSuite, 4);
  const KVGP_UtilitySuite7& utility = Acquire<KVGP_UtilitySuite7>(kKVGPUtilitySuite, 7);
  KVGP_ProjectH mProject = nullptr;
};

TEST_F(ModelTest, WalkIsDepthFirstWithEachFolderBeforeItsContents) {
  const KVGP_ItemH a = Folder(u"A", nullptr);
  const KVGP_ItemH b = Folder(u"B", nullptr);
  Folder(u"A1", a);
  const KVGP_ItemH a2 = Folder(u"A2", a);
  Folder(u"A2x", a2);
  Folder(u"B1", b);
  Comp(u"C");
  EXPECT_EQ(WalkNames(), (std::vector<std::u16string>{u"Root", u"A", u"A1", u"A2", u"A2x", u"B", u"B1", u"C"}));
  // Moving a folder moves its contents with it.
  ASSERT_EQ(item.SetItemParentFolder(a, b), KVGP_Err_NONE);
  EXPECT_EQ(WalkNames(), (std::vector<std::u16string>{u"Root", u"B", u"B1", u"A", u"A1", u"A2", u"A2x", u"C"}));
  // A folder cannot go inside itself.
  EXPECT_EQ(item.SetItemParentFolder(b, a2), KVGP_Err_BAD_PARAMETER);
}

TEST_F(ModelTest, TheSameStepsGiveTheSameHandles) {
  auto steps = [this] {
    const KVGP_ItemH f = Folder(u"F", nullptr);
    const KVGP_CompH c = Comp(u"C");
    KVGP_LayerH l = nullptr;
    EXPECT_EQ(layers.AddLayer(ItemOfComp(Comp(u"Inner")), c, &l), KVGP_Err_NONE);
    KVGP_StreamH s = nullptr;
    EXPECT_EQ(streams.GetNewLayerStream(1, l, KVGP_LayerStream_OPACITY, &s), KVGP_Err_NONE);
    return std::vector<const void*>{f, c, l, s};
  };
  const auto first = steps();
  kvhost::Host::Get().Reset();
  mProject = OpenProject("Model");
  EXPECT_EQ(steps(), first);
}

TEST_F(ModelTest, HandlesOfDeletedOrForeignObjectsAreRefused) {
  const KVGP_ItemH f = Folder(u"F", nullptr);
  ASSERT_EQ(item.DeleteItem(f), KVGP_Err_NONE);
  int32_t id = 0;
  EXPECT_EQ(item.GetItemID(f, &id), KVGP_Err_BAD_HANDLE);
  // A composition handle is not an item handle.
  EXPECT_EQ(item.GetItemID(reinterpret_cast<KVGP_ItemH>(Comp(u"C")), &id), KVGP_Err_BAD_HANDLE);
  EXPECT_EQ(kvhost::Host::Get().Shell().errorReports.size(), 2u);
  // Handles of a closed project are not the new one's.
  const KVGP_ItemH g = Folder(u"G", nullptr);
  mProject = OpenProject("Next");
  EXPECT_EQ(item.GetItemID(g, &id), KVGP_Err_BAD_HANDLE);
}

TEST_F(ModelTest, KeyframesStayInTimeOrder) {
  KVGP_LayerH l = nullptr;
  const KVGP_StreamH s = NewLayerStream(KVGP_LayerStream_ROTATION, l);
  ASSERT_NE(s, nullptr);
  int32_t index = -1;
  for (int32_t t : {4, 1, 3, 2}) {
    const KVGP_Time at{t, 2};
    ASSERT_EQ(keys.InsertKeyframe(s, KVGP_TimeMode_LAYER, &at, &index), KVGP_Err_NONE);
  }
  EXPECT_EQ(index, 1);  // 2/2 lands between 1/2 and 3/2
  const KVGP_Time again{4, 4};
  ASSERT_EQ(keys.InsertKeyframe(s, KVGP_TimeMode_LAYER, &again, &index), KVGP_Err_NONE);
  EXPECT_EQ(index, 1);  // the same time at another scale is the same keyframe
  int32_t n = 0;
  ASSERT_EQ(keys.GetStreamNumKFs(s, &n), KVGP_Err_NONE);
  EXPECT_EQ(n, 4);
  for (int32_t i = 0; i < n; ++i) {
    KVGP_Time t{};
    ASSERT_EQ(keys.GetKeyframeTime(s, i, KVGP_TimeMode_LAYER, &t), KVGP_Err_NONE);
    EXPECT_EQ(t.value, i + 1);
  }
  // Influence is a fraction.
  const KVGP_KeyframeEase bad{0.0, 1.01}, good{1.0, 1.0};
  EXPECT_EQ(keys.SetKeyframeTemporalEase(s, 0, 0, &bad, &good), KVGP_Err_BAD_PARAMETER);
  EXPECT_EQ(keys.SetKeyframeTemporalEase(s, 0, 0, &good, &good), KVGP_Err_NONE);
  EXPECT_EQ(keys.SetKeyframeTemporalEase(s, 0, 1, &good, &good), KVGP_Err_BAD_PARAMETER);  // one dimension
}

TEST_F(ModelTest, TheFirstTimeRemapKeyStartsTheRemappingWithTheLayersOwnTimes) {
  // A 10 s composition layer: remapping starts with keys at its in point and
  // end that show its own times, and the key asked for goes between them.
  KVGP_LayerH l = nullptr;
  const KVGP_StreamH s = NewLayerStream(KVGP_LayerStream_TIME_REMAP, l);
  ASSERT_NE(s, nullptr);
  const KVGP_Time at{3, 1};
  int32_t index = -1;
  ASSERT_EQ(keys.InsertKeyframe(s, KVGP_TimeMode_LAYER, &at, &index), KVGP_Err_NONE);
  EXPECT_EQ(index, 1);
  const Stream& remap = LayerOf(l)->streams.at(KVGP_LayerStream_TIME_REMAP);
  ASSERT_EQ(remap.keyframes.size(), 3u);
  EXPECT_DOUBLE_EQ(remap.keyframes[0].value.v[0], 0.0);
  EXPECT_EQ(CompareTimes(remap.keyframes[2].time, KVGP_Time{10, 1}), 0);
  EXPECT_DOUBLE_EQ(remap.keyframes[2].value.v[0], 10.0);
  // Later keys are plain keys.
  const KVGP_Time later{5, 1};
  ASSERT_EQ(keys.InsertKeyframe(s, KVGP_TimeMode_LAYER, &later, &index), KVGP_Err_NONE);
  EXPECT_EQ(remap.keyframes.size(), 4u);
  // Another stream starts with no key of its own.
  KVGP_StreamH rotation = nullptr;
  ASSERT_EQ(streams.GetNewLayerStream(1, l, KVGP_LayerStream_ROTATION, &rotation), KVGP_Err_NONE);
  ASSERT_EQ(keys.InsertKeyframe(rotation, KVGP_TimeMode_LAYER, &at, &index), KVGP_Err_NONE);
  EXPECT_EQ(LayerOf(l)->streams.at(KVGP_LayerStream_ROTATION).keyframes.size(), 1u);
  streams.DisposeStream(s);
  streams.DisposeStream(rotation);
}

TEST_F(ModelTest, LayerTimesFollowOffsetAndStretch) {
  const KVGP_CompH c = Comp(u"C");
  KVGP_LayerH l = nullptr;
  ASSERT_EQ(layers.AddLayer(ItemOfComp(Comp(u"Inner")), c, &l), KVGP_Err_NONE);
  const KVGP_Time offset{1, 1}, in{2, 1}, dur{3, 1};
  ASSERT_EQ(layers.SetLayerOffset(l, &offset), KVGP_Err_NONE);
  ASSERT_EQ(layers.SetLayerInPointAndDuration(l, KVGP_TimeMode_LAYER, &in, &dur), KVGP_Err_NONE);
  const KVGP_Ratio twice{2, 1};
  ASSERT_EQ(layers.SetLayerStretch(l, &twice), KVGP_Err_NONE);
  KVGP_Time t{};
  ASSERT_EQ(layers.GetLayerInPoint(l, KVGP_TimeMode_COMP, &t), KVGP_Err_NONE);
  EXPECT_EQ(CompareTimes(t, KVGP_Time{5, 1}), 0);  // 1 + 2 x 2
  ASSERT_EQ(layers.GetLayerDuration(l, KVGP_TimeMode_COMP, &t), KVGP_Err_NONE);
  EXPECT_EQ(CompareTimes(t, KVGP_Time{6, 1}), 0);
  const KVGP_Ratio zero{0, 1};
  EXPECT_EQ(layers.SetLayerStretch(l, &zero), KVGP_Err_BAD_PARAMETER);
}

// A reversed layer in composition time: the in point is where the layer's own
// in point lands, the later end of its span, and the duration counts back
// (negative), so in point plus duration is where the span begins; setting
// what the getters answer changes nothing.
TEST_F(ModelTest, AReversedLayersCompositionTimesCountBackFromItsInPoint) {
  const KVGP_CompH c = Comp(u"C");
  KVGP_LayerH l = nullptr;
  ASSERT_EQ(layers.AddLayer(ItemOfComp(Comp(u"Inner")), c, &l), KVGP_Err_NONE);
  const KVGP_Time offset{10, 1}, in{2, 1}, dur{3, 1};
  ASSERT_EQ(layers.SetLayerOffset(l, &offset), KVGP_Err_NONE);
  ASSERT_EQ(layers.SetLayerInPointAndDuration(l, KVGP_TimeMode_LAYER, &in, &dur), KVGP_Err_NONE);
  struct Row {
    KVGP_Ratio stretch;
    KVGP_Time compIn, compDuration;
  };
  const Row rows[] = {
      {{-1, 1}, {8, 1}, {-3, 1}},  // layer 2 s to 5 s shows from 10 - 5 = 5 s to 10 - 2 = 8 s
      {{-1, 2}, {9, 1}, {-3, 2}},  // at double speed: 10 - 2.5 = 7.5 s to 9 s
      {{1, 2}, {11, 1}, {3, 2}},   // forward, for comparison: 11 s to 12.5 s
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stretch.num);
    ASSERT_EQ(layers.SetLayerStretch(l, &row.stretch), KVGP_Err_NONE);
    KVGP_Time t{}, d{};
    ASSERT_EQ(layers.GetLayerInPoint(l, KVGP_TimeMode_COMP, &t), KVGP_Err_NONE);
    EXPECT_EQ(CompareTimes(t, row.compIn), 0);
    ASSERT_EQ(layers.GetLayerDuration(l, KVGP_TimeMode_COMP, &d), KVGP_Err_NONE);
    EXPECT_EQ(CompareTimes(d, row.compDuration), 0);
    ASSERT_EQ(layers.SetLayerInPointAndDuration(l, KVGP_TimeMode_COMP, &t, &d), KVGP_Err_NONE);
    EXPECT_EQ(CompareTimes(LayerOf(l)->inPoint, in), 0);
    EXPECT_EQ(CompareTimes(LayerOf(l)->duration, dur), 0);
    // A duration whose sign is not the stretch's names no span.
    const KVGP_Time wrongWay{-d.value, d.scale};
    EXPECT_EQ(layers.SetLayerInPointAndDuration(l, KVGP_TimeMode_COMP, &t, &wrongWay), KVGP_Err_BAD_PARAMETER);
  }
  const KVGP_Ratio zero{0, 1};
  EXPECT_EQ(layers.SetLayerStretch(l, &zero), KVGP_Err_BAD_PARAMETER);
}

TEST_F(ModelTest, ACompositionCannotHoldItself) {
  const KVGP_CompH outer = Comp(u"Outer");
  const KVGP_CompH inner = Comp(u"Inner");
  KVGP_LayerH l = nullptr;
  ASSERT_EQ(layers.AddLayer(ItemOfComp(inner), outer, &l), KVGP_Err_NONE);
  EXPECT_EQ(layers.AddLayer(ItemOfComp(outer), outer, &l), KVGP_Err_BAD_PARAMETER);
  EXPECT_EQ(layers.AddLayer(ItemOfComp(outer), inner, &l), KVGP_Err_BAD_PARAMETER);
  KVGP_Boolean valid = 1;
  ASSERT_EQ(layers.IsAddLayerValid(ItemOfComp(outer), inner, &valid), KVGP_Err_NONE);
  EXPECT_EQ(valid, 0);
}

// Each composition of a chain holds the one below three times: the check
// walks each composition once, not once per way down to it.
TEST_F(ModelTest, ACompositionNestedManyTimesOverIsCheckedOnce) {
  std::vector<KVGP_CompH> chain{Comp(u"C0")};
  KVGP_LayerH l = nullptr;
  for (int i = 1; i < 40; ++i) {
    chain.push_back(Comp(u"C"));
    for (int k = 0; k < 3; ++k) ASSERT_EQ(layers.AddLayer(ItemOfComp(chain[i - 1]), chain[i], &l), KVGP_Err_NONE);
  }
  EXPECT_EQ(layers.AddLayer(ItemOfComp(chain.back()), chain.front(), &l), KVGP_Err_BAD_PARAMETER);
  EXPECT_EQ(layers.AddLayer(ItemOfComp(chain[30]), chain[10], &l), KVGP_Err_BAD_PARAMETER);
  EXPECT_EQ(layers.AddLayer(ItemOfComp(chain[10]), chain[30], &l), KVGP_Err_NONE);
  EXPECT_EQ(layers.AddLayer(ItemOfComp(chain.back()), Comp(u"Top"), &l), KVGP_Err_NONE);
  // Once the layers that nest C0 in C1 are gone, C1 may go inside C0.
  for (int k = 0; k < 3; ++k) {
    KVGP_LayerH nested = nullptr;
    ASSERT_EQ(layers.GetCompLayerByIndex(chain[1], 0, &nested), KVGP_Err_NONE);
    ASSERT_EQ(layers.DeleteLayer(nested), KVGP_Err_NONE);
  }
  EXPECT_EQ(layers.AddLayer(ItemOfComp(chain[1]), chain[0], &l), KVGP_Err_NONE);
  EXPECT_EQ(layers.AddLayer(ItemOfComp(chain[0]), chain[1], &l), KVGP_Err_BAD_PARAMETER);
}

// Compositions nested in a project read from JSON are known to the check too.
TEST_F(ModelTest, ACompositionReadFromJsonCannotHoldWhatHoldsIt) {
  const std::string comp = R"(, "type": "composition", "name": "c", "parent": null, "width": 10, "height": 10,)"
                           R"( "duration": [1, 1], "frameRate": 30, "layers": [)";
  std::string error;
  ASSERT_TRUE(LoadProjectJson(R"({"items": [{"id": 1)" + comp + R"(]}, {"id": 2)" + comp + R"({"id": 1, "source": 1}]}]})",
                              &error))
      << error;
  KVGP_LayerH l = nullptr;
  EXPECT_EQ(layers.AddLayer(ItemHandle(2), CompHandle(1), &l), KVGP_Err_BAD_PARAMETER);
  EXPECT_EQ(layers.AddLayer(ItemHandle(1), CompHandle(2), &l), KVGP_Err_NONE);
}

// A composition has sound when a layer's source has sound, at any depth of
// nesting: a long chain read from JSON, each composition holding the next
// one twice, answers for its top in one walk of each composition.
TEST_F(ModelTest, ACompositionHasSoundWhenWhatItNestsHasSound) {
  const auto chain = [](int n, bool tone) {
    std::string items = R"({"id": 1, "type": "footage", "name": "tone.wav", "parent": null,)"
                        R"( "footage": {"kind": "file", "path": "/media/tone.wav"}})";
    for (int i = 2; i <= n + 1; ++i) {
      const std::string next = std::to_string(i + 1);
      const std::string layers = i <= n ? R"({"id": )" + std::to_string(2 * i) + R"(, "source": )" + next + "}, " +
                                              R"({"id": )" + std::to_string(2 * i + 1) + R"(, "source": )" + next + "}"
                                        : (tone ? R"({"id": 1, "source": 1})" : std::string());
      items += R"(, {"id": )" + std::to_string(i) + R"(, "type": "composition", "name": "c", "parent": null,)"
               R"( "width": 10, "height": 10, "duration": [1, 1], "frameRate": 30, "layers": [)" + layers + "]}";
    }
    return R"({"items": [)" + items + "]}";
  };
  for (const bool tone : {true, false}) {
    SCOPED_TRACE(tone ? "a tone at the bottom" : "nothing to hear");
    std::string error;
    ASSERT_TRUE(LoadProjectJson(chain(20000, tone), &error)) << error;
    for (const int32_t id : {2, 10000, 20001}) {
      int32_t flags = 0;
      ASSERT_EQ(item.GetItemFlags(ItemHandle(id), &flags), KVGP_Err_NONE);
      EXPECT_EQ((flags & KVGP_ItemFlag_HAS_AUDIO) != 0, tone) << id;
      EXPECT_NE(flags & KVGP_ItemFlag_HAS_VIDEO, 0) << id;
    }
    // The layers of nested compositions with sound have audio levels, though
    // the file lists them before the tone; written and read, nothing changes.
    EXPECT_EQ(Current()->FindLayer(4)->streams.count(KVGP_LayerStream_AUDIO), tone ? 1u : 0u);
    EXPECT_EQ(Current()->FindLayer(2 * 20000 + 1)->streams.count(KVGP_LayerStream_AUDIO), tone ? 1u : 0u);
    const std::string saved = SaveProjectJson(*Current());
    ASSERT_TRUE(LoadProjectJson(saved, &error)) << error;
    EXPECT_EQ(SaveProjectJson(*Current()), saved);
  }
}

// A composition falls silent when the last layer that gave it sound goes,
// and so does every composition that nests it; one that nests it and hears
// something else keeps its sound.
TEST_F(ModelTest, ACompositionFallsSilentWhenItsLastSoundGoes) {
  const std::string comp = R"(, "type": "composition", "name": "c", "parent": null, "width": 10, "height": 10,)"
                           R"( "duration": [1, 1], "frameRate": 30, "layers": [)";
  std::string error;
  // Composition 3 nests 2, which has two layers of the tone; 4 nests 2 and has the tone of its own.
  ASSERT_TRUE(LoadProjectJson(R"({"items": [{"id": 1, "type": "footage", "name": "tone.wav", "parent": null,)"
                              R"( "footage": {"kind": "file", "path": "/media/tone.wav"}}, {"id": 2)" + comp +
                                  R"({"id": 1, "source": 1}, {"id": 2, "source": 1}]}, {"id": 3)" + comp +
                                  R"({"id": 3, "source": 2}]}, {"id": 4)" + comp +
                                  R"({"id": 4, "source": 2}, {"id": 5, "source": 1}]}]})",
                              &error))
      << error;
  const auto heard = [&](int32_t id) {
    int32_t flags = 0;
    EXPECT_EQ(item.GetItemFlags(ItemHandle(id), &flags), KVGP_Err_NONE);
    return (flags & KVGP_ItemFlag_HAS_AUDIO) != 0;
  };
  const struct {
    int32_t deleted;  // a layer, or 0 for the tone's item
    bool c2, c3, c4;
  } steps[] = {{1, true, true, true}, {2, false, false, true}, {0, false, false, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.deleted);
    if (step.deleted)
      ASSERT_EQ(layers.DeleteLayer(LayerHandle(step.deleted)), KVGP_Err_NONE);
    else
      Current()->DeleteItem(1);
    EXPECT_EQ(heard(2), step.c2);
    EXPECT_EQ(heard(3), step.c3);
    EXPECT_EQ(heard(4), step.c4);
  }
}

// A layer of a composition that gains sound after the layer was made is
// heard, and has audio levels, from then on.
TEST_F(ModelTest, ALayerOfACompositionThatGainsSoundIsHeard) {
  const std::string comp = R"(, "type": "composition", "name": "c", "parent": null, "width": 10, "height": 10,)"
                           R"( "duration": [1, 1], "frameRate": 30, "layers": [)";
  std::string error;
  ASSERT_TRUE(LoadProjectJson(R"({"items": [{"id": 1, "type": "footage", "name": "tone.wav", "parent": null,)"
                              R"( "footage": {"kind": "file", "path": "/media/tone.wav"}}, {"id": 2)" +
                                  comp + R"(]}, {"id": 3)" + comp + R"({"id": 1, "source": 2, "flags": 3}]}]})",
                              &error))
      << error;
  const KVGP_LayerH outer = LayerHandle(1);
  KVGP_Boolean on = 1;
  ASSERT_EQ(layers.IsLayerAudioOn(outer, &on), KVGP_Err_NONE);
  EXPECT_EQ(on, 0);
  KVGP_LayerH tone = nullptr;
  ASSERT_EQ(layers.AddLayer(ItemHandle(1), CompHandle(2), &tone), KVGP_Err_NONE);
  ASSERT_EQ(layers.IsLayerAudioOn(outer, &on), KVGP_Err_NONE);
  EXPECT_EQ(on, 1);
  KVGP_StreamH levels = nullptr;
  ASSERT_EQ(streams.GetNewLayerStream(1, outer, KVGP_LayerStream_AUDIO, &levels), KVGP_Err_NONE);
  EXPECT_NE(levels, nullptr);
  if (levels) {
    EXPECT_EQ(streams.DisposeStream(levels), KVGP_Err_NONE);
  }
}

// The host counts the layers, effects and masks it holds as each is made and
// deleted, so that at its limit it refuses one more of any kind and has room
// again as soon as one goes, whichever kind goes.
TEST_F(ModelTest, TheObjectLimitCountsWhatIsMadeAndWhatIsDeleted) {
  const auto& effects = Acquire<KVGP_EffectSuite4>(kKVGPEffectSuite, kKVGPEffectSuiteVersion4);
  const auto& masks = Acquire<KVGP_LayerMaskSuite5>(kKVGPLayerMaskSuite, kKVGPLayerMaskSuiteVersion5);
  KVGP_InstalledEffectKey key = 0;
  ASSERT_EQ(effects.GetNextInstalledEffect(0, &key), KVGP_Err_NONE);
  ASSERT_NE(key, 0);
  const KVGP_CompH outer = Comp(u"Outer");
  const KVGP_ItemH inner = ItemOfComp(Comp(u"Inner"));
  KVGP_LayerH l = nullptr;
  ASSERT_EQ(layers.AddLayer(inner, outer, &l), KVGP_Err_NONE);
  Current()->LimitObjects(3);
  KVGP_EffectH first = nullptr, second = nullptr, refused = nullptr;
  KVGP_MaskH mask = nullptr, noMask = nullptr;
  int32_t index = -1;
  ASSERT_EQ(effects.ApplyEffect(1, l, key, &first), KVGP_Err_NONE);
  ASSERT_EQ(masks.CreateNewMask(l, &mask, &index), KVGP_Err_NONE);
  EXPECT_EQ(Current()->ObjectCount(), 3u);
  // At the limit every way of making one more is refused and makes nothing.
  {
    const std::size_t items = Current()->ItemCount();
    KVGP_LayerH none = nullptr;
    KVGP_MaskH noMore = nullptr;
    const KVGP_Rect rect{0, 0, 8, 8};
    const KVGP_Color color{1.0, 0.5, 0.5, 0.5};
    const KVGP_Time frame{1, 30}, duration{1, 1};
    EXPECT_EQ(effects.ApplyEffect(1, l, key, &refused), KVGP_Err_OUT_OF_MEMORY);
    EXPECT_EQ(masks.CreateNewMask(l, &noMore, &index), KVGP_Err_OUT_OF_MEMORY);
    EXPECT_EQ(layers.AddLayer(inner, outer, &none), KVGP_Err_OUT_OF_MEMORY);
    EXPECT_EQ(compSuite.CreateSolidInComp(outer, u"Solid", &rect, &color, &frame, &duration, &none), KVGP_Err_OUT_OF_MEMORY);
    EXPECT_EQ(compSuite.CreateTextLayerInComp(outer, 0, &none), KVGP_Err_OUT_OF_MEMORY);
    EXPECT_EQ(compSuite.CreateBoxTextLayerInComp(outer, 0, KVGP_FloatPoint{10.0, 10.0}, &none), KVGP_Err_OUT_OF_MEMORY);
    EXPECT_EQ(compSuite.CreateVectorLayerInComp(outer, &none), KVGP_Err_OUT_OF_MEMORY);
    EXPECT_EQ(Current()->ObjectCount(), 3u);
    EXPECT_EQ(Current()->ItemCount(), items);
  }
  // An effect deleted makes room for another.
  ASSERT_EQ(effects.DeleteLayerEffect(first), KVGP_Err_NONE);
  EXPECT_EQ(Current()->ObjectCount(), 2u);
  ASSERT_EQ(effects.ApplyEffect(1, l, key, &second), KVGP_Err_NONE);
  // And a mask deleted makes room for one.
  ASSERT_EQ(masks.DeleteMaskFromLayer(mask), KVGP_Err_NONE);
  EXPECT_EQ(Current()->ObjectCount(), 2u);
  ASSERT_EQ(masks.CreateNewMask(l, &noMask, &index), KVGP_Err_NONE);
  EXPECT_EQ(Current()->ObjectCount(), 3u);
  // The layer deleted takes its effect and mask with it.
  ASSERT_EQ(layers.DeleteLayer(l), KVGP_Err_NONE);
  EXPECT_EQ(Current()->ObjectCount(), 0u);
  for (KVGP_EffectH e : {first, second}) EXPECT_EQ(effects.DisposeEffect(e), KVGP_Err_NONE);
  for (KVGP_MaskH m : {mask, noMask}) EXPECT_EQ(masks.DisposeMask(m), KVGP_Err_NONE);
}

TEST_F(ModelTest, NewLayersHaveTheirEffectsOn) {
  KVGP_LayerH l = nullptr;
  ASSERT_EQ(layers.AddLayer(ItemOfComp(Comp(u"Inner")), Comp(u"Outer"), &l), KVGP_Err_NONE);
  KVGP_LayerFlags flags = 0;
  ASSERT_EQ(layers.GetLayerFlags(l, &flags), KVGP_Err_NONE);
  EXPECT_EQ(flags, KVGP_LayerFlag_VIDEO_ACTIVE | KVGP_LayerFlag_EFFECTS_ACTIVE);
  ASSERT_EQ(layers.SetLayerFlag(l, KVGP_LayerFlag_EFFECTS_ACTIVE, 0), KVGP_Err_NONE);
  ASSERT_EQ(layers.GetLayerFlags(l, &flags), KVGP_Err_NONE);
  EXPECT_EQ(flags, KVGP_LayerFlag_VIDEO_ACTIVE);
}

TEST_F(ModelTest, QuietErrorsHoldReportsBackUntilTheOutermostEnd) {
  KVGP_ErrReportState outer{}, inner{};
  int32_t id = 0;
  ASSERT_EQ(utility.StartQuietErrors(&outer), KVGP_Err_NONE);
  ASSERT_EQ(utility.StartQuietErrors(&inner), KVGP_Err_NONE);
  item.GetItemID(nullptr, &id);
  ASSERT_EQ(utility.EndQuietErrors(1, &inner), KVGP_Err_NONE);
  const auto& shell = kvhost::Host::Get().Shell();
  EXPECT_TRUE(shell.errorReports.empty());
  EXPECT_EQ(shell.heldErrorReports.size(), 1u);
  item.GetItemID(nullptr, &id);
  ASSERT_EQ(utility.EndQuietErrors(0, &outer), KVGP_Err_NONE);
  EXPECT_TRUE(shell.errorReports.empty());
  EXPECT_EQ(shell.droppedErrorReports.size(), 2u);
  item.GetItemID(nullptr, &id);
  EXPECT_EQ(shell.errorReports.size(), 1u);
}

TEST_F(ModelTest, EveryProjectSuiteCallPassesTheCallGate) {
  const KVGP_ItemH f = Folder(u"F", nullptr);
  kvhost::Host::Get().FailNthCall(1, 66);
  int32_t id = 0;
  EXPECT_EQ(item.GetItemID(f, &id), 66);
  EXPECT_EQ(item.GetItemID(f, &id), KVGP_Err_NONE);
  kvhost::Host::Get().FailProcedure("Comp.CreateComp", 21);
  const KVGP_Ratio par{1, 1}, rate{30, 1};
  const KVGP_Time duration{10, 1};
  KVGP_CompH comp = nullptr;
  EXPECT_EQ(compSuite.CreateComp(nullptr, u"X", 10, 10, &par, &duration, &rate, &comp), 21);
  EXPECT_EQ(comp, nullptr);
  EXPECT_EQ(kvhost::Host::Get().CountInjected("Comp.CreateComp"), 1);
}

TEST_F(ModelTest, DeletingAnItemTakesTheLayersThatUseIt) {
  const KVGP_CompH outer = Comp(u"Outer");
  const KVGP_CompH inner = Comp(u"Inner");
  KVGP_LayerH l = nullptr;
  ASSERT_EQ(layers.AddLayer(ItemOfComp(inner), outer, &l), KVGP_Err_NONE);
  KVGP_StreamH s = nullptr;
  ASSERT_EQ(streams.GetNewLayerStream(1, l, KVGP_LayerStream_OPACITY, &s), KVGP_Err_NONE);
  ASSERT_EQ(item.DeleteItem(ItemOfComp(inner)), KVGP_Err_NONE);
  int32_t n = -1;
  ASSERT_EQ(layers.GetCompNumLayers(outer, &n), KVGP_Err_NONE);
  EXPECT_EQ(n, 0);
  int32_t index = 0;
  EXPECT_EQ(layers.GetLayerIndex(l, &index), KVGP_Err_BAD_HANDLE);
  // The stream reference stays the plug-in's to dispose, but reads nothing.
  int32_t keys = 0;
  EXPECT_EQ(this->keys.GetStreamNumKFs(s, &keys), KVGP_Err_BAD_HANDLE);
  EXPECT_EQ(streams.DisposeStream(s), KVGP_Err_NONE);
  EXPECT_EQ(streams.DisposeStream(s), KVGP_Err_BAD_HANDLE);
}

TEST_F(ModelTest, StreamValuesMustBeFiniteAndKeyedStreamsTakeNone) {
  const KVGP_CompH c = Comp(u"C");
  KVGP_LayerH l = nullptr;
  ASSERT_EQ(layers.AddLayer(ItemOfComp(Comp(u"Inner")), c, &l), KVGP_Err_NONE);
  KVGP_StreamH s = nullptr;
  ASSERT_EQ(streams.GetNewLayerStream(1, l, KVGP_LayerStream_POSITION, &s), KVGP_Err_NONE);
  KVGP_StreamValue v{};
  v.stream = s;
  v.val.three_d[0] = std::nan("");
  EXPECT_EQ(streams.SetStreamValue(1, s, &v), KVGP_Err_BAD_PARAMETER);
  v.val.three_d[0] = 12.0;
  ASSERT_EQ(streams.SetStreamValue(1, s, &v), KVGP_Err_NONE);
  EXPECT_EQ(LayerOf(l)->streams.at(1).value.v[0], 12.0);
  const KVGP_Time at{0, 1};
  int32_t index = 0;
  ASSERT_EQ(keys.InsertKeyframe(s, KVGP_TimeMode_COMP, &at, &index), KVGP_Err_NONE);
  EXPECT_EQ(LayerOf(l)->streams.at(1).keyframes[0].value.v[0], 12.0);  // the new key takes the value there
  EXPECT_EQ(streams.SetStreamValue(1, s, &v), KVGP_Err_BAD_PARAMETER);
}

}  // namespace
