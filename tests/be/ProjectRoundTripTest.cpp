// Projects built through the factories and actions survive a save and load,
// and a copy through exchange XML, unchanged.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ML/Markers.h"
#include "TVM/Interpolation.h"
#include "TestProjects.h"
#include "qelcore/utility/TextConversion.h"

using namespace betest;
using qelcore::ImmutableString;
using qelmediatypes::TickTime;

namespace {

// The reader checks this name: ExchangeXmlCopiesTheProject asks for another one and gets
// kErrorWrongExchange. The hand-written text in AClipWithoutAnOutPointReadsBackAsWritten spells
// the same name out in its exchange attribute, and the .tdexchange examples are read with it, so a
// new value here has to go into those as well.
const ImmutableString kExchange = ImmutableString::Static("TandrelKovaneExchange");

BE::ParameterDescription Param(uint32_t type) {
  BE::ParameterDescription d;
  d.valueType = type;
  return d;
}

// Builds a filter whose seven parameters are told apart by index alone: LoadedModelReadsAsBuilt
// reads 0, 1 and 2 again by number, so a change of order in the signature has to be followed
// there. The flag in the signature is true for exactly the four parameters that get keyframes
// below: 0, 1, 3 and 6.
BE::IComponentRef MakeEffect() {
  using BE::OfflineComponentParam;
  const std::vector<OfflineComponentParam> signature = {
      {BE::kParamValueType_Float, true}, {BE::kParamValueType_Point, true},      {BE::kParamValueType_UInt64, false},
      {BE::kParamValueType_Bool, true},  {BE::kParamValueType_BinaryData, false}, {BE::kParamValueType_Int32, false},
      {BE::kParamValueType_Double, true}};
  BE::IComponentRef c = BE::ComponentFactory::CreateOfflineVideoFilterComponent(ImmutableString("KV.NVLR Gaussian Blur 2"), 2, signature);
  EXPECT_TRUE(c->GetParam(0)->SetStartValue(12.5f));
  // The components go in as alpha, red, green, blue. The reading test unpacks them in the same
  // order and expects 51 for blue, a value no other component has, so a swapped order shows.
  EXPECT_TRUE(c->GetParam(2)->SetStartValue(BE::ConvertValueToColorParameter(255, 255, 0, 51)));
  // The zero byte, 0xFF and the two markup characters cannot all stand as raw text in XML, so the
  // writer has to encode the blob. The length is passed with it because the zero at the front
  // would end a C string at once.
  const uint8_t blob[] = {0, 1, 2, 0xFF, '<', '&'};
  EXPECT_TRUE(c->GetParam(4)->SetStartValue(TVM::BinaryData(blob, sizeof blob)));
  EXPECT_TRUE(c->GetParam(5)->SetStartValue(int32_t{-7}));
  EXPECT_FALSE(c->GetParam(5)->SetStartValue(1.0f)) << "a value of another type is refused";

  // The key at 1 s is added before the key at 0 s, yet the loaded parameter is expected to list
  // the one at 0 s first: keys are kept by time, not in the order they were added.
  TVM::Keyframe<float> f;
  f.time = TickTime(Sec(1));
  f.value = 3.0f;
  f.interpolation = TVM::kInterpolation_Bezier;
  f.temporalMode = TVM::kTemporalMode_Continuous;
  f.inEase = TVM::TemporalEase(1.5, 0.25);
  f.outEase = TVM::TemporalEase(-2.0, 0.75);
  EXPECT_EQ(c->GetParam(0)->CreateAddKeyframeAction(TVM::ToAnyKeyframe(f))->Do(), BE::kSuccess);
  // The same record is used again, so this second key still carries the eases and temporal mode
  // set for the first. Only time, value and interpolation differ.
  f.time = TickTime(0);
  f.value = 0.1f;
  f.interpolation = TVM::kInterpolation_Hold;
  EXPECT_EQ(c->GetParam(0)->CreateAddKeyframeAction(TVM::ToAnyKeyframe(f))->Do(), BE::kSuccess);

  TVM::PointKeyframe p;
  p.time = TickTime(Sec(2));
  p.value = {10.25, -3.5};
  p.spatialInterpolation = TVM::kSpatialInterpolation_Bezier;
  p.spatialMode = TVM::kSpatialMode_AutoBezier;
  p.inTangent = {1, 2};
  p.outTangent = {-1, -2};
  EXPECT_EQ(c->GetParam(1)->CreateAddKeyframeAction(TVM::ToAnyKeyframe(p))->Do(), BE::kSuccess);
  TVM::Keyframe<bool> b;
  b.value = true;
  EXPECT_EQ(c->GetParam(3)->CreateAddKeyframeAction(TVM::ToAnyKeyframe(b))->Do(), BE::kSuccess);
  TVM::Keyframe<double> d;
  // One third needs sixteen significant digits in decimal to read back as the same double, which
  // makes it a harder value to write than the round numbers used elsewhere.
  d.value = 1.0 / 3.0;
  EXPECT_EQ(c->GetParam(6)->CreateAddKeyframeAction(TVM::ToAnyKeyframe(d))->Do(), BE::kSuccess);
  EXPECT_TRUE(BE::ComponentFactory::AddMask(c, ImmutableString("Mask"), {Param(BE::kParamValueType_BinaryData), Param(BE::kParamValueType_Bool)}));
  return c;
}

/// A project like the exporter builds: bins, footage with proxy, a nested
/// sequence, linked video and audio, effects with keyframes, markers, properties.
BE::IProjectRef BuildProject() {
  BE::IProjectSettingsRef settings = VRT::CreateClassInstanceRef<BE::IProjectSettings>(BE::kProjectSettingsClassID);
  EXPECT_TRUE(settings);
  settings->GetVideoSettings()->SetFrameRect({0, 0, 1280, 720});
  settings->SetEditingMode(qelcore::Guid::FromString("76A0F529-A7F6-4c16-9B68-59F8B6F61EFF"));
  BE::ICaptureSettingsRef capture = VRT::CreateClassInstanceRef<BE::ICaptureSettings>(BE::kCaptureSettingsClassID);
  capture->SetCaptureFormat(qelcore::Guid::FromString("DE3875DB-8246-46c9-AF7C-F3F5305C4873"));
  settings->SetCaptureSettings(capture);
  BE::IFieldSettingsRef field = settings->GetFieldSettings();
  field->SetFieldType(1);
  settings->SetFieldSettings(field);

  // The name holds the characters XML treats as markup, so it has to be escaped on writing and
  // unescaped on reading. SavedProjectLoadsBackEqual compares the loaded name with this exact
  // text.
  BE::IProjectRef project = BE::GetBackend()->CreateProject(u"Round <Trip> & \"more\"", settings);
  BE::IActionExecutorRef exec(project);
  BE::IPropertySetRef props(project);
  EXPECT_EQ(props->SetValue(ImmutableString("WQ.Project.ApplicationID"), BE::PropertyValue::String(u"Ondo"), true), BE::kSuccess);
  // GetUInt32Property is later asked for this with 1 as its fallback, so getting 7 proves the
  // property was stored. Keep the two numbers different.
  EXPECT_EQ(props->SetValue(ImmutableString("CopyPasteSequenceID"), BE::PropertyValue::UInt32(7), true), BE::kSuccess);

  // Bins.
  BE::IProjectItemRef bin = BE::ProjectItemFactory::CreateBinProjectItem(u"Footage \xD800 bin");  // an unpaired surrogate
  BE::IProjectItemSelectionRef sel = VRT::CreateClassInstanceRef<BE::IProjectItemSelection>(BE::kProjectItemSelectionClassID);
  sel->Add(bin);
  // The bin has to go into the root before the sequences do. The reading test finds the items by
  // position: the bin at 0, Inner at 1 and Outer at 2.
  Run(exec, project->CreateAddItemsAction(sel, BE::IBinRef(project->GetRootItem()), 1));

  // Footage with a proxy.
  BE::IMasterClipRef clip = BE::MasterClipFactory::CreateMasterClip({MakeMedia(u"/media/a<b>.mov", true)});
  // Starts as a negative value, which the failure checks in these tests treat as an error, so the
  // comparison below passes only if the call really wrote its result.
  BE::Result attach = -1;
  BE::IActionRef proxy = BE::ProxyUtils::CreateAttachProxyAction(clip, {MakeMedia(u"/media/proxy.mov", false)}, attach);
  EXPECT_EQ(attach, BE::kSuccess);
  Run(exec, proxy);
  Run(BE::IActionExecutorRef(clip), clip->CreateSetAdjustmentAction(true));
  BE::IProjectItemRef clipItem = BE::ProjectItemFactory::CreateClipProjectItem(clip);
  BE::IPropertySetRef(clipItem)->SetValue(ImmutableString("Column.PropertyText.Comment"), BE::PropertyValue::String(u"note"), true);
  // A new selection is needed here: the old one still holds the bin, and adding it to the bin
  // would offer the bin as its own child along with the clip.
  sel = VRT::CreateClassInstanceRef<BE::IProjectItemSelection>(BE::kProjectItemSelectionClassID);
  sel->Add(clipItem);
  Run(exec, project->CreateAddItemsAction(sel, BE::IBinRef(bin), 1));

  // Makes a sequence, gives it a video and an audio track, wraps it in a master clip and puts that
  // into the project root. The pair hands back both because later steps need the sequence as
  // executor for its edits and the master clip to nest it in another sequence.
  auto makeSequence = [&](const std::u16string& name) {
    BE::ISequenceRef s = BE::SequenceFactory::CreateSequence(name, qelmediatypes::kFrameRate_Video30, {0, 0, 1280, 720}, {1, 1}, 0,
                                                             BE::kAudioSampleDuration48k, TVM::AudioChannelType::kStereo);
    BE::IActionExecutorRef se(s);
    Run(se, s->CreateAddTrackAction(BE::TrackFactory::CreateVideoClipTrack(qelmediatypes::kFrameRate_Video30)));
    Run(se, s->CreateAddTrackAction(BE::TrackFactory::CreateAudioClipTrack(TVM::AudioChannelType::kStereo, 32, BE::kAudioSampleDuration48k)));
    // An hour as a 64-bit tick count. The reading test asks for it with 0 as fallback, so a value
    // lost on the way cannot pass for the stored one.
    BE::IPropertySetRef(s)->SetValue(ImmutableString("WQ.ZeroPoint"), BE::PropertyValue::Int64(Sec(3600)), true);
    BE::IPropertySetRef(s)->SetValue(ImmutableString("KVCompID"), BE::PropertyValue::Int32(-3), true);
    BE::IMasterClipRef mc = BE::MasterClipFactory::CreateMasterClip(s);
    BE::IProjectItemSelectionRef ps = VRT::CreateClassInstanceRef<BE::IProjectItemSelection>(BE::kProjectItemSelectionClassID);
    ps->Add(BE::ProjectItemFactory::CreateClipProjectItem(mc));
    Run(exec, project->CreateAddItemsAction(ps, BE::IBinRef(project->GetRootItem()), 1));
    return std::make_pair(s, mc);
  };
  // The order of these two calls decides the root positions the reading test uses, 1 for Inner and
  // 2 for Outer.
  auto [inner, innerClip] = makeSequence(u"Inner");
  auto [outer, outerClip] = makeSequence(u"Outer");

  // Linked video and audio of the footage on the inner sequence, with an effect and a marker.
  BE::ITrackItemSelectionRef items = BE::TrackItemSelectionFactory::CreateSelection();
  BE::IChildClipRef v = clip->CreateVideoChildClip(0);
  // The clip is trimmed, reversed and sped up before its track item is in a track. The actions run
  // through the executor of the sequence that will receive it.
  Run(BE::IActionExecutorRef(inner), v->GetClip()->CreateSetInPointAction(Sec(1)));
  Run(BE::IActionExecutorRef(inner), v->GetClip()->CreateSetOutPointAction(Sec(4)));
  Run(BE::IActionExecutorRef(inner), v->GetClip()->CreateSetReverseAction(true));
  BE::IClipTrackItemRef vi = BE::TrackItemFactory::CreateClipTrackItem(v, qelmediatypes::kFrameRate_Video30, {}, 0);
  BE::ITrackItemRef vt(vi);
  Run(BE::IActionExecutorRef(inner), vt->CreateSetStartAction(Sec(2)));
  Run(BE::IActionExecutorRef(inner), vt->CreateSetEndAction(Sec(5)));
  // The speed must leave the other times alone. The source range from 1 s to 4 s is 3 s long and
  // the item from 2 s to 5 s is also 3 s, although the speed is 2. The reading test expects all
  // five values back as set here, so none may be worked out again from the others.
  Run(BE::IActionExecutorRef(inner), vi->CreateSetSpeedAction(2.0));
  Run(BE::IActionExecutorRef(inner), vi->CreateSetDisabledAction(true));
  BE::IComponentChainRef chain = Chain(vt);
  Run(BE::IActionExecutorRef(inner), chain->CreateAddComponentAction(MakeEffect()));
  // The marker is created without a name and gets its text name from the next action. It then goes
  // into the marker collection of the clip, not of the sequence, and the reading test looks for it
  // there.
  BE::IMarkerRef m = BE::MarkerFactory::CreateMarker(u"", Sec(1), Sec(0.5), u"clip note", u"Comment");
  Run(BE::IActionExecutorRef(inner), ML::CreateSetMarkerTextNameAction(m, u"Mark & sweep"));
  Run(BE::IActionExecutorRef(inner), Markers(v->GetClip())->CreateAddMarkerAction(m));
  items->Add(vt);
  BE::IChildClipRef a = clip->CreateAudioChildClip(0, BE::kAudioSampleDuration48k);
  // The last argument is the track index. Only one audio track was added above, so index 2 makes
  // the sequence add the missing tracks when the item goes in, and the loaded audio group is
  // expected to have three.
  BE::ITrackItemRef at(BE::TrackItemFactory::CreateClipTrackItem(a, qelmediatypes::FrameRate(BE::kAudioSampleDuration48k), {}, 2));
  Run(BE::IActionExecutorRef(inner), at->CreateSetStartAction(Sec(2)));
  items->Add(at);
  // Video and audio go in together through one action. The loaded model must report them as one
  // link group of two items.
  Run(BE::IActionExecutorRef(inner),
      inner->CreateAddTrackItemsAction(items, {}, 0, 0, false, false, false, BE::kMediaType_Video, false));

  // The inner sequence nested in the outer, with a transition and sequence markers.
  items = BE::TrackItemSelectionFactory::CreateSelection();
  BE::IChildClipRef n = innerClip->CreateVideoChildClip(0);
  BE::ITrackItemRef nt(BE::TrackItemFactory::CreateClipTrackItem(n, qelmediatypes::kFrameRate_Video30, {}, 1));
  items->Add(nt);
  // Goes in together with the nested clip. The reading test does not look for it in the track but
  // asks the nested clip for its head transition, and expects the end fraction of 0.5 given here.
  items->Add(BE::TrackItemFactory::CreateTransitionTrackItem(ImmutableString("Cross Dissolve"), u"Dissolve", BE::kMediaType_Video, 0,
                                                             Sec(1), 1, 0.0f, 0.5f));
  Run(BE::IActionExecutorRef(outer), outer->CreateAddTrackItemsAction(items));
  BE::IMarkerCollectionRef markers = Markers(outer);
  // The three sequence markers are added at 3 s, 1 s and 2 s on purpose. The loaded collection
  // must give them as link, cue, chapter, so insertion order and time order cannot be confused.
  BE::IMarkerRef chapter = BE::MarkerFactory::CreateMarker(u"Chapter 1", Sec(3), 0, u"", u"Chapter");
  Run(BE::IActionExecutorRef(outer), ML::CreateSetIsChapterMarkerAction(chapter, true));
  Run(BE::IActionExecutorRef(outer), markers->CreateAddMarkerAction(chapter));
  BE::IMarkerRef link = BE::MarkerFactory::CreateMarker(u"Link", Sec(1), 0, u"", u"WebLink");
  Run(BE::IActionExecutorRef(outer), ML::CreateEnableWebLinkMarkerAction(link, true));
  // The address contains an ampersand, which must be escaped in the file and come back as a single
  // character.
  Run(BE::IActionExecutorRef(outer), ML::CreateSetWebLinkMarkerDataAction(link, u"https://example.org/?a=1&b=2", u"_top"));
  Run(BE::IActionExecutorRef(outer), markers->CreateAddMarkerAction(link));
  BE::IMarkerRef cue = BE::MarkerFactory::CreateVessaCueMarker(Sec(2), u"cue");
  BE::CuePointData data{true, {{u"k", u"v"}}};
  Run(BE::IActionExecutorRef(outer), VRT::InterfaceRef<BE::ICuePoint>(cue)->CreateSetCuePointDataAction(data));
  Run(BE::IActionExecutorRef(outer), markers->CreateAddMarkerAction(cue));
  return project;
}

// Gives the saved form of a project as text, which most comparisons here use in place of comparing
// objects. A failed write is recorded by EXPECT but does not stop the caller, so a test may go on
// with whatever text was produced and report more failures after the first.
std::string ToXml(const BE::IProjectRef& p) {
  std::string xml;
  EXPECT_EQ(p->SerializeAsProjectXml(xml), BE::kSuccess);
  return xml;
}

// The process id keeps test processes that run at the same time apart. Tests within one process
// share the folder, so each must use file names of its own. Calling this again is harmless, as
// create_directories accepts a folder that exists.
std::filesystem::path TempDir() {
  auto dir = std::filesystem::temp_directory_path() / ("be-tests-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

std::u16string U16(const std::filesystem::path& p) { return qelcore::utility::UTF8ToUTF16(p.string()); }

}  // namespace

// Compares the two projects by their saved text. That covers whatever the writer puts out, but a
// value the writer leaves out would be missing on both sides and go unnoticed.
// LoadedModelReadsAsBuilt fills that gap by asking the loaded objects themselves.
TEST(ProjectRoundTrip, SavedProjectLoadsBackEqual) {
  BE::IProjectRef project = BuildProject();
  const auto path = TempDir() / "round.tdproj";
  ASSERT_EQ(project->SaveToPath(U16(path)), BE::kSuccess);
  BE::IProjectRef loaded;
  ASSERT_EQ(BE::GetBackend()->LoadProject(U16(path), {}, loaded), BE::kSuccess);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(ToXml(loaded), ToXml(project));
  EXPECT_EQ(loaded->GetName(), u"Round <Trip> & \"more\"");
}

// The other tests compare saved texts, so they need a writer that gives the same text each time.
// Identifiers made up anew at each save, or an unstable order, would fail here first.
TEST(ProjectRoundTrip, SameProjectSavesToSameBytes) {
  BE::IProjectRef project = BuildProject();
  EXPECT_EQ(ToXml(project), ToXml(project));
}

TEST(ProjectRoundTrip, ExchangeXmlCopiesTheProject) {
  BE::IProjectRef project = BuildProject();
  std::string xml;
  // With null as the first argument the whole project is written: the copy is compared with the
  // complete project text below.
  ASSERT_EQ(project->SerializeAsExchangeXml(nullptr, kExchange, xml), BE::kSuccess);
  BE::IProjectRef pasted;
  ASSERT_EQ(BE::GetBackend()->CreateProjectFromExchangeXml(xml, pasted, kExchange), BE::kSuccess);
  EXPECT_EQ(ToXml(pasted), ToXml(project));
  EXPECT_EQ(BE::GetUInt32Property(BE::IPropertySetRef(pasted), ImmutableString("CopyPasteSequenceID"), 1), 7u);

  BE::IProjectRef other;
  // An exchange name that does not match must give its own error code and leave the output
  // reference empty.
  EXPECT_EQ(BE::GetBackend()->CreateProjectFromExchangeXml(xml, other, ImmutableString("SomeOtherExchange")), BE::kErrorWrongExchange);
  EXPECT_FALSE(other);
  // Here only the sign of the result is tested: any negative code will do for a file in the wrong
  // format.
  EXPECT_LT(BE::GetBackend()->CreateProjectFromExchangeXml(ToXml(project), other, kExchange), 0) << "a project file is not exchange XML";
}

// Asks the loaded objects for the values that BuildProject and MakeEffect put in. The numbers and
// positions here repeat those two functions, so a change there has to be made here too.
TEST(ProjectRoundTrip, LoadedModelReadsAsBuilt) {
  BE::IProjectRef project = BuildProject();
  BE::IProjectRef loaded;
  std::string xml = ToXml(project);
  const auto path = TempDir() / "read.tdproj";
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before LoadProject opens it.
  std::ofstream(path) << xml;
  ASSERT_EQ(BE::GetBackend()->LoadProject(U16(path), {}, loaded), BE::kSuccess);

  BE::IBinRef root(loaded->GetRootItem());
  ASSERT_EQ(root->GetItemCount(), 3u);
  BE::IBinRef bin(root->GetItem(0));
  ASSERT_TRUE(bin);
  // Half a surrogate pair has no UTF-8 form, so the name comes back with U+FFFD in its place.
  // Comparing saved texts does not show this change, because both texts are written after the
  // replacement.
  EXPECT_EQ(bin->GetName(), u"Footage \xFFFD bin");
  BE::IMasterClipRef footage = BE::IClipProjectItemRef(bin->GetItem(0))->GetMasterClip();
  EXPECT_EQ(BE::MasterClipUtils::GetContentType(footage), BE::kContentType_Media);
  EXPECT_EQ(BE::MasterClipUtils::GetMedia(footage)->GetPath(), u"/media/a<b>.mov");
  EXPECT_EQ(BE::MasterClipUtils::GetProxyMedia(footage)->GetPath(), u"/media/proxy.mov");
  EXPECT_TRUE(footage->IsAdjustment());
  EXPECT_EQ(BE::GetStringProperty(BE::IPropertySetRef(bin->GetItem(0)), ImmutableString("Column.PropertyText.Comment"), ""), "note");

  BE::ISequenceRef inner = BE::MasterClipUtils::GetSequence(BE::IClipProjectItemRef(root->GetItem(1))->GetMasterClip());
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->GetName(), u"Inner");
  EXPECT_EQ(BE::GetInt64Property(BE::IPropertySetRef(inner), ImmutableString("WQ.ZeroPoint"), 0), Sec(3600));
  BE::ITrackGroupRef video = inner->GetTrackGroup(BE::kMediaType_Video);
  BE::ITrackGroupRef audio = inner->GetTrackGroup(BE::kMediaType_Audio);
  EXPECT_EQ(audio->GetTrackCount(), 3u) << "tracks are made up to the item's index";
  auto clips = video->GetTrack(0)->GetTrackItems(BE::kTrackItemType_Clip);
  ASSERT_EQ(clips.size(), 1u);
  BE::IClipTrackItemRef ct(clips[0]);
  EXPECT_TRUE(ct->IsDisabled());
  EXPECT_TRUE(ct->IsLinked());
  // The same master clip object on every road.
  EXPECT_EQ(ct->GetChildClip()->GetMasterClip().Get(), footage.Get());
  auto group = inner->GetLinkGroup(clips[0]);
  ASSERT_EQ(group.size(), 2u);
  BE::IClipRef k = ct->GetChildClip()->GetClip();
  EXPECT_DOUBLE_EQ(k->GetSpeed(), 2.0);
  EXPECT_TRUE(k->IsReversed());
  EXPECT_EQ(k->GetInPoint(), Sec(1));
  EXPECT_EQ(k->GetOutPoint(), Sec(4));
  EXPECT_EQ(clips[0]->GetStart(), Sec(2));
  EXPECT_EQ(clips[0]->GetEnd(), Sec(5));
  ASSERT_EQ(Markers(k)->GetMarkerCount(), 1u);
  EXPECT_EQ(ML::GetMarkerTextName(Markers(k)->GetMarker(0)), u"Mark & sweep");

  BE::IComponentRef effect = Chain(clips[0])->GetComponent(0);
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->GetMatchName(), ImmutableString("KV.NVLR Gaussian Blur 2"));
  // The range keeps the start value apart from the keys: 12.5 was set before any key was added and
  // must survive beside the two keys.
  TVM::KeyframeRange<float> range;
  ASSERT_TRUE(BE::GetKeyframeRange(effect->GetParam(0), VRT::kTime_Zero, VRT::kTime_Max, range));
  EXPECT_EQ(range.valueWithoutKeyframes, 12.5f);
  ASSERT_EQ(range.keyframes.size(), 2u);
  EXPECT_EQ(range.keyframes[0].time, TickTime(0));
  EXPECT_EQ(range.keyframes[0].interpolation, TVM::kInterpolation_Hold);
  EXPECT_EQ(range.keyframes[1].outEase, TVM::TemporalEase(-2.0, 0.75));
  TVM::KeyframeRange<TVM::Point> points;
  ASSERT_TRUE(BE::GetKeyframeRange(effect->GetParam(1), VRT::kTime_Zero, VRT::kTime_Max, points));
  ASSERT_EQ(points.keyframes.size(), 1u);
  EXPECT_EQ(points.keyframes[0].outTangent, (TVM::Point{-1, -2}));
  // Asking with the wrong value type must return false rather than convert, even though the
  // parameter does have a key in this time range.
  EXPECT_FALSE(BE::GetKeyframeRange(effect->GetParam(1), VRT::kTime_Zero, VRT::kTime_Max, range)) << "a point parameter is not float";
  float a, r, g, b;
  TVM::PackedColor packed{};
  ASSERT_TRUE(BE::GetStartValue(effect->GetParam(2), packed));
  BE::ConvertColorParameterToValue(packed, a, r, g, b);
  EXPECT_FLOAT_EQ(b, 51.0f);
  EXPECT_EQ(VRT::InterfaceRef<BE::IVideoComponent>(effect)->GetMaskCount(), 1u);

