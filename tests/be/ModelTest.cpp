// Behaviour of the model objects: property sets, actions, identity, cycles.
#include <gtest/gtest.h>

#include <algorithm>

#include "ML/ConformUtils.h"
#include "ML/Markers.h"
#include "TestProjects.h"

using namespace betest;
using qelcore::ImmutableString;

namespace {

// Drives the model objects through their public interfaces and checks what each call answers and
// what it leaves behind. Changes are mostly made in two steps: an object creates an action, and an
// executor, or the action's own Do, carries it out and answers a result that is negative on
// refusal. The refusal tests then look at the model again to see that it is unchanged. The
// listener here collects the keys of read-only warnings, which reach it when pending messages are
// processed.
class WarningListener : public VRT::Listener {
public:
  std::vector<ImmutableString> keys;

protected:
  void OnMessage(const VRT::Message& m) override {
    // The cast below is valid for this one message type only, so the type is compared first and
    // other messages are passed over.
    if (m.GetType() == BE::OverrideReadOnlyPropertyWarningMessage::GetMessageID())
      keys.push_back(static_cast<const BE::OverrideReadOnlyPropertyWarningMessage&>(m).GetKey());
  }
};

// Gives a new 640 by 480 sequence at 30 frames per second with stereo sound at 48 kHz. The cycle
// test relies on its video group having no tracks at the start.
BE::ISequenceRef NewSequence(const std::u16string& name) {
  return BE::SequenceFactory::CreateSequence(name, qelmediatypes::kFrameRate_Video30, {0, 0, 640, 480}, {1, 1}, 0,
                                             BE::kAudioSampleDuration48k, TVM::AudioChannelType::kStereo);
}

}  // namespace

TEST(PropertySet, TypedValuesAndDefaults) {
  BE::IPropertySetRef prefs(BE::GetBackend());
  ASSERT_TRUE(prefs) << "the backend offers the preferences";
  const ImmutableString key("Test.Typed");
  struct Row {
    BE::PropertyValue value;
    BE::ParamValueType type;
  };
  // One value for each property type. INT64_MIN shows that the full 64-bit range is kept, and \xE9
  // that text outside ASCII is.
  const Row rows[] = {{BE::PropertyValue::Int32(-5), BE::kParamValueType_Int32},
                      {BE::PropertyValue::UInt32(150), BE::kParamValueType_UInt32},
                      {BE::PropertyValue::Int64(INT64_MIN), BE::kParamValueType_Int64},
                      {BE::PropertyValue::String(u"t\xE9xt"), BE::kParamValueType_String},
                      {BE::PropertyValue::Guid(qelcore::Guid::FromString("9678AF98-A7B7-4bdb-B477-7AC9C8DF4A4E")), BE::kParamValueType_Guid}};
  // The rows share one key, so each write after the first also replaces a value of another type.
  // The last row leaves a GUID under the key, and the reads after the loop depend on that.
  for (const Row& r : rows) {
    ASSERT_EQ(prefs->SetValue(key, r.value, false), BE::kSuccess);
    auto got = prefs->GetValue(key);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->GetType(), r.type);
    EXPECT_EQ(*got, r.value);
  }
  // Starts as true, so the false expected below must have been written by the call.
  bool found = true;
  EXPECT_EQ(BE::GetUInt32Property(prefs, ImmutableString("Test.Absent"), 999, &found), 999u);
  EXPECT_FALSE(found);
  // The key holds a GUID here, so reading it as an unsigned number gives the default 1.
  EXPECT_EQ(BE::GetUInt32Property(prefs, key, 1, &found), 1u) << "a value of another type reads as the default";
  EXPECT_FALSE(found);
  EXPECT_EQ(BE::GetStringProperty(prefs, key, "x"), "x");
}

