// The project model's objects, their actions and the factories.
#include "Model.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <unordered_set>

#include "TVM/Interpolation.h"
#include "qelcore/utility/TextConversion.h"

namespace BE {
namespace impl {

// ---- settings -------------------------------------------------------------

ICaptureSettingsRef ProjectSettingsImpl::GetCaptureSettings() const {
  // A null result means that no capture settings are set. SetCaptureSettings takes null the same
  // way, so CopyFrom carries that state across.
  if (!hasCapture) return {};
  // The caller gets a fresh copy. Changing it has no effect on the project until it is passed to
  // SetCaptureSettings.
  auto c = VRT::MakeObjectRef<CaptureSettingsImpl>();
  c->rate = captureRate, c->format = captureFormat;
  return ICaptureSettingsRef(c.Get());
}

void ProjectSettingsImpl::SetCaptureSettings(const ICaptureSettingsRef& s) {
  // Null clears only the flag. The old rate and format stay in their fields, hidden because
  // GetCaptureSettings tests the flag first.
  hasCapture = static_cast<bool>(s);
  if (s) captureRate = s->GetFrameRate(), captureFormat = s->GetCaptureFormat();
}

IFieldSettingsRef ProjectSettingsImpl::GetFieldSettings() const {
  auto f = VRT::MakeObjectRef<FieldSettingsImpl>();
  f->fieldType = fieldType;
  return IFieldSettingsRef(f.Get());
}

void ProjectSettingsImpl::SetFieldSettings(const IFieldSettingsRef& s) {
  // Null is ignored here, in contrast to the capture settings: a project always reports a field
  // type, so there is no unset state to store.
  if (s) fieldType = s->GetFieldType();
}

void ProjectSettingsImpl::CopyFrom(const IProjectSettings& o) {
  // Without video settings in the source, the current rate, pixel aspect ratio and frame rectangle
  // are kept.
  if (IVideoSettingsRef v = o.GetVideoSettings()) {
    video->rate = v->GetFrameRate(), video->par = v->GetPixelAspectRatio(), video->rect = v->GetFrameRect();
  }
  timeDisplay = o.GetTimeDisplay();
  editingMode = o.GetEditingMode();
  // Going through the setter also copies the absence: a source without capture settings clears the
  // ones held here.
  SetCaptureSettings(o.GetCaptureSettings());
  SetFieldSettings(o.GetFieldSettings());
  audioSampleDuration = o.GetAudioSampleDuration();
  channelType = o.GetAudioChannelType();
}

// ---- media ----------------------------------------------------------------

IActionRef VideoStreamImpl::CreateSetPixelAspectRatioAction(PixelAspectRatio p) {
  // The action holds a counted reference, so the stream lives at least as long as an action that
  // may still change it. The new value is captured now but written only when the action runs. The
  // other action creators follow this pattern.
  Ref<VideoStreamImpl> self(this);
  return MakeSimpleAction([self, p] { self->d.par = p; });
}
IActionRef VideoStreamImpl::CreateSetIgnoreAlphaAction(bool v) {
  Ref<VideoStreamImpl> self(this);
  return MakeSimpleAction([self, v] { self->d.ignoreAlpha = v; });
}
IActionRef VideoStreamImpl::CreateSetInvertAlphaAction(bool v) {
  Ref<VideoStreamImpl> self(this);
  return MakeSimpleAction([self, v] { self->d.invertAlpha = v; });
}
IActionRef VideoStreamImpl::CreateSetFieldOrderAction(int32_t order) {
  Ref<VideoStreamImpl> self(this);
  return MakeAction([self, order] {
    // The range is checked when the action runs, so a bad order shows up as the result of the run
    // and leaves the stream unchanged.
    if (order < 0 || order > 2) return kErrorInvalidArgument;
    // Both fields derive from one number so that they can't disagree: order 0 gives progressive
    // with dominance 0, order 2 gives interlaced with dominance 2.
    self->d.progressive = order == 0;
    self->d.fieldDominance = order;
    return kSuccess;
  });
}
IActionRef VideoStreamImpl::CreateSetFrameRateAction(FrameRate rate) {
  Ref<VideoStreamImpl> self(this);
  return MakeSimpleAction([self, rate] { self->d.frameDuration = rate.GetTicksPerFrame(); });
}

MediaImpl::MediaImpl(const MediaFactory::MediaDescription& d)
    : path(d.path), name(d.name), importer(d.importerClassID), importerData(d.importerData), selectedLayer(d.selectedLayerIndex),
      offline(d.offline), offlineKind(d.offlineKind), offlineKindID(d.offlineKindID), still(d.still) {
  // The video pointer stays null for media without video. GetStreamCount, GetDuration and Describe
  // test the pointer instead of a separate flag.
  if (d.hasVideo) {
    video = VRT::MakeObjectRef<VideoStreamImpl>();
    video->d = d.video;
    video->still = d.still;
  }
  for (const auto& a : d.audio) {
    auto s = VRT::MakeObjectRef<AudioStreamImpl>();
    s->d = a;
    audio.push_back(s);
  }
}

MediaFactory::MediaDescription MediaImpl::Describe() const {
  MediaFactory::MediaDescription d;
  d.path = path, d.name = name, d.importerClassID = importer, d.importerData = importerData;
  d.selectedLayerIndex = selectedLayer, d.offline = offline, d.offlineKind = offlineKind, d.offlineKindID = offlineKindID;
  d.still = still;
  // The reverse of the constructor: the flag is derived from the stream object, so a description
  // taken here builds equal media when given back to CreateMedia.
  d.hasVideo = static_cast<bool>(video);
  if (video) d.video = video->d;
  for (const auto& a : audio) d.audio.push_back(a->d);
  return d;
}

IActionRef MediaImpl::CreateStoreImporterDataAction(const TVM::BinaryData& data) {
  Ref<MediaImpl> self(this);
  return MakeSimpleAction([self, data] { self->importerData = data; });
}

int64_t MediaImpl::GetDuration() const {
  int64_t d = video ? video->d.duration : 0;
  // The longest stream decides: video of 100 ticks with audio of 120 gives 120. Media without
  // streams has a duration of 0.
  for (const auto& a : audio) d = std::max(d, a->d.duration);
  return d;
}

std::size_t MediaImpl::GetStreamCount(const qelcore::Guid& mediaType) const {
  // Media has at most one video stream, while its audio streams are numbered from 0. A media type
  // other than these two counts 0 streams.
  if (mediaType == kMediaType_Video) return video ? 1 : 0;
  if (mediaType == kMediaType_Audio) return audio.size();
  return 0;
}

VRT::InterfaceRef<VRT::IUnknown> MediaImpl::GetStream(const qelcore::Guid& mediaType, std::size_t index) const {
  if (mediaType == kMediaType_Video && index == 0 && video) return VRT::InterfaceRef<VRT::IUnknown>(static_cast<IVideoStream*>(video.Get()));
  if (mediaType == kMediaType_Audio && index < audio.size())
    return VRT::InterfaceRef<VRT::IUnknown>(static_cast<IAudioStream*>(audio[index].Get()));
  return {};
}

// ---- markers --------------------------------------------------------------

#define BE_MARKER_SETTER(Method, Type, field)                       \
  IActionRef MarkerImpl::Method(Type v) {                           \
    Ref<MarkerImpl> self(this);                                     \
    return MakeSimpleAction([self, v] { self->field = v; });        \
  }
// The setters taking a reference are sound to run later because the lambda's capture of v copies
// the object referred to, so the caller's string may be gone by then.
BE_MARKER_SETTER(CreateSetNameAction, const std::u16string&, name)
BE_MARKER_SETTER(CreateSetCommentAction, const std::u16string&, comment)
BE_MARKER_SETTER(CreateSetChapterAction, bool, chapter)
BE_MARKER_SETTER(CreateSetCueEnabledAction, bool, cue)
BE_MARKER_SETTER(CreateSetWebLinkEnabledAction, bool, webLink)
BE_MARKER_SETTER(CreateSetCuePointDataAction, const CuePointData&, cueData)
#undef BE_MARKER_SETTER

IActionRef MarkerImpl::CreateSetStartAction(int64_t t) {
  Ref<MarkerImpl> self(this);
  return MakeSimpleAction([self, t] {
    self->start = t;
    // The collection is kept sorted by start, so it must be put in order again after the new start
    // is stored. A marker that isn't in a collection has no owner and needs no sorting.
    if (self->owner) self->owner->Resort();
  });
}
IActionRef MarkerImpl::CreateSetDurationAction(int64_t t, bool) {
  Ref<MarkerImpl> self(this);
  return MakeAction([self, t] {
    if (t < 0) return kErrorInvalidArgument;
    self->duration = t;
    return kSuccess;
  });
}
IActionRef MarkerImpl::CreateSetWebLinkDataAction(const std::u16string& url, const std::u16string& target) {
  Ref<MarkerImpl> self(this);
  return MakeAction([self, url, target] {
    // Both properties are attempted even if the first write fails, so a read-only URL doesn't
    // block the target. The webLink flag is left alone, since it has its own action.
    const Result a = self->props.Set(kMarkerURLKey, PropertyValue::String(url));
    const Result b = self->props.Set(kMarkerTargetKey, PropertyValue::String(target));
    // The first failure is reported in preference to the second. Results below 0 are failures.
    return a < 0 ? a : b;
  });
}

MarkerCollectionImpl::~MarkerCollectionImpl() {
  // The owner is a plain pointer and a marker can outlive its collection. Without this reset,
  // running a start action on such a marker would call Resort on a destroyed object.
  for (auto& m : markers) m->owner = nullptr;
}
IMarkerRef MarkerCollectionImpl::GetMarker(std::size_t i) const { return i < markers.size() ? IMarkerRef(markers[i].Get()) : IMarkerRef(); }
std::vector<IMarkerRef> MarkerCollectionImpl::GetMarkers() const {
  std::vector<IMarkerRef> out;
  for (const auto& m : markers) out.emplace_back(m.Get());
  return out;
}
IMarkerRef MarkerCollectionImpl::FindMarkerByName(const std::u16string& n) const {
  // Names needn't be unique. The markers are in start order, so the earliest one with the name is
  // returned.
  for (const auto& m : markers)
    if (m->name == n) return IMarkerRef(m.Get());
  return {};
}
void MarkerCollectionImpl::Insert(const Ref<MarkerImpl>& m) {
  // The upper bound places the marker after those with the same start, so equal starts keep their
  // order of insertion: 20 put into 10, 20, 30 lands just before 30. This relies on the list being
  // sorted already.
  auto pos = std::upper_bound(markers.begin(), markers.end(), m->start, [](int64_t t, const Ref<MarkerImpl>& x) { return t < x->start; });
  markers.insert(pos, m);
  m->owner = this;
}
void MarkerCollectionImpl::Resort() {
  // The sort is stable so that markers sharing a start don't change places when some other marker
  // is moved.
  std::stable_sort(markers.begin(), markers.end(), [](const Ref<MarkerImpl>& a, const Ref<MarkerImpl>& b) { return a->start < b->start; });
}
IActionRef MarkerCollectionImpl::CreateAddMarkerAction(const IMarkerRef& marker) {
  Ref<MarkerCollectionImpl> self(this);
  Ref<MarkerImpl> m(AsImpl<MarkerImpl>(marker));
  return MakeAction([self, m] {
    // Checked when the action runs, because the marker may have been added elsewhere since the
    // action was made. A second run of the same action fails here too, as the first one set the
    // owner.
    if (!m || m->owner) return kErrorInvalidArgument;
    self->Insert(m);
    return kSuccess;
  });
}

// ---- parameters and components -------------------------------------------

bool ValueMatchesType(const TVM::AnyValue& v, uint32_t t) {
  // The variant must hold exactly the declared type, and no number is converted: an int32_t is
  // refused for a double parameter. A type that isn't listed matches no value at all.
  switch (t) {
    case kParamValueType_Int32: return std::holds_alternative<int32_t>(v);
    case kParamValueType_UInt32: return std::holds_alternative<uint32_t>(v);
    case kParamValueType_Int64: return std::holds_alternative<int64_t>(v);
    case kParamValueType_UInt64: return std::holds_alternative<TVM::PackedColor>(v);
    case kParamValueType_Float: return std::holds_alternative<float>(v);
    case kParamValueType_Double: return std::holds_alternative<double>(v);
    case kParamValueType_Bool: return std::holds_alternative<bool>(v);
    case kParamValueType_BinaryData: return std::holds_alternative<TVM::BinaryData>(v);
    case kParamValueType_Point: return std::holds_alternative<TVM::Point>(v);
    default: return false;
  }
}

TVM::AnyValue ZeroValueOf(uint32_t t) {
  // Has to cover the same types as ValueMatchesType, so that the replacement for an unfit start
  // value passes that test itself.
  switch (t) {
    case kParamValueType_Int32: return int32_t{0};
    case kParamValueType_UInt32: return uint32_t{0};
    case kParamValueType_Int64: return int64_t{0};
    case kParamValueType_UInt64: return TVM::PackedColor{0};
    case kParamValueType_Float: return 0.0f;
    case kParamValueType_Double: return 0.0;
    case kParamValueType_Bool: return false;
    case kParamValueType_BinaryData: return TVM::BinaryData();
    case kParamValueType_Point: return TVM::Point();
    default: return std::monostate();
  }
}

int32_t DefaultKindOf(uint32_t t) {
  // Used when a description leaves the kind at 0. Several kinds can share one value type, so a
  // kind such as 7, which GetKeyframeRecordAt treats separately, can't be derived here and must
  // come with the description.
  switch (t) {
    case kParamValueType_Int32: return 1;
    case kParamValueType_Float: return 2;
    case kParamValueType_Bool: return 4;
    case kParamValueType_UInt64: return 5;
    case kParamValueType_Point: return 6;
    case kParamValueType_Double: return 8;
    case kParamValueType_BinaryData: return 9;
    default: return 0;
  }
}

// A start value of the wrong type is replaced by the type's zero value, so that later code can
// rely on startValue matching valueType.
ParameterImpl::ParameterImpl(const ParameterDescription& d)
    : valueType(d.valueType), kind(d.kind ? d.kind : DefaultKindOf(d.valueType)), name(d.name), id(d.id), timeVarying(d.timeVarying),
      startValue(ValueMatchesType(d.startValue, d.valueType) ? d.startValue : ZeroValueOf(d.valueType)) {
  // Inserting one by one puts unsorted keys in order and lets the last of several keys at one time
  // win. A key whose value has the wrong type is dropped without an error.
  for (const auto& k : d.keyframes) InsertKeyframe(k);
}

ParameterDescription ParameterImpl::Describe() const {
  ParameterDescription d;
  d.valueType = valueType, d.kind = kind, d.name = name, d.id = id, d.timeVarying = timeVarying, d.startValue = startValue;
  d.keyframes = keyframes;
  return d;
}

bool ParameterImpl::SetStartValue(const TVM::AnyValue& v) {
  // The type is fixed for the parameter's life. A refused value leaves the old one in place.
  if (!ValueMatchesType(v, valueType)) return false;
  startValue = v;
  return true;
}

std::vector<TVM::AnyKeyframe> ParameterImpl::GetKeyframes(int64_t from, int64_t to) const {
  auto cmp = [](const TVM::AnyKeyframe& k, int64_t t) { return k.time.GetTicks() < t; };
  auto lo = std::lower_bound(keyframes.begin(), keyframes.end(), from, cmp);
  std::vector<TVM::AnyKeyframe> out;
  // Both ends are included: with keys at 0, 10 and 20, the range 5 to 20 yields 10 and 20. If to
  // is less than from, the loop stops at once and the result is empty.
  for (auto it = lo; it != keyframes.end() && it->time.GetTicks() <= to; ++it) out.push_back(*it);
  return out;
}

bool ParameterImpl::GetKeyframeAt(int64_t time, TVM::AnyKeyframe& out) const {
  auto it = std::lower_bound(keyframes.begin(), keyframes.end(), time, [](const TVM::AnyKeyframe& k, int64_t t) { return k.time.GetTicks() < t; });
  // The search gives the first key at or after the time, which is a hit only if the times are
  // equal. On a miss, out isn't touched.
  if (it == keyframes.end() || it->time.GetTicks() != time) return false;
  out = *it;
  return true;
}

bool ParameterImpl::InsertKeyframe(const TVM::AnyKeyframe& k) {
  if (!ValueMatchesType(k.value, valueType)) return false;
  // Keys given in ascending order take this path and need no search, so loading a sorted list
  // costs constant time per key on average.
  if (keyframes.empty() || keyframes.back().time < k.time) {  // the common append
    keyframes.push_back(k);
    return true;
  }
  auto it = std::lower_bound(keyframes.begin(), keyframes.end(), k.time, [](const TVM::AnyKeyframe& x, TickTime t) { return x.time < t; });
  // Times stay unique because a key at an existing time is replaced. With keys at 0, 10 and 20,
  // inserting 10 overwrites the middle one and inserting 15 goes before 20.
  if (it != keyframes.end() && it->time == k.time) *it = k;
  else keyframes.insert(it, k);
  return true;
}

IActionRef ParameterImpl::CreateSetTimeVaryingAction(bool v) {
  Ref<ParameterImpl> self(this);
  return MakeSimpleAction([self, v] { self->timeVarying = v; });
}

IActionRef ParameterImpl::CreateAddKeyframeAction(const TVM::AnyKeyframe& k) {
  Ref<ParameterImpl> self(this);
  // The type check is part of the insertion, so a value of the wrong type fails when the action
  // runs, not when it is created.
  return MakeAction([self, k] { return self->InsertKeyframe(k) ? kSuccess : kErrorInvalidArgument; });
}

bool ParameterImpl::HoldsData() const {
  // Looks only at the start value, not at the keyframes. A binary value that is empty counts as no
  // data.
  const auto* b = std::get_if<TVM::BinaryData>(&startValue);
  return b && !b->IsEmpty();
}

IParameterRef MaskImpl::GetParam(std::size_t i) const { return i < params.size() ? IParameterRef(params[i].Get()) : IParameterRef(); }

bool ComponentImpl::Offers(const VRT::IID& iid) const {
  // One class implements the video, audio and clip component interfaces, so this decides which of
  // them a particular object admits to, from its media type and contents.
  if (iid == IVideoComponent::GetIID()) return mediaType == kMediaType_Video;
  if (iid == IAudioComponent::GetIID()) return mediaType == kMediaType_Audio;
  // The clip reference is filled in by CreateVideoClipComponent, and this is what tells such a
  // component from an ordinary video effect.
  if (iid == IVideoClipComponent::GetIID()) return static_cast<bool>(clipOfComponent);
  return true;
}
IActionRef ComponentImpl::CreateSetDisabledAction(bool v) {
  Ref<ComponentImpl> self(this);
  return MakeSimpleAction([self, v] { self->disabled = v; });
}
IParameterRef ComponentImpl::GetParam(int64_t i) const {
  // Takes a signed index, so negative values are sorted out before the cast to unsigned. Like the
  // other indexed getters, it answers an index out of range with null.
  return i >= 0 && static_cast<uint64_t>(i) < params.size() ? IParameterRef(params[static_cast<std::size_t>(i)].Get()) : IParameterRef();
}
std::vector<IParameterRef> ComponentImpl::GetParams() const {
  std::vector<IParameterRef> out;
  for (const auto& p : params) out.emplace_back(p.Get());
  return out;
}
IMaskRef ComponentImpl::GetMask(std::size_t i) const { return i < masks.size() ? IMaskRef(masks[i].Get()) : IMaskRef(); }

IComponentRef ComponentChainImpl::GetComponent(std::size_t i) const {
  return i < components.size() ? IComponentRef(components[i].Get()) : IComponentRef();
}
std::vector<IComponentRef> ComponentChainImpl::GetComponents() const {
  std::vector<IComponentRef> out;
  for (const auto& c : components) out.emplace_back(c.Get());
  return out;
}
IActionRef ComponentChainImpl::CreateAddComponentAction(const IComponentRef& c) {
  Ref<ComponentChainImpl> self(this);
  Ref<ComponentImpl> comp(AsImpl<ComponentImpl>(c));
  return MakeAction([self, comp] {
    if (!comp) return kErrorInvalidArgument;
    self->components.push_back(comp);
    return kSuccess;
  });
}

// ---- clips ----------------------------------------------------------------

ClipImpl::ClipImpl() : markers(VRT::MakeObjectRef<MarkerCollectionImpl>()), chain(VRT::MakeObjectRef<ComponentChainImpl>()) {}

#define BE_CLIP_SETTER(Method, Type, field)                   \
  IActionRef ClipImpl::Method(Type v) {                       \
    Ref<ClipImpl> self(this);                                 \
    return MakeSimpleAction([self, v] { self->field = v; });  \
  }
// The in and out points are set one at a time and aren't compared, so in may lie beyond out
// between two edits. CreateClipTrackItem treats such a clip as having length 0.
BE_CLIP_SETTER(CreateSetInPointAction, int64_t, in)
BE_CLIP_SETTER(CreateSetOutPointAction, int64_t, out)
BE_CLIP_SETTER(CreateSetReverseAction, bool, reversed)
BE_CLIP_SETTER(CreateSetGainAction, float, gain)
#undef BE_CLIP_SETTER

IActionRef ClipImpl::CreateSetTimeRemappingAction(const TimeRemapping& r) {
  Ref<ClipImpl> self(this);
  return MakeSimpleAction([self, r] {
    self->remap = r;
    // The parameter object is created on first request, so it may not exist yet. In that case
    // GetTimeRemappingParameter will read the new record when it builds it.
    if (self->remapParam) self->remapParam->startValue = r.value;  // the parameter's value without keys is the record's
  });
}

IActionRef ClipImpl::CreateSetSpeedAction(double s) {
  Ref<ClipImpl> self(this);
  return MakeAction([self, s] {
    // Both limits are allowed speeds. The first test is written as a negation because every
    // comparison with NaN is false, so a plain s < kMinClipSpeed would let NaN through.
    if (!(s >= kMinClipSpeed) || s > kMaxClipSpeed) return kErrorInvalidArgument;  // also NaN
    self->speed = s;
    return kSuccess;
  });
}

IActionRef ClipImpl::CreateChannelMappingAction(TVM::AudioChannelType layout, int32_t, int32_t) {
  Ref<ClipImpl> self(this);
  return MakeSimpleAction([self, layout] {
    self->channelLayout = layout;
    // The count follows from the layout so that the two stay in step: mono gives 1, 5.1 gives 6,
    // and every other layout gives 2.
    self->channelCount = layout == TVM::AudioChannelType::kMono ? 1 : layout == TVM::AudioChannelType::k51 ? 6 : 2;
  });
}

// This is the length of the source stream, not the span between the in and out points. It is 0
// once the master clip is gone, because its destructor clears source in the clips it holds.
int64_t ClipImpl::GetDuration(int32_t) const { return source ? source->SourceDuration(mediaType, streamIndex) : 0; }

IParameterRef ClipImpl::GetTimeRemappingParameter() const {
  // Built on first request and then kept, so that repeated calls return the same object and
  // keyframes added to it aren't lost.
  if (!remapParam) {
    ParameterDescription d;
    d.valueType = kParamValueType_Double;
    d.name = kTimeRemappingName;
    d.startValue = remap.value;
    remapParam = VRT::MakeObjectRef<ParameterImpl>(d);
  }
  return IParameterRef(remapParam.Get());
}

IMasterClipRef ChildClipImpl::GetMasterClip() const { return IMasterClipRef(master.Get()); }

MasterClipImpl::~MasterClipImpl() {
  for (const auto& [key, clip] : ownClips)
    if (clip) clip->source = nullptr;  // an own clip may outlive its master clip
}

IMediaRef MasterClipImpl::GetMasterClipMedia(std::size_t i) const { return i < media.size() ? IMediaRef(media[i].Get()) : IMediaRef(); }
IMediaRef MasterClipImpl::GetProxyMedia(std::size_t i) const { return i < proxies.size() ? IMediaRef(proxies[i].Get()) : IMediaRef(); }
ISequenceRef MasterClipImpl::GetSequence() const { return ISequenceRef(sequence.Get()); }

IActionRef MasterClipImpl::CreateSetAdjustmentAction(bool a) {
  Ref<MasterClipImpl> self(this);
  return MakeSimpleAction([self, a] { self->adjustment = a; });
}

bool MasterClipImpl::HasMediaType(const qelcore::Guid& mediaType) const {
  // A clip made from a sequence claims both media types, even if the sequence has no items on its
  // tracks of that type.
  if (sequence) return true;
  for (const auto& m : media)
    if (m->GetStreamCount(mediaType)) return true;
  return false;
}

int64_t MasterClipImpl::GetContentDuration() const {
  // A sequence takes precedence over the media list. Otherwise the longest media decides, with 0
  // for none.
  if (sequence) return sequence->GetDuration();
  int64_t d = 0;
  for (const auto& m : media) d = std::max(d, m->GetDuration());
  return d;
}

int64_t MasterClipImpl::SourceDuration(const qelcore::Guid& mediaType, int32_t index) const {
  if (sequence) return std::max<int64_t>(0, sequence->GetDuration());
  if (index < 0) return 0;
  // The stream index runs on across all the media: with two audio streams in the first and one in
  // the second, index 2 skips the first media, sets first to 2 and picks stream 2 - 2 = 0 of the
  // second.
  std::size_t first = 0;  // the index of the media's first stream of the type
  for (const auto& m : media) {
    const std::size_t count = m->GetStreamCount(mediaType);
    const std::size_t i = static_cast<std::size_t>(index);
    if (i < first + count) {
      // The stream exists, so this ends the search. Media after it are not consulted for a length.
      if (m->still) return 0;  // a still image has no length of its own
      const int64_t d = mediaType == kMediaType_Video ? m->video->d.duration : m->audio[i - first]->d.duration;
      return std::max<int64_t>(0, d);
    }
    first += count;
  }
  // An index past the last stream isn't an error; its length is 0.
  return 0;
}

Ref<ChildClipImpl> MasterClipImpl::MakeChildClip(const qelcore::Guid& mediaType, int32_t streamIndex) {
  auto clip = VRT::MakeObjectRef<ClipImpl>();
  clip->mediaType = mediaType;
  // The counted reference keeps the master clip alive as long as the child clip's clip exists. The
  // plain pointer beside it is the one that GetDuration reads.
  clip->heldSource = Ref<MasterClipImpl>(this);
  clip->source = this;
  clip->streamIndex = streamIndex;
  // A new child clip reaches to the end of the longest content. Callers narrow it afterwards with
  // the in and out point actions.
  clip->out = GetContentDuration();
  clip->channelLayout = GetSourceChannelLayout(mediaType, 0);
  auto child = VRT::MakeObjectRef<ChildClipImpl>();
  child->clip = clip;
  child->master = Ref<MasterClipImpl>(this);
  return child;
}

IChildClipRef MasterClipImpl::CreateVideoChildClip(int32_t streamIndex) {
  // Only the media type is checked here, not the stream index. A clip with an index out of range
  // reports a source length of 0.
  if (!HasMediaType(kMediaType_Video)) return {};
  return IChildClipRef(MakeChildClip(kMediaType_Video, streamIndex).Get());
}

IChildClipRef MasterClipImpl::CreateAudioChildClip(int32_t streamIndex, int64_t) {
  if (!HasMediaType(kMediaType_Audio)) return {};
  return IChildClipRef(MakeChildClip(kMediaType_Audio, streamIndex).Get());
}

IClipRef MasterClipImpl::GetClip(const qelcore::Guid& mediaType, int32_t index) const {
  const bool isAudio = mediaType == kMediaType_Audio;
  if (!isAudio && mediaType != kMediaType_Video) return {};
  if (!HasMediaType(mediaType)) return {};
  // Own clips are cached by kind and stream index, so asking twice gives the same object and
  // changes made to it are kept. The lookup adds an empty slot, filled just below.
  auto& slot = ownClips[{isAudio, index}];
  if (!slot) {
    // Only the inner clip is kept; the child clip around it, which also holds the master clip, is
    // dropped at the end of the statement.
    slot = const_cast<MasterClipImpl*>(this)->MakeChildClip(mediaType, index)->clip;
    // A counted reference in both directions would form a cycle, and neither object would ever be
    // freed.
    slot->heldSource = nullptr;  // the master clip holds its own clips: they only point back
  }
  return IClipRef(slot.Get());
}

TVM::AudioChannelType MasterClipImpl::GetSourceChannelLayout(const qelcore::Guid& mediaType, int32_t index) const {
  if (mediaType != kMediaType_Audio) return TVM::AudioChannelType::kStereo;
  int32_t n = 0;
  for (const auto& m : media) {
    for (const auto& a : m->audio) {
      // The counter runs over the audio streams of all the media in order, the same numbering that
      // SourceDuration uses.
      if (n++ == index) {
        // The stored value is one less than the number of channels: 0 means mono and 5 means six
        // channels, which is 5.1. Other counts are treated as stereo.
        const int32_t channels = a->d.channelValue + 1;
        return channels == 1 ? TVM::AudioChannelType::kMono : channels == 6 ? TVM::AudioChannelType::k51 : TVM::AudioChannelType::kStereo;
      }
    }
  }
  return TVM::AudioChannelType::kStereo;
}

// ---- track items and tracks -----------------------------------------------

TrackItemImpl::TrackItemImpl() = default;

bool TrackItemImpl::Offers(const VRT::IID& iid) const {
  // Clips and transitions share this class. The type field decides which of the specific
  // interfaces an item offers, and the rest are offered by both.
  if (iid == IClipTrackItem::GetIID()) return type == kTrackItemType_Clip;
  if (iid == ITransitionTrackItem::GetIID() || iid == ITransitionParams::GetIID()) return type == kTrackItemType_Transition;
  return true;
}

IActionRef TrackItemImpl::CreateSetStartAction(int64_t t) {
  Ref<TrackItemImpl> self(this);
  return MakeSimpleAction([self, t] { self->SetStart(t); });
}
IActionRef TrackItemImpl::CreateSetEndAction(int64_t t) {
  Ref<TrackItemImpl> self(this);
  return MakeSimpleAction([self, t] { self->SetEnd(t); });
}

void TrackItemImpl::SetStart(int64_t t) {
  start = t;
  // The new start must be stored before this call, since Reposition sorts the item in by the value
  // it finds there. An item not on a track just keeps the number. The end doesn't move along.
  if (track) track->Reposition(this);
}

void TrackItemImpl::SetEnd(int64_t t) {
  // The old end is kept because the sequence needs both values to decide whether its cached
  // duration still holds.
  const int64_t old = std::exchange(end, t);
  if (!track) return;
  // The order on the track doesn't depend on the end, so no repositioning is needed, but the
  // lookup tables do depend on it and must be rebuilt.
  track->Changed();
  if (SequenceImpl* s = track->Sequence()) s->EndsChanged(old, t);
}

void TrackItemImpl::SetLinkGroup(uint32_t g) {
  if (g == linkGroup) return;
  SequenceImpl* s = Sequence();
  // The item is registered under its old group number, so it has to be taken out before the number
  // changes. It is then entered under the new one. Setting 0 only takes it out, because NoteLinked
  // skips 0.
  if (s) s->ForgetLinked(this);
  linkGroup = g;
  if (s) s->NoteLinked(this);
}

SequenceImpl* TrackItemImpl::Sequence() const { return track ? track->Sequence() : nullptr; }
IActionRef TrackItemImpl::CreateSetSpeedAction(double s) {
  // A transition has no clip to speed up. The caller still gets an action, which fails when run,
  // and so needn't check for null.
  if (!child) return MakeAction([] { return kErrorInvalidArgument; });
  // The change goes to the clip, not to the item: start and end on the track stay as they are.
  return child->clip->CreateSetSpeedAction(s);
}
IActionRef TrackItemImpl::CreateSetFrameAction(const FrameRect& r) {
  Ref<TrackItemImpl> self(this);
  return MakeSimpleAction([self, r] { self->frame = r; });
}
IActionRef TrackItemImpl::CreateSetDisabledAction(bool d) {
  Ref<TrackItemImpl> self(this);
  return MakeSimpleAction([self, d] { self->disabled = d; });
}

static ITrackItemRef RefOf(TrackItemImpl* item) { return item ? ITrackItemRef(static_cast<ITrackItem*>(item)) : ITrackItemRef(); }

// The first transition on the track (in item order) that is over the item's start.
ITrackItemRef TrackItemImpl::GetHeadTransition() const {
  return track ? RefOf(track->Lookup().TransitionOver(start)) : ITrackItemRef();
}

// The first transition that starts before the item's end and reaches it, other than one over the
// start; without one, the first that starts at the item's end and lasts beyond it.
ITrackItemRef TrackItemImpl::GetTailTransition() const {
  return track ? RefOf(track->Lookup().TransitionAtEnd(start, end)) : ITrackItemRef();
}

IComponentChainRef TrackItemImpl::GetComponentChain() const {
  // A clip's effects belong to the clip inside the child clip, so items that share a child clip
  // share the chain. A transition has a chain of its own.
  if (type == kTrackItemType_Clip) return child ? IComponentChainRef(child->clip->chain.Get()) : IComponentChainRef();
  return IComponentChainRef(transitionChain.Get());
}

TrackImpl::~TrackImpl() {
  // Items hold a plain pointer to their track and may outlive it. With the pointer cleared,
  // SetStart and SetEnd on such an item only store the value.
  for (auto& i : items) i->track = nullptr;
}

std::vector<ITrackItemRef> TrackImpl::GetTrackItems(int32_t type, bool) const {
  std::vector<ITrackItemRef> out;
  for (const auto& i : items)
    if (i->type == type) out.emplace_back(static_cast<ITrackItem*>(i.Get()));
  return out;
}

ITrackItemRef TrackImpl::GetClipItemEndingAt(int64_t time) const { return RefOf(Lookup().ClipEndingAt(time)); }
ITrackItemRef TrackImpl::GetClipItemStartingAt(int64_t time) const {
  // Items are sorted by (start, type), so the first clip at time is the first item at (time, clip) or after.
  auto it = std::lower_bound(items.begin(), items.end(), time, [](const Ref<TrackItemImpl>& x, int64_t t) {
    return x->start < t || (x->start == t && x->type < kTrackItemType_Clip);
  });
  // The search can stop at a later start, or at a transition when no clip starts at this time, so
  // both must be checked.
  return it != items.end() && (*it)->start == time && (*it)->type == kTrackItemType_Clip ? RefOf(it->Get()) : ITrackItemRef();
}

IActionRef TrackImpl::CreateSetLockedAction(bool v) {
  Ref<TrackImpl> self(this);
  return MakeSimpleAction([self, v] { self->locked = v; });
}
IActionRef TrackImpl::CreateSetOutputOffAction(bool v) {
  Ref<TrackImpl> self(this);
  return MakeSimpleAction([self, v] { self->outputOff = v; });
}

// Clips before transitions at the same start; otherwise in insertion order.
static bool Before(const Ref<TrackItemImpl>& a, const Ref<TrackItemImpl>& b) {
  return a->start < b->start || (a->start == b->start && a->type < b->type);
}

void TrackImpl::Append(const Ref<TrackItemImpl>& item) {
  // The item goes to the end whatever its start is. The caller has to restore the order, as
  // PlaceItems does with one MergeAppended for a whole batch.
  items.push_back(item);
  Adopt(*item);
}

void TrackImpl::Adopt(TrackItemImpl& item) {
  // The item must know its track before the sequence is told of it, because link changes find the
  // sequence through the track.
  item.track = this;
  item.trackIndex = index;
  Changed();
  // A loose track has no sequence to inform. Its items are reported by AddTrack when the track
  // joins a group.
  if (SequenceImpl* s = Sequence()) s->ItemPlaced(&item);
}

void TrackImpl::MergeAppended(std::size_t from) {
  const auto mid = items.begin() + static_cast<std::ptrdiff_t>(from);
  // Everything before from must be sorted already. Only the new tail is sorted and then merged in:
  // starts 0, 10, 20 with 15, 5 appended become 0, 10, 20, 5, 15 and then 0, 5, 10, 15, 20.
  std::stable_sort(mid, items.end(), Before);
  std::inplace_merge(items.begin(), mid, items.end(), Before);  // stable: the earlier items first
  Changed();
}

void TrackImpl::Resort() {
  // A file written by the library is in order already: checked in one pass.
  if (!std::is_sorted(items.begin(), items.end(), Before)) std::stable_sort(items.begin(), items.end(), Before);
  Changed();
}

void TrackImpl::Reposition(TrackItemImpl* item) {
  // The stored place is only a hint from an earlier lookup. It is verified before use, and a
  // linear search finds the item if it is out of date.
  std::size_t from = item->place;
  if (from >= items.size() || items[from].Get() != item) {
    auto it = std::find_if(items.begin(), items.end(), [&](const Ref<TrackItemImpl>& x) { return x.Get() == item; });
    if (it == items.end()) return;
    from = static_cast<std::size_t>(it - items.begin());
  }
  // The others stay sorted; a stable sort would put the item among those of its new start and
  // type after the ones that were before it, and before the ones that were after it.
  Ref<TrackItemImpl> keep = items[from];
  // The extra reference in keep matters here: the list may hold the last one, and the erase would
  // then destroy the item.
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
  // The item is out of the list, so the remaining items are sorted and can be searched. The range
  // found holds those equal to its new start and type.
  const auto [lo, hi] = std::equal_range(items.begin(), items.end(), keep, Before);
  // Take A at 0, B at 10 and C at 20. Moving A to 10 gives the range 0 to 1 and old place 0, so A
  // goes before B. Moving C to 10 instead gives the range 1 to 2 and old place 2, so C goes after
  // B.
  const auto to = std::clamp(from, static_cast<std::size_t>(lo - items.begin()), static_cast<std::size_t>(hi - items.begin()));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), keep);
  Changed();
}

