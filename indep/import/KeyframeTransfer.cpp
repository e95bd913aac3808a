/*
 * Turns one component parameter into values or keyframes on one host stream. The transfer template
 * reads the parameter's range as type T, and overload resolution on T picks the converter that
 * builds the host value. Each source key then has its time mapped onto the composition, a host key
 * inserted there and its value set, and is finished with interpolation, ease and tangents. One
 * context serves a whole transfer and caches the reference sizes that points are scaled by.
 * Failures reported by the host's suites are thrown as host error codes, so resources taken on the
 * way are given back before or during the throw.
 */
#include "import/KeyframeTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/HostErrorCode.h"
#include "host/KvItem.h"
#include "host/TimeConversion.h"
#include "import/ClipTiming.h"
#include "import/HostTime.h"
#include "kvgp/KVGP_ShellSuites.h"

namespace Tandrel {
namespace {

using qelmediatypes::TickTime;

ConvertedValue Raw(const KVGP_StreamVal& raw) {
  ConvertedValue out;
  out.value.SetRaw(raw);
  return out;
}

ConvertedValue Number(double x) {
  KVGP_StreamVal raw{};
  raw.one_d = x;
  return Raw(raw);
}

ConvertedValue Pair(double x, double y) {
  KVGP_StreamVal raw{};
  raw.two_d[0] = x;
  raw.two_d[1] = y;
  return Raw(raw);
}

// Shared by the int, float and double overloads, which widen to double first, so the converter's
// kind and not the C++ type decides the result.
ConvertedValue ScalarOf(const ValueConverter& c, double v, int32_t option) {
  switch (c.kind) {
    // A stereo mixer's levels reach 200: a louder Tandrel level comes in at that top.
    case ParamConverter::kFloatTimes200: return Number(std::min(v * 200.0, 200.0));
    // One source number fills both components, so 0.5 becomes {0.5, 0.5}.
    case ParamConverter::kFloatPair: return Pair(v, v);
    // The division is done in double and keeps its fraction: 5 with a divisor of 2 gives 2.5.
    case ParamConverter::kDividedInt: return Number(v / c.divisor);
    case ParamConverter::kTruncatedInt: {
      // Held inside 32 bits before the truncation, so that no value of a file is undefined here.
      const double clamped = std::isfinite(v) ? std::clamp(v, -2147483648.0, 2147483647.0) : 0.0;
      // The cast drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2, while 3e9 has
      // already been held at 2147483647. NaN and the infinities arrive as 0.
      return Number(static_cast<double>(static_cast<int32_t>(clamped)));
    }
    // A non-zero option takes the place of the value, and the result is moved up by one: option 3
    // gives 4, while option 0 with value 2 gives 3.
    case ParamConverter::kPopup: return Number((option != 0 ? static_cast<double>(option) : v) + 1.0);
    default: return Number(v);
  }
}

// Acquires "PF Handle Suite" 2; a refusal is thrown with its code.
const KVGP_HandleSuite2* AcquireHandleSuite(const KVGP_BasicSuite* basic) {
  // Each successful return must be matched by one release of the suite, on the error paths too.
  if (!basic) throw kErrorMissingSuite;
  const void* table = nullptr;
  const KVGP_Err err = basic->AcquireSuite(kPFHandleSuite, kPFHandleSuiteVersion2, &table);
  if (err != 0) {
    // A table handed out along with an error is released here, since the caller gets an exception
    // and no pointer to release.
    if (table) basic->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion2);
    throw static_cast<HostErrorCode>(err);
  }
  if (!table) throw kErrorMissingSuite;
  return static_cast<const KVGP_HandleSuite2*>(table);
}

// For the success path, where a failed release is itself the error to report. Paths that already
// carry an error call ReleaseSuite directly, so that the first error is the one thrown.
void ReleaseHandleSuite(const KVGP_BasicSuite* basic) {
  if (const KVGP_Err err = basic->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion2)) throw static_cast<HostErrorCode>(err);
}

// Gives a data handle back to the host once nothing holds it; never throws.
void DisposeDataHandle(const KVGP_BasicSuite* basic, KVGP_DataHandle handle) noexcept {
  // The suite is acquired afresh because this runs when the last copy of a converted value goes,
  // and by then the converter has released its own hold on it.
  const void* table = nullptr;
  if (basic->AcquireSuite(kPFHandleSuite, kPFHandleSuiteVersion2, &table) != 0 || !table) {
    if (table) basic->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion2);
    return;
  }
  static_cast<const KVGP_HandleSuite2*>(table)->DisposeHandle(handle);
  basic->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion2);
}