TEST(PropertySet, ReadOnlyWriteIsRefusedAndWarned) {
  BE::IPropertySetRef prefs(BE::GetBackend());
  WarningListener listener;
  // The listener is a local object passed by address, so it is removed again at the end of the
  // test.
  VRT::StationUtils::AddListener(prefs->GetStationName(), &listener);
  // Writes 5 first, so that the refused write of 150 can be told from one that went through.
  prefs->SetValue(BE::kPrefsStillImagesDuration, BE::PropertyValue::UInt32(5), false);
  prefs->SetReadOnly(BE::kPrefsStillImagesDuration, true);
  EXPECT_TRUE(prefs->IsReadOnly(BE::kPrefsStillImagesDuration));
  EXPECT_EQ(prefs->SetValue(BE::kPrefsStillImagesDuration, BE::PropertyValue::UInt32(150), false), BE::kErrorReadOnlyProperty);
  EXPECT_EQ(BE::GetUInt32Property(prefs, BE::kPrefsStillImagesDuration, 0), 5u);
  EXPECT_TRUE(listener.keys.empty()) << "the warning is posted, not sent";
  // Delivers the posted warning. Before this call the listener has seen nothing, so the count
  // checked next belongs to the one refused write.
  VRT::ProcessPendingMessages();
  ASSERT_EQ(listener.keys.size(), 1u);
  EXPECT_EQ(listener.keys[0], BE::kPrefsStillImagesDuration);
  prefs->SetReadOnly(BE::kPrefsStillImagesDuration, false);
  // The same write as the refused one succeeds once the flag is cleared, so the flag alone stood
  // in its way.
  EXPECT_EQ(prefs->SetValue(BE::kPrefsStillImagesDuration, BE::PropertyValue::UInt32(150), false), BE::kSuccess);
  VRT::StationUtils::RemoveListener(prefs->GetStationName(), &listener);
}

TEST(Model, ActionsRunInCallOrder) {
  BE::ISequenceRef s = NewSequence(u"S");
  BE::IActionExecutorRef exec(s);
  BE::IMarkerRef m = BE::MarkerFactory::CreateMarker(u"a", 0, 0, u"", u"Comment");
  BE::IActionRef first = m->CreateSetNameAction(u"first");
  BE::IActionRef second = m->CreateSetNameAction(u"second");
  EXPECT_EQ(m->GetName(), u"a") << "making an action changes nothing";
  // Runs the actions in the reverse of the order they were made in. The name ends as "first"
  // because that action ran last; if creation order counted, it would be "second".
  exec->Execute(second);
  exec->Execute(first);
  EXPECT_EQ(m->GetName(), u"first");
  // An empty action is answered with a negative result and does not throw.
  EXPECT_LT(exec->Execute({}), 0);
}

TEST(Model, InterfacesFollowTheObjectKind) {
  BE::IProjectItemRef bin = BE::ProjectItemFactory::CreateBinProjectItem(u"B");
  // Converting a reference to an interface the object does not offer gives an empty reference,
  // which tests as false. The conversion itself does not throw; the last line of this test shows
  // that calling through the empty reference does.
  EXPECT_TRUE(BE::IBinRef(bin));
  EXPECT_FALSE(BE::IClipProjectItemRef(bin));
  BE::IMasterClipRef mc = BE::MasterClipFactory::CreateMasterClip({MakeMedia(u"/a.mov", false)});
  BE::IProjectItemRef clip = BE::ProjectItemFactory::CreateClipProjectItem(mc);
  EXPECT_FALSE(BE::IBinRef(clip));
  EXPECT_EQ(BE::IClipProjectItemRef(clip)->GetMasterClip(), mc);
  EXPECT_FALSE(mc->CreateAudioChildClip(0, BE::kAudioSampleDuration48k)) << "no audio in the media";
  BE::IChildClipRef v1 = mc->CreateVideoChildClip(0), v2 = mc->CreateVideoChildClip(0);
  EXPECT_NE(v1, v2) << "a fresh child clip per call";
  EXPECT_EQ(v1->GetMasterClip(), v2->GetMasterClip());
  // Unlike the child clips, the master clip's own clip is the same object at each call.
  EXPECT_EQ(mc->GetClip(BE::kMediaType_Video), mc->GetClip(BE::kMediaType_Video));
  BE::ITrackItemRef transition = BE::TrackItemFactory::CreateTransitionTrackItem(ImmutableString("X"), u"X", BE::kMediaType_Video, 0, 1, 0);
  EXPECT_FALSE(BE::IClipTrackItemRef(transition));
  EXPECT_FALSE(VRT::InterfaceRef<BE::IFrameGeometry>(NewSequence(u"S")->GetTrackGroup(BE::kMediaType_Audio)));
  EXPECT_TRUE(VRT::InterfaceRef<BE::IFrameGeometry>(NewSequence(u"S")->GetTrackGroup(BE::kMediaType_Video)));
  EXPECT_THROW(BE::IBinRef(clip)->GetItemCount(), VRT::NullInterfaceException);
}

