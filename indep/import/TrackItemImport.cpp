// Tracks and track items to layers: the order of the layers, their sources
// (footage, compositions, wrappers of fitted nested sequences), switches and
// timing, with the calls into the converters of later stages.
#include <algorithm>
#include <cmath>

#include "host/HostErrorCode.h"
#include "host/SuiteRegistry.h"
#include "import/ClipTiming.h"
#include "import/HostTime.h"
#include "import/ProjectImportSession.h"
#include "kvgp/KVGP.h"

namespace Tandrel {
namespace {

qelmediatypes::FrameRate SequenceFrameRate(const BE::ISequenceRef& sequence) {
  const qelmediatypes::FrameRate rate = sequence->GetTrackGroup(BE::kMediaType_Video)->GetFrameRate();
  if (!IsUsableFrameDuration(rate)) throw kErrorProjectNotLoaded;
  return rate;
}

bool TrackOutputOff(const BE::ITrackRef& track) {
  VRT::InterfaceRef<BE::ITrackState> state(track);
  return state && state->IsOutputOff();
}

bool TrackLocked(const BE::ITrackRef& track) {
  VRT::InterfaceRef<BE::ITrackState> state(track);
  return state && state->IsLocked();
}

bool ItemDisabled(const BE::ITrackItemRef& item) {
  BE::IClipTrackItemRef clip(item);
  return clip && clip->IsDisabled();
}

// The layer's stream of a kind, disposed when it goes out of scope.
class LayerStream {
public:
  LayerStream(const SuiteRegistry& registry, KVGP_PluginID id, KVGP_LayerH layer, KVGP_StreamKind kind)
      : mSuite(registry.StreamSuite()) {
    Check(mSuite->GetNewLayerStream(id, layer, kind, &mHandle));
  }
  ~LayerStream() {
    if (mHandle) mSuite->DisposeStream(mHandle);
  }
  LayerStream(const LayerStream&) = delete;
  LayerStream& operator=(const LayerStream&) = delete;
  KVGP_StreamH Get() const { return mHandle; }

private:
  const KVGP_StreamSuite9* mSuite;
  KVGP_StreamH mHandle = nullptr;
};

}  // namespace

void ProjectImportSession::ImportTrack(KVGP_CompH comp, const BE::ISequenceRef& sequence, const BE::ITrackRef& track) {
  if (!track) return;
  const std::vector<BE::ITrackItemRef> clips = track->GetTrackItems(BE::kTrackItemType_Clip, true);
  const std::vector<BE::ITrackItemRef> transitions = track->GetTrackItems(BE::kTrackItemType_Transition, true);
  // By start time; a transition goes before a clip only when it starts strictly earlier.
  std::vector<BE::ITrackItemRef> merged;
  merged.reserve(clips.size() + transitions.size());
  std::size_t c = 0, t = 0;
  while (c < clips.size() || t < transitions.size()) {
    if (t < transitions.size() && (c >= clips.size() || transitions[t]->GetStart() < clips[c]->GetStart()))
      merged.push_back(transitions[t++]);
    else
      merged.push_back(clips[c++]);
  }
  // The host puts each new layer on top: the last item first leaves the earliest on top.
  for (auto it = merged.rbegin(); it != merged.rend(); ++it) ImportTrackItem(comp, sequence, track, *it);
}

KVGP_LayerH ProjectImportSession::ImportTrackItem(KVGP_CompH comp, const BE::ISequenceRef& sequence,
                                                  const BE::ITrackRef& track, const BE::ITrackItemRef& item) {
  const int32_t type = item->GetType();
  if (type == BE::kTrackItemType_Empty) return nullptr;
  if (type == BE::kTrackItemType_Transition) {
    ImportTransitionItem(item, sequence, comp);
    return nullptr;
  }
  const bool isAudio = item->GetMediaType() == BE::kMediaType_Audio;
  BE::ITrackItemRef linked;
  if (isAudio && FindLinkedItem(sequence, item, linked) && linked->GetMediaType() == BE::kMediaType_Video)
    return nullptr;  // the video item's layer carries it
  if (isAudio && !mImportAudio) return nullptr;

  BE::IClipTrackItemRef clipItem(item);
  BE::IChildClipRef child = clipItem->GetChildClip();
  BE::IClipRef clip = child->GetClip();
  BE::IMasterClipRef masterClip = child->GetMasterClip();
  KVGP_ItemH hostItem = FindClipItem(masterClip);
  if (!hostItem && !mPasteMode && mSelectedSequence != -1) {
    MakeAndFillSequencesOf(masterClip);
    hostItem = FindClipItem(masterClip);
  }
  KVGP_LayerH layer = hostItem ? AddLayerForTrackItem(comp, hostItem, sequence, masterClip, item)
                               : ImportGraphicClip(comp, sequence, track, item);
  if (!layer) return nullptr;

  SetLayerSwitches(layer, sequence, track, item);
  ImportLayerDoubleKeyframes(layer, sequence, item);
  ApplyLayerTiming(layer, sequence, item);
  VRT::InterfaceRef<BE::IMarkerOwner> markerOwner(clip);
  if (!markerOwner) throw VRT::NullInterfaceException();
  BE::IMarkerCollectionRef markers = markerOwner->GetMarkers();
  // Without the host's marker suite markers cannot be made: they are left out.
  if (markers && markers->GetMarkerCount() > 0 && mRegistry->MarkerSuite()) {
    LayerStream stream(*mRegistry, mPluginID, layer, KVGP_LayerStream_MARKER);
    ImportMarkerList(stream.Get(), sequence, markers, item, clip);
  }
  ImportLayerFloatKeyframes(layer, sequence, item);
  ImportClipComponents(layer, sequence, item);
  if (!isAudio && FindLinkedItem(sequence, item, linked)) ImportClipComponents(layer, sequence, linked);
  if (masterClip->IsAdjustment()) Check(mRegistry->LayerSuite()->SetLayerFlag(layer, KVGP_LayerFlag_ADJUSTMENT_LAYER, 1));
  return layer;
}

KVGP_LayerH ProjectImportSession::AddLayerForTrackItem(KVGP_CompH comp, KVGP_ItemH hostItem,
                                                       const BE::ISequenceRef& sequence,
                                                       const BE::IMasterClipRef& masterClip,
                                                       const BE::ITrackItemRef& item) {
  (void)sequence;
  const KVGP_LayerSuite10* layers = mRegistry->LayerSuite();
  KVGP_Boolean valid = 0;
  Check(layers->IsAddLayerValid(hostItem, comp, &valid));
  if (!valid) return nullptr;
  BE::IClipRef clip = BE::IClipTrackItemRef(item)->GetChildClip()->GetClip();
  VRT::InterfaceRef<BE::IFrameHoldSettings> fit(clip);
  const bool fitted = fit && fit->IsScaleToFrame();
  KVGP_ItemH source = hostItem;
  if (fitted) {
    const uint64_t key = Key(masterClip);
    const auto it = mNestedCompositions.find(key);
    if (it != mNestedCompositions.end()) {
      source = it->second;
    } else {
      source = CreateNestedComposition(comp, hostItem, item);
      mNestedCompositions[key] = source;
    }
  }
  KVGP_LayerH layer = nullptr;
  Check(layers->AddLayer(source, comp, &layer));
  if (layer && fitted) Check(layers->SetLayerFlag(layer, KVGP_LayerFlag_COLLAPSE, 1));
  return layer;
}

KVGP_ItemH ProjectImportSession::CreateNestedComposition(KVGP_CompH outer, KVGP_ItemH hostItem,
                                                         const BE::ITrackItemRef& item) {
  const KVGP_ItemSuite13* items = mRegistry->ItemSuite();
  const KVGP_CompSuite25* comps = mRegistry->CompSuite();
  const KVGP_LayerSuite10* layers = mRegistry->LayerSuite();
  KVGP_ItemH outerItem = nullptr;
  Check(comps->GetItemFromComp(outer, &outerItem));
  int32_t w = 0, h = 0, w2 = 0, h2 = 0;
  Check(items->GetItemDimensions(outerItem, &w, &h));
  Check(items->GetItemDimensions(hostItem, &w2, &h2));
  KVGP_Ratio par{1, 1}, par2{1, 1};
  Check(items->GetItemPixelAspectRatio(outerItem, &par));
  Check(items->GetItemPixelAspectRatio(hostItem, &par2));
  KVGP_Time hostFrame{0, 1}, outerDuration{0, 1};
  Check(comps->GetCompFrameDuration(outer, &hostFrame));
  Check(items->GetItemDuration(outerItem, &outerDuration));
  const qelmediatypes::FrameRate frameDuration(HostTimeToTicks(hostFrame));

  BE::IChildClipRef child = BE::IClipTrackItemRef(item)->GetChildClip();
  int64_t duration = child->GetClip()->GetDuration(0);
  BE::IMediaRef media = BE::MasterClipUtils::GetMedia(child->GetMasterClip(), 0);
  if (media && media->IsStill()) duration = std::min(duration, HostTimeToTicks(outerDuration));
  const KVGP_Time hostDuration = TicksToHostTime(frameDuration, std::max<int64_t>(0, duration));

  std::u16string name;
  {
    KVGP_MemHandle nameH = nullptr;
    Check(items->GetItemName(mPluginID, hostItem, &nameH));
    const KVGP_MemorySuite1* memory = mRegistry->MemorySuite();
    void* p = nullptr;
    if (nameH && memory->LockMemHandle(nameH, &p) == 0 && p) {
      name = static_cast<const char16_t*>(p);
      memory->UnlockMemHandle(nameH);
    }
    if (nameH) memory->FreeMemHandle(nameH);
  }
  const KVGP_Ratio rate{static_cast<int32_t>(hostFrame.scale), static_cast<uint32_t>(hostFrame.value)};
  KVGP_CompH nested = nullptr;
  Check(comps->CreateComp(mTargetFolder, name.c_str(), w, h, &par, &hostDuration, &rate, &nested));
  KVGP_ItemH nestedItem = nullptr;
  Check(comps->GetItemFromComp(nested, &nestedItem));
  KVGP_LayerH layer = nullptr;
  Check(layers->AddLayer(hostItem, nested, &layer));
  const KVGP_Time zero{0, hostDuration.scale};
  Check(layers->SetLayerInPointAndDuration(layer, KVGP_TimeMode_LAYER, &zero, &hostDuration));

  // Scale to fit; a source without a size (sound, an empty placeholder) keeps its scale.
  const double p = par.den ? double(par.num) / double(par.den) : 0.0;
  const double p2 = par2.den ? double(par2.num) / double(par2.den) : 0.0;
  const double s = std::min(double(h) / double(h2), (double(w) * p) / (double(w2) * p2));
  if (std::isfinite(s) && s > 0.0) {
    KVGP_Boolean legal = 0;
    if (mRegistry->StreamSuite()->IsStreamLegal(layer, KVGP_LayerStream_SCALE, &legal) == 0 && legal) {
      LayerStream scale(*mRegistry, mPluginID, layer, KVGP_LayerStream_SCALE);
      KVGP_StreamValue value{};
      value.stream = scale.Get();
      value.val.three_d[0] = 100.0 * s;
      value.val.three_d[1] = 100.0 * s;
      value.val.three_d[2] = 100.0;
      Check(mRegistry->StreamSuite()->SetStreamValue(mPluginID, scale.Get(), &value));
    }
  }
  return nestedItem;
}

ProjectImportSession::LayerTiming ProjectImportSession::ComputeLayerTiming(KVGP_LayerH layer,
                                                                        const BE::ISequenceRef& sequence,
                                                                        const BE::ITrackItemRef& item) {
  BE::IClipTrackItemRef clipItem(item);
  BE::IChildClipRef child = clipItem->GetChildClip();
  BE::IClipRef clip = child->GetClip();
  BE::IMasterClipRef masterClip = child->GetMasterClip();
  ClipTimingInput input;
  input.start = item->GetStart();
  input.end = item->GetEnd();
  input.speed = clip->GetSpeed();
  input.reversed = clip->IsReversed();
  input.in = clip->GetInPoint(0);
  input.out = clip->GetOutPoint(0);
  input.dur = clip->GetDuration(0);
  if (BE::ITrackItemRef head = clipItem->GetHeadTransition()) input.headStart = head->GetStart();
  if (BE::ITrackItemRef tail = clipItem->GetTailTransition()) input.tailEnd = tail->GetEnd();
  input.offsetX = masterClip->HasTimeOffset() ? masterClip->GetTimeOffset() : 0;
  BE::IMediaRef media = BE::MasterClipUtils::GetMedia(masterClip, 0);
  input.still = media && media->IsStill();
  const ClipTimingResult timing = ComputeClipTiming(input);

  const qelmediatypes::FrameRate rate = SequenceFrameRate(sequence);
  if (timing.stretch) Check(mRegistry->LayerSuite()->SetLayerStretch(layer, &*timing.stretch));
  return LayerTiming{TicksToHostTime(rate, timing.inPoint), TicksToHostTime(rate, std::max<int64_t>(0, timing.duration)),
                     TicksToHostTime(rate, timing.offset)};
}

void ProjectImportSession::ApplyLayerTiming(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                            const BE::ITrackItemRef& item) {
  const LayerTiming timing = ComputeLayerTiming(layer, sequence, item);
  const KVGP_LayerSuite10* layers = mRegistry->LayerSuite();
  Check(layers->SetLayerInPointAndDuration(layer, KVGP_TimeMode_LAYER, &timing.inPoint, &timing.duration));
  Check(layers->SetLayerOffset(layer, &timing.offset));
}

void ProjectImportSession::ImportClipTiming(KVGP_LayerH layer, const BE::IClipRef& clip, const BE::ISequenceRef& sequence,
                                            const BE::ITrackRef& track, const BE::ITrackItemRef& item) {
  SetLayerSwitches(layer, sequence, track, item);
  const LayerTiming timing = ComputeLayerTiming(layer, sequence, item);
  const qelmediatypes::FrameRate rate = SequenceFrameRate(sequence);
  const KVGP_LayerSuite10* layers = mRegistry->LayerSuite();
  KVGP_Time offset = timing.offset;
  const double speed = UsableSpeed(clip->GetSpeed());
  const int64_t start = item->GetStart();
  if (clip->IsReversed()) {
    const int64_t in = HostTimeToFrameTicks(rate, timing.inPoint);
    const int64_t duration = HostTimeToFrameTicks(rate, timing.duration);
    offset = TicksToHostTime(rate, ScaleTicks(in, 1.0 / speed) + start + ScaleTicks(duration, 1.0 / speed));
  } else if (speed != 1.0) {
    KVGP_Time comp{0, 1};
    Check(layers->ConvertLayerToCompTime(layer, &timing.inPoint, &comp));
    offset = TicksToHostTime(rate, start - HostTimeToFrameTicks(rate, comp));
  }
  Check(layers->SetLayerInPointAndDuration(layer, KVGP_TimeMode_LAYER, &timing.inPoint, &timing.duration));
  Check(layers->SetLayerOffset(layer, &offset));
}

bool ProjectImportSession::FindLinkedItem(const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                                          BE::ITrackItemRef& linked) {
  // Each item is looked at once per import: its answer is kept.
  const void* id = VRT::ObjectIdentity(item);
  if (mLinkSearched.count(id)) {
    const auto it = mLinkedItems.find(id);
    if (it == mLinkedItems.end()) return false;
    linked = it->second;
    return true;
  }
  mLinkSearched.insert(id);
  BE::IClipTrackItemRef clipItem(item);
  if (!clipItem || !clipItem->IsLinked()) return false;
  const uint32_t linkGroup = item->GetLinkGroup();
  if (linkGroup == 0) return false;
  const std::vector<BE::ITrackItemRef>& group = LinkGroupIndex(sequence)[linkGroup];
  if (group.size() != 2) return false;
  const qelcore::Guid other = item->GetMediaType() == BE::kMediaType_Video ? BE::kMediaType_Audio : BE::kMediaType_Video;
  BE::ITrackItemRef member;
  int count = 0;
  for (const BE::ITrackItemRef& m : group) {
    if (m && m->GetMediaType() == other) {
      member = m;
      ++count;
    }
  }
  if (count != 1) return false;
  const qelmediatypes::FrameRate rate = SequenceFrameRate(sequence);
  const KVGP_Time s1 = TicksToHostTime(rate, item->GetStart());
  const KVGP_Time s2 = TicksToHostTime(rate, member->GetStart());
  const KVGP_Time e1 = TicksToHostTime(rate, item->GetEnd());
  const KVGP_Time e2 = TicksToHostTime(rate, member->GetEnd());
  if (s1.value != s2.value || s1.scale != s2.scale || e1.value != e2.value) return false;
  mLinkedItems[id] = member;
  linked = member;
  return true;
}

std::map<uint32_t, std::vector<BE::ITrackItemRef>>& ProjectImportSession::LinkGroupIndex(const BE::ISequenceRef& sequence) {
  // The members of every link group of the sequence, gathered in one walk of
  // its tracks: asking the sequence item by item would walk them all each time.
  const void* id = VRT::ObjectIdentity(sequence);
  auto found = mLinkGroups.find(id);
  if (found != mLinkGroups.end()) return found->second;
  std::map<uint32_t, std::vector<BE::ITrackItemRef>>& index = mLinkGroups[id];
  for (const qelcore::Guid& mediaType : {BE::kMediaType_Video, BE::kMediaType_Audio}) {
    BE::ITrackGroupRef group = sequence->GetTrackGroup(mediaType);
    if (!group) continue;
    for (const BE::ITrackRef& track : group->GetTracks()) {
      if (!track) continue;
      for (int32_t kind : {BE::kTrackItemType_Clip, BE::kTrackItemType_Transition})
        for (const BE::ITrackItemRef& member : track->GetTrackItems(kind, true))
          if (member && member->GetLinkGroup() != 0) index[member->GetLinkGroup()].push_back(member);
    }
  }
  return index;
}

void ProjectImportSession::SetLayerSwitches(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                            const BE::ITrackRef& track, const BE::ITrackItemRef& item) {
  const KVGP_LayerSuite10* layers = mRegistry->LayerSuite();
  const bool isVideo = item->GetMediaType() == BE::kMediaType_Video;
  const bool off = TrackOutputOff(track) || ItemDisabled(item);
  const KVGP_LayerFlags own = isVideo ? KVGP_LayerFlag_VIDEO_ACTIVE : KVGP_LayerFlag_AUDIO_ACTIVE;
  const KVGP_LayerFlags otherFlag = isVideo ? KVGP_LayerFlag_AUDIO_ACTIVE : KVGP_LayerFlag_VIDEO_ACTIVE;
  Check(layers->SetLayerFlag(layer, own, off ? 0 : 1));
  BE::ITrackItemRef linked;
  if (!FindLinkedItem(sequence, item, linked)) {
    Check(layers->SetLayerFlag(layer, otherFlag, 0));
  } else {
    // The linked item's track, by its index; an index the group does not hold is a track without state.
    BE::ITrackRef linkedTrack;
    if (BE::ITrackGroupRef group = sequence->GetTrackGroup(linked->GetMediaType())) {
      const int32_t index = linked->GetTrackIndex();
      if (index >= 0 && static_cast<std::size_t>(index) < group->GetTrackCount())
        linkedTrack = group->GetTrack(static_cast<std::size_t>(index));
    }
    const bool off2 = TrackOutputOff(linkedTrack) || ItemDisabled(linked);
    if (linked->GetMediaType() == BE::kMediaType_Video)
      Check(layers->SetLayerFlag(layer, KVGP_LayerFlag_VIDEO_ACTIVE, off2 ? 0 : 1));
    else
      Check(layers->SetLayerFlag(layer, KVGP_LayerFlag_AUDIO_ACTIVE, (mImportAudio && !off2) ? 1 : 0));
  }
  if (TrackLocked(track)) Check(layers->SetLayerFlag(layer, KVGP_LayerFlag_LOCKED, 1));
}

}  // namespace Tandrel