  BE::ISequenceRef outer = BE::MasterClipUtils::GetSequence(BE::IClipProjectItemRef(root->GetItem(2))->GetMasterClip());
  // BuildProject placed the nested clip at index 1, so it is on the second video track, not on the
  // first.
  auto nested = outer->GetTrackGroup(BE::kMediaType_Video)->GetTrack(1)->GetTrackItems(BE::kTrackItemType_Clip);
  ASSERT_EQ(nested.size(), 1u);
  // Compares object identity, not content: the nested clip must lead to the very sequence object
  // found through the root item. A loader that made a second copy of Inner would fail here.
  EXPECT_EQ(BE::IClipTrackItemRef(nested[0])->GetChildClip()->GetMasterClip()->GetSequence().Get(), inner.Get());
  BE::ITrackItemRef head = BE::IClipTrackItemRef(nested[0])->GetHeadTransition();
  ASSERT_TRUE(head);
  EXPECT_EQ(VRT::InterfaceRef<BE::ITransitionTrackItem>(head)->GetMatchName(), ImmutableString("Cross Dissolve"));
  EXPECT_FLOAT_EQ(VRT::InterfaceRef<BE::ITransitionParams>(head)->GetEndFraction(), 0.5f);
  BE::IMarkerCollectionRef markers = Markers(outer);
  ASSERT_EQ(markers->GetMarkerCount(), 3u);
  EXPECT_EQ(markers->GetMarker(0)->GetName(), u"Link") << "markers are in time order";
  EXPECT_EQ(BE::GetStringProperty(BE::IPropertySetRef(markers->GetMarker(0)), BE::kMarkerURLKey, ""), "https://example.org/?a=1&b=2");
  EXPECT_TRUE(ML::IsVessaCueMarkerEnabled(markers->GetMarker(1)));
  EXPECT_EQ(VRT::InterfaceRef<BE::ICuePoint>(markers->GetMarker(1))->GetCuePointData().params.size(), 1u);
  EXPECT_TRUE(ML::IsChapterMarker(markers->GetMarker(2)));