// Filled on first use and kept in the context's mutable cache. A layer without a source item is
// cached as 0 by 0, which brings every point sized by it to the origin before the offset is added.
std::pair<double, double> SourceSize(const ConvertContext& ctx) {
  if (!ctx.sourceSize) {
    int32_t w = 0, h = 0;
    const KvItem source = ctx.layer.GetSourceItem();
    if (!source.IsNull()) source.GetDimensions(w, h);
    ctx.sourceSize = std::pair<double, double>(w, h);
  }
  return *ctx.sourceSize;
}

std::pair<double, double> FrameSize(const ConvertContext& ctx) {
  if (!ctx.frameSize) {
    const BE::FrameRect r = SequenceFrameRect(ctx.sequence);
    ctx.frameSize = std::pair<double, double>(r.Width(), r.Height());
  }
  return *ctx.frameSize;
}

bool IsPointRecord(const TVM::AnyKeyframe& record) { return std::holds_alternative<TVM::Point>(record.value); }

}  // namespace

ConvertedValue ConvertParamValue(const ValueConverter& c, const ConvertContext&, int32_t v, int32_t option) {
  return ScalarOf(c, static_cast<double>(v), option);
}

ConvertedValue ConvertParamValue(const ValueConverter& c, const ConvertContext&, float v, int32_t option) {
  return ScalarOf(c, static_cast<double>(v), option);
}

ConvertedValue ConvertParamValue(const ValueConverter& c, const ConvertContext&, double v, int32_t option) {
  return ScalarOf(c, v, option);
}

ConvertedValue ConvertParamValue(const ValueConverter&, const ConvertContext&, bool v, int32_t) {
  return Number(v ? 1.0 : 0.0);
}

ConvertedValue ConvertParamValue(const ValueConverter&, const ConvertContext&, TVM::PackedColor v, int32_t) {
  float a = 0, r = 0, g = 0, b = 0;
  BE::ConvertColorParameterToValue(v, a, r, g, b);
  KVGP_StreamVal raw{};
  // The channels are divided by 255 to reach the host's 0..1 range, so 51 becomes 0.2. Alpha comes
  // first in the host's colour.
  raw.color = KVGP_Color{static_cast<double>(a) / 255.0, static_cast<double>(r) / 255.0,
                         static_cast<double>(g) / 255.0, static_cast<double>(b) / 255.0};
  return Raw(raw);
}

ConvertedValue ConvertParamValue(const ValueConverter&, const ConvertContext& ctx, const TVM::Point& v,
                                 int32_t option) {
  // The option picks the reference size. With option 0 and a 1920 by 1080 sequence frame, the
  // point {0.5, 0.25} becomes {960, 270}.
  const auto [w, h] = option != 0 ? SourceSize(ctx) : FrameSize(ctx);
  double x = v.x * w, y = v.y * h;
  // The offset is added after the scaling, so it is in the units of the scaled result and not a
  // fraction of the frame.
  if (ctx.offset) {
    x += ctx.offset->x;
    y += ctx.offset->y;
  }
  return Pair(x, y);
}

ConvertedValue ConvertParamValue(const ValueConverter&, const ConvertContext& ctx, const TVM::BinaryData& v,
                                 int32_t) {
  const KVGP_BasicSuite* basic = ctx.basic;
  const KVGP_HandleSuite2* suite = AcquireHandleSuite(basic);
  const uint64_t size = v.GetSize();
  KVGP_DataHandle handle = nullptr;
  const KVGP_Err made = suite->NewHandle(size, &handle);
  if (made != 0 || !handle) {
    basic->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion2);
    // A call that reports success but gives no handle has no code of its own, so -1 is thrown for
    // it.
    throw made != 0 ? static_cast<HostErrorCode>(made) : HostErrorCode(-1);
  }
  ConvertedValue out;
  // The handle gets its owner before anything else can fail, so each later throw gives it back.
  // The deleter keeps the plain basic pointer, which must therefore outlive every copy of the
  // value.
  out.dataHandle = std::shared_ptr<void>(handle, [basic](void* h) {
    DisposeDataHandle(basic, static_cast<KVGP_DataHandle>(h));
  });
  void* bytes = nullptr;
  KVGP_Err err = suite->LockHandle(handle, &bytes);
  if (err == 0 && size > 0 && bytes) std::memcpy(bytes, v.GetData(), static_cast<std::size_t>(size));
  // Unlocking is tried only after a successful lock, and its own error then takes the same path as
  // a failed lock.
  if (err == 0) err = suite->UnlockHandle(handle);
  if (err != 0) {
    basic->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion2);
    throw static_cast<HostErrorCode>(err);
  }
  ReleaseHandleSuite(basic);
  KVGP_StreamVal raw{};
  // The raw value only borrows the handle. The caller must keep the returned ConvertedValue alive
  // until the host has been given the value.
  raw.arb_handle = handle;
  out.value.SetRaw(raw);
  return out;
}