// Must follow each change to the items, their order or their ends, or the transition and clip
// lookups would answer from old positions.
void TrackImpl::Changed() { mLookupFresh = false; }

const TrackLookup& TrackImpl::Lookup() const {
  // Built on demand, so a series of edits costs one rebuild at the next question rather than one
  // per edit.
  if (!mLookupFresh) {
    mLookup.Build(items);
    mLookupFresh = true;
  }
  return mLookup;
}

// Null for a track in no group and for a group whose sequence is gone. Callers have to test for
// it.
SequenceImpl* TrackImpl::Sequence() const { return group ? group->owner : nullptr; }

TrackGroupImpl::~TrackGroupImpl() {
  for (auto& t : tracks) t->group = nullptr;
}

ITrackRef TrackGroupImpl::GetTrack(std::size_t i) const { return i < tracks.size() ? ITrackRef(tracks[i].Get()) : ITrackRef(); }
std::vector<ITrackRef> TrackGroupImpl::GetTracks() const {
  std::vector<ITrackRef> out;
  for (const auto& t : tracks) out.emplace_back(t.Get());
  return out;
}
VRT::InterfaceRef<VRT::IUnknown> TrackGroupImpl::GetAudioRenderer() {
  // Created at the first request and then shared by later callers. If the creation gave null, the
  // next call tries again.
  if (!renderer) renderer = VRT::ClassFactory::CreateInstance(kAudioRendererClassID);
  return renderer;
}
void TrackGroupImpl::AddTrack(const Ref<TrackImpl>& t) {
  // The index is the track's position in the list, so it is taken before the track is added. An
  // index of 0 or more also marks the track as taken for CreateAddTrackAction.
  t->index = static_cast<int32_t>(tracks.size());
  t->group = this;
  // Items put on the track while it was loose have an outdated track index, and the sequence
  // doesn't know of their ends, links or nested sequences yet.
  for (auto& i : t->items) {
    i->trackIndex = t->index;
    if (owner) owner->ItemPlaced(i.Get());
  }
  tracks.push_back(t);
}
Ref<TrackImpl> TrackGroupImpl::AppendNewTrack() {
  auto t = VRT::MakeObjectRef<TrackImpl>();
  // The new track takes its media type, rate and channel layout from the group, so tracks created
  // to fill a gap match the group's settings.
  t->mediaType = mediaType;
  t->rate = rate;
  t->channelType = channelType;
  AddTrack(t);
  return t;
}