  BE::IProjectSettingsRef s = loaded->GetProjectSettings();
  EXPECT_EQ(s->GetVideoSettings()->GetFrameRect().right, 1280);
  EXPECT_EQ(s->GetFieldSettings()->GetFieldType(), 1);
  EXPECT_EQ(s->GetCaptureSettings()->GetCaptureFormat(), qelcore::Guid::FromString("DE3875DB-8246-46c9-AF7C-F3F5305C4873"));
}

// Takes each example through load, save and reload in both formats. An ASSERT that fails ends the
// whole test at that file, and the trace gives the file's name. Files with other extensions are
// skipped, so notes may lie in the same folder.
TEST(ProjectRoundTrip, HandWrittenExamplesLoad) {
  std::size_t projects = 0, exchanges = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/examples")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    BE::IProjectRef p;
    if (entry.path().extension() == ".tdproj") {
      ++projects;
      ASSERT_EQ(BE::GetBackend()->LoadProject(qelcore::utility::UTF8ToUTF16(entry.path().string()), {}, p), BE::kSuccess)
          << BE::LastLoadDiagnostic();
    } else if (entry.path().extension() == ".tdexchange") {
      ++exchanges;
      std::ifstream in(entry.path(), std::ios::binary);
      // The extra parentheses around the first iterator are needed: without them the line could be
      // read as the declaration of a function instead of a string.
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ASSERT_EQ(BE::GetBackend()->CreateProjectFromExchangeXml(text, p, kExchange), BE::kSuccess) << BE::LastLoadDiagnostic();
    } else {
      continue;
    }
    // What loads saves, and what it saves loads back to the same bytes, as a project and as exchange text.
    const std::string once = ToXml(p);
    // The copy keeps the example's own extension, so a project that came from a .tdexchange file
    // passes through SaveToPath and LoadProject under that extension, and both must still succeed.
    const auto saved = TempDir() / ("example-" + name);
    ASSERT_EQ(p->SaveToPath(U16(saved)), BE::kSuccess);
    BE::IProjectRef reloaded;
    ASSERT_EQ(BE::GetBackend()->LoadProject(U16(saved), {}, reloaded), BE::kSuccess) << BE::LastLoadDiagnostic();
    EXPECT_EQ(ToXml(reloaded), once);
    std::string exchange;
    ASSERT_EQ(p->SerializeAsExchangeXml(nullptr, kExchange, exchange), BE::kSuccess);
    BE::IProjectRef again;
    ASSERT_EQ(BE::GetBackend()->CreateProjectFromExchangeXml(exchange, again, kExchange), BE::kSuccess) << BE::LastLoadDiagnostic();
    EXPECT_EQ(ToXml(again), once);
  }
  // The counts keep the loop from passing without having loaded anything. They are lower bounds,
  // so new examples can be added without touching them.
  EXPECT_GE(projects, 4u) << "the examples folder is found";
  EXPECT_GE(exchanges, 1u);
}

