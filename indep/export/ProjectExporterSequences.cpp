// Compositions become sequences with a video and an audio track; their
// layers become track items placed on tracks that avoid overlaps.
#include <cmath>

#include "export/ClipPlacement.h"
#include "export/ExportErrors.h"
#include "export/ProjectExporter.h"
#include "export/PropertyWrites.h"
#include "export/RequiredRefs.h"
#include "export/TickMath.h"
#include "export/WritableValues.h"
#include "host/Constants.h"
#include "host/ExactTime.h"
#include "host/TimeConversion.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

constexpr int64_t kFiveSeconds = 1270080000000;

int64_t AlignToFrame(int64_t t, qelmediatypes::FrameRate frame) {
  return qelmediatypes::TickTime::AlignToFrame(qelmediatypes::TickTime(t), frame).GetTicks();
}

// The action that places the selection's items on their tracks in one step;
// the library links the items of one step that share a master clip and a start.
BE::IActionRef AddTrackItemsAction(const BE::ISequenceRef& sequence, const BE::ITrackItemSelectionRef& selection) {
  return sequence->CreateAddTrackItemsAction(selection, VRT::InterfaceRef<VRT::IUnknown>(), 0, 0, false, false, false,
                                             BE::kMediaType_Video, false);
}

// Where a layer's span lies in its composition, from the host's exact times:
// its in point's composition time and its own duration through its stretch
// (composition times the host rounds would move a layer's end across a
// frame). The frames it shows are those from the first at or after the
// span's start to the last before its end.
void PlaceOnFrames(const SuiteRegistry& r, const HostReads::Layer& layer, qelmediatypes::FrameRate frame,
                   LayerSpan& span) {
  const KVGP_Ratio stretch = HostReads::LayerStretchRatio(r, layer);
  const ExactTime in(HostReads::LayerHostInPoint(r, layer, KVGP_TimeMode_COMP).second);
  const ExactTime other = in + ExactTime(HostReads::LayerHostDuration(r, layer, KVGP_TimeMode_LAYER).second) * stretch;
  // A reversed layer's in point lies at the later end of its span.
  const ExactTime& early = stretch.num < 0 ? other : in;
  const ExactTime& late = stretch.num < 0 ? in : other;
  span.compEarly = early.FloorTicks();
  if (frame.IsNoDuration() || frame.GetTicksPerFrame() <= 0) {
    span.first = span.compEarly;
    span.stop = late.FloorTicks();
    return;
  }
  const ExactTime period(TickTimeToHostTime(frame, qelmediatypes::TickTime(frame.GetTicksPerFrame())));
  span.first = qelmediatypes::TickTime::FromFrame64(early.CeilPeriods(period), frame).GetTicks();
  span.stop = qelmediatypes::TickTime::FromFrame64(late.CeilPeriods(period), frame).GetTicks();
}

// A reversed clip's components count their keys in its source's time from
// its in point, played back from the track item's end: a key the layer holds
// at composition time k lies at speed x (end + in - k). The layer's own time
// runs the other way at the same rate, so that is the key's layer time plus
// one shift, fixed where the layer's in point lies.
int64_t ReversedKeyTimeShift(const SuiteRegistry& r, const HostReads::Layer& layer, const LayerSpan& span,
                             const ClipSpan& clip) {
  const int64_t inComp = ExactTime(HostReads::LayerHostInPoint(r, layer, KVGP_TimeMode_COMP).second).FloorTicks();
  const qelmediatypes::TickTime fromEnd =
      qelmediatypes::TickTime(clip.end) + qelmediatypes::TickTime(clip.in) - qelmediatypes::TickTime(inComp);
  return (qelmediatypes::TickTime(SaturatingTicks(std::round(static_cast<double>(fromEnd.GetTicks()) * clip.speed))) -
          qelmediatypes::TickTime(span.in))
      .GetTicks();
}

// Sets the exporter's key-time shift for the components of one track item,
// and takes it back on every exit.
class KeyTimeShiftScope {
 public:
  KeyTimeShiftScope(int64_t& shift, int64_t value) : mShift(shift) { mShift = value; }
  ~KeyTimeShiftScope() { mShift = 0; }
  KeyTimeShiftScope(const KeyTimeShiftScope&) = delete;
  KeyTimeShiftScope& operator=(const KeyTimeShiftScope&) = delete;