// ---- sequences ------------------------------------------------------------

SequenceImpl::SequenceImpl()
    : video(VRT::MakeObjectRef<TrackGroupImpl>()), audio(VRT::MakeObjectRef<TrackGroupImpl>()), markers(VRT::MakeObjectRef<MarkerCollectionImpl>()) {
  video->mediaType = kMediaType_Video;
  audio->mediaType = kMediaType_Audio;
  video->owner = audio->owner = this;
}

SequenceImpl::~SequenceImpl() {
  video->owner = audio->owner = nullptr;  // the groups may outlive the sequence
}

int64_t SequenceImpl::GetDuration() const {
  // The duration is the latest end on either group's tracks, 0 for an empty sequence. It is cached
  // because a full scan visits every item; EndsChanged keeps the cache right after edits.
  if (!mDurationFresh) {
    int64_t d = 0;
    for (const auto* g : {video.Get(), audio.Get()})
      for (const auto& t : g->tracks)
        for (const auto& i : t->items) d = std::max(d, i->end);
    mDuration = d;
    mDurationFresh = true;
  }
  return mDuration;
}

void SequenceImpl::ItemPlaced(TrackItemImpl* item) {
  NoteLinked(item);
  // The lowest possible value stands for the old end of an item that had none here. A new item can
  // thus lengthen the sequence but never makes the cached duration stale.
  EndsChanged(std::numeric_limits<int64_t>::min(), item->end);
  // Only an item that plays another sequence can change the set of nested sequences, so adding
  // ordinary clips keeps that cache.
  if (item->child && item->child->master && item->child->master->sequence) mNestedFresh = false;
}