TEST(ProjectRoundTrip, TwoClipsExampleReads) {
  BE::IProjectRef p;
  ASSERT_EQ(BE::GetBackend()->LoadProject(qelcore::utility::UTF8ToUTF16(SourceDir() + "/examples/two-clips.tdproj"), {}, p), BE::kSuccess);
  EXPECT_EQ(p->GetName(), u"Two Clips");
  BE::IBinRef root(p->GetRootItem());
  BE::ISequenceRef main = BE::MasterClipUtils::GetSequence(BE::IClipProjectItemRef(root->GetItem(1))->GetMasterClip());
  auto clips = main->GetTrackGroup(BE::kMediaType_Video)->GetTrack(0)->GetTrackItems(BE::kTrackItemType_Clip);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[1]->GetStart(), Sec(4));
  EXPECT_EQ(BE::IClipTrackItemRef(clips[1])->GetChildClip()->GetClip()->GetOutPoint(), Sec(3));
  // The second clip starts at 4 s and the sequence ends at 7 s, which gives that clip 3 s, in line
  // with its out point of 3 s.
  EXPECT_EQ(main->GetDuration(), Sec(7));
  BE::IMasterClipRef city = BE::IClipProjectItemRef(BE::IBinRef(root->GetItem(0))->GetItem(1))->GetMasterClip();
  // The clip in the track and the item in the bin must share one master clip object.
  EXPECT_EQ(BE::IClipTrackItemRef(clips[1])->GetChildClip()->GetMasterClip(), city);
}