 private:
  int64_t& mShift;
};

}  // namespace

TVM::VRConfiguration ProjectExporter::NewSequenceVRConfiguration() {
  TVM::VRConfiguration vr;
  vr.projection = 0;
  vr.horizontalCapturedView = 360;
  vr.verticalCapturedView = 180;
  vr.horizontalFOV = 90;
  vr.verticalFOV = 60;
  vr.stereoscopicType = 0;
  vr.layout = 0;
  vr.name = "";
  return vr;
}

bool ProjectExporter::IsFilled(const BE::IMasterClipRef& masterClip) const {
  return mFilledIdentities.count(VRT::ObjectIdentity(masterClip)) != 0;
}

void ProjectExporter::ExportCompositionSequences(const BE::IProjectRef&) {
  for (auto it = mClipsByItem.begin(); it != mClipsByItem.end(); ++it) {
    const auto item = reinterpret_cast<KVGP_ItemH>(static_cast<uintptr_t>(it->first));
    if (HostReads::ItemType(*mSuites, item) == KVGP_ItemType_COMP) ExportCompositionLayers(it->second, item);
  }
}

BE::ISequenceRef ProjectExporter::NewSequence(const std::u16string& name, const BE::IVideoSettingsRef& video) const {
  if (!video) throw VRT::NullInterfaceException();
  const BE::IFieldSettingsRef fields = mProjectSettings->GetFieldSettings();
  const TVM::VRConfiguration vr = NewSequenceVRConfiguration();
  const BE::ISequenceRef sequence = BE::SequenceFactory::CreateSequence(
      WritableText(name), WritableVideoFrameRate(video->GetFrameRate(), true), video->GetFrameRect(), video->GetPixelAspectRatio(),
      fields ? fields->GetFieldType() : 0, mProjectSettings->GetAudioSampleDuration(),
      mProjectSettings->GetAudioChannelType(), VRT::InterfaceRef<VRT::IUnknown>(), VRT::InterfaceRef<VRT::IUnknown>(),
      false, vr);
  if (!sequence) throw VRT::NullInterfaceException();
  return sequence;
}

BE::IMasterClipRef ProjectExporter::ConvertCompositionToSequence(const BE::IBinRef& parentBin, KVGP_ItemH item,
                                                                 bool exportLayers) {
  const SuiteRegistry& r = *mSuites;
  const uint64_t key = reinterpret_cast<uintptr_t>(item);
  if (const auto it = mClipsByItem.find(key); it != mClipsByItem.end()) return it->second;
  // A composition that holds itself, directly or deeper down, is not entered again.
  if (mInProgress.count(key)) return BE::IMasterClipRef();
  const KVGP_CompH comp = HostReads::ItemComp(r, item);
  if (!comp) return BE::IMasterClipRef();

  const BE::IProjectSettingsRef own = BuildProjectSettings(comp);
  mProjectSettings->SetTimeDisplay(own->GetTimeDisplay());
  const BE::IVideoSettingsRef video = own->GetVideoSettings();
  const BE::ISequenceRef sequence = NewSequence(HostReads::ItemName(r, item), video);

  const BE::IPropertySetRef properties = RequirePropertySet(sequence);
  const qelmediatypes::FrameRate rate = video->GetFrameRate();
  SetPropertyValueOrWarn(properties, Constants::kKey_ZeroPoint,
                         BE::PropertyValue::Int64(HostReads::CompDisplayStart(r, comp, rate)), true);
  SetPropertyValueOrWarn(properties, Constants::kKey_KVCompID, BE::PropertyValue::Int32(HostReads::ItemID(r, item)), true);
  SetPropertyValueOrWarn(properties, Constants::kKey_VideoTimeDisplayFormat,
                         BE::PropertyValue::UInt32(VideoTimeDisplay(rate, HostReads::CompDropFrame(r, comp))), true);

  CreateClipTrack(sequence, comp, true, true);
  CreateClipTrack(sequence, comp, false, true);

  const BE::IMasterClipRef masterClip =
      BE::MasterClipFactory::CreateMasterClip(sequence, VRT::InterfaceRef<VRT::IUnknown>(), true);
  if (!masterClip) throw VRT::NullInterfaceException();
  const BE::IProjectItemSelectionRef selection = NewProjectItemSelection();
  selection->Add(BE::ProjectItemFactory::CreateClipProjectItem(masterClip, false), true);
  Run(ExecutorOf(mProject), mProject->CreateAddItemsAction(selection, parentBin, 1), 0, 0);

  if (exportLayers) ExportCompositionLayers(masterClip, item);
  ExportCompositionMarkers(comp, sequence, ExecutorOf(sequence));
  mClipsByItem[key] = masterClip;
  return masterClip;
}