const std::vector<const SequenceImpl*>& SequenceImpl::NestedSequences() const {
  // Lists each directly nested sequence once, in the order first met, however many items use it.
  // Deeper levels are left to MasterClipReachesSequence.
  if (!mNestedFresh) {
    std::unordered_set<const SequenceImpl*> seen;
    mNested.clear();
    for (const auto* g : {video.Get(), audio.Get()})
      for (const auto& t : g->tracks)
        for (const auto& i : t->items)
          if (i->child && i->child->master && i->child->master->sequence && seen.insert(i->child->master->sequence.Get()).second)
            mNested.push_back(i->child->master->sequence.Get());
    mNestedFresh = true;
  }
  return mNested;
}

void SequenceImpl::EndsChanged(int64_t oldEnd, int64_t newEnd) {
  // Growing keeps the duration known; only shortening the item that may be the last one loses it.
  if (!mDurationFresh) return;
  // With a duration of 100, moving an end from 100 to 120 gives 120 at once, and 60 to 80 changes
  // nothing. Moving it from 100 to 80 marks the duration stale, since another item may end
  // anywhere up to 100.
  if (newEnd >= mDuration) mDuration = newEnd;
  else if (oldEnd >= mDuration) mDurationFresh = false;
}

void SequenceImpl::NoteLinked(TrackItemImpl* item) {
  // Group 0 means not linked and is never entered in the table.
  if (!item->linkGroup) return;
  auto& v = mLinked[item->linkGroup];
  // Remembers the position in the group's list so that ForgetLinked needn't search for the item.
  item->linkSlot = v.size();
  v.push_back(item);
}