TEST(ProjectSave, FailedSaveLeavesTargetAndNoTemporaryFile) {
  BE::IProjectRef project = BuildProject();
  const auto dir = TempDir() / "save";
  // The folder used as target gets a file inside it, so it could not be replaced by a rename or
  // removed as an empty folder.
  std::filesystem::create_directories(dir / "occupied");
  std::ofstream(dir / "occupied" / "x") << "x";
  // Starts at a positive value, so the check below fails if the completion is never called as well
  // as if it reports success.
  BE::Result seen = 1;
  EXPECT_LT(project->SaveToPath(U16(dir / "occupied"), 0, nullptr, true, [&](BE::Result r) { seen = r; }), 0);
  EXPECT_LT(seen, 0) << "the completion hears the failure";
  EXPECT_TRUE(std::filesystem::is_directory(dir / "occupied"));
  // A second way to fail: the folder that should hold the file does not exist.
  EXPECT_LT(project->SaveToPath(U16(dir / "missing" / "p.tdproj")), 0);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // It must be the prefix SaveToPath gives its temporary files: if that name changes and this one
  // does not, the check passes without looking at anything.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().rfind(".tdproj-save-", 0), std::string::npos) << e.path();
}

namespace {

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, which then differs from the saved text.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A socket file at path (bound and closed: the file stays).
bool MakeSocket(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The address has a fixed-size buffer that must also hold the closing zero, so a path that fills
  // it completely is refused. On Linux the buffer is 108 bytes: 107 characters fit and 108 do not.
  // The comma expression closes the descriptor before returning false.
  if (text.size() >= sizeof(address.sun_path)) return ::close(fd), false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return bound;
}

}  // namespace

