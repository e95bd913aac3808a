// The fixed motion component of a video clip onto its layer's transform:
// anchor point, position and rotation through the keyframe transfer, and the
// two scale parameters merged into the host's two-dimensional scale.
#include <algorithm>
#include <limits>

#include "host/KvLayer.h"
#include "host/SuiteRegistry.h"
#include "import/FrameKeyMap.h"
#include "import/KeyframeTransfer.h"
#include "import/ProjectImportSession.h"

namespace Tandrel {

// The 64-bit frame number is clamped before the cast, so a time far out of range lands on the
// first or last representable frame instead of wrapping. Different times within one frame give the
// same number, which is how callers merge their keys.
int32_t FrameOf(qelmediatypes::TickTime t, qelmediatypes::FrameRate d) {
  const int64_t f = qelmediatypes::TickTime::ToFrame64(t, d);
  return static_cast<int32_t>(std::clamp<int64_t>(f, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Writes the merged keys of a map to a stream, one for each frame it holds. A null stream is
// skipped, so callers may pass the result of GetStream untested.
void ApplyFrameKeyMap(const FrameKeyMap& map, const BE::ISequenceRef& sequence, const KvComp& comp,
                      const KvStream& stream) {
  if (stream.IsNull()) return;
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  for (const auto& [frame, record] : map) {
    // The time is rebuilt from the frame number, not taken from the record, so a key that lay
    // between frames moves onto its frame. At 25 frames per second, frame 50 gives 2 seconds.
    const KVGP_Time h = TickTimeToHostTime(d, qelmediatypes::TickTime::FromFrame64(frame, d));
    const KvKeyframe key = stream.InsertKeyframe(KVGP_TimeMode_COMP, h);
    KvStreamValue value;
    value.SetRaw(record.value);
    value.SetStream(stream.GetHandle());
    key.SetValue(value);
    ConvertKeyframe(sequence, comp, stream, key, record.keyframe);
  }
}

// Parameters are found by position, and index 5 is the highest one read, hence the minimum of six.
// A disabled or shorter component leaves the transform as it is and still returns 0; a null one
// throws.
int32_t ProjectImportSession::ImportMotion(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                           const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  if (!component) throw VRT::NullInterfaceException();
  if (component->IsDisabled() || component->GetParamCount() < 6) return 0;
  ImportMotionParams(layer, KVGP_LayerStream_ANCHORPOINT, sequence, item, component->GetParam(5), true);
  ImportMotionParams(layer, KVGP_LayerStream_POSITION, sequence, item, component->GetParam(0), false);
  ImportMotionKeyframes(layer, sequence, item, component->GetParam(1), component->GetParam(2), component->GetParam(3));
  ImportMotionParams(layer, KVGP_LayerStream_ROTATION, sequence, item, component->GetParam(4), false);
  return 0;
}

// Opacity import uses this method too, with its own stream kind. The anchor flag matters only for
// point parameters, where it changes the last argument of the transfer from 0 to 1.
void ProjectImportSession::ImportMotionParams(KVGP_LayerH layer, int32_t streamKind, const BE::ISequenceRef& sequence,
                                              const BE::ITrackItemRef& item, const BE::IParameterRef& param,
                                              bool anchor) {
  if (!param) throw VRT::NullInterfaceException();
  const TransferInputs in{KvLayer(layer, SequenceVideoFrameRate(sequence)), sequence, item,
                          GetSuiteRegistry().BasicSuite()};
  // The opener refers to the local inputs and stream kind, so it must not be kept beyond this
  // call.
  const StreamOpener open = [&] { return in.layer.GetStream(streamKind); };
  // The parameter's kind selects the transfer, as for effect parameters.
  switch (param->GetKind()) {
    case 1: TransferParamKeyframes<int32_t>(in, param, open, {ParamConverter::kInt}, 0); break;
    case 2:
    case 3: TransferParamKeyframes<float>(in, param, open, {ParamConverter::kFloat}, 0); break;
    case 4: TransferParamKeyframes<bool>(in, param, open, {ParamConverter::kBool}, 0); break;
    case 5: TransferParamKeyframes<TVM::PackedColor>(in, param, open, {ParamConverter::kColor}, 0); break;
    case 6: TransferParamKeyframes<TVM::Point>(in, param, open, {ParamConverter::kPoint}, anchor ? 1 : 0); break;
    case 7: TransferParamKeyframes<int32_t>(in, param, open, {ParamConverter::kPopup}, 0); break;
    case 8: TransferParamKeyframes<double>(in, param, open, {ParamConverter::kDouble}, 0); break;
    // A parameter of another kind is passed over without an error, and its stream stays untouched.
    default: break;
  }
}

// The host keeps both scale dimensions in one stream, so a key on either parameter needs the
// other's value at the same moment. Without keys a single value is set; otherwise the keys of both
// are merged by composition frame and then written together.
void ProjectImportSession::ImportMotionKeyframes(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                 const BE::ITrackItemRef& item, const BE::IParameterRef& scale,
                                                 const BE::IParameterRef& scaleWidth,
                                                 const BE::IParameterRef& uniformScale) {
  if (!scale || !scaleWidth || !uniformScale) throw VRT::NullInterfaceException();
  TVM::KeyframeRange<float> s, w;
  TVM::KeyframeRange<bool> u;
  BE::GetKeyframeRange(scale, qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, s);
  BE::GetKeyframeRange(scaleWidth, qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, w);
  BE::GetKeyframeRange(uniformScale, qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, u);
  // Only the value without keyframes is consulted, so keys on the uniform switch have no effect.
  const bool uniform = u.valueWithoutKeyframes;
  const KvLayer hostLayer(layer, SequenceVideoFrameRate(sequence));
  const KvStream stream = hostLayer.GetStream(KVGP_LayerStream_SCALE);

  // A parameter counts as keyed when it varies and has keys; the width counts
  // only when the scale is not uniform.
  const bool sKeyed = scale->IsTimeVarying() && !s.keyframes.empty();
  // Under uniform scale the width's keys are ignored, just as its constant value is below.
  const bool wKeyed = !uniform && scaleWidth->IsTimeVarying() && !w.keyframes.empty();
  auto valueOf = [](double x, double y) {
    KVGP_StreamVal v{};
    v.three_d[0] = x;
    v.three_d[1] = y;
    return v;
  };
  if (!sKeyed && !wKeyed) {
    if (stream.IsNull()) return;
    // The scale parameter is the vertical dimension and the width the horizontal one. Scale 50
    // with width 80 gives (80, 50), or (50, 50) when uniform.
    const double y = s.valueWithoutKeyframes;
    const double x = uniform ? y : static_cast<double>(w.valueWithoutKeyframes);
    KvStreamValue value;
    value.SetRaw(valueOf(x, y));
    value.SetStream(stream.GetHandle());
    stream.SetValue(value);
    return;
  }
  // Samples the other parameter at the key's source time, falling back to its value without
  // keyframes when no record is found.
  auto at = [](const BE::IParameterRef& p, const TVM::KeyframeRange<float>& range, qelmediatypes::TickTime t) {
    TVM::Keyframe<float> k;
    return BE::GetKeyframeRecordAt(p, t, k) ? static_cast<double>(k.value)
                                            : static_cast<double>(range.valueWithoutKeyframes);
  };
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  FrameKeyMap map;
  if (sKeyed)
    for (const TVM::Keyframe<float>& k : s.keyframes) {
      const double y = k.value;
      const double x = uniform ? y : at(scaleWidth, w, k.time);
      // The map is indexed by composition frame, although the values were read at source time.
      // Assignment lets the later of two scale keys in one frame replace the earlier.
      map[FrameOf(SourceTimeToCompTime(k.time, item), d)] = FrameKeyRecord{valueOf(x, y), TVM::ToAnyKeyframe(k)};
    }
  // This pass must come second: emplace leaves an occupied frame alone, so a scale key keeps its
  // value and interpolation where both parameters are keyed in one frame. Of two width keys in a
  // frame the first stays. The scale is never uniform here, since wKeyed rules that out.
  if (wKeyed)
    for (const TVM::Keyframe<float>& k : w.keyframes)
      map.emplace(FrameOf(SourceTimeToCompTime(k.time, item), d),
                  FrameKeyRecord{valueOf(k.value, at(scale, s, k.time)), TVM::ToAnyKeyframe(k)});
  ApplyFrameKeyMap(map, sequence, hostLayer.GetParentComp(), stream);
}

}  // namespace Tandrel