void SequenceImpl::ForgetLinked(TrackItemImpl* item) {
  auto it = mLinked.find(item->linkGroup);
  if (it == mLinked.end()) return;
  auto& v = it->second;
  std::size_t slot = item->linkSlot;
  // The remembered slot is checked before it is trusted. If another item is there, the list is
  // searched, and an item that isn't in it is left alone.
  if (slot >= v.size() || v[slot] != item) {
    slot = static_cast<std::size_t>(std::find(v.begin(), v.end(), item) - v.begin());
    if (slot == v.size()) return;
  }
  v[slot] = v.back();  // members are kept in no order, so the last one fills the gap
  // The moved member has to learn its new slot, or its own removal would later start from a wrong
  // position. If the removed item was itself the last one, these steps merely store the same
  // values again.
  v[slot]->linkSlot = slot;
  v.pop_back();
  // An empty group is dropped, so the table holds only groups with members.
  if (v.empty()) mLinked.erase(it);
}

ITrackGroupRef SequenceImpl::GetTrackGroup(const qelcore::Guid& mediaType) const {
  if (mediaType == kMediaType_Video) return ITrackGroupRef(video.Get());
  if (mediaType == kMediaType_Audio) return ITrackGroupRef(audio.Get());
  return {};
}

TVM::VRConfiguration SequenceImpl::GetVRConfiguration() const {
  TVM::VRConfiguration c = vr;
  // The name must point at the sequence's own string, as the pointer first given to CreateSequence
  // may no longer be valid. The returned pointer is therefore good only while the sequence lives
  // and its name is unchanged.
  c.name = vrName.c_str();
  return c;
}

IActionRef SequenceImpl::CreateAddTrackAction(const ITrackRef& track) {
  Ref<SequenceImpl> self(this);
  Ref<TrackImpl> t(AsImpl<TrackImpl>(track));
  return MakeAction([self, t] {
    // A track with an index is in a group already and can't be added again. This also makes a
    // second run of the same action fail.
    if (!t || t->index >= 0) return kErrorInvalidArgument;
    TrackGroupImpl* g = t->mediaType == kMediaType_Audio ? self->audio.Get() : self->video.Get();
    g->AddTrack(t);
    return kSuccess;
  });
}

/// The most tracks a group may grow to when items ask for a track by index.
static constexpr int32_t kMaxTracks = static_cast<int32_t>(kMaxTracksPerGroup);

Ref<TrackImpl> SequenceImpl::TrackAt(const qelcore::Guid& mediaType, int32_t index) {
  TrackGroupImpl* g = mediaType == kMediaType_Audio ? audio.Get() : video.Get();
  // The limit keeps a wild index from creating a huge number of empty tracks. Within it, missing
  // tracks are filled in: index 3 in a group with one track creates three more.
  if (index < 0 || index >= kMaxTracks) return {};
  while (static_cast<int32_t>(g->tracks.size()) <= index) g->AppendNewTrack();
  return g->tracks[static_cast<std::size_t>(index)];
}

bool MasterClipReachesSequence(const MasterClipImpl* mc, const SequenceImpl* target) {
  // Walks through nested sequences with its own stack instead of recursion. The set of visited
  // sequences stops a sequence used in several places from being walked again, and it would also
  // end the walk if there were a loop.
  std::unordered_set<const SequenceImpl*> seen;
  std::vector<const SequenceImpl*> todo;
  if (mc && mc->sequence) todo.push_back(mc->sequence.Get());
  while (!todo.empty()) {
    const SequenceImpl* s = todo.back();
    todo.pop_back();
    // The starting sequence is tested too, so a master clip made directly from the target counts
    // as reaching it.
    if (s == target) return true;
    if (!seen.insert(s).second) continue;
    for (const SequenceImpl* n : s->NestedSequences()) todo.push_back(n);
  }
  return false;
}

void SequenceImpl::PlaceItems(const std::vector<Ref<TrackItemImpl>>& items) {
  std::unordered_map<TrackImpl*, std::size_t> countBefore;
  for (const auto& item : items) {
    if (item->track) continue;  // an item given twice
    Ref<TrackImpl> t = TrackAt(item->mediaType, item->trackIndex);
    if (!t) continue;
    // Records the track's length before its first new item; later emplace calls for the same track
    // don't overwrite it. A track with 4 items that receives 3 keeps the value 4, the point where
    // its new tail begins.
    countBefore.emplace(t.Get(), t->items.size());
    t->Append(item);
  }
  // One merge per touched track, after all the items are in, instead of a sorted insertion for
  // each item.
  for (const auto& [t, before] : countBefore) t->MergeAppended(before);
}