// Works through a table. For each row it makes a target named after the row, saves to it, then
// checks what kind of thing the target is now and either the written content or the refusal text.
// All rows share one folder, so the helper files they create need names that do not clash.
TEST(ProjectSave, TargetIsLookedAtWithoutFollowingIt) {
  // Every kind of target, made in a scratch folder: a link is saved through to
  // the file it names and stays a link; what is not a regular file is refused,
  // says what it is, and stays as it was.
  namespace fs = std::filesystem;
  BE::IProjectRef project = BuildProject();
  const std::string saved = ToXml(project);
  const fs::path dir = TempDir() / "targets";
  // Clears what an earlier run in the same process may have left, as with repeated tests.
  // Otherwise making the links and the fifo again would fail because the names exist.
  fs::remove_all(dir);
  fs::create_directories(dir);
  enum class Kind { kFile, kLink, kFifo, kSocket, kFolder };
  struct Row {
    const char* what;
    std::function<void(const fs::path&)> make;  // makes the target at the path
    const char* written;                        // the file that gets the content; null: refused
    std::string diagnostic;                     // for a refusal, after the target's path
    Kind after;                                 // what the target is afterwards
  };
  // Returns a maker for a link with the given text. The inner lambda copies the string, because it
  // runs long after the call that passed it has ended. A relative text is resolved from the folder
  // the link is in, not from the working directory.
  const auto linkTo = [](const std::string& to) { return [to](const fs::path& p) { fs::create_symlink(to, p); }; };
  // The row's name is also the target's file name, and some entries depend on that: the first two
  // rows name themselves as the file written, and in the loop row loop-b points back to "link
  // loop", which is the target. Renaming such a row means changing both strings.
  const Row rows[] = {
      {"regular file", [](const fs::path& p) { std::ofstream(p) << "old"; }, "regular file", "", Kind::kFile},
      {"nothing there", [](const fs::path&) {}, "nothing there", "", Kind::kFile},
      {"link to a file", [&](const fs::path& p) { std::ofstream(dir / "named.tdproj") << "old", fs::create_symlink("named.tdproj", p); },
       "named.tdproj", "", Kind::kLink},
      {"link to a link to a file",
       [&](const fs::path& p) { std::ofstream(dir / "end.tdproj") << "old", fs::create_symlink("end.tdproj", dir / "middle"), fs::create_symlink(dir / "middle", p); },
       "end.tdproj", "", Kind::kLink},
      {"dangling link", linkTo("not-yet.tdproj"), "not-yet.tdproj", "", Kind::kLink},
      {"link to a folder", [&](const fs::path& p) { fs::create_directory(dir / "linked-folder"), fs::create_symlink("linked-folder", p); }, nullptr,
       "/linked-folder is a folder, not a regular file: it is left as it is", Kind::kLink},
      {"link loop", [&](const fs::path& p) { fs::create_symlink("loop-b", p), fs::create_symlink("link loop", dir / "loop-b"); }, nullptr,
       " is a symbolic link in a chain of more than 40 links", Kind::kLink},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, nullptr,
       " is a fifo, not a regular file: it is left as it is", Kind::kFifo},
      {"socket", [](const fs::path& p) { ASSERT_TRUE(MakeSocket(p)); }, nullptr, " is a socket, not a regular file: it is left as it is",
       Kind::kSocket},
      {"empty folder", [](const fs::path& p) { fs::create_directory(p); }, nullptr, " is a folder, not a regular file: it is left as it is",
       Kind::kFolder},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const fs::path target = dir / r.what;
    // An ASSERT inside a maker leaves only that maker, not the test. The save is still tried, and
    // the checks below then report the missing target as well.
    r.make(target);
    const BE::Result result = project->SaveToPath(U16(target));
    // symlink_status describes the link itself. The plain status call would follow it and report a
    // link to a file as a regular file, so the test could not see whether the link was replaced.
    const fs::file_status status = fs::symlink_status(target);
    switch (r.after) {
      case Kind::kFile: EXPECT_TRUE(fs::is_regular_file(status)); break;
      case Kind::kLink: EXPECT_TRUE(fs::is_symlink(status)); break;
      case Kind::kFifo: EXPECT_TRUE(fs::is_fifo(status)); break;
      case Kind::kSocket: EXPECT_TRUE(fs::is_socket(status)); break;
      case Kind::kFolder: EXPECT_TRUE(fs::is_directory(status)); break;
    }
    if (r.written) {
      EXPECT_EQ(result, BE::kSuccess) << BE::LastSaveDiagnostic();
      EXPECT_EQ(BE::LastSaveDiagnostic(), "");
      EXPECT_EQ(FileText(dir / r.written), saved);
    } else {
      EXPECT_EQ(result, BE::kErrorFileAccess);
      const std::string why = BE::LastSaveDiagnostic();
      // A diagnostic that begins with a slash names something other than the target, so only the
      // folder goes before it: for the link to a folder the message gives the path of
      // linked-folder. The others follow the target's own path, as in the path of "fifo" followed
      // by " is a fifo". A refused row needs a non-empty diagnostic, since front() on an empty
      // string is undefined.
      const std::string named = r.diagnostic.front() == '/' ? dir.string() : target.string();
      EXPECT_EQ(why, named + r.diagnostic);
    }
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().rfind(".tdproj-save-", 0), std::string::npos) << e.path();
  // The refusal must also mean that nothing was written into the folder behind the link.
  EXPECT_TRUE(fs::is_empty(dir / "linked-folder"));
  fs::remove_all(dir);
}

TEST(ProjectSave, SaveReplacesAnExistingFile) {
  BE::IProjectRef project = BuildProject();
  const auto path = TempDir() / "replace.tdproj";
  std::ofstream(path) << "old content";
  ASSERT_EQ(project->SaveToPath(U16(path)), BE::kSuccess);
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), ToXml(project));
}

