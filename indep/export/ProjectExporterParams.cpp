// Host streams into Tandrel parameters: a constant stream gives the
// parameter's start value, a keyed one its keyframes with the interpolation,
// ease and spatial tangents of each host keyframe; every number passes
// through the caller's value policy on the way.
#include "export/ComponentRules.h"
#include "export/ExportErrors.h"
#include "export/ProjectExporter.h"
#include "export/RequiredRefs.h"
#include "export/StreamReads.h"
#include "host/HostErrorCode.h"
#include "host/KvStream.h"
#include "host/KvStreamValue.h"
#include "host/TimeConversion.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

// Host streams enter through ExportParam, which sends keyed ones to ExportParamKeyframes and
// constant ones to ExportParamStatic. Both read host values and pass them to ConvertStreamValue,
// which converts them under the value policy, sets the start value where one is due and, for keys,
// fills in the attributes. CommitParamKeyframe then runs the actions that make the parameter
// constant or add the key. Times depend on the media type's frame duration, and key times also on
// mKeyTimeShift, which must be in place before the export of a component begins.
qelmediatypes::FrameRate FrameOf(const SuiteRegistry& r, const HostReads::Layer& layer, const qelcore::Guid& mediaType) {
  return HostReads::LayerFrameDuration(r, layer, mediaType == BE::kMediaType_Audio);
}

}  // namespace

void ProjectExporter::ConvertStreamValue(const KvStream& stream, int32_t keyframeIndex, const BE::IParameterRef& param,
                                         const BE::IActionExecutorRef& executor, uint32_t valueType,
                                         const KvStreamValue& value, int64_t tickTime, bool timeVarying,
                                         bool startValue, const ValuePolicy& policy) const {
  double v[4];
  HostNumbers(value, v);
  const TVM::AnyValue converted = ConvertHostNumbers(valueType, v, policy);
  // A value type that converts to nothing ends here, before any write: the parameter keeps its
  // value, its keys and its time-varying state.
  if (std::holds_alternative<std::monostate>(converted)) return;
  TVM::AnyKeyframe record = NewKeyframeRecord(converted);
  // A constant stream writes its only value here. A keyed one writes it for the first key alone:
  // with three keys, key 0 sets the start value and becomes a key, while keys 1 and 2 only become
  // keys.
  if (!timeVarying || startValue) SetParamStartValue(param, converted);
  // Constant streams arrive with keyframe index -1, which must not reach the host's keyframe
  // calls, so this stays behind the time-varying test.
  if (timeVarying) ExportKeyframeAttributes(stream, keyframeIndex, record, policy);
  CommitParamKeyframe(record, param, executor, tickTime, timeVarying);
}

void ProjectExporter::CommitParamKeyframe(TVM::AnyKeyframe& record, const BE::IParameterRef& param,
                                          const BE::IActionExecutorRef& executor, int64_t tickTime,
                                          bool timeVarying) const {
  if (!param || !executor) throw VRT::NullInterfaceException();
  // The value of a constant parameter was already written as its start value, so no key is added;
  // the time is only noted in the caller's record, without the shift.
  if (!timeVarying) {
    record.time = qelmediatypes::TickTime(tickTime);
    Run(executor, param->CreateSetTimeVaryingAction(false));
    return;
  }
  // The shift is nonzero for the components of reversed clips, whose keys count from another
  // origin than the layer's time. With a shift of 500 ticks, a key at 1000 is stored at 1500.
  record.time = qelmediatypes::TickTime(tickTime) + qelmediatypes::TickTime(mKeyTimeShift);
  // The check follows the shift because the shifted time is the one that gets stored.
  CheckWritable(record);
  // A parameter that gets keys is declared time-varying, whatever its
  // component's signature said: Tandrel plays a constant one flat.
  if (!param->IsTimeVarying()) Run(executor, param->CreateSetTimeVaryingAction(true));
  Run(executor, param->CreateAddKeyframeAction(record));
}

