#pragma once
// The concrete objects of the project model. Only the library sees these
// types; callers reach the objects through the public interfaces.
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "BE/BE.h"
#include "TrackLookup.h"
#include "VRT/ClassFactory.h"
#include "qelcore/File.h"

namespace BE::impl {

template <class T>
using Ref = VRT::InterfaceRef<T>;

/// An action made from a function.
class FunctionAction : public VRT::Object<IAction> {
public:
  explicit FunctionAction(std::function<Result()> f) : mF(std::move(f)) {}
  Result Do() override { return mF ? mF() : kErrorInvalidArgument; }

private:
  std::function<Result()> mF;
};
IActionRef MakeAction(std::function<Result()> f);
/// An action that runs f and answers success.
IActionRef MakeSimpleAction(std::function<void()> f);

/// The values and read-only keys behind every property set.
struct PropertyStore {
  std::map<qelcore::ImmutableString, PropertyValue> values;
  std::set<qelcore::ImmutableString> readOnly;
  std::optional<PropertyValue> Get(const qelcore::ImmutableString& key) const;
  Result Set(const qelcore::ImmutableString& key, const PropertyValue& value);
  bool Remove(const qelcore::ImmutableString& key);
  std::vector<qelcore::ImmutableString> Keys() const;
  friend bool operator==(const PropertyStore& a, const PropertyStore& b) { return a.values == b.values; }
};

#define BE_IMPLEMENT_PROPERTY_SET(store)                                                                             \
  std::optional<PropertyValue> GetValue(const qelcore::ImmutableString& key) const override { return store.Get(key); } \
  Result SetValue(const qelcore::ImmutableString& key, const PropertyValue& value, bool) override {                  \
    return store.Set(key, value);                                                                                    \
  }                                                                                                                  \
  bool RemoveValue(const qelcore::ImmutableString& key) override { return store.Remove(key); }                       \
  bool IsReadOnly(const qelcore::ImmutableString& key) const override { return store.readOnly.count(key) != 0; }     \
  void SetReadOnly(const qelcore::ImmutableString& key, bool ro) override {                                         \
    if (ro) store.readOnly.insert(key); else store.readOnly.erase(key);                                              \
  }                                                                                                                  \
  std::vector<qelcore::ImmutableString> GetKeys() const override { return store.Keys(); }                            \
  VRT::StationID GetStationName() const override { return GetPropertyWarningStation(); }

#define BE_IMPLEMENT_EXECUTOR                                                   \
  Result Execute(const IActionRef& action, int32_t, int32_t) override {        \
    return action ? action->Do() : kErrorInvalidArgument;                       \
  }

/// Limits Object's QueryInterface to the interfaces Offers accepts.
#define BE_RESTRICT_INTERFACES(Base)                                            \
  VRT::Result QueryInterface(const VRT::IID& iid, void** out) override {       \
    if (!Offers(iid)) {                                                         \
      if (out) *out = nullptr;                                                  \
      return VRT::kErrorInterfaceNotOffered;                                    \
    }                                                                           \
    return Base::QueryInterface(iid, out);                                      \
  }

class TrackImpl;
class TrackGroupImpl;
class SequenceImpl;
class MasterClipImpl;
class ClipImpl;

// ---- settings -------------------------------------------------------------

class VideoSettingsImpl : public VRT::Object<IVideoSettings> {
public:
  FrameRate rate = qelmediatypes::kFrameRate_VideoNTSC;
  PixelAspectRatio par;
  FrameRect rect{0, 0, 720, 480};
  FrameRate GetFrameRate() const override { return rate; }
  void SetFrameRate(FrameRate r) override { rate = r; }
  PixelAspectRatio GetPixelAspectRatio() const override { return par; }
  void SetPixelAspectRatio(PixelAspectRatio p) override { par = p; }
  FrameRect GetFrameRect() const override { return rect; }
  void SetFrameRect(const FrameRect& r) override { rect = r; }
};

class CaptureSettingsImpl : public VRT::Object<ICaptureSettings> {
public:
  FrameRate rate = qelmediatypes::kFrameRate_VideoNTSC;
  qelcore::Guid format;
  FrameRate GetFrameRate() const override { return rate; }
  void SetFrameRate(FrameRate r) override { rate = r; }
  qelcore::Guid GetCaptureFormat() const override { return format; }
  void SetCaptureFormat(const qelcore::Guid& f) override { format = f; }
};

class FieldSettingsImpl : public VRT::Object<IFieldSettings> {
public:
  int32_t fieldType = 0;
  int32_t GetFieldType() const override { return fieldType; }
  void SetFieldType(int32_t t) override { fieldType = t; }
};

class ProjectSettingsImpl : public VRT::Object<IProjectSettings> {
public:
  ProjectSettingsImpl() : video(VRT::MakeObjectRef<VideoSettingsImpl>()) {}
  Ref<VideoSettingsImpl> video;
  uint32_t timeDisplay = 102;
  qelcore::Guid editingMode;
  bool hasCapture = false;
  FrameRate captureRate = qelmediatypes::kFrameRate_VideoNTSC;
  qelcore::Guid captureFormat;
  int32_t fieldType = 0;
  int64_t audioSampleDuration = kAudioSampleDuration48k;
  TVM::AudioChannelType channelType = TVM::AudioChannelType::kStereo;