namespace {

// Finds a clip by root item, video track and clip position, all counted from zero. The root item
// must be the master clip of a sequence. A clip position past the end throws from at(), which
// fails the test instead of reading outside the list.
BE::ITrackItemRef ClipOf(const BE::IProjectRef& p, std::size_t rootItem, std::size_t track, std::size_t clip) {
  BE::ISequenceRef s = BE::MasterClipUtils::GetSequence(BE::IClipProjectItemRef(BE::IBinRef(p->GetRootItem())->GetItem(rootItem))->GetMasterClip());
  return s->GetTrackGroup(BE::kMediaType_Video)->GetTrack(track)->GetTrackItems(BE::kTrackItemType_Clip).at(clip);
}

BE::IClipRef ClipItem(const BE::ITrackItemRef& item) { return BE::IClipTrackItemRef(item)->GetChildClip()->GetClip(); }

}  // namespace

// The example's first three clips cover three cases: a remapping with keys, a constant one and a
// frame hold. The second half then changes the constant clip and checks that a switched-off
// remapping still keeps its data through exchange XML.
TEST(ProjectRoundTrip, KeyedTimeRemapReadsAndSaves) {
  BE::IProjectRef p;
  ASSERT_EQ(BE::GetBackend()->LoadProject(U16(SourceDir() + "/examples/time-remap.tdproj"), {}, p), BE::kSuccess) << BE::LastLoadDiagnostic();
  const BE::IClipRef keyed = ClipItem(ClipOf(p, 1, 0, 0));
  EXPECT_FALSE(keyed->GetTimeRemapping().inactive);
  const BE::IParameterRef remap = keyed->GetTimeRemappingParameter();
  ASSERT_TRUE(remap->IsTimeVarying());
  TVM::KeyframeRange<double> range;
  ASSERT_TRUE(BE::GetKeyframeRange(remap, qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, range));
  ASSERT_EQ(range.keyframes.size(), 3u);
  EXPECT_EQ(range.keyframes[1].interpolation, TVM::kInterpolation_Bezier);
  TVM::Keyframe<double> between, after;
  ASSERT_TRUE(BE::GetKeyframeRecordAt(remap, qelmediatypes::TickTime(Sec(2)), between));
  // Only bounds are checked between the keys, since the value there comes from a Bezier curve.
  EXPECT_GT(between.value, 2.0);
  EXPECT_LT(between.value, 3.0);
  ASSERT_TRUE(BE::GetKeyframeRecordAt(remap, qelmediatypes::TickTime(Sec(9)), after));
  EXPECT_EQ(after.value, 3.0) << "constant after the last key";
  const BE::IClipRef constant = ClipItem(ClipOf(p, 1, 0, 1));
  EXPECT_EQ(constant->GetTimeRemapping().value, 6.5);
  EXPECT_FALSE(constant->GetTimeRemappingParameter()->IsTimeVarying());
  EXPECT_EQ(VRT::InterfaceRef<BE::IFrameHoldSettings>(ClipItem(ClipOf(p, 1, 0, 2)))->GetHoldMode(), 1);

  // Keys added to a clip's remapping are saved even while it is switched off.
  const std::string xml = ToXml(p);
  // A remapping with keys is written as an element of its own, while the constant one in the next
  // check stays a plain attribute on its clip.
  EXPECT_NE(xml.find("<remap timeVarying=\"true\" value=\"0\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("remap=\"6.5\""), std::string::npos) << "a constant remapping keeps its attribute";
  BE::IActionExecutorRef executor(BE::MasterClipUtils::GetSequence(
      BE::IClipProjectItemRef(BE::IBinRef(p->GetRootItem())->GetItem(1))->GetMasterClip()));
  ASSERT_TRUE(executor);
  // Starts from the clip's present settings and changes only the one flag, so the value 6.5 stays
  // in place and can be checked after the copy.
  BE::TimeRemapping off = constant->GetTimeRemapping();
  off.inactive = true;
  betest::Run(executor, constant->CreateSetTimeRemappingAction(off));
  TVM::AnyKeyframe k;
  k.time = qelmediatypes::TickTime(Sec(0.5));
  k.value = 2.0;
  betest::Run(executor, constant->GetTimeRemappingParameter()->CreateAddKeyframeAction(k));
  betest::Run(executor, constant->GetTimeRemappingParameter()->CreateSetTimeVaryingAction(true));
  std::string exchange;
  ASSERT_EQ(p->SerializeAsExchangeXml(nullptr, kExchange, exchange), BE::kSuccess);
  BE::IProjectRef back;
  ASSERT_EQ(BE::GetBackend()->CreateProjectFromExchangeXml(exchange, back, kExchange), BE::kSuccess) << BE::LastLoadDiagnostic();
  const BE::IClipRef reread = ClipItem(ClipOf(back, 1, 0, 1));
  // The flag, the constant value and the key list must each survive on their own: the remapping is
  // off, still holds 6.5 and has the one key added above.
  EXPECT_TRUE(reread->GetTimeRemapping().inactive);
  EXPECT_EQ(reread->GetTimeRemapping().value, 6.5);
  EXPECT_EQ(reread->GetTimeRemappingParameter()->GetKeyframes().size(), 1u);
  EXPECT_EQ(ToXml(back), ToXml(p));
}

