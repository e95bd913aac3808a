// The wrappers over host handles against the reference host: ownership (how
// often the host disposes what), the rules of the getters, exact effect
// lookup, stretch, frame durations and the host's failure roads.
#include <cstdio>
#include <fstream>

#include "BE/Types.h"
#include "HostBridgeFixture.h"
#include "host/KvCollection.h"
#include "host/KvComp.h"
#include "host/KvEffect.h"
#include "host/KvFootage.h"
#include "host/KvKeyframe.h"
#include "host/KvMarker.h"
#include "host/KvMask.h"
#include "host/KvMaskOutline.h"
#include "host/KvMemHandle.h"
#include "host/KvProject.h"
#include "host/KvQuietErrorsScope.h"
#include "kvhost/Memory.h"
#include "kvinternal/T_Time.h"

namespace {

using qelmediatypes::kFrameRate_VideoNTSC;
// A FrameRate holds the ticks of one frame, not frames per second: 254016000000 / 30 = 8467200000,
// and in the same way 254016000000 / 48000 = 5292000 for one audio sample.
const FrameRate k30(8467200000);
const FrameRate kAudio48k(5292000);

class KvWrappersTest : public HostBridgeFixture {
protected:
  // The default duration is 300 frames of 1/30 s, ten seconds.
  KvComp MakeComp(TickTime duration = TickTime(8467200000LL * 300), FrameRate d = k30) {
    return KvComp::Create(KvProject::GetProject().GetRootFolder(), u"Comp", BE::FrameRect{0, 0, 1920, 1080},
                          qelmediatypes::PixelAspectRatio{1, 1}, duration, d);
  }
  KvItem MakeFootage(const std::u16string& name) {
    // The local wrapper may go out of scope on return because AddToProject hands the footage to
    // the project; the item stays valid.
    KvFootage f = KvFootage::NewPlaceholder(name, 640, 480, KVGP_Time{5, 1});
    return f.AddToProject(KvProject::GetProject().GetRootFolder());
  }
};

TEST_F(KvWrappersTest, StreamCopiesEachOwnADuplicate) {
  const KvComp comp = MakeComp();
  const KvLayer layer = comp.AddLayer(MakeFootage(u"clip"), k30);
  {
    const KvStream a = layer.GetStream(KVGP_LayerStream_POSITION);
    // Despite the equals sign this is copy construction, as is the next line. One fetched stream
    // and two duplicates make three handles, each to be disposed once.
    const KvStream b = a;
    const KvStream c(b);
    EXPECT_NE(b.GetHandle(), a.GetHandle());
    EXPECT_EQ(handles().LiveStreams(), 3u);
  }
  EXPECT_EQ(Calls("Stream.DisposeStream"), 3);
  EXPECT_EQ(Calls("Stream.DuplicateStreamRef"), 2);
  EXPECT_EQ(handles().LiveStreams(), 0u);

  const KvStream none;
  // Copying a null stream must not ask the host for a duplicate, so the count below stays at 2.
  const KvStream copy = none;
  EXPECT_TRUE(copy.IsNull());
  EXPECT_EQ(Calls("Stream.DuplicateStreamRef"), 2);
}

TEST_F(KvWrappersTest, FootageIsDisposedUnlessTheProjectTookIt) {
  { KvFootage lost = KvFootage::NewPlaceholder(u"lost", 100, 100, KVGP_Time{1, 1}); }
  EXPECT_EQ(Calls("Footage.DisposeFootage"), 1);
  EXPECT_EQ(project().LooseFootageCount(), 0u);
  {
    KvFootage kept = KvFootage::NewPlaceholder(u"kept", 100, 100, KVGP_Time{1, 1});
    const KvItem item = kept.AddToProject(KvProject::GetProject().GetRootFolder());
    EXPECT_FALSE(kept.IsOwned());
    EXPECT_EQ(item.GetName(), u"kept");
  }
  // Still 1, from the lost footage: the wrapper of the kept one ended without disposing what the
  // project now owns.
  EXPECT_EQ(Calls("Footage.DisposeFootage"), 1);
  // Footage read from an item is the host's.
  { const KvFootage main = MakeFootage(u"other").GetMainFootage(); EXPECT_FALSE(main.IsOwned()); }
  EXPECT_EQ(Calls("Footage.DisposeFootage"), 1);
}

TEST_F(KvWrappersTest, CompositionOfDurationZeroLastsThreeHours) {
  // A duration of zero is not passed on as it is; the composition gets 3 x 3600 = 10800 seconds.
  const KvComp comp = MakeComp(TickTime(0), k30);
  const kvhost::model::Comp& c = *project().FindItem(comp.GetItem().GetID())->comp;
  EXPECT_EQ(c.duration.value, 10800);
  EXPECT_EQ(c.duration.scale, 1u);
  EXPECT_EQ(c.frameRate, 30.0);
  EXPECT_EQ(comp.GetDuration().GetTicks(), 10800LL * 254016000000LL);
  EXPECT_EQ(comp.GetFrameDuration(), k30);
}

TEST_F(KvWrappersTest, CompositionAtNTSCKeepsItsExactRate) {
  const KvComp comp = MakeComp(TickTime(kFrameRate_VideoNTSC.GetTicksPerFrame() * 300), kFrameRate_VideoNTSC);
  const KVGP_Time fd = comp.GetFrameDurationHostTime();
  EXPECT_EQ(fd.value, 1001);
  EXPECT_EQ(fd.scale, 30000u);
  EXPECT_EQ(comp.GetFrameDuration(), kFrameRate_VideoNTSC);
  // 300 frames of 1001/30000 s are 10.01 s, and the ticks come back without rounding.
  EXPECT_EQ(comp.GetDuration().GetTicks(), kFrameRate_VideoNTSC.GetTicksPerFrame() * 300);
}

TEST_F(KvWrappersTest, FrameDurationOfItemsByKind) {
  // An odd value that no item here has, so getting it back proves that the default was used.
  const FrameRate def(123456);
  const KvComp comp = MakeComp();
  const KvLayer solid = comp.CreateSolid(u"Solid", KVGP_Rect{0, 0, 100, 100}, ColorBytes{255, 0, 0}, k30, TickTime(0));
  const KvItem solidItem = solid.GetSourceItem();
  EXPECT_TRUE(solidItem.IsSolid());
  EXPECT_EQ(solidItem.GetFrameDuration(BE::kMediaType_Video, def), def);
  EXPECT_EQ(KvItem::CreateFolder(KvItem(), u"F").GetFrameDuration(BE::kMediaType_Video, def), def);
  // A composition answers its own frame duration even when asked about audio.
  EXPECT_EQ(comp.GetItem().GetFrameDuration(BE::kMediaType_Audio, def), k30);
  EXPECT_EQ(KvItem().GetFrameDuration(BE::kMediaType_Video, def), def);

  const KvItem footage = MakeFootage(u"clip");
  // The model is changed directly, behind the wrappers, to give the footage rates that the
  // placeholder was not created with.
  auto& f = *project().FindItem(footage.GetID())->main;
  f.interp.conform_fps = 29.97;
  f.sound.sample_rate = 48000.0;
  // 29.97 is recognised as the exact NTSC rate of 1001/30000 s per frame, 8475667200 ticks, rather
  // than divided out as 1/29.97.
  EXPECT_EQ(footage.GetFrameDuration(BE::kMediaType_Video, def), kFrameRate_VideoNTSC);
  EXPECT_EQ(footage.GetFrameDuration(BE::kMediaType_Audio, def), kAudio48k);
  // A footage sample rate of 0 is the project's.
  f.sound.sample_rate = 0.0;
  project().soundFormat.sample_rate = 96000.0;
  // 254016000000 / 96000 = 2646000 ticks per sample.
  EXPECT_EQ(footage.GetFrameDuration(BE::kMediaType_Audio, def), FrameRate(2646000));
  // A negative rate has no frame duration: an error, not a wrapped number.
  f.sound.sample_rate = -48000.0;
  EXPECT_THROW(footage.GetFrameDuration(BE::kMediaType_Audio, def), HostErrorCode);
}

// An item's duration in ticks at the frame duration asked for; a duration
// the host answers below zero becomes one frame duration.
TEST_F(KvWrappersTest, ItemDurationBelowZeroIsOneFrame) {
  const KvItem footage = MakeFootage(u"clip");
  auto& f = *project().FindItem(footage.GetID())->main;
  const struct {
    KVGP_Time host;
    int64_t ticks;
  } rows[] = {
      {{5, 1}, 5 * 254016000000LL},
      {{0, 1}, 0},
      {{-1, 30}, k30.GetTicksPerFrame()},
      {{-5, 1}, k30.GetTicksPerFrame()},
      {{-1, 48000}, kAudio48k.GetTicksPerFrame()},
  };
  for (const auto& row : rows) {
    f.duration = row.host;
    // The row in 48000ths is asked at the audio rate, so its negative duration becomes one sample
    // of 5292000 ticks and not one video frame. Zero is not negative and stays zero.
    const FrameRate d = row.host.scale == 48000 ? kAudio48k : k30;
    EXPECT_EQ(footage.GetDuration(d).GetTicks(), row.ticks) << row.host.value << "/" << row.host.scale;
  }
  EXPECT_EQ(KvItem().GetDuration(k30).GetTicks(), 0);
}

TEST_F(KvWrappersTest, SolidLayersTakeTheirCompositionsFrameDurationForEveryMediaType) {
  const KvComp comp = MakeComp();
  const KvLayer solid = comp.CreateSolid(u"Solid", KVGP_Rect{0, 0, 64, 64}, ColorBytes{0, 0, 255}, k30,
                                         TickTime(8467200000LL * 30));
  // A second wrapper over the same layer, given the audio rate on purpose: for a solid that rate
  // must lose to the composition's.
  const KvLayer audioLayer(solid.GetHandle(), kAudio48k);
  EXPECT_EQ(audioLayer.GetFrameDuration(BE::kMediaType_Audio), k30);
  EXPECT_EQ(audioLayer.GetInPoint(KVGP_TimeMode_COMP, BE::kMediaType_Video).GetTicks(), 0);
  // The out point lies one frame after in-point plus duration.
  EXPECT_EQ(audioLayer.GetOutPoint(KVGP_TimeMode_COMP, BE::kMediaType_Video).GetTicks(), 8467200000LL * 31);
}

TEST_F(KvWrappersTest, StretchIsTheSecondFieldOverTheFirst) {
  const KvLayer layer = MakeComp().AddLayer(MakeFootage(u"clip"), k30);
  layer.SetStretch(KVGP_Ratio{-1000000, 500000});
  // 500000 / -1000000 = -0.5; the sign survives.
  EXPECT_EQ(layer.GetStretch(), -0.5);
  EXPECT_THROW(layer.SetStretch(KVGP_Ratio{0, 1}), HostErrorCode);
  // SetStretch refuses a zero first field, so it is planted in the model to reach the getter's own
  // check before the division.
  project().FindLayer(project().Layers().begin()->first)->stretch = KVGP_Ratio{0, 100};
  try {
    layer.GetStretch();
    ADD_FAILURE() << "a zero stretch divided";
  } catch (HostErrorCode code) {
    EXPECT_EQ(code, T_Err_BAD_VALUE);
  }
}

TEST_F(KvWrappersTest, ProjectFileNameIsThePathsOrTheProjectsName) {
  EXPECT_EQ(KvProject::GetProject().GetFileName(), u"Bridge Test");
  project().path = u"C:\\work\\Show.kvproj";
  // With a path set, the part after the last backslash is the name; without one, the project's own
  // name was answered above.
  EXPECT_EQ(KvProject::GetProject().GetFileName(), u"Show.kvproj");
  EXPECT_EQ(kvhost::LiveMemHandleCount(), 0u);
}

TEST_F(KvWrappersTest, MainFootageOfACompositionIsNullWithoutAnError) {
  const KvComp comp = MakeComp();
  const KvFootage footage = comp.GetItem().GetMainFootage();
  // The host's error is held back while the footage is asked for and then dropped, so the user
  // sees no report, and the quiet depth returns to 0.
  EXPECT_TRUE(footage.IsNull());
  EXPECT_TRUE(host().Shell().errorReports.empty());
  EXPECT_EQ(host().Shell().droppedErrorReports.size(), 1u);
  EXPECT_EQ(host().Shell().quietDepth, 0);
}

TEST_F(KvWrappersTest, QuietErrorsEndOnEveryPath) {
  try {
    KvQuietErrorsScope quiet(true);
    // No item has this handle, so the call throws. The scope's destructor runs during unwinding,
    // before the catch, and that is what brings the depth back to 0.
    KvItem(kvhost::model::ItemHandle(4242)).GetName();
  } catch (HostErrorCode) {
  }
  EXPECT_EQ(host().Shell().quietDepth, 0);
  ASSERT_EQ(host().Shell().errorReports.size(), 1u);  // held back, then shown
  EXPECT_EQ(host().Shell().quietLog, (std::vector<std::string>{"start", "end 1"}));
}

TEST_F(KvWrappersTest, CollectionsShareOneHandleAndAnEmptyOneIsNotRead) {
  {
    const KvCollection a = KvCollection::New();
    KvCollection b = a;
    KvCollection c;
    // Assignment shares the handle as copying does, so a, b and c stand for one collection that is
    // disposed once, when the last of them lets go.
    c = b;
    KVGP_CollectionItem record{};
    EXPECT_FALSE(c.FindItemOfType(record, KVGP_CollectionItemType_LAYER));
    // The new collection is empty, so the search must end without asking the host for an item.
    EXPECT_EQ(Calls("Collection.GetCollectionItemByIndex"), 0);
    // Gives up b's share alone; a and c still hold the collection.
    b.Release();
  }
  EXPECT_EQ(Calls("Collection.DisposeCollection"), 1);
  EXPECT_EQ(handles().LiveCollections(), 0u);
}

TEST_F(KvWrappersTest, SelectionCollectionFindsTheSelectedLayer) {
  const KvComp comp = MakeComp();
  comp.AddLayer(MakeFootage(u"a"), k30);
  const KvLayer text = comp.CreateTextLayer(k30);  // made selected
  const KvCollection selection = comp.NewSelectionCollection();
  KVGP_CollectionItem record{};
  ASSERT_TRUE(selection.FindItemOfType(record, KVGP_CollectionItemType_LAYER));
  EXPECT_EQ(record.u.layer, text.GetHandle());
  // The text layer was added after the clip's layer and sits on top, at index 0.
  EXPECT_EQ(text.GetIndex(), 0);
}

TEST_F(KvWrappersTest, FindInstalledEffectMatchesExactly) {
  KVGP_InstalledEffectKey blur2 = 0, blur = 0, none = 0;
  ASSERT_TRUE(FindInstalledEffect(u"NVLR Gaussian Blur 2", blur2));
  ASSERT_TRUE(FindInstalledEffect(u"NVLR Gaussian Blur", blur));
  EXPECT_NE(blur, blur2);
  // Upper and lower case, a trailing space and a mere prefix each prevent a match.
  EXPECT_FALSE(FindInstalledEffect(u"nvlr gaussian blur 2", none));
  EXPECT_FALSE(FindInstalledEffect(u"NVLR Gaussian Blur 2 ", none));
  EXPECT_FALSE(FindInstalledEffect(u"NVLR Gaussian", none));
}

TEST_F(KvWrappersTest, EffectsShareOneHandleAndReadTheirParameters) {
  const KvLayer layer = MakeComp().AddLayer(MakeFootage(u"clip"), k30);
  KVGP_InstalledEffectKey key = 0;
  ASSERT_TRUE(FindInstalledEffect(u"NVLR Gaussian Blur 2", key));
  {
    const KvEffect applied = layer.ApplyEffect(key);
    const KvEffect copy = applied;
    EXPECT_EQ(applied.GetMatchName(), u"NVLR Gaussian Blur 2");
    EXPECT_EQ(layer.GetNumEffects(), 1);
    EXPECT_EQ(applied.GetNumParams(), 4);
    int32_t raw = 0;
    EXPECT_EQ(applied.GetParamType(1, raw), 10);
    EXPECT_EQ(raw, 10);
    EXPECT_EQ(applied.GetParamType(3), 12);
    // The effect has 4 parameters, so 9 is out of range. With true the caller gets a null stream,
    // without it the host's error is thrown.
    EXPECT_TRUE(applied.GetParamStream(9, true).IsNull());
    EXPECT_THROW(applied.GetParamStream(9), HostErrorCode);
    EXPECT_FALSE(applied.HasExpression());
    // An expression on the input layer does not count; one on a later parameter does.
    EXPECT_EQ(mRegistry->StreamSuite()->SetExpressionState(kPluginID, applied.GetParamStream(0).GetHandle(), 1),
              KVGP_Err_BAD_PARAMETER);
    const KvStream blurriness = applied.GetParamStream(2);
    // Set through the suite itself, so that HasExpression is tested against state which the effect
    // wrapper did not make.
    ASSERT_EQ(mRegistry->StreamSuite()->SetExpressionState(kPluginID, blurriness.GetHandle(), 1), KVGP_Err_NONE);
    EXPECT_TRUE(applied.HasExpression());
  }
  // The copy shared the handle, so two wrappers lead to one disposal.
  EXPECT_EQ(Calls("Effect.DisposeEffect"), 1);
  EXPECT_EQ(handles().LiveEffects(), 0u);
}

TEST_F(KvWrappersTest, HasExpressionOfAOneParameterEffectOpensNoStream) {
  kvhost::model::InstalledEffect only;
  only.matchName = "Test Input Only";
  // The one parameter is the input layer, which HasExpression leaves out, so it can answer without
  // opening a stream.
  only.params.resize(1);
  only.params[0].paramType = kvhost::model::kParamLayer;
  only.params[0].stream.type = kvhost::model::StreamType::kLayerID;
  only.params[0].stream.canVary = false;
  const int32_t key = kvhost::model::AddInstalledEffect(only);
  const KvLayer layer = MakeComp().AddLayer(MakeFootage(u"clip"), k30);
  const KvEffect effect = layer.ApplyEffect(key);
  EXPECT_FALSE(effect.HasExpression());
  EXPECT_EQ(Calls("Stream.GetNewEffectStreamByIndex"), 0);
}

TEST_F(KvWrappersTest, MarkersAreDisposedAndNeedTheirSuite) {
  {
    const KvMarker marker = KvMarker::New();
    marker.SetString(KVGP_MarkerString_COMMENT, u"note");
    EXPECT_EQ(handles().LiveMarkers(), 1u);
  }
  EXPECT_EQ(Calls("Marker.DisposeMarker"), 1);
  EXPECT_EQ(handles().LiveMarkers(), 0u);

  // A host without the optional Marker suite.
  mRegistry.reset();
  host().WithholdSuite(kKVGPMarkerSuite);
  mRegistry = std::make_unique<SuiteRegistry>(host().GetBasicSuite(), kPluginID);
  ASSERT_EQ(mRegistry->MarkerSuite(), nullptr);
  try {
    KvMarker::New();
    ADD_FAILURE() << "no Marker suite, yet a marker";
  } catch (HostErrorCode code) {
    EXPECT_EQ(code, kErrorMissingSuite);
  }
  // The handle is made up and stands for no marker. That is acceptable here because the missing
  // suite is noticed before the handle reaches the host, as the zero count of SetMarkerFlag shows.
  const KvMarker loose(reinterpret_cast<KVGP_MarkerH>(uintptr_t(1)));
  EXPECT_THROW(loose.SetFlag(1, true), HostErrorCode);
  // The one call is from the first block; the New above threw before calling the host.
  EXPECT_EQ(Calls("Marker.NewMarker"), 1);
  EXPECT_EQ(Calls("Marker.SetMarkerFlag"), 0);
}

TEST_F(KvWrappersTest, StreamValuesTheHostAnsweredAreHandedBackOnce) {
  const KvComp comp = MakeComp();
  const KvStream markers = comp.NewMarkerStream();
  {
    const KvStreamValue value = markers.GetValue(KVGP_TimeMode_COMP, KVGP_Time{0, 1}, 0);
    KvStreamValue copy = value;
    // Self-assignment must not give back the value it is about to keep.
    copy = copy;
    copy = value;
    EXPECT_TRUE(value.IsOwned());
    EXPECT_EQ(handles().LiveMarkers(), 1u);  // the marker the value holds
  }
  // The value and its copy share what the host answered, so it is handed back once, and its marker
  // goes with it.
  EXPECT_EQ(Calls("Stream.DisposeStreamValue"), 1);
  EXPECT_EQ(handles().LiveMarkers(), 0u);
  {
    KvStreamValue raw;
    KVGP_StreamVal v{};
    v.one_d = 50.0;
    raw.SetRaw(v);
    EXPECT_FALSE(raw.IsOwned());
  }
  // Still 1: a value filled in by the caller did not come from the host and is not handed back to
  // it.
  EXPECT_EQ(Calls("Stream.DisposeStreamValue"), 1);
}

TEST_F(KvWrappersTest, MaskCopiesDuplicateAndOutlinesAreBorrowedFromTheirValue) {
  const KvLayer layer = MakeComp().AddLayer(MakeFootage(u"clip"), k30);
  {
    const KvMask mask = KvMask::Create(layer);
    const KvMask copy = mask;
    EXPECT_EQ(copy.GetID(), mask.GetID());
    EXPECT_EQ(mask.GetIndex(), 0);
    const KvStream outline = mask.GetStream(KVGP_MaskStream_OUTLINE);
    KvStreamValue value = outline.GetValue(KVGP_TimeMode_LAYER, KVGP_Time{0, 1}, 0);
    // The outline belongs to value and is not disposed on its own. It is declared later, so it is
    // destroyed before the value it borrows from.
    const KvMaskOutline shape = value.GetMaskOutline();
    shape.CreateVertex(0);
    shape.SetVertex(0, KVGP_MaskVertex{10, 20, 0, 0, 0, 0});
    shape.SetOpen(true);
    outline.SetValue(value);
  }
  // The copy has its own duplicate handle to the same mask, hence equal ids but two disposals.
  EXPECT_EQ(Calls("LayerMask.DisposeMask"), 2);
  EXPECT_EQ(handles().LiveOutlines(), 0u);
  const auto& stored = project().FindLayer(project().Layers().begin()->first)->masks[0].streams.at(400).value.Outline();
  ASSERT_EQ(stored.vertices.size(), 1u);
  EXPECT_EQ(stored.vertices[0].y, 20.0);
  EXPECT_TRUE(stored.open);
}

TEST_F(KvWrappersTest, KeyframeEaseInfluenceIsAFraction) {
  const KvLayer layer = MakeComp().AddLayer(MakeFootage(u"clip"), k30);
  const KvStream opacity = layer.GetStream(KVGP_LayerStream_OPACITY);
  const KvKeyframe k = opacity.InsertKeyframe(KVGP_TimeMode_COMP, KVGP_Time{1, 1});
  k.SetTemporalEase(0, KVGP_KeyframeEase{2.0, 0.5}, KVGP_KeyframeEase{0.0, 1.0});
  TVM::TemporalEase in, out;
  k.GetTemporalEase(0, in, out);
  EXPECT_EQ(in.GetInfluence(), 0.5);
  EXPECT_EQ(out.GetInfluence(), 1.0);
  // Influence is accepted up to 1.0, as set above; 1.5 is past the whole and the host refuses it.
  EXPECT_THROW(k.SetTemporalEase(0, KVGP_KeyframeEase{0.0, 1.5}, KVGP_KeyframeEase{0.0, 0.5}), HostErrorCode);
  EXPECT_EQ(k.GetTime(KVGP_TimeMode_COMP, k30).GetTicks(), 254016000000LL);
}

TEST_F(KvWrappersTest, SourceItemFallsBackToTheItemWithTheSourceID) {
  const KvItem clip = MakeFootage(u"clip");
  const KvLayer layer = MakeComp().AddLayer(clip, k30);
  EXPECT_EQ(layer.GetSourceItem(), clip);
  EXPECT_EQ(layer.GetSourceItemID(), clip.GetID());
}

TEST_F(KvWrappersTest, AnInjectedHostErrorIsThrownUnchanged) {
  const KvItem clip = MakeFootage(u"clip");
  // Makes the very next host call fail with code 77, which the wrapper must pass on as it is.
  host().FailNthCall(1, 77);
  try {
    clip.GetName();
    ADD_FAILURE() << "no error";
  } catch (HostErrorCode code) {
    EXPECT_EQ(code, 77);
  }
  host().FailProcedure("Item.GetItemFlags", 31);
  EXPECT_THROW(clip.HasProxy(), HostErrorCode);
  EXPECT_EQ(KvItem().GetFlags(), 0);  // a null item asks nothing
}

TEST_F(KvWrappersTest, MemoryHandlesAreFreedAndReadWithinTheirSize) {
  // Six bytes, three little-endian UTF-16 units without a terminating zero. The reader must stop
  // at the handle's size, or it would run past the end looking for one.
  const std::vector<uint8_t> unterminated = {'a', 0, 'b', 0, 'c', 0};
  {
    const KvMemHandle h(kvhost::MakeMemHandle("text", unterminated));
    EXPECT_EQ(h.ToUTF16(), u"abc");
  }
  EXPECT_EQ(kvhost::LiveMemHandleCount(), 0u);
  EXPECT_EQ(KvMemHandle().ToUTF16(), u"");
}

}  // namespace