void ProjectExporter::ExportParamStatic(const HostReads::Layer& layer, const KvStream& stream,
                                        const BE::IParameterRef& param, const BE::IActionExecutorRef& executor,
                                        uint32_t valueType, const qelcore::Guid& mediaType,
                                        const ValuePolicy& policy) const {
  int64_t t = 0;
  // One call gives both the value at the layer's in point and, through t, the time that belongs to
  // it.
  const KvStreamValue value = ValueAtInPoint(*mSuites, layer, stream, FrameOf(*mSuites, layer, mediaType), &t);
  ConvertStreamValue(stream, -1, param, executor, valueType, value, t, false, false, policy);
}

void ProjectExporter::ExportParamKeyframes(const HostReads::Layer& layer, const KvStream& stream,
                                           const BE::IParameterRef& param, const BE::IActionExecutorRef& executor,
                                           uint32_t valueType, const qelcore::Guid& mediaType,
                                           const ValuePolicy& policy) const {
  const qelmediatypes::FrameRate frame = FrameOf(*mSuites, layer, mediaType);
  // A stream that calls itself time-varying but has no keys leaves the parameter untouched, since
  // start value and state are written only from inside the loop.
  const int32_t n = stream.GetNumKeyframes();
  for (int32_t k = 0; k < n; ++k) {
    const KvStreamValue value = KeyframeValue(*mSuites, stream, k);
    ConvertStreamValue(stream, k, param, executor, valueType, value, KeyframeTicks(*mSuites, stream, k, frame), true,
                       k == 0, policy);
  }
}

void ProjectExporter::ExportParam(const HostReads::Layer& layer, const KvStream& stream,
                                  const BE::IActionExecutorRef& executor, const BE::IComponentRef& component,
                                  uint32_t valueType, int64_t index, const qelcore::Guid& mediaType,
                                  const ValuePolicy& policy) const {
  // A missing component is an error, but a missing parameter or a null stream is skipped quietly,
  // so callers get no sign that nothing was written.
  if (!component) throw VRT::NullInterfaceException();
  const BE::IParameterRef param = component->GetParam(index);
  if (!param || stream.IsNull()) return;
  try {
    if (stream.IsTimeVarying())
      ExportParamKeyframes(layer, stream, param, executor, valueType, mediaType, policy);
    else
      ExportParamStatic(layer, stream, param, executor, valueType, mediaType, policy);
  } catch (const ExportRefusedError& refused) {
    // A value no file holds: say which parameter it is.
    if (refused.Code() != kErrorValueNotWritable) throw;
    // The text grows from the inside out: the parameter is named here, and ConvertLayerToTrackItem
    // catches the same code to add the layer and its composition. Errors with other codes pass
    // through unchanged.
    throw refused.At(": parameter \"" + qelcore::utility::UTF16ToUTF8(stream.GetName(true)) + "\"");
  }
}

void ProjectExporter::ExportVideoParamByIndex(const HostReads::Layer& layer, int32_t streamKind,
                                              const BE::IComponentRef& component,
                                              const BE::IActionExecutorRef& executor, uint32_t valueType,
                                              int64_t index) const {
  const KvStream stream(HostReads::NewLayerStream(*mSuites, layer, streamKind));
  ExportParam(layer, stream, executor, component, valueType, index, BE::kMediaType_Video, IdentityPolicy{});
}

void ProjectExporter::ExportVideoParamByIndexDivided(const HostReads::Layer& layer, int32_t streamKind,
                                                     const BE::IComponentRef& component,
                                                     const BE::IActionExecutorRef& executor, uint32_t valueType,
                                                     int64_t index, int32_t xDivisor, int32_t yDivisor) const {
  const KvStream stream(HostReads::NewLayerStream(*mSuites, layer, streamKind));
  // The same policy object serves the values, the spatial ease speeds and the tangents, which
  // keeps a motion path's shape and pace in step with its divided points.
  ExportParam(layer, stream, executor, component, valueType, index, BE::kMediaType_Video,
              DividePolicy{xDivisor, yDivisor});
}