void ProjectExporter::CreateClipTrack(const BE::ISequenceRef& sequence, KVGP_CompH comp, bool video, bool targeted) {
  BE::ITrackRef track;
  if (video) {
    track = BE::TrackFactory::CreateVideoClipTrack(HostReads::CompFrameDuration(*mSuites, comp));
  } else {
    const int64_t sampleDuration = WritableSampleDuration(HostReads::ProjectSoundFormat(*mSuites).sample_rate);
    track = BE::TrackFactory::CreateAudioClipTrack(TVM::AudioChannelType::kStereo, 32, sampleDuration,
                                                   VRT::InterfaceRef<VRT::IUnknown>());
  }
  const BE::IPropertySetRef properties = RequirePropertySet(track);
  SetPropertyValueOrWarn(properties, Constants::kKey_TrackTargeted, BE::PropertyValue::Int32(targeted ? 1 : 0), true);
  Run(ExecutorOf(sequence), sequence->CreateAddTrackAction(track), 1, 0);
}

bool ProjectExporter::ExportCompositionLayers(const BE::IMasterClipRef& masterClip, KVGP_ItemH item,
                                              BE::ISequenceRef* sequenceOut) {
  if (IsFilled(masterClip)) return true;
  const SuiteRegistry& r = *mSuites;
  const uint64_t key = reinterpret_cast<uintptr_t>(item);
  const KVGP_CompH comp = HostReads::ItemComp(r, item);
  if (!comp) return false;
  const BE::ISequenceRef sequence = BE::MasterClipUtils::GetSequence(masterClip);
  if (sequenceOut) *sequenceOut = sequence;
  // A composition walked before without making anything makes nothing again.
  if (mWalkedEmpty.count(key) || mInProgress.count(key)) return false;
  mInProgress.insert(key);
  struct Leave {
    std::set<uint64_t>& set;
    uint64_t key;
    ~Leave() { set.erase(key); }
  } leave{mInProgress, key};

  const BE::IActionExecutorRef executor = ExecutorOf(sequence);
  const BE::ITrackItemSelectionRef selection = BE::TrackItemSelectionFactory::CreateSelection();
  // Items added together are linked by the library when they share a master
  // clip and a start: a layer's video and audio are, and a layer that makes
  // one item only is added on its own, so that it is never linked with an
  // item of another layer (a layer of the same source with the other switch on).
  std::vector<BE::ITrackItemRef> alone;
  const BE::IBinRef rootBin(mProject->GetRootItem());
  bool made = false;
  const qelmediatypes::FrameRate compFrame = HostReads::CompFrameDuration(r, comp);
  for (int32_t i = HostReads::CompNumLayers(r, comp) - 1; i >= 0; --i) {
    const HostReads::Layer layer{HostReads::CompLayer(r, comp, i), compFrame};
    const int32_t flags = HostReads::LayerFlags(r, layer);
    if (mAudioPreview && HostReads::LayerAudioOn(r, layer) && CheckLayerMixerAndSource(layer)) ClearExportable();
    if ((flags & KVGP_LayerFlag_AUDIO_NOT_EXPORTABLE) && HostReads::LayerAudioOn(r, layer)) ClearExportable();

    const KVGP_ItemH source = HostReads::LayerSource(r, layer);
    BE::IMasterClipRef sourceClip;
    switch (HostReads::ItemType(r, source)) {
      case KVGP_ItemType_FOOTAGE:
        sourceClip = ConvertFootageLayerToMasterClip(layer, source);
        break;
      case KVGP_ItemType_COMP:
        sourceClip = ConvertCompositionToSequence(rootBin, source, true);
        if (sourceClip && !IsFilled(sourceClip)) ExportCompositionLayers(sourceClip, source);
        break;
      default:
        break;
    }
    if (!sourceClip) continue;

    std::vector<BE::ITrackItemRef> layerItems;
    if (ItemHasVideo(source, &layer) && !mAudioPreview) {
      if (const BE::IClipTrackItemRef trackItem =
              ConvertLayerToTrackItem(comp, layer, source, sequence, sourceClip, BE::kMediaType_Video)) {
        layerItems.emplace_back(trackItem);
        // A layer whose picture is off keeps it off: its video item is disabled.
        Run(executor, trackItem->CreateSetDisabledAction(!(flags & KVGP_LayerFlag_VIDEO_ACTIVE)), 1, 0);
        if (flags & KVGP_LayerFlag_ADJUSTMENT_LAYER) Run(executor, sourceClip->CreateSetAdjustmentAction(true), 1, 0);
      }
    }
    if (ItemHasAudio(source, &layer)) {
      if (const BE::IClipTrackItemRef trackItem =
              ConvertLayerToTrackItem(comp, layer, source, sequence, sourceClip, BE::kMediaType_Audio)) {
        layerItems.emplace_back(trackItem);
        Run(executor, trackItem->CreateSetDisabledAction(!(flags & KVGP_LayerFlag_AUDIO_ACTIVE)), 1, 0);
      }
    }
    made = made || !layerItems.empty();
    if (layerItems.size() == 1)
      alone.push_back(layerItems.front());
    else
      for (const BE::ITrackItemRef& item : layerItems) selection->Add(item);
  }
  if (!made) {
    mWalkedEmpty.insert(key);
    return false;
  }
  mFilledCompositions.push_back(masterClip);
  mFilledIdentities.insert(VRT::ObjectIdentity(masterClip));
  Run(executor, AddTrackItemsAction(sequence, selection), 1, 0);
  for (const BE::ITrackItemRef& item : alone) {
    const BE::ITrackItemSelectionRef one = BE::TrackItemSelectionFactory::CreateSelection();
    one->Add(item);
    Run(executor, AddTrackItemsAction(sequence, one), 1, 0);
  }
  return true;
}