IActionRef SequenceImpl::CreateAddTrackItemsAction(const ITrackItemSelectionRef& selection, const VRT::InterfaceRef<VRT::IUnknown>&,
                                                   int64_t, int64_t, bool, bool, bool, const qelcore::Guid&, bool) {
  Ref<SequenceImpl> self(this);
  // The selection is read now, so changing it afterwards doesn't affect the action.
  std::vector<Ref<TrackItemImpl>> items;
  if (selection)
    for (std::size_t i = 0; i < selection->GetCount(); ++i) items.emplace_back(AsImpl<TrackItemImpl>(selection->GetItem(i)));
  return MakeAction([self, items] {
    // All three checks run over the whole list before the first item is placed, so a refused
    // action leaves the sequence as it was. An item on a track already is refused, which includes
    // a second run of this action.
    for (const auto& it : items)
      if (!it || it->track) return kErrorInvalidArgument;
    // A sequence must not contain itself, directly or through other sequences, because code that
    // follows the nesting would then go round in a circle.
    for (const auto& it : items)
      if (it->child && MasterClipReachesSequence(it->child->master.Get(), self.Get())) return kErrorCyclicReference;
    for (const auto& it : items)
      if (it->trackIndex < 0 || it->trackIndex >= kMaxTracks) return kErrorInvalidArgument;
    // Comes before the linking, since SetLinkGroup registers an item with its sequence only when
    // the item is on a track.
    self->PlaceItems(items);
    // A video and an audio item of the same master clip and start, added together, are linked:
    // in selection order, each clip not yet linked with the first later one of another media
    // type not yet linked. The clips are bucketed by master clip and start, and each bucket
    // keeps per media type the next candidate, so this is n log n for any order of the selection.
    struct Candidates {
      qelcore::Guid mediaType;
      std::vector<std::size_t> at;  // selection indexes, ascending
      std::size_t next = 0;
    };
    // Transitions are never linked automatically, and a clip item without a child clip has no
    // master clip to match by.
    auto linkable = [](const TrackItemImpl& x) { return x.type == kTrackItemType_Clip && x.child; };
    std::map<std::pair<const MasterClipImpl*, int64_t>, std::vector<Candidates>> buckets;
    for (std::size_t a = 0; a < items.size(); ++a) {
      const auto& x = items[a];
      if (!linkable(*x)) continue;
      auto& types = buckets[{x->child->master.Get(), x->start}];
      auto c = std::find_if(types.begin(), types.end(), [&](const Candidates& t) { return t.mediaType == x->mediaType; });
      if (c == types.end()) c = types.insert(types.end(), Candidates{x->mediaType, {}, 0});
      // The first pass runs in selection order, which is what keeps each index list ascending for
      // the cursor.
      c->at.push_back(a);
    }
    // Example: a video item at index 0 and audio items at 1 and 2, all with one master clip and
    // start. Index 0 takes 1 as its partner. Index 1 is then skipped as linked, and index 2 finds
    // only the passed video item, so it stays unlinked.
    for (std::size_t a = 0; a < items.size(); ++a) {
      const auto& x = items[a];
      if (x->linkGroup || !linkable(*x)) continue;
      // The size of the list stands for no partner. It is larger than every valid index, so the
      // minimum taken below replaces it with the first real candidate.
      std::size_t partner = items.size();
      for (Candidates& c : buckets[{x->child->master.Get(), x->start}]) {
        if (c.mediaType == x->mediaType) continue;
        // Passed or linked candidates never qualify again, so the cursor only moves on.
        while (c.next < c.at.size() && (c.at[c.next] <= a || items[c.at[c.next]]->linkGroup)) ++c.next;
        // With more than one other media type in the bucket, the candidate that comes first in the
        // selection wins.
        if (c.next < c.at.size()) partner = std::min(partner, c.at[c.next]);
      }
      if (partner == items.size()) continue;
      const uint32_t group = self->nextLinkGroup++;
      x->SetLinkGroup(group);
      items[partner]->SetLinkGroup(group);
    }
    return kSuccess;
  });
}

IActionRef SequenceImpl::CreateLinkAction(const ITrackItemSelectionRef& selection) {
  Ref<SequenceImpl> self(this);
  std::vector<Ref<TrackItemImpl>> items;
  if (selection)
    for (std::size_t i = 0; i < selection->GetCount(); ++i) items.emplace_back(AsImpl<TrackItemImpl>(selection->GetItem(i)));
  return MakeAction([self, items] {
    // A link needs at least two items. The checks come before a group number is used up, so a
    // refused action changes nothing.
    if (items.size() < 2) return kErrorInvalidArgument;
    for (const auto& it : items)
      if (!it) return kErrorInvalidArgument;
    const uint32_t group = self->nextLinkGroup++;
    // Items that were linked before leave their old group, because SetLinkGroup takes each one out
    // of it first. An item not yet on a track only stores the number and is registered when it is
    // placed.
    for (const auto& it : items) it->SetLinkGroup(group);
    return kSuccess;
  });
}

std::vector<ITrackItemRef> SequenceImpl::GetLinkGroup(const ITrackItemRef& item, bool) const {
  std::vector<ITrackItemRef> out;
  const TrackItemImpl* x = AsImpl<TrackItemImpl>(item);
  // An item without a link gives an empty list. For a linked one, the list includes the item
  // itself.
  if (!x || !x->linkGroup) return out;
  auto it = mLinked.find(x->linkGroup);
  if (it == mLinked.end()) return out;
  // The members in the order of the sequence: video tracks, then audio tracks, each in item order.
  std::vector<TrackItemImpl*> members = it->second;
  for (TrackItemImpl* m : members) m->track->Lookup();  // brings each member's place up to date
  // False sorts before true, so members on the video group come first, then lower track indexes,
  // then earlier places on the track.
  auto key = [this](const TrackItemImpl* m) { return std::make_tuple(m->track->group != video.Get(), m->track->index, m->place); };
  std::sort(members.begin(), members.end(), [&](const TrackItemImpl* a, const TrackItemImpl* b) { return key(a) < key(b); });
  out.reserve(members.size());
  for (TrackItemImpl* m : members) out.emplace_back(static_cast<ITrackItem*>(m));
  return out;
}

// ---- project items and projects ------------------------------------------

ProjectItemImpl::~ProjectItemImpl() {
  // The parent is a plain pointer, and a child that is held elsewhere may outlive its bin.
  for (auto& c : children) c->parent = nullptr;
}

bool ProjectItemImpl::Offers(const VRT::IID& iid) const {
  // The root counts as a bin too. ForEachProjectItem relies on this answer to tell which items it
  // can descend into.
  if (iid == IBin::GetIID()) return type != kProjectItemType_Clip;
  if (iid == IClipProjectItem::GetIID()) return type == kProjectItemType_Clip;
  return true;
}

// A clip item shows its master clip's name, so renaming the master clip renames every item that
// refers to it. The item's own name serves bins and items without a master clip.
std::u16string ProjectItemImpl::GetName() const { return type == kProjectItemType_Clip && master ? master->name : name; }
IProjectItemRef ProjectItemImpl::GetItem(std::size_t i) const {
  return i < children.size() ? IProjectItemRef(static_cast<IProjectItem*>(children[i].Get())) : IProjectItemRef();
}
std::vector<IProjectItemRef> ProjectItemImpl::GetItems() const {
  std::vector<IProjectItemRef> out;
  for (const auto& c : children) out.emplace_back(static_cast<IProjectItem*>(c.Get()));
  return out;
}
void ProjectItemImpl::Append(const Ref<ProjectItemImpl>& child) {
  // Doesn't take the child out of an earlier bin. The caller has to detach it first, or two bins
  // would list it while parent names only one.
  child->parent = this;
  children.push_back(child);
}
void ProjectItemImpl::Detach() {
  if (!parent) return;
  ProjectItemImpl* p = std::exchange(parent, nullptr);
  // The bin may hold the last reference to this item. Without the extra one, the erase would
  // destroy the object while its method is still running.
  Ref<ProjectItemImpl> keep(this);
  auto& v = p->children;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Ref<ProjectItemImpl>& c) { return c.Get() == this; }), v.end());
}

ProjectImpl::ProjectImpl() : root(VRT::MakeObjectRef<ProjectItemImpl>()), settings(VRT::MakeObjectRef<ProjectSettingsImpl>()) {
  root->type = kProjectItemType_Root;
}

IActionRef ProjectImpl::CreateAddItemsAction(const IProjectItemSelectionRef& selection, const IBinRef& bin, int32_t) {
  Ref<ProjectImpl> self(this);
  Ref<ProjectItemImpl> target(bin ? AsImpl<ProjectItemImpl>(bin) : nullptr);
  // Tells a missing bin, which means the root, from a bin given but not usable, which is an error.
  // The converted pointer alone is null in both cases.
  const bool binGiven = static_cast<bool>(bin);
  std::vector<Ref<ProjectItemImpl>> items;
  if (selection)
    for (std::size_t i = 0; i < selection->GetCount(); ++i) items.emplace_back(AsImpl<ProjectItemImpl>(selection->GetItem(i)));
  return MakeAction([self, target, binGiven, items]() -> Result {
    if (binGiven && !target) return kErrorInvalidArgument;
    ProjectItemImpl* into = target ? target.Get() : self->root.Get();
    for (const auto& it : items) {
      if (!it || it->type == kProjectItemType_Root) return kErrorInvalidArgument;
      // Walks from the target up to the root. If bin A contains B, adding A to B meets A on the
      // way and is refused; adding a bin to itself is refused at the first step.
      for (const ProjectItemImpl* p = into; p; p = p->parent)  // a bin may not go inside itself
        if (p == it.Get()) return kErrorCyclicReference;
    }
    // Moving starts only after every item has passed the checks. An item already in a bin is moved
    // rather than copied, and one added again to its own bin goes to the end.
    for (const auto& it : items) {
      it->Detach();
      into->Append(it);
    }
    return kSuccess;
  });
}

IActionRef ProjectImpl::CreateRemoveItemAction(const IProjectItemRef& item) {
  Ref<ProjectItemImpl> it(AsImpl<ProjectItemImpl>(item));
  return MakeAction([it] {
    if (!it || it->type == kProjectItemType_Root) return kErrorInvalidArgument;
    // An item that is in no bin has nothing to leave, so the action succeeds without a change. The
    // captured reference keeps a removed item alive as long as the action.
    it->Detach();
    return kSuccess;
  });
}

// ---- selections -----------------------------------------------------------

// Selections hold each item once; a set of the objects held answers "already in?" at once.
class ProjectItemSelectionImpl : public VRT::Object<IProjectItemSelection> {
public:
  std::vector<IProjectItemRef> items;
  std::unordered_set<const void*> held;
  void Add(const IProjectItemRef& item, bool) override {
    // The set is asked first and the list grows only for a new object, so items keep the order in
    // which they were added. The list's references keep the objects alive, so an address in the
    // set can't come to mean another object.
    if (item && held.insert(item.Get()).second) items.push_back(item);
  }
  std::size_t GetCount() const override { return items.size(); }
  IProjectItemRef GetItem(std::size_t i) const override { return i < items.size() ? items[i] : IProjectItemRef(); }
  void Clear() override {
    items.clear();
    // Both containers have to be emptied together. Addresses left in the set would make Add ignore
    // items that are no longer in the list.
    held.clear();
  }
};