TickTime SourceTimeToCompTime(TickTime t, const BE::ITrackItemRef& item) {
  if (!item) return t;
  const BE::IClipTrackItemRef clipItem(item);
  if (!clipItem) return t;
  const BE::IChildClipRef child = clipItem->GetChildClip();
  if (!child) return t;
  const BE::IClipRef clip = child->GetClip();
  if (!clip) return t;
  const double speed = UsableSpeed(clip->GetSpeed());
  // The speed is applied before the in point is subtracted, so the in point counts in already
  // retimed ticks. At speed 2, with in point 100 and start 1000, a key at 400 goes to 200, then
  // 100, then 1100.
  const int64_t tt = ScaleTicks(t.GetTicks(), 1.0 / speed);
  const TickTime fromIn = TickTime(tt) - TickTime(clip->GetInPoint(0));
  // A reversed clip runs backwards from the item's end: the same 100 ticks from the in point, with
  // an end of 1500, land at 1400.
  if (clip->IsReversed()) return TickTime(item->GetEnd()) - fromIn;
  return fromIn + TickTime(item->GetStart());
}

int32_t KeyframeInterpolationToHost(int32_t validInterpolations, uint32_t interpolation, bool incoming) {
  switch (interpolation) {
    case TVM::kInterpolation_Linear: return KVGP_Interp_LINEAR;
    case TVM::kInterpolation_Bezier: return KVGP_Interp_BEZIER;
    case TVM::kInterpolation_Hold:
      // Only the incoming side gives way to linear, and only where the stream allows it. The
      // outgoing side stays a hold.
      return incoming && (validInterpolations & KVGP_InterpMask_LINEAR) ? KVGP_Interp_LINEAR : KVGP_Interp_HOLD;
    default: return 0;
  }
}

int32_t InterpolationToHostMask(uint32_t interpolation) {
  switch (interpolation) {
    case TVM::kInterpolation_Linear: return KVGP_InterpMask_LINEAR;
    case TVM::kInterpolation_Bezier: return KVGP_InterpMask_BEZIER;
    case TVM::kInterpolation_Hold: return KVGP_InterpMask_HOLD;
    default: return 0;
  }
}

KVGP_KeyframeEase KeyframeEaseToHost(int32_t compHeight, int32_t streamFlags, const TVM::AnyKeyframe& record,
                                     TVM::KeyframeDirection direction) {
  const TVM::TemporalEase& ease = record.GetTemporalEase(direction);
  double speed = ease.GetSpeed();
  // A point's speed is scaled by the composition's height, so 0.5 at a height of 1080 becomes 540.
  // In other cases compHeight is not read.
  if ((streamFlags & KVGP_StreamFlag_SPATIAL) && IsPointRecord(record)) speed *= static_cast<double>(compHeight);
  double influence = ease.GetInfluence();
  // Tested after the scaling, so a product that overflows is caught as well.
  if (!std::isfinite(speed)) speed = 0.0;
  // NaN needs its own test because clamp would let it through; an infinite influence ends at 0 or
  // 1.
  influence = std::isnan(influence) ? 0.0 : std::clamp(influence, 0.0, 1.0);
  return KVGP_KeyframeEase{speed, influence};
}