TEST(Model, SequenceCannotContainItself) {
  BE::ISequenceRef a = NewSequence(u"A"), b = NewSequence(u"B");
  BE::IMasterClipRef ma = BE::MasterClipFactory::CreateMasterClip(a), mb = BE::MasterClipFactory::CreateMasterClip(b);
  // Wraps one master clip in a video track item and adds it to a sequence through that sequence's
  // own executor, so the result returned is the one the action gave.
  auto place = [](const BE::ISequenceRef& into, const BE::IMasterClipRef& what) {
    BE::ITrackItemSelectionRef sel = BE::TrackItemSelectionFactory::CreateSelection();
    sel->Add(BE::ITrackItemRef(BE::TrackItemFactory::CreateClipTrackItem(what->CreateVideoChildClip(0), {}, {}, 0)));
    return BE::IActionExecutorRef(into)->Execute(into->CreateAddTrackItemsAction(sel));
  };
  EXPECT_EQ(place(a, mb), BE::kSuccess);
  // After the line above, A contains B. Putting A into B would close the loop A, B, A, so the
  // check has to follow nested sequences and not only compare the two ends.
  EXPECT_EQ(place(b, ma), BE::kErrorCyclicReference);
  EXPECT_EQ(place(a, ma), BE::kErrorCyclicReference);
  // B started without tracks, so zero shows that the refusal left none behind.
  EXPECT_EQ(b->GetTrackGroup(BE::kMediaType_Video)->GetTrackCount(), 0u) << "a refused action changes nothing";
}

TEST(Model, AClipsDurationIsTheLengthOfItsWholeSource) {
  // Marks a media without a picture. It cannot be 0 or a small negative number, because the rows
  // further down pass those as real video durations.
  constexpr int64_t kNoVideo = INT64_MIN;
  // Builds a media from a video duration, a list of audio durations and a still flag. Each entry
  // of the list becomes one 48 kHz stream, in the order given.
  auto media = [](int64_t video, std::vector<int64_t> audio, bool still = false) {
    BE::MediaFactory::MediaDescription d;
    d.path = u"/m.mov";
    d.still = still;
    d.hasVideo = video != kNoVideo;
    d.video.frameRect = {0, 0, 640, 480};
    d.video.duration = video;
    for (int64_t a : audio) {
      BE::MediaFactory::OfflineAudioStreamInfo s;
      s.sampleDuration = BE::kAudioSampleDuration48k;
      s.duration = a;
      d.audio.push_back(s);
    }
    return BE::MediaFactory::CreateMedia(d);
  };
  // A picture of 8 s with a sound of 6 s, and a second media with two more sounds.
  BE::IMasterClipRef mc = BE::MasterClipFactory::CreateMasterClip({media(Sec(8), {Sec(6)}), media(kNoVideo, {Sec(3), Sec(2)})});
  BE::IChildClipRef video = mc->CreateVideoChildClip(0);
  BE::IClipRef k = video->GetClip();
  EXPECT_EQ(k->GetDuration(0), Sec(8));
  BE::IActionExecutorRef exec(mc);
  betest::Run(exec, k->CreateSetInPointAction(Sec(1)));
  betest::Run(exec, k->CreateSetOutPointAction(Sec(4)));
  // With in at 1 s, out at 4 s and half speed, the used part is 3 s long and would play for 6 s.
  // The duration has to stay at 8 s, so it can come from none of these settings.
  betest::Run(exec, k->CreateSetSpeedAction(0.5));
  EXPECT_EQ(k->GetDuration(0), Sec(8)) << "in, out and speed leave the source as it is";
  EXPECT_EQ(mc->CreateAudioChildClip(0, BE::kAudioSampleDuration48k)->GetClip()->GetDuration(0), Sec(6));
  EXPECT_EQ(mc->GetClip(BE::kMediaType_Audio, 0)->GetDuration(0), Sec(6));
  // The first media has one stream (index 0, 6 s) and the second has two (index 1, 3 s, and index
  // 2, 2 s), so index 2 is the last one.
  EXPECT_EQ(mc->GetClip(BE::kMediaType_Audio, 2)->GetDuration(0), Sec(2)) << "audio streams count over the media in order";
  EXPECT_EQ(mc->GetClip(BE::kMediaType_Audio, 3)->GetDuration(0), 0) << "no such stream";

  struct Row {
    const char* what;
    BE::IMediaRef media;
  };
  // Each of these has a picture but no usable length, and the expected duration is 0. The still
  // image is given 5 s to show that its stated duration is not used.
  const Row none[] = {{"a still image", media(Sec(5), {}, true)}, {"a media without a duration", media(0, {})},
                      {"a negative duration", media(-Sec(1), {})}};
  for (const Row& r : none) {
    SCOPED_TRACE(r.what);
    BE::IMasterClipRef m = BE::MasterClipFactory::CreateMasterClip({r.media});
    BE::IChildClipRef c = m->CreateVideoChildClip(0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetClip()->GetDuration(0), 0);
  }

  // A clip of a sequence: the sequence's duration, whatever the clip's in and out.
  BE::ISequenceRef seq = NewSequence(u"S");
  BE::ITrackItemSelectionRef sel = BE::TrackItemSelectionFactory::CreateSelection();
  sel->Add(BE::ITrackItemRef(BE::TrackItemFactory::CreateClipTrackItem(video, {}, {}, 0)));
  betest::Run(BE::IActionExecutorRef(seq), seq->CreateAddTrackItemsAction(sel));
  BE::IMasterClipRef nested = BE::MasterClipFactory::CreateMasterClip(seq);
  // Guards the comparisons below: with an empty sequence they would pass as 0 against 0.
  ASSERT_GT(seq->GetDuration(), 0);
  EXPECT_EQ(nested->CreateVideoChildClip(0)->GetClip()->GetDuration(0), seq->GetDuration());
  // Only a video item was placed, yet the audio clip also reports the length of the whole
  // sequence.
  EXPECT_EQ(nested->GetClip(BE::kMediaType_Audio)->GetDuration(0), seq->GetDuration());

  // A child clip's clip keeps its master clip; a master clip's own clip outlives it with no source.
  video = {};
  mc = {};
  EXPECT_EQ(k->GetDuration(0), Sec(8));
  BE::IMasterClipRef gone = BE::MasterClipFactory::CreateMasterClip({media(Sec(8), {})});
  BE::IClipRef own = gone->GetClip(BE::kMediaType_Video);
  EXPECT_EQ(own->GetDuration(0), Sec(8));
  gone = {};
  EXPECT_EQ(own->GetDuration(0), 0);
}