class TrackItemSelectionImpl : public VRT::Object<ITrackItemSelection> {
public:
  std::vector<ITrackItemRef> items;
  std::unordered_set<const void*> held;
  void Add(const ITrackItemRef& item) override {
    if (item && held.insert(item.Get()).second) items.push_back(item);
  }
  std::size_t GetCount() const override { return items.size(); }
  ITrackItemRef GetItem(std::size_t i) const override { return i < items.size() ? items[i] : ITrackItemRef(); }
};

// Registered during static initialization, so the class factory can create the object from its
// class ID alone. The three settings classes below are registered the same way.
static const VRT::ClassRegistration kSelectionClass(kProjectItemSelectionClassID, [] {
  return VRT::InterfaceRef<VRT::IUnknown>(static_cast<IProjectItemSelection*>(new ProjectItemSelectionImpl));
});
static const VRT::ClassRegistration kProjectSettingsClass(kProjectSettingsClassID, [] {
  return VRT::InterfaceRef<VRT::IUnknown>(static_cast<IProjectSettings*>(new ProjectSettingsImpl));
});
static const VRT::ClassRegistration kCaptureSettingsClass(kCaptureSettingsClassID, [] {
  return VRT::InterfaceRef<VRT::IUnknown>(static_cast<ICaptureSettings*>(new CaptureSettingsImpl));
});
static const VRT::ClassRegistration kFieldSettingsClass(kFieldSettingsClassID, [] {
  return VRT::InterfaceRef<VRT::IUnknown>(static_cast<IFieldSettings*>(new FieldSettingsImpl));
});

ITrackItemSelectionRef MakeTrackItemSelection() { return VRT::MakeObject<TrackItemSelectionImpl>(); }

}  // namespace impl

using namespace impl;

// ---- factories ------------------------------------------------------------

IProjectItemRef ProjectItemFactory::CreateClipProjectItem(const IMasterClipRef& masterClip, bool) {
  MasterClipImpl* mc = AsImpl<MasterClipImpl>(masterClip);
  // Null when the argument isn't a master clip of this model. The factories here report an
  // unusable argument by a null result instead of an error code.
  if (!mc) return {};
  auto item = VRT::MakeObjectRef<ProjectItemImpl>();
  item->type = kProjectItemType_Clip;
  item->master = Ref<MasterClipImpl>(mc);
  return IProjectItemRef(static_cast<IProjectItem*>(item.Get()));
}

IProjectItemRef ProjectItemFactory::CreateBinProjectItem(const std::u16string& name) {
  auto item = VRT::MakeObjectRef<ProjectItemImpl>();
  item->type = kProjectItemType_Bin;
  item->name = name;
  return IProjectItemRef(static_cast<IProjectItem*>(item.Get()));
}

bool ForEachProjectItem(const IProjectItemRef& bin, const std::function<bool(const IProjectItemRef&)>& f) {
  // Iterative, so a deep tree cannot exhaust the stack.
  std::vector<std::pair<IBinRef, std::size_t>> stack;
  // An argument that isn't a bin leaves the stack empty, so f is never called and the result is
  // true.
  if (IBinRef b{bin}) stack.emplace_back(b, 0);
  while (!stack.empty()) {
    // These refer into the top of the stack and are invalid once a child is pushed, so nothing
    // reads them after that in the same round.
    auto& [b, i] = stack.back();
    if (i >= b->GetItemCount()) {
      stack.pop_back();
      continue;
    }
    // The position moves on before the child is entered, so the walk continues with the next
    // sibling on return. A bin is reported before its contents: a bin A holding x, followed by B,
    // gives A, x, B.
    IProjectItemRef item = b->GetItem(i++);
    if (!f(item)) return false;
    if (IBinRef child{item}) stack.emplace_back(child, 0);
  }
  return true;
}

IMediaRef MediaFactory::CreateMedia(const MediaDescription& d) { return VRT::MakeObject<MediaImpl>(d); }

bool MediaFactory::DescribeMedia(const IMediaRef& media, MediaDescription& out) {
  const MediaImpl* m = AsImpl<MediaImpl>(media);
  // On failure, out keeps what the caller had in it.
  if (!m) return false;
  out = m->Describe();
  return true;
}

Result MediaFactory::CreateOfflineMedia(const OfflineMediaInfo& info, int32_t offlineKind, IMediaRef& media, int32_t) {
  MediaDescription d;
  d.path = info.filePath, d.name = info.name, d.importerClassID = info.importerClassID, d.importerData = info.importerData;
  d.offline = true, d.offlineKind = offlineKind, d.offlineKindID = info.kind, d.still = info.still;
  d.hasVideo = info.hasVideo;
  if (info.hasVideo) {
    d.video.frameRect = info.video.frameRect;
    d.video.frameDuration = info.video.frameDuration;
    d.video.duration = info.video.duration;
    // There is no file to read a source ratio from, so the given pixel aspect ratio serves as both
    // the source value and the current one.
    d.video.par = d.video.sourcePar = info.video.par;
    d.video.wholeSequence = info.video.sequence != 0;
  }
  if (info.hasAudio) d.audio.push_back(info.audio);
  // Offline media still needs something to show, and the last part of its path serves when no name
  // was given.
  if (d.name.empty()) d.name = qelcore::FileUtils::GetPathFileName(d.path);
  media = CreateMedia(d);
  return kSuccess;
}

IMasterClipRef MasterClipFactory::CreateMasterClip(const std::vector<IMediaRef>& media, uint32_t) {
  auto mc = VRT::MakeObjectRef<MasterClipImpl>();
  for (const auto& m : media) {
    MediaImpl* impl = AsImpl<MediaImpl>(m);
    // One unusable entry makes the whole call fail, so a master clip never comes back with fewer
    // media than were asked for.
    if (!impl) return {};
    mc->media.emplace_back(impl);
  }
  // Guards the front() below and keeps out master clips that have nothing to play.
  if (mc->media.empty()) return {};
  mc->name = mc->media.front()->name;
  return IMasterClipRef(static_cast<IMasterClip*>(mc.Get()));
}

IMasterClipRef MasterClipFactory::CreateMasterClip(const ISequenceRef& sequence, const VRT::InterfaceRef<VRT::IUnknown>&, bool) {
  SequenceImpl* s = AsImpl<SequenceImpl>(sequence);
  if (!s) return {};
  auto mc = VRT::MakeObjectRef<MasterClipImpl>();
  mc->sequence = Ref<SequenceImpl>(s);
  // The name is copied once. Renaming the sequence later doesn't rename the master clip.
  mc->name = s->name;
  return IMasterClipRef(static_cast<IMasterClip*>(mc.Get()));
}

int32_t MasterClipUtils::GetContentType(const IMasterClipRef& clip) { return clip ? clip->GetContentType() : kContentType_Unknown; }
IMediaRef MasterClipUtils::GetMedia(const IMasterClipRef& clip, std::size_t i) { return clip ? clip->GetMasterClipMedia(i) : IMediaRef(); }
IMediaRef MasterClipUtils::GetProxyMedia(const IMasterClipRef& clip, std::size_t i) { return clip ? clip->GetProxyMedia(i) : IMediaRef(); }
ISequenceRef MasterClipUtils::GetSequence(const IMasterClipRef& clip) { return clip ? clip->GetSequence() : ISequenceRef(); }

IActionRef ProxyUtils::CreateAttachProxyAction(const IMasterClipRef& clip, const std::vector<IMediaRef>& proxies, Result& attachError, bool) {
  Ref<MasterClipImpl> mc(AsImpl<MasterClipImpl>(clip));
  std::vector<Ref<MediaImpl>> media;
  for (const auto& p : proxies) media.emplace_back(AsImpl<MediaImpl>(p));
  // Set before the checks so that each early return reports the failure. Here the arguments are
  // judged when the action is created, and a bad one gives a null action that the caller mustn't
  // run.
  attachError = kErrorInvalidArgument;
  if (!mc || mc->sequence || media.empty()) return {};
  for (const auto& m : media)
    if (!m) return {};
  attachError = kSuccess;
  // Replaces the whole list of proxies, so proxies attached earlier are dropped.
  return MakeSimpleAction([mc, media] { mc->proxies = media; });
}

ISequenceRef SequenceFactory::CreateSequence(const std::u16string& name, FrameRate videoFrameRate, const FrameRect& rect, PixelAspectRatio par,
                                             int32_t, int64_t audioSampleDuration, TVM::AudioChannelType channelType,
                                             const VRT::InterfaceRef<VRT::IUnknown>&, const VRT::InterfaceRef<VRT::IUnknown>&, bool,
                                             const TVM::VRConfiguration& vr) {
  auto s = VRT::MakeObjectRef<SequenceImpl>();
  s->name = name;
  s->guid = NewGuid();
  s->numericID = NextSequenceID();
  s->video->rate = videoFrameRate;
  s->video->rect = rect;
  s->video->par = par;
  // The audio group's rate holds the duration of one sample where the video group's holds that of
  // one frame.
  s->audio->rate = FrameRate(audioSampleDuration);
  s->audio->channelType = channelType;
  s->vr = vr;
  // Copies the text because the configuration carries only a pointer to it. A null name becomes an
  // empty string, so GetVRConfiguration always has something to point at.
  s->vrName = vr.name ? vr.name : "";
  return ISequenceRef(static_cast<ISequence*>(s.Get()));
}

ITrackRef TrackFactory::CreateVideoClipTrack(FrameRate frameDuration) {
  auto t = VRT::MakeObjectRef<TrackImpl>();
  t->mediaType = kMediaType_Video;
  // The track belongs to no group yet. It gets its index and its sequence when
  // CreateAddTrackAction is run.
  t->rate = frameDuration;
  return ITrackRef(static_cast<ITrack*>(t.Get()));
}