  IVideoSettingsRef GetVideoSettings() const override { return IVideoSettingsRef(video.Get()); }
  uint32_t GetTimeDisplay() const override { return timeDisplay; }
  void SetTimeDisplay(uint32_t c) override { timeDisplay = c; }
  qelcore::Guid GetEditingMode() const override { return editingMode; }
  void SetEditingMode(const qelcore::Guid& m) override { editingMode = m; }
  ICaptureSettingsRef GetCaptureSettings() const override;
  void SetCaptureSettings(const ICaptureSettingsRef& s) override;
  IFieldSettingsRef GetFieldSettings() const override;
  void SetFieldSettings(const IFieldSettingsRef& s) override;
  int64_t GetAudioSampleDuration() const override { return audioSampleDuration; }
  void SetAudioSampleDuration(int64_t t) override { audioSampleDuration = t; }
  TVM::AudioChannelType GetAudioChannelType() const override { return channelType; }
  void SetAudioChannelType(TVM::AudioChannelType t) override { channelType = t; }
  /// A copy of every value (the video settings are copied too).
  void CopyFrom(const IProjectSettings& other);
};

// ---- media ----------------------------------------------------------------

class VideoStreamImpl : public VRT::Object<IVideoStream> {
public:
  MediaFactory::MediaDescription::Video d;
  bool still = false;
  FrameRect GetFrameRect() const override { return d.frameRect; }
  FrameRate GetFrameRate() const override { return FrameRate(d.frameDuration); }
  int64_t GetDuration() const override { return d.duration; }
  bool IsWholeSequence() const override { return d.wholeSequence; }
  bool GetIgnoreAlpha() const override { return d.ignoreAlpha; }
  bool GetInvertAlpha() const override { return d.invertAlpha; }
  PixelAspectRatio GetPixelAspectRatio() const override { return d.par; }
  PixelAspectRatio GetSourcePixelAspectRatio() const override { return d.sourcePar; }
  int32_t GetFieldDominance() const override { return d.fieldDominance; }
  bool IsProgressive() const override { return d.progressive; }
  bool HasInterlaceRestriction() const override { return d.interlaceRestriction; }
  uint64_t GetFrameLayout() const override { return d.frameLayout; }
  bool IsStill() const override { return still; }
  IActionRef CreateSetPixelAspectRatioAction(PixelAspectRatio par) override;
  IActionRef CreateSetIgnoreAlphaAction(bool v) override;
  IActionRef CreateSetInvertAlphaAction(bool v) override;
  IActionRef CreateSetFieldOrderAction(int32_t order) override;
  IActionRef CreateSetFrameRateAction(FrameRate rate) override;
};

class AudioStreamImpl : public VRT::Object<IAudioStream> {
public:
  MediaFactory::OfflineAudioStreamInfo d;
  int64_t GetSampleDuration() const override { return d.sampleDuration; }
  int64_t GetDuration() const override { return d.duration; }
  int32_t GetChannelValue() const override { return d.channelValue; }
  int32_t GetSampleFormat() const override { return d.sampleFormat; }
};

class MediaImpl : public VRT::Object<IMedia> {
public:
  explicit MediaImpl(const MediaFactory::MediaDescription& d);
  MediaFactory::MediaDescription Describe() const;
  std::u16string path, name;
  qelcore::Guid importer;
  TVM::BinaryData importerData;
  int32_t selectedLayer = -1;
  bool offline = false;
  int32_t offlineKind = 0;
  qelcore::Guid offlineKindID;
  bool still = false;
  Ref<VideoStreamImpl> video;
  std::vector<Ref<AudioStreamImpl>> audio;