TEST(Model, BinCannotGoInsideItself) {
  BE::IProjectRef p = BE::GetBackend()->CreateProject(u"P", {});
  BE::IProjectItemRef outer = BE::ProjectItemFactory::CreateBinProjectItem(u"outer");
  BE::IProjectItemRef inner = BE::ProjectItemFactory::CreateBinProjectItem(u"inner");
  BE::IActionExecutorRef exec(p);
  // Adds one item to a bin through the project's executor. The same action serves for a new item
  // and for one that already sits in another bin, which it moves.
  auto add = [&](const BE::IProjectItemRef& item, const BE::IProjectItemRef& into) {
    BE::IProjectItemSelectionRef sel = VRT::CreateClassInstanceRef<BE::IProjectItemSelection>(BE::kProjectItemSelectionClassID);
    sel->Add(item);
    return exec->Execute(p->CreateAddItemsAction(sel, BE::IBinRef(into)));
  };
  EXPECT_EQ(add(outer, p->GetRootItem()), BE::kSuccess);
  EXPECT_EQ(add(inner, outer), BE::kSuccess);
  // The tree is now root, outer, inner. Moving outer into inner would cut both off from the root
  // and make each the parent of the other.
  EXPECT_EQ(add(outer, inner), BE::kErrorCyclicReference);
  EXPECT_EQ(inner->GetParent(), outer);
  EXPECT_EQ(add(inner, p->GetRootItem()), BE::kSuccess) << "moving takes the item out of its old bin";
  EXPECT_EQ(BE::IBinRef(outer)->GetItemCount(), 0u);
  EXPECT_EQ(BE::IBinRef(p->GetRootItem())->GetItemCount(), 2u);
}