void ProjectExporter::ExportKeyframeAttributes(const KvStream& stream, int32_t keyframeIndex, TVM::AnyKeyframe& record,
                                               const ValuePolicy& policy) const {
  const KVGP_KeyframeSuite4* keys = mSuites->KeyframeSuite();
  const KVGP_StreamH h = stream.GetHandle();
  int32_t in = 0, out = 0;
  Check(keys->GetKeyframeInterpolation(h, keyframeIndex, &in, &out));
  // The record holds one interpolation, that of the outgoing side; the incoming side counts only
  // for the continuous mode below. A key that is linear coming in and Bezier going out is stored
  // as Bezier without that mode.
  record.interpolation = HostInterpolationToKeyframe(out);
  KVGP_KeyframeFlags flags = 0;
  Check(keys->GetKeyframeFlags(h, keyframeIndex, &flags));
  if (HostInterpolationToKeyframe(in) == TVM::kInterpolation_Bezier && (flags & 3))
    record.temporalMode = TVM::kTemporalMode_Continuous;

  // The ease of the first dimension stands for all of them.
  KVGP_KeyframeEase easeIn{}, easeOut{};
  Check(keys->GetKeyframeTemporalEase(h, keyframeIndex, 0, &easeIn, &easeOut));
  record.inEase = TVM::TemporalEase(easeIn.speed, ExportedInfluence(easeIn.influence));
  record.outEase = TVM::TemporalEase(easeOut.speed, ExportedInfluence(easeOut.influence));

  // Both tests are needed, as the code below treats the value as a point on a path. Other keys
  // leave with the host's ease speeds as read and the record's spatial fields as NewKeyframeRecord
  // made them.
  if (!(stream.GetFlags().flags & KVGP_StreamFlag_SPATIAL) || !std::holds_alternative<TVM::Point>(record.value)) return;
  // Ease speeds and tangents of a spatial path scale with its values.
  record.inEase.SetSpeed(ApplyScalarPolicy(policy, easeIn.speed));
  record.outEase.SetSpeed(ApplyScalarPolicy(policy, easeOut.speed));
  KVGP_StreamValue rawIn{}, rawOut{};
  Check(keys->GetNewKeyframeSpatialTangents(mSuites->PluginID(), h, keyframeIndex, &rawIn, &rawOut));
  const KvStreamValue tangentIn = KvStreamValue::FromHost(rawIn), tangentOut = KvStreamValue::FromHost(rawOut);
  double a[4], b[4];
  HostNumbers(tangentIn, a);
  HostNumbers(tangentOut, b);
  record.inTangent = ApplyPointPolicy(policy, a[0], a[1]);
  record.outTangent = ApplyPointPolicy(policy, b[0], b[1]);
  // The test looks at the host's tangents before the policy is applied, and compares exactly with
  // zero. One nonzero number is enough: in (0, 0) with out (0, 12) gives Bezier, and only four
  // zeros give linear.
  record.spatialInterpolation = (a[0] != 0.0 || a[1] != 0.0 || b[0] != 0.0 || b[1] != 0.0)
                                    ? TVM::kSpatialInterpolation_Bezier
                                    : TVM::kSpatialInterpolation_Linear;
  // The order decides when a key carries both flags: auto Bezier wins over continuous.
  if (flags & KVGP_KeyframeFlag_SPATIAL_AUTOBEZIER)
    record.spatialMode = TVM::kSpatialMode_AutoBezier;
  else if (flags & KVGP_KeyframeFlag_SPATIAL_CONTINUOUS)
    record.spatialMode = TVM::kSpatialMode_Continuous;
  else
    record.spatialMode = TVM::kSpatialMode_None;
}

}  // namespace Tandrel