  std::u16string GetPath() const override { return path; }
  std::u16string GetName() const override { return name; }
  qelcore::Guid GetImporterClassID() const override { return importer; }
  TVM::BinaryData GetImporterData() const override { return importerData; }
  IActionRef CreateStoreImporterDataAction(const TVM::BinaryData& data) override;
  int32_t GetSelectedLayerIndex() const override { return selectedLayer; }
  bool IsOffline() const override { return offline; }
  int32_t GetOfflineKind() const override { return offlineKind; }
  qelcore::Guid GetOfflineKindID() const override { return offlineKindID; }
  int64_t GetDuration() const override;
  bool IsStill() const override { return still; }
  std::size_t GetStreamCount(const qelcore::Guid& mediaType) const override;
  VRT::InterfaceRef<VRT::IUnknown> GetStream(const qelcore::Guid& mediaType, std::size_t index) const override;
};

// ---- markers --------------------------------------------------------------

class MarkerImpl : public VRT::Object<IMarker, IPropertySet, ICuePoint> {
public:
  std::u16string name, comment, type = u"Comment";
  int64_t start = 0, duration = 0;
  qelcore::Guid guid;
  bool chapter = false, cue = false, webLink = false;
  CuePointData cueData;
  PropertyStore props;

  std::u16string GetName() const override { return name; }
  std::u16string GetComment() const override { return comment; }
  std::u16string GetTypeText() const override { return type; }
  int64_t GetStart() const override { return start; }
  int64_t GetDuration() const override { return duration; }
  qelcore::Guid GetGuid() const override { return guid; }
  bool IsChapter() const override { return chapter; }
  bool IsCueEnabled() const override { return cue; }
  bool IsWebLinkEnabled() const override { return webLink; }
  IActionRef CreateSetNameAction(const std::u16string& v) override;
  IActionRef CreateSetCommentAction(const std::u16string& v) override;
  IActionRef CreateSetStartAction(int64_t t) override;
  IActionRef CreateSetDurationAction(int64_t t, bool) override;
  IActionRef CreateSetChapterAction(bool v) override;
  IActionRef CreateSetCueEnabledAction(bool v) override;
  IActionRef CreateSetWebLinkEnabledAction(bool v) override;
  IActionRef CreateSetWebLinkDataAction(const std::u16string& url, const std::u16string& target) override;
  CuePointData GetCuePointData() const override { return cueData; }
  IActionRef CreateSetCuePointDataAction(const CuePointData& d) override;
  BE_IMPLEMENT_PROPERTY_SET(props)
  /// The collection that holds the marker (re-sorts it when the start changes).
  class MarkerCollectionImpl* owner = nullptr;
};

class MarkerCollectionImpl : public VRT::Object<IMarkerCollection> {
public:
  ~MarkerCollectionImpl() override;
  std::vector<Ref<MarkerImpl>> markers;
  std::size_t GetMarkerCount() const override { return markers.size(); }
  IMarkerRef GetMarker(std::size_t i) const override;
  std::vector<IMarkerRef> GetMarkers() const override;
  IMarkerRef FindMarkerByName(const std::u16string& name) const override;
  IActionRef CreateAddMarkerAction(const IMarkerRef& marker) override;
  /// Inserts in time order (after markers of the same time).
  void Insert(const Ref<MarkerImpl>& m);
  void Resort();
};

// ---- components -----------------------------------------------------------

class ParameterImpl : public VRT::Object<IParameter, IParameterIdentity> {
public:
  explicit ParameterImpl(const ParameterDescription& d);
  uint32_t valueType;
  int32_t kind;
  std::u16string name;
  int32_t id;
  bool timeVarying;
  TVM::AnyValue startValue;
  std::vector<TVM::AnyKeyframe> keyframes;  // in time order, unique times

