/*
 * Reads stream values and keyframes from the host, turns host times into ticks, and prepares and
 * checks the values that go into project parameters. Host calls pass through Check before their
 * results are used. Values bound for a parameter are tested for infinity and NaN first, and one
 * that fails ends in ExportRefusedError.
 */
#include "export/StreamReads.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "export/ExportErrors.h"
#include "host/HostErrorCode.h"
#include "host/KvStream.h"
#include "host/TimeConversion.h"

namespace Tandrel {
namespace {

[[noreturn]] void Unwritable() {
  throw ExportRefusedError(kErrorValueNotWritable,
                           "a parameter value beyond any number (the result of a host value) is more than a project file can hold");
}

}  // namespace

// Copies all four doubles whatever the stream's dimension; the caller must know how many carry
// meaning. Because v is a reference to an array, sizeof v is the size of four doubles, not of a
// pointer.
void HostNumbers(const KvStreamValue& value, double (&v)[4]) {
  static_assert(sizeof(KVGP_StreamVal) >= sizeof v);
  std::memcpy(v, value.GetRecord().val.bytes, sizeof v);
}

KvStreamValue ValueAtInPoint(const SuiteRegistry& r, const HostReads::Layer& layer, const KvStream& stream,
                             qelmediatypes::FrameRate frame, int64_t* ticks) {
  const auto [err, inPoint] = HostReads::LayerHostInPoint(r, layer, KVGP_TimeMode_COMP);
  Check(err);
  // The ticks are optional: pass null when just the value is wanted.
  if (ticks) *ticks = HostTimeToTicks(frame, inPoint).GetTicks();
  return stream.GetValue(KVGP_TimeMode_LAYER, inPoint, 0);
}

KvStreamValue KeyframeValue(const SuiteRegistry& r, const KvStream& stream, int32_t k) {
  KVGP_StreamValue raw{};
  Check(r.KeyframeSuite()->GetNewKeyframeValue(r.PluginID(), stream.GetHandle(), k, &raw));
  return KvStreamValue::FromHost(raw);
}

int64_t KeyframeTicks(const SuiteRegistry& r, const KvStream& stream, int32_t k, qelmediatypes::FrameRate frame) {
  // Starts as 0/1, a valid zero time with a nonzero scale.
  KVGP_Time time{0, 1};
  Check(r.KeyframeSuite()->GetKeyframeTime(stream.GetHandle(), k, KVGP_TimeMode_LAYER, &time));
  return HostTimeToTicks(frame, time).GetTicks();
}

TVM::AnyKeyframe NewKeyframeRecord(const TVM::AnyValue& value) {
  TVM::AnyKeyframe record;
  record.inEase = TVM::TemporalEase(0.0, 0.0);
  record.outEase = TVM::TemporalEase(0.0, 0.0);
  // Just points get spatial settings, since they alone describe a path; other values keep the
  // record's defaults.
  if (std::holds_alternative<TVM::Point>(value)) {
    record.spatialInterpolation = TVM::kSpatialInterpolation_Bezier;
    record.spatialMode = TVM::kSpatialMode_AutoBezier;
  }
  record.value = value;
  return record;
}

void CheckWritable(const TVM::AnyValue& value) {
  const auto finite = [](double v) { return std::isfinite(v); };
  // Just float, double and both coordinates of a point are tested; the other alternatives pass as
  // they are.
  const bool ok = std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) return finite(v);
        else if constexpr (std::is_same_v<T, TVM::Point>) return finite(v.x) && finite(v.y);
        else return true;
      },
      value);
  if (!ok) Unwritable();
}

// The value can be finite while an ease speed or tangent is not, so these are tested as well.
void CheckWritable(const TVM::AnyKeyframe& record) {
  CheckWritable(record.value);
  if (!std::isfinite(record.inEase.GetSpeed()) || !std::isfinite(record.outEase.GetSpeed()) ||
      !std::isfinite(record.inTangent.x) || !std::isfinite(record.inTangent.y) || !std::isfinite(record.outTangent.x) ||
      !std::isfinite(record.outTangent.y))
    Unwritable();
}

void SetParamStartValue(const BE::IParameterRef& param, const TVM::AnyValue& value) {
  if (!param) throw VRT::NullInterfaceException();
  // Checked before SetStartValue, so a value that is not finite raises its own error and never
  // reaches the library.
  CheckWritable(value);
  if (!param->SetStartValue(value))
    throw ExportRefusedError(BE::kErrorInvalidArgument, "the project library refused the value of a parameter");
}

}  // namespace Tandrel