TEST(Model, KeyframesStayInTimeOrderAndTyped) {
  BE::IComponentRef c = BE::ComponentFactory::CreateOfflineVideoFilterComponent(ImmutableString("F"), 2, {{BE::kParamValueType_Float, false}});
  BE::IParameterRef p = c->GetParam(0);
  EXPECT_FALSE(c->GetParam(1));
  EXPECT_FALSE(c->GetParam(-1));
  // The times arrive out of order and 3 comes twice. Three keys remain, at 1, 3 and 5, so the
  // second key at 3 does not stand beside the first.
  for (int64_t t : {5, 1, 3, 3}) {
    TVM::Keyframe<float> k;
    k.time = qelmediatypes::TickTime(t);
    k.value = static_cast<float>(t);
    EXPECT_EQ(p->CreateAddKeyframeAction(TVM::ToAnyKeyframe(k))->Do(), BE::kSuccess) << "a constant parameter takes keyframes";
  }
  TVM::Keyframe<int32_t> wrong;
  // The parameter holds floats, so a key with an integer value is refused and the count below
  // stays at three.
  EXPECT_LT(p->CreateAddKeyframeAction(TVM::ToAnyKeyframe(wrong))->Do(), 0);
  auto keys = p->GetKeyframes();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].time.GetTicks(), 1);
  EXPECT_EQ(keys[2].time.GetTicks(), 5);
  TVM::Keyframe<float> at;
  EXPECT_TRUE(BE::GetKeyframeAt(p, qelmediatypes::TickTime(3), at));
  // Finds a key at exactly this time only: 4 lies between the keys at 3 and 5, and nothing is
  // interpolated.
  EXPECT_FALSE(BE::GetKeyframeAt(p, qelmediatypes::TickTime(4), at));
  // Of the keys at 1, 3 and 5, only the one at 3 lies between 2 and 4.
  EXPECT_EQ(p->GetKeyframes(2, 4).size(), 1u);
}

TEST(Model, SettingsDefaults) {
  BE::IProjectSettingsRef s = VRT::CreateClassInstanceRef<BE::IProjectSettings>(BE::kProjectSettingsClassID);
  ASSERT_TRUE(s);
  // A second has 254016000000 ticks, and divided by 48000 that gives 5292000.
  EXPECT_EQ(s->GetAudioSampleDuration(), 5292000) << "48 kHz";
  EXPECT_EQ(s->GetAudioChannelType(), TVM::AudioChannelType::kStereo);
  EXPECT_FALSE(s->GetCaptureSettings());
  EXPECT_TRUE(VRT::CreateClassInstanceRef<BE::IFieldSettings>(BE::kFieldSettingsClassID));
}

TEST(Model, ColourPackingTable) {
  struct Row {
    float a, r, g, b;
    TVM::PackedColor packed;
  };
  // Each channel from 0 to 255 is widened to 16 bits by a factor of 257, with alpha highest and
  // blue lowest: 255 becomes FFFF and 51 becomes 3333. Values outside the range are clamped first,
  // so -1 packs as 0 and 300 as FFFF.
  const Row rows[] = {{255, 255, 255, 255, 0xFFFFFFFFFFFFFFFFull}, {0, 0, 0, 0, 0}, {255, 0, 0, 51, 0xFFFF000000003333ull},
                      {-1, 300, 0, 0, 0x0000FFFF00000000ull}};
  for (const Row& r : rows) {
    EXPECT_EQ(BE::ConvertValueToColorParameter(r.a, r.r, r.g, r.b), r.packed);
    float a, rr, g, b;
    BE::ConvertColorParameterToValue(r.packed, a, rr, g, b);
    EXPECT_FLOAT_EQ(a, std::clamp(r.a, 0.0f, 255.0f));
  }
}

TEST(Model, MarkerLibraryOnEmptyMarker) {
  EXPECT_EQ(ML::GetMarkerTextName({}), u"");
  EXPECT_FALSE(ML::IsChapterMarker({}));
  EXPECT_LT(ML::CreateSetIsChapterMarkerAction({}, true)->Do(), 0);
  EXPECT_FALSE(ML::ConformUtils::NeedsConform({}, false, {}));
  // Forces the answer true for one call. The first query below uses it up and the second is back
  // to false, so nothing carries over into other tests.
  ML::ConformUtils::SetNeedsConformForTesting(true, 1);
  EXPECT_TRUE(ML::ConformUtils::NeedsConform({}, false, {}));
  EXPECT_FALSE(ML::ConformUtils::NeedsConform({}, false, {}));
}