  uint32_t GetValueType() const override { return valueType; }
  int32_t GetKind() const override { return kind; }
  std::u16string GetName() const override { return name; }
  bool IsTimeVarying() const override { return timeVarying; }
  TVM::AnyValue GetStartValue() const override { return startValue; }
  bool SetStartValue(const TVM::AnyValue& v) override;
  std::vector<TVM::AnyKeyframe> GetKeyframes() const override { return keyframes; }
  std::vector<TVM::AnyKeyframe> GetKeyframes(int64_t from, int64_t to) const override;
  bool GetKeyframeAt(int64_t time, TVM::AnyKeyframe& out) const override;
  IActionRef CreateSetTimeVaryingAction(bool v) override;
  IActionRef CreateAddKeyframeAction(const TVM::AnyKeyframe& k) override;
  bool HoldsData() const override;
  int32_t GetParameterID() const override { return id; }
  /// Inserts by time (replacing a keyframe of the same time); false for a value of another type.
  bool InsertKeyframe(const TVM::AnyKeyframe& k);
  ParameterDescription Describe() const;
};

/// True when the value is of the value type.
bool ValueMatchesType(const TVM::AnyValue& v, uint32_t valueType);
/// The zero value of a value type (monostate for an unknown type).
TVM::AnyValue ZeroValueOf(uint32_t valueType);
/// The default kind of a value type.
int32_t DefaultKindOf(uint32_t valueType);

class MaskImpl : public VRT::Object<IMask> {
public:
  qelcore::ImmutableString matchName;
  std::vector<Ref<ParameterImpl>> params;
  qelcore::ImmutableString GetMatchName() const override { return matchName; }
  std::size_t GetParamCount() const override { return params.size(); }
  IParameterRef GetParam(std::size_t i) const override;
};

class ChildClipImpl;

class ComponentImpl : public VRT::Object<IComponent, IVideoComponent, IAudioComponent, IVideoClipComponent> {
public:
  qelcore::Guid mediaType;
  qelcore::ImmutableString matchName;
  std::u16string displayName;
  bool disabled = false, marked = false, offline = true;
  std::vector<Ref<ParameterImpl>> params;
  std::vector<Ref<MaskImpl>> masks;
  TVM::BinaryData binaryData;
  TVM::AudioChannelType channelType = TVM::AudioChannelType::kStereo;
  VRT::InterfaceRef<VRT::IUnknown> filter;
  Ref<IChildClip> clipOfComponent;  // the clip component's child clip

  bool Offers(const VRT::IID& iid) const;
  BE_RESTRICT_INTERFACES(Object)
  qelcore::ImmutableString GetMatchName() const override { return matchName; }
  std::u16string GetDisplayName() const override { return displayName; }
  qelcore::Guid GetMediaType() const override { return mediaType; }
  bool IsDisabled() const override { return disabled; }
  IActionRef CreateSetDisabledAction(bool v) override;
  std::size_t GetParamCount() const override { return params.size(); }
  IParameterRef GetParam(int64_t i) const override;
  void SetMarked(bool m) override { marked = m; }
  bool IsMarked() const override { return marked; }
  bool IsOffline() const override { return offline; }
  std::vector<IParameterRef> GetParams() const override;
  std::size_t GetMaskCount() const override { return masks.size(); }
  IMaskRef GetMask(std::size_t i) const override;
  void SetBinaryData(const TVM::BinaryData& d) override { binaryData = d; }
  TVM::BinaryData GetBinaryData() const override { return binaryData; }
  TVM::AudioChannelType GetChannelType() const override { return channelType; }
  VRT::InterfaceRef<VRT::IUnknown> GetFilter() const override { return filter; }
  IChildClipRef GetChildClip() const override { return clipOfComponent; }
};

class ComponentChainImpl : public VRT::Object<IComponentChain> {
public:
  std::vector<Ref<ComponentImpl>> components;
  std::size_t GetComponentCount() const override { return components.size(); }
  IComponentRef GetComponent(std::size_t i) const override;
  std::vector<IComponentRef> GetComponents() const override;
  IActionRef CreateAddComponentAction(const IComponentRef& c) override;
};

// ---- clips ----------------------------------------------------------------

/// The name of a clip's time-remapping parameter.
inline constexpr char16_t kTimeRemappingName[] = u"Time Remapping";

class ClipImpl : public VRT::Object<IClip, IFrameHoldSettings, IMarkerOwner, IAudioClip, IComponentOwner> {
public:
  ClipImpl();
  qelcore::Guid mediaType;
  double speed = 1.0;
  bool reversed = false;
  int64_t in = 0, out = 0;
  TimeRemapping remap;
  bool fit = false;
  int32_t hold = 0;
  float gain = 1.0f;
  bool channelFlag = false;
  int32_t channelCount = 2;
  TVM::AudioChannelType channelLayout = TVM::AudioChannelType::kStereo;
  Ref<MarkerCollectionImpl> markers;
  Ref<ComponentChainImpl> chain;
  mutable Ref<ParameterImpl> remapParam;
  // The master clip whose content the clip plays, and the clip's stream of its media type there.
  // A child clip's clip holds its master clip; the master clip's own clips, which the master clip
  // holds, only point at it, and it clears their pointer when it goes.
  Ref<MasterClipImpl> heldSource;
  const MasterClipImpl* source = nullptr;
  int32_t streamIndex = 0;