TEST(ProjectRoundTrip, GraphicClipExamplesRead) {
  BE::IProjectRef p;
  ASSERT_EQ(BE::GetBackend()->LoadProject(U16(SourceDir() + "/examples/graphic-shape.tdproj"), {}, p), BE::kSuccess) << BE::LastLoadDiagnostic();
  BE::ITrackItemRef shapeItem = ClipOf(p, 1, 0, 0);
  BE::IMediaRef media = BE::MasterClipUtils::GetMedia(BE::IClipTrackItemRef(shapeItem)->GetChildClip()->GetMasterClip(), 0);
  EXPECT_EQ(media->GetImporterClassID(), BE::kSyntheticImporterClassID);
  EXPECT_EQ(media->GetPath(), u"1196574294");
  BE::IComponentRef shape = Chain(shapeItem)->GetComponent(0);
  EXPECT_EQ(shape->GetMatchName(), ML::kMatchnameShape) << "match names are the library's interned strings";
  ASSERT_EQ(shape->GetParamCount(), 10u);
  TVM::KeyframeRange<TVM::BinaryData> path;
  ASSERT_TRUE(BE::GetKeyframeRange(shape->GetParam(0), qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, path));
  ASSERT_EQ(path.keyframes.size(), 2u);
  // That makes 4 times 28 plus 9, so 121 bytes.
  EXPECT_EQ(path.keyframes[0].value.GetSize(), 4u * 28u + 9u) << "a version-2 path blob of four vertices";
  TVM::BinaryData style;
  ASSERT_TRUE(BE::GetStartValue(shape->GetParam(1), style));
  const std::string json = "{\"mVersion\":1,\"mStyle\":";
  // The opening text is 23 characters, or 46 bytes in UTF-16. With the 8 bytes of the count in
  // front, the blob must be longer than 54 bytes. As an ASSERT this also keeps the byte reads
  // below inside the blob.
  ASSERT_GT(style.GetSize(), 8 + 2 * json.size());
  uint64_t count = 0;
  // Puts the count together from its little-endian bytes, starting with the highest. The shift
  // binds tighter than the or, so each step moves the sum up one byte and fills in the next: bytes
  // 2, 1 and then six zeros give 258.
  for (int i = 7; i >= 0; --i) count = count << 8 | style.GetData()[i];
  EXPECT_EQ(count, style.GetSize() - 8) << "a text blob counts the bytes of its UTF-16 text";
  // Each character takes two bytes after the count, the low one first. These characters are all
  // ASCII, so the high byte is zero: the character at index 2, an m, has its code at byte 12 and a
  // zero at byte 13.
  for (std::size_t i = 0; i < json.size(); ++i) {
    EXPECT_EQ(style.GetData()[8 + 2 * i], static_cast<uint8_t>(json[i]));
    EXPECT_EQ(style.GetData()[9 + 2 * i], 0);
  }
  TVM::PointKeyframe position;
  ASSERT_TRUE(BE::GetKeyframeRecordAt(shape->GetParam(3), qelmediatypes::TickTime(Sec(1)), position));
  EXPECT_NEAR(position.value.x, 0.375, 1e-6) << "a symmetric ease is halfway at half time";

  // The same reference now takes the second example, so the positions below refer to that project.
  ASSERT_EQ(BE::GetBackend()->LoadProject(U16(SourceDir() + "/examples/graphic-text.tdproj"), {}, p), BE::kSuccess) << BE::LastLoadDiagnostic();
  EXPECT_EQ(Chain(ClipOf(p, 2, 1, 0))->GetComponent(0)->GetMatchName(), ML::kMatchnameText);
  BE::IComponentRef clipComponent = Chain(ClipOf(p, 2, 1, 1))->GetComponent(0);
  EXPECT_EQ(clipComponent->GetMatchName(), BE::kVideoClipComponentMatchName);
  // This clip's first component must also offer the video clip interface. The reference is empty
  // if it does not, so it is checked before the child clip is read through it.
  VRT::InterfaceRef<BE::IVideoClipComponent> video(clipComponent);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->GetChildClip()->GetClip()->GetInPoint(), Sec(2));
}

TEST(ProjectSave, ReplacingAFileKeepsItsPermissions) {
  BE::IProjectRef project = BuildProject();
  const auto path = TempDir() / "private.tdproj";
  // Each of these modes differs from 0644, which a new file gets under the common umask of 022, so
  // a save that puts a fresh file in place without carrying the mode over is noticed.
  for (const auto mode : {std::filesystem::perms(0600), std::filesystem::perms(0640), std::filesystem::perms(0604)}) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::filesystem::remove(path);
    std::ofstream(path) << "old content";
    // The mode is set explicitly after the file is made, so the umask has no part in the starting
    // state.
    std::filesystem::permissions(path, mode);
    ASSERT_EQ(project->SaveToPath(U16(path)), BE::kSuccess);
    EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
  }
}

// The expected mode is 0666 without the bits in the mask: 077 gives 0600, 002 gives 0664 and 022
// gives 0644.
TEST(ProjectSave, ANewFileFollowsTheUmask) {
  BE::IProjectRef project = BuildProject();
  for (const mode_t mask : {mode_t(077), mode_t(002), mode_t(022)}) {
    SCOPED_TRACE(mask);
    const auto path = TempDir() / ("new-" + std::to_string(mask) + ".tdproj");
    // The file must not exist beforehand, or the save would count as a replacement and keep the
    // old file's mode.
    std::filesystem::remove(path);
    // The umask belongs to the whole process. It is put back right after the save and before the
    // ASSERT, since a failing ASSERT returns at once and would leave the changed mask to the tests
    // that follow.
    const mode_t saved = ::umask(mask);
    const BE::Result r = project->SaveToPath(U16(path));
    ::umask(saved);
    ASSERT_EQ(r, BE::kSuccess);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(path).permissions()), 0666 & ~mask);
  }
}

TEST(ProjectSave, ReplacingAnotherUsersFileKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may keep another owner";
  BE::IProjectRef project = BuildProject();
  const auto path = TempDir() / "owned.tdproj";
  std::ofstream(path) << "old content";
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(project->SaveToPath(U16(path)), BE::kSuccess);
  // The path is looked up again after the save, so the owner and group read here are those of the
  // file now in place.
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

// A clip without an out point runs to its content's end, but never ends before
// its in point: what is written of such a clip reads back the same.
TEST(ProjectRoundTrip, AClipWithoutAnOutPointReadsBackAsWritten) {
  // Both clips leave out the out point and start beyond their content. The first begins at 30 s in
  // media of 10 s, so running to the content's end would put its end 20 s before its start. The
  // second begins at 2 s in a nested sequence that has no tracks. Adjacent literals join without
  // line breaks, so the text is one long line.
  const std::string text =
      R"(<tdexchange version="1" exchange="TandrelKovaneExchange">)"
      R"(<media id="m" path="/a.mov"><video frame="0 0 8 8" duration="10s"/></media><masterclip id="c" media="m"/>)"
      R"(<sequence id="n"><video frameRate="10160640000"/></sequence><masterclip id="nc" sequence="n"/>)"
      R"(<sequence id="s"><video frameRate="10160640000"><track>)"
      R"(<clip masterclip="c" start="0s" end="1s" in="30s"/><clip masterclip="nc" start="1s" end="2s" in="2s"/>)"
      R"(</track></video></sequence><masterclip id="sc" sequence="s"/><root><item masterclip="sc"/></root></tdexchange>)";
  BE::IProjectRef first;
  ASSERT_EQ(BE::GetBackend()->CreateProjectFromExchangeXml(text, first, kExchange), BE::kSuccess) << BE::LastLoadDiagnostic();
  std::string xml;
  ASSERT_EQ(first->SerializeAsExchangeXml(nullptr, kExchange, xml), BE::kSuccess);
  BE::IProjectRef again;
  ASSERT_EQ(BE::GetBackend()->CreateProjectFromExchangeXml(xml, again, kExchange), BE::kSuccess) << BE::LastLoadDiagnostic() << "\n" << xml;
  EXPECT_EQ(ToXml(again), ToXml(first));
}