void ScaleSpatialTangents(const BE::ISequenceRef& sequence, const KvStream& stream, const KvKeyframe& keyframe,
                          const TVM::AnyKeyframe& p) {
  const BE::FrameRect r = SequenceFrameRect(sequence);
  const double w = r.Width(), h = r.Height();
  KVGP_StreamVal in{}, out{};
  // For linear interpolation both tangents stay zero but are still written, replacing whatever
  // tangents the host key had.
  if (p.spatialInterpolation != TVM::kSpatialInterpolation_Linear) {
    in.two_d[0] = w * p.inTangent.x;
    in.two_d[1] = h * p.inTangent.y;
    out.two_d[0] = w * p.outTangent.x;
    out.two_d[1] = h * p.outTangent.y;
  }
  KvStreamValue inValue, outValue;
  inValue.SetRaw(in);
  outValue.SetRaw(out);
  inValue.SetStream(stream.GetHandle());
  outValue.SetStream(stream.GetHandle());
  keyframe.SetSpatialTangents(inValue, outValue);
  if (p.spatialInterpolation == TVM::kSpatialInterpolation_Bezier) {
    // Continuous is tested first, so it wins when both mode bits are set. Each branch writes both
    // flags, so that no earlier state of the key survives.
    if (p.spatialMode & TVM::kSpatialMode_Continuous) {
      keyframe.SetFlag(KVGP_KeyframeFlag_SPATIAL_AUTOBEZIER, false);
      keyframe.SetFlag(KVGP_KeyframeFlag_SPATIAL_CONTINUOUS, true);
    } else if (p.spatialMode & TVM::kSpatialMode_AutoBezier) {
      keyframe.SetFlag(KVGP_KeyframeFlag_SPATIAL_AUTOBEZIER, true);
      keyframe.SetFlag(KVGP_KeyframeFlag_SPATIAL_CONTINUOUS, false);
    } else {
      keyframe.SetFlag(KVGP_KeyframeFlag_SPATIAL_CONTINUOUS, false);
      keyframe.SetFlag(KVGP_KeyframeFlag_SPATIAL_AUTOBEZIER, false);
    }
  } else {
    keyframe.SetFlag(KVGP_KeyframeFlag_SPATIAL_CONTINUOUS, false);
    keyframe.SetFlag(KVGP_KeyframeFlag_SPATIAL_AUTOBEZIER, false);
  }
}

void SetKeyNumber(const KvStream& stream, const KvKeyframe& key, double v) {
  KVGP_StreamVal raw{};
  raw.one_d = v;
  KvStreamValue value;
  value.SetRaw(raw);
  value.SetStream(stream.GetHandle());
  key.SetValue(value);
}

void ConvertKeyframe(const BE::ISequenceRef& sequence, const KvComp& comp, const KvStream& stream,
                     const KvKeyframe& keyframe, const TVM::AnyKeyframe& record) {
  const int32_t valid = stream.GetValidInterpolations();
  // When the stream does not accept the source interpolation, the key keeps the one it has. An
  // unknown code has an empty mask and is skipped here too, so its 0 never reaches
  // SetInterpolation.
  if (valid & InterpolationToHostMask(record.interpolation))
    keyframe.SetInterpolation(KeyframeInterpolationToHost(valid, record.interpolation, true),
                              KeyframeInterpolationToHost(valid, record.interpolation, false));
  const int32_t flags = stream.GetFlags().flags;
  const int32_t dimensions = stream.GetTemporalDimensionality();
  // The height stays 0 unless the ease will use it: the test is the same one KeyframeEaseToHost
  // makes before scaling.
  int32_t width = 0, height = 0;
  if ((flags & KVGP_StreamFlag_SPATIAL) && IsPointRecord(record)) comp.GetDimensions(width, height);
  // A Tandrel key has one ease: every temporal dimension of the host's key
  // gets it (the export reads it back from the first).
  const KVGP_KeyframeEase easeIn = KeyframeEaseToHost(height, flags, record, TVM::kfDirection_Incoming);
  const KVGP_KeyframeEase easeOut = KeyframeEaseToHost(height, flags, record, TVM::kfDirection_Outgoing);
  for (int32_t d = 0; d < dimensions; ++d) keyframe.SetTemporalEase(d, easeIn, easeOut);
  // This flag is only ever set here, never cleared.
  if (record.interpolation == TVM::kInterpolation_Bezier &&
      (record.temporalMode & (TVM::kTemporalMode_Continuous | TVM::kTemporalMode_Auto)))
    keyframe.SetFlag(KVGP_KeyframeFlag_TEMPORAL_CONTINUOUS, true);
  if ((flags & KVGP_StreamFlag_SPATIAL) && IsPointRecord(record)) ScaleSpatialTangents(sequence, stream, keyframe, record);
}

qelmediatypes::FrameRate SequenceVideoFrameRate(const BE::ISequenceRef& sequence) {
  return CheckedFrameDuration(sequence->GetTrackGroup(BE::kMediaType_Video)->GetFrameRate());
}