  bool Offers(const VRT::IID& iid) const { return iid != IAudioClip::GetIID() || mediaType == kMediaType_Audio; }
  BE_RESTRICT_INTERFACES(Object)
  qelcore::Guid GetMediaType() const override { return mediaType; }
  double GetSpeed() const override { return speed; }
  bool IsReversed() const override { return reversed; }
  int64_t GetInPoint(int32_t) const override { return in; }
  int64_t GetOutPoint(int32_t) const override { return out; }
  int64_t GetDuration(int32_t) const override;
  IActionRef CreateSetInPointAction(int64_t t) override;
  IActionRef CreateSetOutPointAction(int64_t t) override;
  IActionRef CreateSetReverseAction(bool r) override;
  IActionRef CreateSetSpeedAction(double s) override;
  TimeRemapping GetTimeRemapping() const override { return remap; }
  IActionRef CreateSetTimeRemappingAction(const TimeRemapping& r) override;
  IParameterRef GetTimeRemappingParameter() const override;
  int32_t GetChannelCount() const override { return channelCount; }
  int32_t GetChannelMode(int32_t channel) const override { return channel >= 0 && channel < channelCount ? 0 : -2; }
  void SetChannelFlag(bool f) override { channelFlag = f; }
  bool GetChannelFlag() const override { return channelFlag; }
  IActionRef CreateChannelMappingAction(TVM::AudioChannelType layout, int32_t, int32_t) override;
  TVM::AudioChannelType GetChannelLayout() const override { return channelLayout; }
  bool IsScaleToFrame() const override { return fit; }
  void SetScaleToFrame(bool f) override { fit = f; }
  int32_t GetHoldMode() const override { return hold; }
  void SetHoldMode(int32_t m) override { hold = m; }
  IMarkerCollectionRef GetMarkers() const override { return IMarkerCollectionRef(markers.Get()); }
  float GetGain() const override { return gain; }
  IActionRef CreateSetGainAction(float g) override;
  IComponentChainRef GetComponentChain() const override { return IComponentChainRef(chain.Get()); }
};

class ChildClipImpl : public VRT::Object<IChildClip> {
public:
  Ref<ClipImpl> clip;
  Ref<MasterClipImpl> master;
  IClipRef GetClip() const override { return IClipRef(clip.Get()); }
  IMasterClipRef GetMasterClip() const override;
};

class MasterClipImpl : public VRT::Object<IMasterClip, IActionExecutor> {
public:
  ~MasterClipImpl() override;
  std::u16string name;
  std::vector<Ref<MediaImpl>> media, proxies;
  Ref<SequenceImpl> sequence;
  bool hasOffset = false;
  int64_t offset = 0;
  bool adjustment = false;
  mutable std::map<std::pair<bool, int32_t>, Ref<ClipImpl>> ownClips;  // (audio?, index)

  std::u16string GetName() const override { return name; }
  void SetName(const std::u16string& n) override { name = n; }
  int32_t GetContentType() const override { return sequence ? kContentType_Sequence : kContentType_Media; }
  std::size_t GetMediaCount() const override { return media.size(); }
  IMediaRef GetMasterClipMedia(std::size_t i) const override;
  std::size_t GetProxyMediaCount() const override { return proxies.size(); }
  IMediaRef GetProxyMedia(std::size_t i) const override;
  ISequenceRef GetSequence() const override;
  bool HasTimeOffset() const override { return hasOffset; }
  int64_t GetTimeOffset() const override { return offset; }
  void SetTimeOffset(bool has, int64_t t) override { hasOffset = has, offset = t; }
  bool IsAdjustment() const override { return adjustment; }
  IActionRef CreateSetAdjustmentAction(bool a) override;
  IChildClipRef CreateVideoChildClip(int32_t streamIndex) override;
  IChildClipRef CreateAudioChildClip(int32_t streamIndex, int64_t sampleDuration) override;
  IClipRef GetClip(const qelcore::Guid& mediaType, int32_t index) const override;
  TVM::AudioChannelType GetSourceChannelLayout(const qelcore::Guid& mediaType, int32_t index) const override;
  int64_t GetContentDuration() const override;
  BE_IMPLEMENT_EXECUTOR
  bool HasMediaType(const qelcore::Guid& mediaType) const;
  /// The length of the whole source of a clip of the media type: the sequence's duration, or that
  /// of stream `index` of the media type counted over the media in order; 0 for a still and for a
  /// stream that is not there.
  int64_t SourceDuration(const qelcore::Guid& mediaType, int32_t index) const;
  Ref<ChildClipImpl> MakeChildClip(const qelcore::Guid& mediaType, int32_t streamIndex = 0);
};

// ---- sequences ------------------------------------------------------------

class TrackItemImpl : public VRT::Object<ITrackItem, IClipTrackItem, ITransitionTrackItem, ITransitionParams, IComponentOwner> {
public:
  TrackItemImpl();
  int32_t type = kTrackItemType_Clip;
  qelcore::Guid mediaType;
  // Once the item is on a track, its times change through SetStart and SetEnd, so the track
  // stays sorted and its lookups follow, and its link group through SetLinkGroup.
  int64_t start = 0, end = 0;
  int32_t trackIndex = 0;
  uint32_t linkGroup = 0;
  TrackImpl* track = nullptr;  // the track that holds the item, cleared when it goes
  std::size_t place = 0;       // index in track->items, as of the track's last lookup build
  std::size_t linkSlot = 0;    // index in its sequence's list of the link group's members
  // clip items
  bool disabled = false;
  Ref<ChildClipImpl> child;
  FrameRect frame;
  // transitions
  qelcore::ImmutableString matchName;
  std::u16string displayName;
  float startFraction = 0.0f, endFraction = 1.0f;
  Ref<ComponentChainImpl> transitionChain;