bool ProjectExporter::ExportLayerTrackItems(const BE::ISequenceRef& sequence, const HostReads::Layer& layer) {
  const KVGP_ItemH source = HostReads::LayerSource(*mSuites, layer);
  if (!source) return false;
  BE::IMasterClipRef sourceClip;
  const int32_t type = HostReads::ItemType(*mSuites, source);
  if (type == KVGP_ItemType_FOOTAGE)
    sourceClip = ConvertFootageLayerToMasterClip(layer, source);
  else if (type == KVGP_ItemType_COMP)
    sourceClip = ConvertCompositionToSequence(BE::IBinRef(mProject->GetRootItem()), source, true);
  if (!sourceClip) return false;

  const BE::IActionExecutorRef executor = ExecutorOf(sequence);
  const BE::ITrackItemSelectionRef selection = BE::TrackItemSelectionFactory::CreateSelection();
  bool made = false;
  if (ItemHasVideo(source, &layer) && !mAudioPreview) {
    if (const BE::IClipTrackItemRef trackItem =
            ConvertLayerToTrackItem(nullptr, layer, source, sequence, sourceClip, BE::kMediaType_Video)) {
      Run(executor, trackItem->CreateSetFrameAction(mProjectSettings->GetVideoSettings()->GetFrameRect()), 0, 0);
      selection->Add(BE::ITrackItemRef(trackItem));
      made = true;
    }
  }
  if (ItemHasAudio(source, &layer)) {
    if (const BE::IClipTrackItemRef trackItem =
            ConvertLayerToTrackItem(nullptr, layer, source, sequence, sourceClip, BE::kMediaType_Audio)) {
      selection->Add(BE::ITrackItemRef(trackItem));
      made = true;
    }
  }
  if (made) Run(executor, AddTrackItemsAction(sequence, selection), 0, 0);
  return made;
}