ITrackRef TrackFactory::CreateAudioClipTrack(TVM::AudioChannelType channelType, int32_t, int64_t sampleDuration,
                                             const VRT::InterfaceRef<VRT::IUnknown>&) {
  auto t = VRT::MakeObjectRef<TrackImpl>();
  t->mediaType = kMediaType_Audio;
  t->rate = FrameRate(sampleDuration);
  t->channelType = channelType;
  return ITrackRef(static_cast<ITrack*>(t.Get()));
}

IClipTrackItemRef TrackItemFactory::CreateClipTrackItem(const IChildClipRef& childClip, FrameRate, const VRT::InterfaceRef<VRT::IUnknown>&,
                                                        int32_t trackIndex) {
  ChildClipImpl* c = AsImpl<ChildClipImpl>(childClip);
  if (!c) return {};
  auto item = VRT::MakeObjectRef<TrackItemImpl>();
  item->type = kTrackItemType_Clip;
  item->mediaType = c->clip->mediaType;
  item->child = Ref<ChildClipImpl>(c);
  item->trackIndex = trackIndex;
  // The item is as long as the clip's in and out span at this moment: in 10 and out 50 give 40.
  // Later changes to the clip don't alter it, and an out point before the in point gives 0, not a
  // negative length.
  item->end = std::max<int64_t>(0, c->clip->out - c->clip->in);
  return IClipTrackItemRef(static_cast<IClipTrackItem*>(item.Get()));
}

ITrackItemRef TrackItemFactory::CreateTransitionTrackItem(const qelcore::ImmutableString& matchName, const std::u16string& displayName,
                                                          const qelcore::Guid& mediaType, int64_t start, int64_t end, int32_t trackIndex,
                                                          float startFraction, float endFraction) {
  auto item = VRT::MakeObjectRef<TrackItemImpl>();
  item->type = kTrackItemType_Transition;
  item->mediaType = mediaType;
  // The track index is only a wish until the item is placed. PlaceItems reads it to choose the
  // track, creating tracks if there are too few.
  item->start = start, item->end = end, item->trackIndex = trackIndex;
  item->matchName = matchName, item->displayName = displayName;
  item->startFraction = startFraction, item->endFraction = endFraction;
  item->transitionChain = VRT::MakeObjectRef<ComponentChainImpl>();
  return ITrackItemRef(static_cast<ITrackItem*>(item.Get()));
}

ITrackItemSelectionRef TrackItemSelectionFactory::CreateSelection() { return impl::MakeTrackItemSelection(); }

namespace {
std::vector<ParameterDescription> FromSignature(const std::vector<OfflineComponentParam>& signature) {
  std::vector<ParameterDescription> params;
  for (const auto& s : signature) {
    ParameterDescription d;
    d.valueType = s.valueType;
    d.timeVarying = s.timeVarying;
    d.kind = s.kind;
    // The id is the parameter's position in the signature, 0 for the first, because the signature
    // itself carries no ids.
    d.id = static_cast<int32_t>(params.size());
    params.push_back(d);
  }
  return params;
}
}  // namespace

IComponentRef ComponentFactory::CreateComponent(const qelcore::Guid& mediaType, const qelcore::ImmutableString& matchName,
                                                const std::vector<ParameterDescription>& params, bool offline) {
  auto c = VRT::MakeObjectRef<ComponentImpl>();
  c->mediaType = mediaType;
  c->matchName = matchName;
  // The match name stands in as the display name until something better is set.
  c->displayName = matchName.Get();
  c->offline = offline;
  for (const auto& p : params) c->params.push_back(VRT::MakeObjectRef<ParameterImpl>(p));
  return IComponentRef(static_cast<IComponent*>(c.Get()));
}

IComponentRef ComponentFactory::CreateOfflineVideoFilterComponent(const qelcore::ImmutableString& matchName, int32_t,
                                                                  const std::vector<OfflineComponentParam>& signature) {
  return CreateComponent(kMediaType_Video, matchName, FromSignature(signature), true);
}

IComponentRef ComponentFactory::CreateOfflineAudioFilterComponent(const qelcore::ImmutableString& matchName, TVM::AudioChannelType channelType,
                                                                  FrameRate, const std::vector<OfflineComponentParam>& signature) {
  IComponentRef c = CreateComponent(kMediaType_Audio, matchName, FromSignature(signature), true);
  // The conversion can't give null here, since CreateComponent has just built a ComponentImpl.
  AsImpl<ComponentImpl>(c)->channelType = channelType;
  return c;
}

IComponentRef ComponentFactory::CreateAudioFilterComponent(const VRT::InterfaceRef<VRT::IUnknown>& filter, TVM::AudioChannelType channelType,
                                                           int32_t, int64_t, const qelcore::ImmutableString& matchName,
                                                           const std::vector<OfflineComponentParam>& signature) {
  // A live audio filter needs the filter object itself. A component without one is made by
  // CreateOfflineAudioFilterComponent instead.
  if (!filter) return {};
  IComponentRef c = CreateComponent(kMediaType_Audio, matchName, FromSignature(signature), false);
  auto* impl = AsImpl<ComponentImpl>(c);
  impl->channelType = channelType;
  impl->filter = filter;
  return c;
}

IComponentRef ComponentFactory::CreateVideoClipComponent(const IChildClipRef& childClip, const std::vector<ParameterDescription>& params) {
  if (!childClip) return {};
  IComponentRef c = CreateComponent(kMediaType_Video, kVideoClipComponentMatchName, params, false);
  // Setting the clip is what makes the component offer IVideoClipComponent. The component then
  // also holds a reference to the child clip.
  AsImpl<ComponentImpl>(c)->clipOfComponent = childClip;
  return c;
}

bool ComponentFactory::AddMask(const IComponentRef& component, const qelcore::ImmutableString& matchName,
                               const std::vector<ParameterDescription>& params) {
  ComponentImpl* c = AsImpl<ComponentImpl>(component);
  // Masks are accepted only by video components. False means that nothing was added.
  if (!c || c->mediaType != kMediaType_Video) return false;
  auto m = VRT::MakeObjectRef<MaskImpl>();
  m->matchName = matchName;
  for (const auto& p : params) m->params.push_back(VRT::MakeObjectRef<ParameterImpl>(p));
  c->masks.push_back(m);
  return true;
}

IMarkerRef MarkerFactory::CreateMarker(const std::u16string& name, int64_t time, int64_t duration, const std::u16string& comment,
                                       const std::u16string& typeText, const std::u16string& chapter, const std::u16string& url,
                                       const std::u16string& target, const std::u16string& cueName, const CuePointData& cueData,
                                       const qelcore::Guid& guid) {
  auto m = VRT::MakeObjectRef<MarkerImpl>();
  // A negative duration is raised to 0 here, whereas CreateSetDurationAction refuses one.
  m->name = name, m->start = time, m->duration = std::max<int64_t>(0, duration), m->comment = comment;
  m->type = typeText.empty() ? u"Comment" : typeText;
  m->guid = guid.IsNull() ? NewGuid() : guid;
  // A chapter text sets the flag and supplies the name only if none was given; a name passed in is
  // never overwritten.
  if (!chapter.empty()) m->chapter = true, m->name = m->name.empty() ? chapter : m->name;
  // Either text is enough to make a web link. Both properties are then stored, so one of them may
  // be empty.
  if (!url.empty() || !target.empty()) {
    m->webLink = true;
    m->props.Set(kMarkerURLKey, PropertyValue::String(url));
    m->props.Set(kMarkerTargetKey, PropertyValue::String(target));
  }
  // Comes after the chapter, so the chapter text wins when both could supply the name: no name,
  // chapter Intro and cue C1 give the name Intro, with both flags set.
  if (!cueName.empty()) m->cue = true, m->name = m->name.empty() ? cueName : m->name;
  m->cueData = cueData;
  return IMarkerRef(static_cast<IMarker*>(m.Get()));
}

IMarkerRef MarkerFactory::CreateVessaCueMarker(int64_t time, const std::u16string& cueName) {
  // The cue name is passed twice, as the marker's name and as the text that turns the cue flag on.
  // The marker has no length and no web link.
  IMarkerRef m = CreateMarker(cueName, time, 0, {}, u"Cue", {}, {}, {}, cueName);
  return m;
}

bool GetKeyframeRecordAt(const IParameterRef& param, TickTime time, TVM::AnyKeyframe& out) {
  if (!param) return false;
  std::vector<TVM::AnyKeyframe> keys;
  // Keys stored in a parameter that isn't time-varying are ignored, and its start value counts
  // instead.
  if (param->IsTimeVarying()) keys = param->GetKeyframes();
  if (keys.empty()) {
    out = TVM::AnyKeyframe();
    // Without keys the start value holds at every time, so the record is made for exactly the time
    // asked for.
    out.time = time;
    out.value = param->GetStartValue();
    return true;
  }
  // Keys of this library are kept sorted with unique times; any other
  // parameter's are put in that order, the later of two at one time winning.
  auto earlier = [](const TVM::AnyKeyframe& a, const TVM::AnyKeyframe& b) { return a.time < b.time; };
  if (!std::is_sorted(keys.begin(), keys.end(), earlier) ||
      std::adjacent_find(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time == b.time; }) != keys.end()) {
    // The sort must be stable, because the loop below lets the later key at a time overwrite the
    // earlier one, and that needs their given order kept. Values 1 and 2, both at time 10, leave
    // only 2.
    std::stable_sort(keys.begin(), keys.end(), earlier);
    std::vector<TVM::AnyKeyframe> unique;
    for (auto& k : keys) {
      if (!unique.empty() && unique.back().time == k.time) unique.back() = std::move(k);
      else unique.push_back(std::move(k));
    }
    keys = std::move(unique);
  }
  constexpr int32_t kPopupKind = 7;
  // The interpolation gets sorted keys with unique times and at least one entry, as ensured above.
  // The last argument tells it whether the parameter is of the popup kind.
  out = TVM::KeyframeRecordAt(keys, time, param->GetKind() == kPopupKind);
  return true;
}

}  // namespace BE