  bool Offers(const VRT::IID& iid) const;
  BE_RESTRICT_INTERFACES(Object)
  int32_t GetType() const override { return type; }
  qelcore::Guid GetMediaType() const override { return mediaType; }
  int64_t GetStart() const override { return start; }
  int64_t GetEnd() const override { return end; }
  int32_t GetTrackIndex() const override { return trackIndex; }
  uint32_t GetLinkGroup() const override { return linkGroup; }
  IActionRef CreateSetStartAction(int64_t t) override;
  IActionRef CreateSetEndAction(int64_t t) override;
  bool IsDisabled() const override { return disabled; }
  bool IsLinked() const override { return linkGroup != 0; }
  ITrackItemRef GetHeadTransition() const override;
  ITrackItemRef GetTailTransition() const override;
  IChildClipRef GetChildClip() const override { return IChildClipRef(child.Get()); }
  FrameRect GetFrameRect() const override { return frame; }
  IActionRef CreateSetSpeedAction(double s) override;
  IActionRef CreateSetFrameAction(const FrameRect& r) override;
  IActionRef CreateSetDisabledAction(bool d) override;
  std::u16string GetDisplayName() const override { return displayName; }
  qelcore::ImmutableString GetMatchName() const override { return matchName; }
  float GetStartFraction() const override { return startFraction; }
  float GetEndFraction() const override { return endFraction; }
  IComponentChainRef GetComponentChain() const override;
  void SetStart(int64_t t);
  void SetEnd(int64_t t);
  /// Moves the item to link group g (0: none), keeping its sequence's index of groups.
  void SetLinkGroup(uint32_t g);
  /// The sequence whose track holds the item, or null.
  SequenceImpl* Sequence() const;
};

class TrackImpl : public VRT::Object<ITrack, ITrackState, IPropertySet> {
public:
  ~TrackImpl() override;
  qelcore::Guid mediaType;
  int32_t index = -1;
  bool locked = false, outputOff = false;
  FrameRate rate;
  TVM::AudioChannelType channelType = TVM::AudioChannelType::kStereo;
  std::vector<Ref<TrackItemImpl>> items;  // clips and transitions, sorted by start (stable)
  PropertyStore props;
  TrackGroupImpl* group = nullptr;  // the group that holds the track, cleared when it goes