BE::IClipTrackItemRef ProjectExporter::ConvertLayerToTrackItem(KVGP_CompH comp, const HostReads::Layer& layer,
                                                               KVGP_ItemH source, const BE::ISequenceRef& sequence,
                                                               const BE::IMasterClipRef& masterClip,
                                                               const qelcore::Guid& mediaType) {
  const SuiteRegistry& r = *mSuites;
  const BE::IActionExecutorRef executor = ExecutorOf(sequence);
  const bool audio = mediaType == BE::kMediaType_Audio;
  const qelmediatypes::FrameRate frame = HostReads::LayerFrameDuration(r, layer, audio);
  const bool isFootage = HostReads::ItemType(r, source) == KVGP_ItemType_FOOTAGE;

  if (isFootage && audio && GetVolumeChannelType(layer) == 1 && HostReads::ItemSoundFormat(r, source).num_channels == 1)
    MarkMonoAudioClip(layer, masterClip);

  const bool audioWithVideo = audio && ItemHasVideo(source, &layer) && !mAudioPreview;
  const bool timingAudio = !audioWithVideo && audio;

  const BE::IChildClipRef child =
      audio ? CreateAudioChildClip(sequence, masterClip, mAudioSampleDuration) : masterClip->CreateVideoChildClip(0);
  if (!child) return BE::IClipTrackItemRef();
  const BE::IClipRef clip = child->GetClip();
  if (!clip) throw VRT::NullInterfaceException();
  if (clip->GetDuration() == 0) Run(executor, clip->CreateSetOutPointAction(kFiveSeconds));

  const qelmediatypes::FrameRate timingFrame = timingAudio == audio ? frame : HostReads::LayerFrameDuration(r, layer, timingAudio);
  const int64_t timingF = timingFrame.IsNoDuration() ? 0 : timingFrame.GetTicksPerFrame();
  // The out points the host reads answer lie one frame past in point plus duration.
  LayerSpan span;
  span.in = HostReads::LayerInPoint(r, layer, KVGP_TimeMode_LAYER, timingFrame);
  span.end = HostReads::LayerOutPoint(r, layer, KVGP_TimeMode_LAYER, timingFrame) - timingF;
  // A picture shows on its composition's frames, whatever rate its footage
  // runs or is conformed at; sound keeps the grid of its own timing.
  qelmediatypes::FrameRate placementFrame = timingFrame;
  if (!timingAudio)
    if (const KVGP_CompH parent = HostReads::LayerParentComp(r, layer)) {
      const qelmediatypes::FrameRate compFrame = HostReads::CompFrameDuration(r, parent);
      if (!compFrame.IsNoDuration() && compFrame.GetTicksPerFrame() > 0) placementFrame = compFrame;
    }
  PlaceOnFrames(r, layer, placementFrame, span);
  span.stretch = HostReads::LayerStretch(r, layer);
  span.sourceLength = clip->GetDuration();
  // A stretch of zero or one that is not a number has no source range, and a
  // layer wholly before zero nothing to show: no item.
  const std::optional<ClipSpan> placed = PlaceClip(span);
  if (!placed) return BE::IClipTrackItemRef();
  ClipSpan c = *placed;
  if (audioWithVideo) {
    c.in = AlignToFrame(c.in, timingFrame);
    c.start = AlignToFrame(c.start, timingFrame);
    c.out = AlignToFrame(c.out, timingFrame);
    c.end = AlignToFrame(c.end, timingFrame);
  }
  Run(executor, clip->CreateSetInPointAction(c.in));
  Run(executor, clip->CreateSetOutPointAction(c.out));

  const int32_t trackIndex = AllocateTrackIndex(comp, mediaType, c.start, c.end);
  CheckTrackIndex(trackIndex);
  const BE::IClipTrackItemRef trackItem =
      BE::TrackItemFactory::CreateClipTrackItem(child, frame, VRT::InterfaceRef<VRT::IUnknown>(), trackIndex);
  if (!trackItem) return trackItem;
  const BE::ITrackItemRef item(trackItem);
  Run(executor, item->CreateSetStartAction(c.start));
  Run(executor, item->CreateSetEndAction(c.end));

  // The library keeps the direction apart from the speed, which is positive.
  // A nested sequence plays at its speed whatever length it reports: one
  // whose layers made no track items reports none.
  if (clip->GetDuration() > 0 || !isFootage) {
    if (span.stretch < 0) ClearExportable();
    if (c.reversed) Run(executor, clip->CreateSetReverseAction(true));
    Run(executor, trackItem->CreateSetSpeedAction(c.speed));
  }
  if (HostReads::LayerFlags(r, layer) & KVGP_LayerFlag_NOT_EXPORTABLE) ClearExportable();

  try {
    const KeyTimeShiftScope shift(mKeyTimeShift, c.reversed ? ReversedKeyTimeShift(r, layer, span, c) : 0);
    ExportClipFixedEffects(layer, trackItem, executor, mediaType);
    ExportLayerEffects(layer, trackItem, executor, mediaType);
  } catch (const ExportRefusedError& refused) {
    // A value no file holds: say which layer of which composition holds it.
    if (refused.Code() != kErrorValueNotWritable) throw;
    std::string place = " (layer \"" + qelcore::utility::UTF16ToUTF8(HostReads::LayerName(r, layer.handle)) + "\"";
    if (const KVGP_CompH parent = HostReads::LayerParentComp(r, layer))
      place += " in composition \"" + qelcore::utility::UTF16ToUTF8(HostReads::ItemName(r, HostReads::CompItem(r, parent))) + "\"";
    throw refused.At(place + ")");
  }
  ExportLayerMarkers(layer, trackItem, executor, mediaType);
  ExportTimeRemap(layer, child->GetClip(), executor);
  return trackItem;
}

