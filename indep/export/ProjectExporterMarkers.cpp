// Host markers of compositions and layers become markers of sequences and of
// the clips behind track items.
#include "export/ProjectExporter.h"
#include "host/HostErrorCode.h"
#include "kvinternal/TimeUtils.h"
#include "ML/Markers.h"

namespace Tandrel {

void ProjectExporter::ExportCompositionMarkers(KVGP_CompH comp, const BE::ISequenceRef& sequence,
                                               const BE::IActionExecutorRef& executor) {
  if (mAudioPreview) return;
  const HostReads::OwnedStream stream(*mSuites, HostReads::NewCompMarkerStream(*mSuites, comp));
  ExportMarkers(stream.Get(), VRT::InterfaceRef<BE::IMarkerOwner>(sequence), executor,
                HostReads::CompFrameDuration(*mSuites, comp), true);
}

void ProjectExporter::ExportLayerMarkers(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                                         const BE::IActionExecutorRef& executor, const qelcore::Guid& mediaType) {
  (void)mediaType;
  if (mAudioPreview) return;
  const BE::IChildClipRef child = trackItem->GetChildClip();
  const BE::IClipRef clip = child ? child->GetClip() : BE::IClipRef();
  const HostReads::OwnedStream stream(*mSuites, HostReads::NewLayerStream(*mSuites, layer, KVGP_LayerStream_MARKER));
  ExportMarkers(stream.Get(), VRT::InterfaceRef<BE::IMarkerOwner>(clip), executor,
                HostReads::LayerFrameDuration(*mSuites, layer, false), false);
}

void ProjectExporter::ExportMarkers(KVGP_StreamH stream, const VRT::InterfaceRef<BE::IMarkerOwner>& owner,
                                    const BE::IActionExecutorRef& executor, qelmediatypes::FrameRate frameDuration,
                                    bool sequenceMarkers) {
  if (mAudioPreview) return;
  const BE::IMarkerCollectionRef collection = owner->GetMarkers();
  if (!collection) return;
  if (!stream || !mSuites->MarkerSuite()) return;
  const int32_t count = HostReads::NumKeyframes(*mSuites, stream);
  for (int32_t i = 0; i < count; ++i) {
    const HostReads::MarkerKeyframe keyframe = HostReads::ReadMarkerKeyframe(
        *mSuites, stream, i, sequenceMarkers ? KVGP_TimeMode_COMP : KVGP_TimeMode_LAYER, frameDuration);
    const int64_t time = keyframe.time;
    if (time < 0) continue;
    const HostReads::Marker& host = keyframe.marker;
    qelmediatypes::TickTime duration(0);
    Check(kv::tndl::timeutils::KVTimeToVRTTime(frameDuration, host.duration, &duration, true));

    BE::IMarkerRef marker;
    if (host.cueName.empty()) {
      marker = BE::MarkerFactory::CreateMarker(std::u16string(), time, duration.GetTicks(), host.comment, u"Comment",
                                               {}, {}, {}, {}, BE::CuePointData(), qelcore::Guid());
    } else {
      marker = BE::MarkerFactory::CreateVessaCueMarker(time, host.cueName);
      if (!marker) throw VRT::NullInterfaceException();
      executor->Execute(ML::CreateSetMarkerTextNameAction(marker, host.cueName), 0, 0);
      if (duration.GetTicks() != 0) executor->Execute(marker->CreateSetDurationAction(duration.GetTicks(), true), 0, 0);
      executor->Execute(marker->CreateSetCommentAction(host.comment), 0, 0);
      const VRT::InterfaceRef<BE::ICuePoint> cue(marker);
      if (!cue) throw VRT::NullInterfaceException();
      BE::CuePointData data = cue->GetCuePointData();
      data.flag = host.cueFlag;
      data.params = host.cueParams;
      executor->Execute(cue->CreateSetCuePointDataAction(data), 0, 0);
      executor->Execute(ML::CreateEnableVessaCueMarkerAction(marker, true), 0, 0);
    }
    if (!marker) throw VRT::NullInterfaceException();
    if (!host.chapter.empty()) {
      executor->Execute(ML::CreateSetMarkerTextNameAction(marker, host.chapter), 0, 0);
      executor->Execute(ML::CreateSetIsChapterMarkerAction(marker, true), 0, 0);
    }
    if (!host.url.empty()) {
      executor->Execute(ML::CreateEnableWebLinkMarkerAction(marker, true), 0, 0);
      executor->Execute(ML::CreateSetWebLinkMarkerDataAction(marker, host.url, host.frameTarget), 0, 0);
    }
    executor->Execute(collection->CreateAddMarkerAction(marker), 0, 0);
  }
}

}  // namespace Tandrel