  qelcore::Guid GetMediaType() const override { return mediaType; }
  int32_t GetIndex() const override { return index; }
  std::vector<ITrackItemRef> GetTrackItems(int32_t type, bool) const override;
  ITrackItemRef GetClipItemEndingAt(int64_t time) const override;
  ITrackItemRef GetClipItemStartingAt(int64_t time) const override;
  FrameRate GetFrameRate() const override { return rate; }
  TVM::AudioChannelType GetChannelType() const override { return channelType; }
  bool IsLocked() const override { return locked; }
  bool IsOutputOff() const override { return outputOff; }
  IActionRef CreateSetLockedAction(bool v) override;
  IActionRef CreateSetOutputOffAction(bool v) override;
  BE_IMPLEMENT_PROPERTY_SET(props)
  /// Appends the item unsorted; Resort or MergeAppended must follow before the next lookup.
  void Append(const Ref<TrackItemImpl>& item);
  /// Sorts the items appended from index from on into the rest, each after those of its start
  /// and type: the order that inserting them one by one would give, in n log n.
  void MergeAppended(std::size_t from);
  void Resort();
  /// Puts an item whose start changed back in order, as Resort would, in linear time.
  void Reposition(TrackItemImpl* item);
  /// Notes a change of the items, their order or their times.
  void Changed();
  /// The lookups over items, rebuilt on first use after a change.
  const TrackLookup& Lookup() const;
  SequenceImpl* Sequence() const;

private:
  void Adopt(TrackItemImpl& item);
  mutable TrackLookup mLookup;
  mutable bool mLookupFresh = false;
};

class TrackGroupImpl : public VRT::Object<ITrackGroup, IFrameGeometry, IAudioTrackGroup> {
public:
  ~TrackGroupImpl() override;
  qelcore::Guid mediaType;
  FrameRate rate;
  FrameRect rect;
  PixelAspectRatio par;
  TVM::AudioChannelType channelType = TVM::AudioChannelType::kStereo;
  std::vector<Ref<TrackImpl>> tracks;
  SequenceImpl* owner = nullptr;  // the sequence of the group, cleared when it goes
  VRT::InterfaceRef<VRT::IUnknown> renderer;  // made on first use (audio only)

  bool Offers(const VRT::IID& iid) const {
    if (iid == IFrameGeometry::GetIID()) return mediaType == kMediaType_Video;
    if (iid == IAudioTrackGroup::GetIID()) return mediaType == kMediaType_Audio;
    return true;
  }
  BE_RESTRICT_INTERFACES(Object)
  qelcore::Guid GetMediaType() const override { return mediaType; }
  FrameRate GetFrameRate() const override { return rate; }
  std::size_t GetTrackCount() const override { return tracks.size(); }
  ITrackRef GetTrack(std::size_t i) const override;
  std::vector<ITrackRef> GetTracks() const override;
  FrameRect GetFrameRect() const override { return rect; }
  PixelAspectRatio GetPixelAspectRatio() const override { return par; }
  VRT::InterfaceRef<VRT::IUnknown> GetAudioRenderer() override;
  void AddTrack(const Ref<TrackImpl>& t);
  /// A new track of the group's type appended.
  Ref<TrackImpl> AppendNewTrack();
};

class SequenceImpl : public VRT::Object<ISequence, IPropertySet, IActionExecutor, IMarkerOwner> {
public:
  SequenceImpl();
  ~SequenceImpl() override;
  std::u16string name;
  qelcore::Guid guid;
  uint32_t numericID = 0;
  int64_t startTime = 0;
  TVM::VRConfiguration vr;
  std::string vrName;
  Ref<TrackGroupImpl> video, audio;
  Ref<MarkerCollectionImpl> markers;
  PropertyStore props;
  uint32_t nextLinkGroup = 1;

  std::u16string GetName() const override { return name; }
  void SetName(const std::u16string& n) override { name = n; }
  qelcore::Guid GetGuid() const override { return guid; }
  uint32_t GetNumericID() const override { return numericID; }
  int64_t GetStartTime() const override { return startTime; }
  int64_t GetDuration() const override;
  ITrackGroupRef GetTrackGroup(const qelcore::Guid& mediaType) const override;
  IActionRef CreateAddTrackAction(const ITrackRef& track) override;
  IActionRef CreateAddTrackItemsAction(const ITrackItemSelectionRef& selection, const VRT::InterfaceRef<VRT::IUnknown>&, int64_t,
                                       int64_t, bool, bool, bool, const qelcore::Guid&, bool) override;
  IActionRef CreateLinkAction(const ITrackItemSelectionRef& selection) override;
  std::vector<ITrackItemRef> GetLinkGroup(const ITrackItemRef& item, bool) const override;
  TVM::VRConfiguration GetVRConfiguration() const override;
  IMarkerCollectionRef GetMarkers() const override { return IMarkerCollectionRef(markers.Get()); }
  BE_IMPLEMENT_PROPERTY_SET(props)
  BE_IMPLEMENT_EXECUTOR
  /// Places checked items on their tracks (made when missing), each after the items of its
  /// start and type, in selection order.
  void PlaceItems(const std::vector<Ref<TrackItemImpl>>& items);
  /// Tracks up to index in the group of the media type.
  Ref<TrackImpl> TrackAt(const qelcore::Guid& mediaType, int32_t index);
  /// Notes an item that came onto one of the tracks.
  void ItemPlaced(TrackItemImpl* item);
  /// Keep the index of link groups: an item on one of the tracks joins or leaves a link group.
  void NoteLinked(TrackItemImpl* item);
  void ForgetLinked(TrackItemImpl* item);
  /// Notes that the end of an item on one of the tracks changed.
  void EndsChanged(int64_t oldEnd, int64_t newEnd);
  /// The sequences that clips on the tracks play, each once.
  const std::vector<const SequenceImpl*>& NestedSequences() const;

private:
  // Kept as items come, move and relink, so per-item questions need no walk over the tracks.
  // The model is used from one thread at a time, like the rest of it.
  std::unordered_map<uint32_t, std::vector<TrackItemImpl*>> mLinked;  // the members of each group, in no order
  mutable int64_t mDuration = 0;
  mutable bool mDurationFresh = true;
  mutable std::vector<const SequenceImpl*> mNested;
  mutable bool mNestedFresh = true;
};

/// A new numeric sequence id, above every id seen so far.
uint32_t NextSequenceID();
/// Notes an id read from a file so new ids stay above it.
void NoteSequenceID(uint32_t id);
/// A new GUID: version-4 layout from one fixed-seed sequence (unique in a run, the same from run to run).
qelcore::Guid NewGuid();
/// True when the content of master clip mc contains sequence target (or is it).
bool MasterClipReachesSequence(const MasterClipImpl* mc, const SequenceImpl* target);

// ---- project --------------------------------------------------------------

class ProjectItemImpl : public VRT::Object<IProjectItem, IBin, IClipProjectItem, IPropertySet> {
public:
  ~ProjectItemImpl() override;
  int32_t type = kProjectItemType_Bin;
  std::u16string name;
  ProjectItemImpl* parent = nullptr;  // cleared when the parent goes
  std::vector<Ref<ProjectItemImpl>> children;
  Ref<MasterClipImpl> master;
  PropertyStore props;

