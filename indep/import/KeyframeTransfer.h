#pragma once
// The core that writes one Tandrel component parameter (a constant or a list
// of keyframes) into one host stream: the value converters, the time of a
// source keyframe on the composition, and the interpolation, ease, flags and
// spatial tangents a host keyframe takes from its source keyframe.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "BE/BE.h"
#include "TVM/Keyframe.h"
#include "host/KvComp.h"
#include "host/KvKeyframe.h"
#include "host/KvLayer.h"
#include "host/KvStream.h"
#include "host/KvStreamValue.h"
#include "kvgp/KVGP.h"

namespace Tandrel {

/// How a Tandrel value becomes a host stream value.
enum class ParamConverter {
  kFloat,          // f32 widened
  kFloatTimes200,  // f32 widened, times 200, at most 200
  kFloatPair,      // {v, v}
  kDouble,
  kInt,
  kDividedInt,     // int / the converter's divisor
  kTruncatedInt,   // a double truncated toward zero to int32, then as int
  kPopup,          // (option, or else the value) + 1
  kBool,           // 1.0 or 0.0
  kColor,          // packed colour to {alpha, red, green, blue} in 0..1
  kPoint,          // fractions of a reference size, plus an optional offset
  kArbitraryData,  // a new host data handle holding a copy of the bytes
};

struct ValueConverter {
  ParamConverter kind = ParamConverter::kDouble;
  double divisor = 1.0;  // of kDividedInt
};

/// What the converters read besides the value: the layer (its source item
/// sizes points with a non-zero option), the sequence (its frame sizes them
/// otherwise), the basic suite (arbitrary data) and an optional point offset.
struct ConvertContext {
  KvLayer layer;
  BE::ISequenceRef sequence;
  const KVGP_BasicSuite* basic = nullptr;
  std::optional<TVM::Point> offset;
  /// The reference sizes, read once per transfer.
  mutable std::optional<std::pair<double, double>> sourceSize, frameSize;
};

/// A converted value. A value of arbitrary data also holds its data handle,
/// which goes back to the host when the last copy goes (the host keeps a copy
/// of what it was given).
struct ConvertedValue {
  KvStreamValue value;
  std::shared_ptr<void> dataHandle;
};

ConvertedValue ConvertParamValue(const ValueConverter& c, const ConvertContext& ctx, int32_t v, int32_t option);
ConvertedValue ConvertParamValue(const ValueConverter& c, const ConvertContext& ctx, float v, int32_t option);
ConvertedValue ConvertParamValue(const ValueConverter& c, const ConvertContext& ctx, double v, int32_t option);
ConvertedValue ConvertParamValue(const ValueConverter& c, const ConvertContext& ctx, bool v, int32_t option);
/// A packed colour (the uint64 value type).
ConvertedValue ConvertParamValue(const ValueConverter& c, const ConvertContext& ctx, TVM::PackedColor v,
                                 int32_t option);
ConvertedValue ConvertParamValue(const ValueConverter& c, const ConvertContext& ctx, const TVM::Point& v,
                                 int32_t option);
ConvertedValue ConvertParamValue(const ValueConverter& c, const ConvertContext& ctx, const TVM::BinaryData& v,
                                 int32_t option);

/// The time of a source keyframe at tick time t on the composition: t / speed
/// taken from the clip's in point, placed at the item's start (counted back
/// from its end for a reversed clip). A track item without a clip leaves t as it is.
qelmediatypes::TickTime SourceTimeToCompTime(qelmediatypes::TickTime t, const BE::ITrackItemRef& item);

/// Host interpolation of a source one: 0 -> linear, 5 -> bezier, 4 -> hold
/// (linear on the incoming side when the stream allows linear); other codes 0.
int32_t KeyframeInterpolationToHost(int32_t validInterpolations, uint32_t interpolation, bool incoming);
/// The valid-interpolation mask bit of a source interpolation; 0 for another code.
int32_t InterpolationToHostMask(uint32_t interpolation);
/// The host ease of one side of a source keyframe: speed and influence taken
/// over (a point keyframe on a spatial stream scales the speed by the
/// composition's height), held inside what the host takes: an influence in
/// 0..1 and a finite speed (0 otherwise).
KVGP_KeyframeEase KeyframeEaseToHost(int32_t compHeight, int32_t streamFlags, const TVM::AnyKeyframe& record,
                                     TVM::KeyframeDirection direction);
/// The spatial tangents of a point keyframe scaled by the sequence's frame, and the spatial flags.
void ScaleSpatialTangents(const BE::ISequenceRef& sequence, const KvStream& stream, const KvKeyframe& keyframe,
                          const TVM::AnyKeyframe& record);
/// Sets a one-dimensional value on a key of stream.
void SetKeyNumber(const KvStream& stream, const KvKeyframe& key, double v);
/// Finishes a host keyframe whose value is set: interpolation, the temporal
/// ease of every temporal dimension, the continuous flag and spatial tangents.
void ConvertKeyframe(const BE::ISequenceRef& sequence, const KvComp& comp, const KvStream& stream,
                     const KvKeyframe& keyframe, const TVM::AnyKeyframe& record);

/// The video frame duration of a sequence (checked).
qelmediatypes::FrameRate SequenceVideoFrameRate(const BE::ISequenceRef& sequence);
/// The frame rectangle of a sequence's video track group; empty without one.
BE::FrameRect SequenceFrameRect(const BE::ISequenceRef& sequence);

/// What every transfer needs.
struct TransferInputs {
  KvLayer layer;
  BE::ISequenceRef sequence;
  BE::ITrackItemRef item;
  const KVGP_BasicSuite* basic = nullptr;
};

/// Opens the target stream (null when there is none).
using StreamOpener = std::function<KvStream()>;

/// Writes a parameter of value type T into the stream the opener gives: a
/// constant when the parameter is not time-varying or has no keyframes, else
/// one host keyframe per source keyframe at its composition time, each
/// addressed by the index its insertion answers (two source keyframes in one
/// frame make one host keyframe, the later one's). A parameter of another
/// value type is left out. Answers whether the parameter was of type T.
template <class T>
bool TransferParamKeyframes(const TransferInputs& in, const BE::IParameterRef& param, const StreamOpener& open,
                            const ValueConverter& converter, int32_t option, std::optional<TVM::Point> offset = {});

/// A keyed record of a scalar as the merges of several parameters keep it.
using FloatKeyframe = TVM::Keyframe<float>;

}  // namespace Tandrel
