// The clip's time remapping and frame hold as keys of its layer's
// time-remap stream: which source time the layer shows at each of its times.
#include <algorithm>
#include <utility>
#include <vector>

#include "host/KvLayer.h"
#include "import/ClipTiming.h"
#include "import/HostTime.h"
#include "import/KeyframeTransfer.h"
#include "import/ProjectImportSession.h"

namespace Tandrel {
namespace {

// Every key written here is linear, whatever its source key's interpolation.
TVM::AnyKeyframe LinearRecord() {
  TVM::AnyKeyframe k;
  k.value = 0.0f;
  k.inEase = TVM::TemporalEase(0.0, 0.0);
  k.outEase = TVM::TemporalEase(0.0, 0.0);
  return k;
}

// Orders host times by the instant they stand for, whatever their scales.
bool EarlierTime(const KVGP_Time& a, const KVGP_Time& b) {
  return static_cast<__int128>(a.value) * b.scale < static_cast<__int128>(b.value) * a.scale;
}

// Inserts a key at layer time h with a value in seconds, finished as a linear key.
void WriteKey(const BE::ISequenceRef& sequence, const KvComp& comp, const KvStream& stream, const KVGP_Time& h,
              double seconds) {
  const KvKeyframe key = stream.InsertKeyframe(KVGP_TimeMode_LAYER, h);
  SetKeyNumber(stream, key, seconds);
  ConvertKeyframe(sequence, comp, stream, key, LinearRecord());
}

// Deletes every key of the stream whose time is none of the kept ones: the
// keys the host made when the remapping was switched on, or remapping keys a
// hold replaces. Found by time, so the kept keys stay whatever their indexes;
// the kept times are sorted once so that each key costs one binary search.
void DeleteKeysNotAt(const KvStream& stream, std::vector<KVGP_Time> kept) {
  std::sort(kept.begin(), kept.end(), EarlierTime);
  for (int32_t i = stream.GetNumKeyframes() - 1; i >= 0; --i) {
    const KvKeyframe key = stream.GetKeyframe(i);
    if (!std::binary_search(kept.begin(), kept.end(), key.GetTime(KVGP_TimeMode_LAYER), EarlierTime)) key.Delete();
  }
}

}  // namespace

void ProjectImportSession::ImportLayerDoubleKeyframes(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                      const BE::ITrackItemRef& item) {
  const BE::IClipTrackItemRef clipItem(item);
  const BE::IChildClipRef child = clipItem->GetChildClip();
  if (!child) throw VRT::NullInterfaceException();
  const BE::IClipRef clip = child->GetClip();
  if (!clip) return;
  if (clip->GetTimeRemapping().inactive) return;
  const BE::IParameterRef param = clip->GetTimeRemappingParameter();
  if (!param) throw VRT::NullInterfaceException();
  TVM::KeyframeRange<double> range;
  if (!BE::GetKeyframeRange(param, qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, range)) return;
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  const KvLayer hostLayer(layer, d);
  const KvStream stream = hostLayer.GetStream(KVGP_LayerStream_TIME_REMAP);
  if (stream.IsNull()) return;
  const KvComp comp = hostLayer.GetParentComp();
  if (!param->IsTimeVarying() || range.keyframes.empty()) {
    // A constant remapping holds its one source time: a single key at the layer's start.
    const KVGP_Time zero = ToHostTime(d, 0);
    WriteKey(sequence, comp, stream, zero, range.valueWithoutKeyframes);
    DeleteKeysNotAt(stream, {zero});
    return;
  }
  std::vector<KVGP_Time> written;
  written.reserve(range.keyframes.size());
  for (const TVM::Keyframe<double>& k : range.keyframes) {
    const KVGP_Time h = ToHostTime(d, k.time.GetTicks());
    WriteKey(sequence, comp, stream, h, k.value);
    written.push_back(h);
  }
  DeleteKeysNotAt(stream, std::move(written));
}

void ProjectImportSession::ImportLayerFloatKeyframes(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                     const BE::ITrackItemRef& item) {
  const BE::IClipTrackItemRef clipItem(item);
  if (!clipItem) return;
  const BE::IChildClipRef child = clipItem->GetChildClip();
  if (!child) return;
  const BE::IClipRef clip = child->GetClip();
  if (!clip) return;
  const BE::IFrameHoldSettingsRef hold(clip);
  if (!hold) return;
  int64_t held = 0;
  switch (hold->GetHoldMode()) {
    case 1: held = clip->GetInPoint(0); break;
    case 2: held = clip->GetOutPoint(0); break;
    case 3: {
      const VRT::InterfaceRef<BE::IMarkerOwner> owner{clip};
      const BE::IMarkerCollectionRef markers = owner ? owner->GetMarkers() : BE::IMarkerCollectionRef();
      const BE::IMarkerRef marker = markers ? markers->FindMarkerByName(u"0") : BE::IMarkerRef();
      if (!marker) return;
      held = marker->GetStart();
      break;
    }
    default: return;
  }
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  const double seconds = HostTimeSeconds(ToHostTime(d, ScaleTicks(held, UsableSpeed(clip->GetSpeed()))));
  const KvLayer hostLayer(layer, d);
  const KvStream stream = hostLayer.GetStream(KVGP_LayerStream_TIME_REMAP);
  if (stream.IsNull()) return;
  const KVGP_Time zero = ToHostTime(d, 0);
  WriteKey(sequence, hostLayer.GetParentComp(), stream, zero, seconds);
  // The layer stays on the held frame: the hold's key is the only one left.
  DeleteKeysNotAt(stream, {zero});
}

}  // namespace Tandrel