  bool Offers(const VRT::IID& iid) const;
  BE_RESTRICT_INTERFACES(Object)
  int32_t GetType() const override { return type; }
  std::u16string GetName() const override;
  IProjectItemRef GetParent() const override { return IProjectItemRef(parent); }
  std::size_t GetItemCount() const override { return children.size(); }
  IProjectItemRef GetItem(std::size_t i) const override;
  std::vector<IProjectItemRef> GetItems() const override;
  IMasterClipRef GetMasterClip() const override { return IMasterClipRef(master.Get()); }
  BE_IMPLEMENT_PROPERTY_SET(props)
  void Append(const Ref<ProjectItemImpl>& child);
  void Detach();
};

class ProjectImpl : public VRT::Object<IProject, IActionExecutor, IPropertySet> {
public:
  ProjectImpl();
  std::u16string name;
  Ref<ProjectItemImpl> root;
  Ref<ProjectSettingsImpl> settings;
  PropertyStore props;

  std::u16string GetName() const override { return name; }
  void SetName(const std::u16string& n) override { name = n; }
  IProjectItemRef GetRootItem() const override { return IProjectItemRef(root.Get()); }
  IProjectSettingsRef GetProjectSettings() const override { return IProjectSettingsRef(settings.Get()); }
  IActionRef CreateAddItemsAction(const IProjectItemSelectionRef& selection, const IBinRef& bin, int32_t) override;
  IActionRef CreateRemoveItemAction(const IProjectItemRef& item) override;
  Result SaveToPath(const std::u16string& path, int32_t, VRT::InterfaceRef<VRT::IUnknown>*, bool, const SaveCompletion& c) override;
  Result SerializeAsExchangeXml(VRT::InterfaceRef<VRT::IUnknown>*, const qelcore::ImmutableString& exchangeName, std::string& xml) override;
  Result SerializeAsProjectXml(std::string& xml) override;
  BE_IMPLEMENT_PROPERTY_SET(props)
  BE_IMPLEMENT_EXECUTOR
};

/// The concrete object behind an interface of this library, or null for a foreign one.
template <class Impl, class I>
Impl* AsImpl(const VRT::InterfaceRef<I>& ref) {
  return dynamic_cast<Impl*>(ref.Get());
}

// ---- XML ------------------------------------------------------------------

/// Writes the project as ".tdproj" text, or as exchange text when exchangeName is given.
std::string WriteProjectXml(const ProjectImpl& project, const qelcore::ImmutableString* exchangeName);
/// Reads ".tdproj" text (exchangeName null) or exchange text; answers 0 or a negative result,
/// and then says in diagnostic where and why (empty after a success).
Result ReadProjectXml(const char* data, std::size_t size, const qelcore::ImmutableString* exchangeName,
                      const IProgressRef& progress, Ref<ProjectImpl>& out, std::string& diagnostic);

}  // namespace BE::impl