BE::IChildClipRef ProjectExporter::CreateAudioChildClip(const BE::ISequenceRef& sequence,
                                                        const BE::IMasterClipRef& masterClip, int64_t sampleDuration) {
  const BE::IChildClipRef child = masterClip->CreateAudioChildClip(0, sampleDuration);
  if (!child) return child;
  const BE::IClipRef clip = child->GetClip();
  if (!clip) return child;
  const int32_t channels = clip->GetChannelCount();
  if (channels < 3) {
    if (clip->GetChannelMode(0) == -2) clip->SetChannelFlag(channels == 2);
  } else {
    clip->SetChannelFlag(true);
    const TVM::AudioChannelType layout = masterClip->GetSourceChannelLayout(BE::kMediaType_Audio, 0);
    const BE::IActionExecutorRef executor = ExecutorOf(sequence);
    Run(executor, clip->CreateChannelMappingAction(layout, 0, 0), 0, 0);
    Run(executor, clip->CreateChannelMappingAction(layout, 1, 1), 0, 0);
  }
  return child;
}

void ProjectExporter::MarkMonoAudioClip(const HostReads::Layer& layer, const BE::IMasterClipRef& masterClip) {
  if (HostReads::LayerSourceSoundFormat(*mSuites, layer).num_channels != 1) return;
  if (const BE::IClipRef clip = masterClip->GetClip(BE::kMediaType_Audio, 0)) clip->SetChannelFlag(true);
}

void ProjectExporter::ExportTimeRemap(const HostReads::Layer& layer, const BE::IClipRef& clip,
                                      const BE::IActionExecutorRef& executor) {
  if (!clip) return;
  const BE::IParameterRef param = clip->GetTimeRemappingParameter();
  if (!param) return;
  // The host remaps a layer's time by keying it: a keyed remapping is
  // switched on, starting at its first key's value; a constant one stays off.
  if (!ExportStreamIntoParameter(layer, KVGP_LayerStream_TIME_REMAP, param, executor)) return;
  double start = 0.0;
  BE::GetStartValue(param, start);
  Run(executor, clip->CreateSetTimeRemappingAction(BE::TimeRemapping{false, start}));
  Run(executor, param->CreateSetTimeVaryingAction(true));
}

}  // namespace Tandrel