BE::FrameRect SequenceFrameRect(const BE::ISequenceRef& sequence) {
  const BE::IFrameGeometryRef geometry(sequence->GetTrackGroup(BE::kMediaType_Video));
  return geometry ? geometry->GetFrameRect() : BE::FrameRect{};
}

template <class T>
bool TransferParamKeyframes(const TransferInputs& in, const BE::IParameterRef& param, const StreamOpener& open,
                            const ValueConverter& converter, int32_t option, std::optional<TVM::Point> offset) {
  if (!param) throw VRT::NullInterfaceException();
  TVM::KeyframeRange<T> range;
  // A type mismatch answers false before the stream is opened, so a caller can try another T with
  // nothing changed on the host.
  if (!BE::GetKeyframeRange(param, qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, range)) return false;
  ConvertContext ctx;
  ctx.layer = in.layer;
  ctx.sequence = in.sequence;
  ctx.basic = in.basic;
  ctx.offset = offset;
  // Points keep their size option on keys too; every other keyed value is converted with option 0.
  constexpr bool kPoint = std::is_same_v<T, TVM::Point>;
  if (!param->IsTimeVarying() || range.keyframes.empty()) {
    // The constant is converted before the stream is opened, so a conversion that throws leaves
    // the opener uncalled.
    const ConvertedValue v = ConvertParamValue(converter, ctx, range.valueWithoutKeyframes, option);
    const KvStream stream = open();
    // A missing stream still answers true, because the answer is about the parameter's type and
    // not about whether anything was written.
    if (stream.IsNull()) return true;
    v.value.SetStream(stream.GetHandle());
    stream.SetValue(v.value);
    return true;
  }
  const KvStream stream = open();
  if (stream.IsNull()) return true;
  const qelmediatypes::FrameRate frame = SequenceVideoFrameRate(in.sequence);
  const KvComp comp = in.layer.GetParentComp();
  for (const TVM::Keyframe<T>& k : range.keyframes) {
    const KVGP_Time h = TickTimeToHostTime(frame, SourceTimeToCompTime(k.time, in.item));
    // The key is addressed by the index its insertion answers, so keys already
    // on the stream, keys met out of time order and keys that share a frame
    // each get their own source keyframe's value.
    const KvKeyframe key = stream.InsertKeyframe(KVGP_TimeMode_COMP, h);
    // Keyed popups therefore follow their own value: 2 gives 3 whatever the option. The converted
    // value lives until the end of the pass, which keeps a data handle valid through SetValue.
    const ConvertedValue v = ConvertParamValue(converter, ctx, k.value, kPoint ? option : 0);
    v.value.SetStream(stream.GetHandle());
    key.SetValue(v.value);
    // Runs last because it finishes a key whose value is already set.
    ConvertKeyframe(in.sequence, comp, stream, key, TVM::ToAnyKeyframe(k));
  }
  return true;
}

// The template's body is only in this source file, so each T that other files use must be
// instantiated here. A new type also needs a ConvertParamValue overload that accepts it.
template bool TransferParamKeyframes<int32_t>(const TransferInputs&, const BE::IParameterRef&, const StreamOpener&,
                                              const ValueConverter&, int32_t, std::optional<TVM::Point>);
template bool TransferParamKeyframes<float>(const TransferInputs&, const BE::IParameterRef&, const StreamOpener&,
                                            const ValueConverter&, int32_t, std::optional<TVM::Point>);
template bool TransferParamKeyframes<double>(const TransferInputs&, const BE::IParameterRef&, const StreamOpener&,
                                             const ValueConverter&, int32_t, std::optional<TVM::Point>);
template bool TransferParamKeyframes<bool>(const TransferInputs&, const BE::IParameterRef&, const StreamOpener&,
                                           const ValueConverter&, int32_t, std::optional<TVM::Point>);
template bool TransferParamKeyframes<TVM::PackedColor>(const TransferInputs&, const BE::IParameterRef&,
                                                       const StreamOpener&, const ValueConverter&, int32_t,
                                                       std::optional<TVM::Point>);
template bool TransferParamKeyframes<TVM::Point>(const TransferInputs&, const BE::IParameterRef&, const StreamOpener&,
                                                 const ValueConverter&, int32_t, std::optional<TVM::Point>);
template bool TransferParamKeyframes<TVM::BinaryData>(const TransferInputs&, const BE::IParameterRef&,
                                                      const StreamOpener&, const ValueConverter&, int32_t,
                                                      std::optional<TVM::Point>);

}  // namespace Tandrel
