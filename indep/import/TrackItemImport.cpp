// Tracks and track items to layers: the order of the layers, their sources
// (footage, compositions, wrappers of fitted nested sequences), switches and
// timing, with the calls into the converters of later stages.
#include <algorithm>
#include <cmath>

#include "host/HostErrorCode.h"
#include "host/KvComp.h"
#include "host/KvItem.h"
#include "host/KvLayer.h"
#include "host/KvStream.h"
#include "host/KvStreamValue.h"
#include "host/SuiteRegistry.h"
#include "import/ClipTiming.h"
#include "import/HostTime.h"
#include "import/ProjectImportSession.h"
#include "kvgp/KVGP.h"

namespace Tandrel {
namespace {

qelmediatypes::FrameRate SequenceFrameRate(const BE::ISequenceRef& sequence) {
  return CheckedFrameDuration(sequence->GetTrackGroup(BE::kMediaType_Video)->GetFrameRate());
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
  if (!hostItem && mPasteMode) {
    EnsureClipItem(masterClip);
    hostItem = FindClipItem(masterClip);
  } else if (!hostItem && mSelectedSequence != -1) {
    MakeAndFillSequencesOf(masterClip);
    hostItem = FindClipItem(masterClip);
  }
  // A nested sequence that no bin lists gets a composition of its own in the
  // project's folder, rather than leaving its item without a layer.
  if (!hostItem && !mPasteMode && mProjectFolder &&
      BE::MasterClipUtils::GetContentType(masterClip) == BE::kContentType_Sequence &&
      !mSequencesInProgress.count(Key(masterClip))) {
    if (const BE::ISequenceRef nested = BE::MasterClipUtils::GetSequence(masterClip)) {
      ImportSequenceAsComposition(mProjectFolder, masterClip, nested);
      ImportSequence(masterClip, nested);
      hostItem = FindClipItem(masterClip);
    }
  }
  bool isGraphic = false;
  KVGP_LayerH layer = hostItem ? AddLayerForTrackItem(comp, hostItem, sequence, masterClip, item)
                               : ImportGraphicClip(comp, sequence, track, item, isGraphic);
  if (!layer) return nullptr;

  SetLayerSwitches(layer, sequence, track, item);
  ImportLayerDoubleKeyframes(layer, sequence, item);
  ApplyLayerTiming(layer, sequence, item);
  VRT::InterfaceRef<BE::IMarkerOwner> markerOwner(clip);
  if (!markerOwner) throw VRT::NullInterfaceException();
  BE::IMarkerCollectionRef markers = markerOwner->GetMarkers();
  if (markers && markers->GetMarkerCount() > 0) {
    // Without the host's marker suite the markers cannot be made: an error.
    if (!mRegistry->MarkerSuite()) throw kErrorMissingSuite;
    const KvStream stream = KvLayer(layer, SequenceFrameRate(sequence)).GetStream(KVGP_LayerStream_MARKER);
    ImportMarkerList(stream, sequence, markers, item, clip);
  }
  ImportLayerFloatKeyframes(layer, sequence, item);
  // A graphic composition holds its clip's effects already; its layer takes the motion and opacity.
  ImportClipComponents(layer, sequence, item, isGraphic);
  if (!isAudio && FindLinkedItem(sequence, item, linked)) ImportClipComponents(layer, sequence, linked);
  if (masterClip->IsAdjustment()) KvLayer(layer, SequenceFrameRate(sequence)).SetFlag(KVGP_LayerFlag_ADJUSTMENT_LAYER, true);
  return layer;
}

KVGP_LayerH ProjectImportSession::AddLayerForTrackItem(KVGP_CompH comp, KVGP_ItemH hostItem,
                                                       const BE::ISequenceRef& sequence,
                                                       const BE::IMasterClipRef& masterClip,
                                                       const BE::ITrackItemRef& item) {
  const KvComp composition(comp);
  if (!composition.CanAddLayer(KvItem(hostItem))) return nullptr;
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
  const KvLayer layer = composition.AddLayer(KvItem(source), SequenceFrameRate(sequence));
  if (!layer.IsNull() && fitted) layer.SetFlag(KVGP_LayerFlag_COLLAPSE, true);
  return layer.GetHandle();
}

KVGP_ItemH ProjectImportSession::CreateNestedComposition(KVGP_CompH outer, KVGP_ItemH hostItem,
                                                         const BE::ITrackItemRef& item) {
  const KvComp outerComp(outer);
  const KvItem outerItem = outerComp.GetItem();
  const KvItem source(hostItem);
  int32_t w = 0, h = 0, w2 = 0, h2 = 0;
  outerComp.GetDimensions(w, h);
  source.GetDimensions(w2, h2);
  const qelmediatypes::PixelAspectRatio par = outerItem.GetPixelAspectRatio();
  const qelmediatypes::PixelAspectRatio par2 = source.GetPixelAspectRatio();
  const qelmediatypes::FrameRate frameDuration = CheckedFrameDuration(outerComp.GetFrameDuration());

  BE::IChildClipRef child = BE::IClipTrackItemRef(item)->GetChildClip();
  const int64_t outerDuration = std::max<int64_t>(0, outerComp.GetDuration().GetTicks());
  int64_t duration = child->GetClip()->GetDuration(0);
  BE::IMediaRef media = BE::MasterClipUtils::GetMedia(child->GetMasterClip(), 0);
  if (media && media->IsStill()) duration = std::min(duration, outerDuration);
  // A source without a length of its own (a still image, a media without a duration) would make
  // an empty wrapper: it spans the outer composition instead.
  if (duration <= 0) duration = outerDuration;

  const KvComp nested = KvComp::Create(KvItem(mTargetFolder), source.GetName(), BE::FrameRect{0, 0, w, h}, par,
                                       qelmediatypes::TickTime(duration), frameDuration);
  const KvLayer layer = nested.AddLayer(source, frameDuration);
  const KVGP_Time hostDuration = ToHostTime(frameDuration, duration);
  layer.SetInPointAndDuration(KVGP_TimeMode_LAYER, KVGP_Time{0, hostDuration.scale}, hostDuration);

  // Scale to fit; a source without a size (sound, an empty placeholder) keeps its scale.
  const double p = par.ToDouble();
  const double p2 = par2.ToDouble();
  const double s = std::min(double(h) / double(h2), (double(w) * p) / (double(w2) * p2));
  if (std::isfinite(s) && s > 0.0) {
    KVGP_Boolean legal = 0;
    if (mRegistry->StreamSuite()->IsStreamLegal(layer.GetHandle(), KVGP_LayerStream_SCALE, &legal) == 0 && legal) {
      const KvStream scale = layer.GetStream(KVGP_LayerStream_SCALE);
      KVGP_StreamVal raw{};
      raw.three_d[0] = 100.0 * s;
      raw.three_d[1] = 100.0 * s;
      raw.three_d[2] = 100.0;
      KvStreamValue value;
      value.SetRaw(raw);
      value.SetStream(scale.GetHandle());
      scale.SetValue(value);
    }
  }
  return nested.GetItem().GetHandle();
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
  if (timing.stretch) KvLayer(layer, rate).SetStretch(*timing.stretch);
  const LayerHostTiming host = HostTimingOfLayer(timing, rate);
  return LayerTiming{host.inPoint, host.duration, host.offset};
}

void ProjectImportSession::ApplyLayerTiming(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                            const BE::ITrackItemRef& item) {
  const LayerTiming timing = ComputeLayerTiming(layer, sequence, item);
  const KvLayer host(layer, SequenceFrameRate(sequence));
  host.SetInPointAndDuration(KVGP_TimeMode_LAYER, timing.inPoint, timing.duration);
  host.SetOffset(timing.offset);
}

void ProjectImportSession::ImportClipTiming(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                            const BE::ITrackRef& track,
                                            const BE::ITrackItemRef& item) {
  SetLayerSwitches(layer, sequence, track, item);
  // The layer's offset already puts its in point where its span begins (its
  // end, reversed) at every speed.
  ApplyLayerTiming(layer, sequence, item);
}

bool ProjectImportSession::FindLinkedItem(const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                                          BE::ITrackItemRef& linked) {
  // Each item is looked at once per import: its answer is kept (an empty
  // reference when it has none), and a pair found answers for both members.
  const auto [entry, first] = mLinkedItems.try_emplace(VRT::ObjectIdentity(item));
  if (!first) {
    if (!entry->second) return false;
    linked = entry->second;
    return true;
  }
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
  // Equal times in ticks are equal host times; others are compared as the
  // host times the layers would get.
  const int64_t start = item->GetStart(), memberStart = member->GetStart();
  const int64_t end = item->GetEnd(), memberEnd = member->GetEnd();
  if (start != memberStart || end != memberEnd) {
    const qelmediatypes::FrameRate rate = SequenceFrameRate(sequence);
    const KVGP_Time s1 = ToHostTime(rate, start);
    const KVGP_Time s2 = ToHostTime(rate, memberStart);
    if (s1.value != s2.value || s1.scale != s2.scale || ToHostTime(rate, end).value != ToHostTime(rate, memberEnd).value)
      return false;
  }
  entry->second = member;
  // The member's own search would find this item: the group holds the two,
  // and the member is a linked clip of the group too.
  const BE::ITrackItemRef& partner = VRT::ObjectIdentity(group[0]) == VRT::ObjectIdentity(member) ? group[1] : group[0];
  BE::IClipTrackItemRef memberClip(member);
  if (VRT::ObjectIdentity(partner) == VRT::ObjectIdentity(item) && memberClip && memberClip->IsLinked())
    mLinkedItems.try_emplace(VRT::ObjectIdentity(member), item);
  linked = member;
  return true;
}

std::unordered_map<uint32_t, std::vector<BE::ITrackItemRef>>& ProjectImportSession::LinkGroupIndex(
    const BE::ISequenceRef& sequence) {
  // The members of every link group of the sequence, gathered in one walk of
  // its tracks: asking the sequence item by item would walk them all each time.
  const auto [found, first] = mLinkGroups.try_emplace(VRT::ObjectIdentity(sequence));
  std::unordered_map<uint32_t, std::vector<BE::ITrackItemRef>>& index = found->second;
  if (!first) return index;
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
  const KvLayer host(layer, SequenceFrameRate(sequence));
  const bool isVideo = item->GetMediaType() == BE::kMediaType_Video;
  const bool off = TrackOutputOff(track) || ItemDisabled(item);
  const KVGP_LayerFlags own = isVideo ? KVGP_LayerFlag_VIDEO_ACTIVE : KVGP_LayerFlag_AUDIO_ACTIVE;
  const KVGP_LayerFlags otherFlag = isVideo ? KVGP_LayerFlag_AUDIO_ACTIVE : KVGP_LayerFlag_VIDEO_ACTIVE;
  host.SetFlag(own, !off);
  BE::ITrackItemRef linked;
  if (!FindLinkedItem(sequence, item, linked)) {
    host.SetFlag(otherFlag, false);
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
      host.SetFlag(KVGP_LayerFlag_VIDEO_ACTIVE, !off2);
    else
      host.SetFlag(KVGP_LayerFlag_AUDIO_ACTIVE, mImportAudio && !off2);
  }
  if (TrackLocked(track)) host.SetFlag(KVGP_LayerFlag_LOCKED, true);
}

}  // namespace Tandrel
