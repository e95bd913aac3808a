// Host markers of compositions and layers become markers of sequences and of
// the clips behind track items.
#include "export/ClipPlacement.h"
#include "export/ProjectExporter.h"
#include "export/RequiredRefs.h"
#include "export/WritableValues.h"
#include "host/HostErrorCode.h"
#include "kvinternal/TimeUtils.h"
#include "ML/Markers.h"

namespace Tandrel {

// Both entry points open a host marker stream, choose a frame duration and hand over to
// ExportMarkers, which reads the marker keys in turn, builds a library marker from each one it
// keeps and adds it to the owner's collection through the executor. The clip rule tells the two
// uses apart: without one, keys are read in composition time and kept as they are; with one, they
// are read in layer time and pass through ClipMarkerStart. Nothing is exported while mAudioPreview
// is set.
void ProjectExporter::ExportCompositionMarkers(KVGP_CompH comp, const BE::ISequenceRef& sequence,
                                               const BE::IActionExecutorRef& executor) {
  if (mAudioPreview) return;
  const HostReads::OwnedStream stream(*mSuites, HostReads::NewCompMarkerStream(*mSuites, comp));
  ExportMarkers(stream.Get(), VRT::InterfaceRef<BE::IMarkerOwner>(sequence), executor,
                HostReads::CompFrameDuration(*mSuites, comp), std::nullopt);
}

void ProjectExporter::ExportLayerMarkers(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                                         const BE::IActionExecutorRef& executor, const qelcore::Guid& mediaType) {
  (void)mediaType;
  if (mAudioPreview) return;
  const BE::IChildClipRef child = trackItem->GetChildClip();
  const BE::IClipRef clip = child ? child->GetClip() : BE::IClipRef();
  // Clip markers count on the clip's own scale: they follow its speed,
  // direction and in point as the import reads them back.
  ClipMarkerRule rule;
  if (clip) {
    // Speed, direction, in point and length are copied as they stand now, so the caller must have
    // set them on the clip first, as ConvertLayerToTrackItem does. The item's start, read below,
    // has the same need.
    rule.speed = clip->GetSpeed();
    rule.reversed = clip->IsReversed();
    rule.in = clip->GetInPoint();
    rule.sourceLength = clip->GetDuration();
  }
  const BE::IMediaRef media = child ? BE::MasterClipUtils::GetMedia(child->GetMasterClip(), 0) : BE::IMediaRef();
  rule.still = media && media->IsStill();
  rule.itemStart = BE::ITrackItemRef(trackItem)->GetStart();
  const HostReads::OwnedStream stream(*mSuites, HostReads::NewLayerStream(*mSuites, layer, KVGP_LayerStream_MARKER));
  // The false asks for the layer's picture timing even when the track item is an audio one, so a
  // layer's two items read their markers on the same frame duration.
  ExportMarkers(stream.Get(), VRT::InterfaceRef<BE::IMarkerOwner>(clip), executor,
                HostReads::LayerFrameDuration(*mSuites, layer, false), rule);
}

void ProjectExporter::ExportMarkers(KVGP_StreamH stream, const VRT::InterfaceRef<BE::IMarkerOwner>& owner,
                                    const BE::IActionExecutorRef& executor, qelmediatypes::FrameRate frameDuration,
                                    const std::optional<ClipMarkerRule>& clipRule) {
  const bool sequenceMarkers = !clipRule;
  if (mAudioPreview) return;
  const BE::IMarkerCollectionRef collection = owner->GetMarkers();
  if (!collection) return;
  if (!stream) return;
  // The count comes before the suite test, so a layer or composition without markers exports even
  // where the host has no marker suite.
  const int32_t count = HostReads::NumKeyframes(*mSuites, stream);
  // Markers that cannot be read without the host's marker suite are an error,
  // not markers left out in silence.
  if (count > 0 && !mSuites->MarkerSuite()) throw kErrorMissingSuite;
  for (int32_t i = 0; i < count; ++i) {
    const HostReads::MarkerKeyframe keyframe = HostReads::ReadMarkerKeyframe(
        *mSuites, stream, i, sequenceMarkers ? KVGP_TimeMode_COMP : KVGP_TimeMode_LAYER, frameDuration);
    // This tests the host's own time, before any clip rule is applied; a key exactly at zero is
    // kept.
    if (keyframe.time < 0) continue;
    const int64_t time = clipRule ? ClipMarkerStart(keyframe.time, *clipRule) : keyframe.time;
    const HostReads::Marker& host = keyframe.marker;
    qelmediatypes::TickTime duration(0);
    Check(kv::tndl::timeutils::KVTimeToVRTTime(frameDuration, host.duration, &duration, true));
    // The returned text is dropped and the host's strings are written below, so these calls matter
    // only for what they refuse. They come before the marker is created, but markers of earlier
    // keys have already been added by then.
    for (const std::u16string* text : {&host.comment, &host.chapter, &host.url, &host.frameTarget, &host.cueName})
      WritableText(*text);
    for (const auto& [key, value] : host.cueParams) {
      WritableText(key);
      WritableText(value);
    }

    BE::IMarkerRef marker;
    if (host.cueName.empty()) {
      marker = BE::MarkerFactory::CreateMarker(std::u16string(), time, duration.GetTicks(), host.comment, u"Comment",
                                               {}, {}, {}, {}, BE::CuePointData(), qelcore::Guid());
    } else {
      // The factory takes only a time and a name here, so duration, comment and cue data follow as
      // separate actions.
      marker = BE::MarkerFactory::CreateVessaCueMarker(time, host.cueName);
      if (!marker) throw VRT::NullInterfaceException();
      Run(executor, ML::CreateSetMarkerTextNameAction(marker, host.cueName), 0, 0);
      if (duration.GetTicks() != 0) Run(executor, marker->CreateSetDurationAction(duration.GetTicks(), true), 0, 0);
      Run(executor, marker->CreateSetCommentAction(host.comment), 0, 0);
      const VRT::InterfaceRef<BE::ICuePoint> cue(marker);
      if (!cue) throw VRT::NullInterfaceException();
      // The data is read, changed and written back, so that fields other than the flag and the
      // parameters keep what the factory gave them.
      BE::CuePointData data = cue->GetCuePointData();
      data.flag = host.cueFlag;
      data.params = host.cueParams;
      Run(executor, cue->CreateSetCuePointDataAction(data), 0, 0);
      Run(executor, ML::CreateEnableVessaCueMarkerAction(marker, true), 0, 0);
    }
    if (!marker) throw VRT::NullInterfaceException();
    // This must stay after the cue branch, which sets the same text name: a marker with cue name
    // "a" and chapter "b" ends up named "b".
    if (!host.chapter.empty()) {
      Run(executor, ML::CreateSetMarkerTextNameAction(marker, host.chapter), 0, 0);
      Run(executor, ML::CreateSetIsChapterMarkerAction(marker, true), 0, 0);
    }
    // A frame target is written only together with a URL; on its own it is dropped.
    if (!host.url.empty()) {
      Run(executor, ML::CreateEnableWebLinkMarkerAction(marker, true), 0, 0);
      Run(executor, ML::CreateSetWebLinkMarkerDataAction(marker, host.url, host.frameTarget), 0, 0);
    }
    Run(executor, collection->CreateAddMarkerAction(marker), 0, 0);
  }
}

}  // namespace Tandrel
