#pragma once
// Keyframe records of the media engine: a time in ticks, temporal
// interpolation and ease, and a value. Point keyframes add the spatial
// interpolation and tangents.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "TVM/ParamValue.h"
#include "qelmediatypes/TickTime.h"

namespace TVM {

/// Temporal interpolation codes.
enum : uint32_t { kInterpolation_Linear = 0, kInterpolation_Hold = 4, kInterpolation_Bezier = 5 };
/// Temporal mode bits: 2 continuous (the in and out eases move together), 4 auto.
enum : uint32_t { kTemporalMode_None = 0, kTemporalMode_Continuous = 2, kTemporalMode_Auto = 4 };
/// Spatial interpolation codes of point keyframes.
enum : uint32_t { kSpatialInterpolation_Linear = 0, kSpatialInterpolation_Bezier = 5 };
/// Spatial tangent modes of point keyframes.
enum : uint32_t { kSpatialMode_None = 0, kSpatialMode_Continuous = 2, kSpatialMode_AutoBezier = 4 };

/// The direction of an ease.
enum KeyframeDirection : int32_t { kfDirection_Incoming = 0, kfDirection_Outgoing = 1 };

/// The temporal ease on one side of a keyframe: speed in value units per
/// second and influence as a fraction of the neighbouring interval.
class TemporalEase {
public:
  TemporalEase() = default;
  /// The influence must lie in 0..1 (a contract violation otherwise).
  TemporalEase(double speed, double influence);
  double GetSpeed() const { return mSpeed; }
  double GetInfluence() const { return mInfluence; }
  void SetSpeed(double speed) { mSpeed = speed; }
  /// Sets the influence; a value outside 0..1 (or NaN) is a contract violation.
  void SetInfluence(double influence);
  friend bool operator==(const TemporalEase& a, const TemporalEase& b) {
    return a.mSpeed == b.mSpeed && a.mInfluence == b.mInfluence;
  }
  friend bool operator!=(const TemporalEase& a, const TemporalEase& b) { return !(a == b); }

private:
  double mSpeed = 0.0;
  double mInfluence = 1.0 / 3.0;
};

/// What every keyframe has: time, interpolation, temporal mode and eases.
struct KeyframeBase {
  qelmediatypes::TickTime time;
  uint32_t interpolation = kInterpolation_Linear;
  uint32_t temporalMode = kTemporalMode_None;
  TemporalEase inEase;
  TemporalEase outEase;

  /// The ease of one side; any direction other than incoming or outgoing is a contract violation.
  const TemporalEase& GetTemporalEase(KeyframeDirection direction) const;
  /// Sets the ease of one side (same contract).
  void SetTemporalEase(KeyframeDirection direction, const TemporalEase& ease);

  friend bool operator==(const KeyframeBase& a, const KeyframeBase& b) {
    return a.time == b.time && a.interpolation == b.interpolation && a.temporalMode == b.temporalMode &&
           a.inEase == b.inEase && a.outEase == b.outEase;
  }
};

/// The spatial part of a point keyframe.
struct SpatialData {
  uint32_t spatialInterpolation = kSpatialInterpolation_Linear;
  uint32_t spatialMode = kSpatialMode_None;
  Point inTangent;
  Point outTangent;
  friend bool operator==(const SpatialData& a, const SpatialData& b) {
    return a.spatialInterpolation == b.spatialInterpolation && a.spatialMode == b.spatialMode &&
           a.inTangent == b.inTangent && a.outTangent == b.outTangent;
  }
};

/// A keyframe of value type T (int32_t, uint32_t, int64_t, PackedColor, float,
/// double, bool, BinaryData).
template <class T>
struct Keyframe : KeyframeBase {
  T value{};
  friend bool operator==(const Keyframe& a, const Keyframe& b) {
    return static_cast<const KeyframeBase&>(a) == static_cast<const KeyframeBase&>(b) && a.value == b.value;
  }
};

/// A point keyframe: the value's x and y, and the spatial interpolation with its tangents.
template <>
struct Keyframe<Point> : KeyframeBase, SpatialData {
  Point value;
  friend bool operator==(const Keyframe& a, const Keyframe& b) {
    return static_cast<const KeyframeBase&>(a) == static_cast<const KeyframeBase&>(b) &&
           static_cast<const SpatialData&>(a) == static_cast<const SpatialData&>(b) && a.value == b.value;
  }
};
using PointKeyframe = Keyframe<Point>;

/// Keyframes in time order.
template <class T>
using KeyframeVector = std::vector<Keyframe<T>>;

/// What a parameter answers for its keyframes over a time range: the
/// keyframes in time order, the reference time the range was asked from, and
/// the value the parameter has without keyframes.
template <class T>
struct KeyframeRange {
  KeyframeVector<T> keyframes;
  qelmediatypes::TickTime referenceTime;
  T valueWithoutKeyframes{};
};

/// A keyframe of any value type, as parameters store it (the spatial part is
/// used by point keyframes only).
struct AnyKeyframe : KeyframeBase, SpatialData {
  AnyValue value;
  friend bool operator==(const AnyKeyframe& a, const AnyKeyframe& b) {
    return static_cast<const KeyframeBase&>(a) == static_cast<const KeyframeBase&>(b) &&
           static_cast<const SpatialData&>(a) == static_cast<const SpatialData&>(b) && a.value == b.value;
  }
};

/// Converts a typed keyframe to the stored form.
template <class T>
AnyKeyframe ToAnyKeyframe(const Keyframe<T>& k) {
  AnyKeyframe a;
  static_cast<KeyframeBase&>(a) = k;
  if constexpr (std::is_same_v<T, Point>) static_cast<SpatialData&>(a) = k;
  a.value = k.value;
  return a;
}

/// Converts a stored keyframe to type T; false when it holds another type.
template <class T>
bool FromAnyKeyframe(const AnyKeyframe& a, Keyframe<T>& out) {
  const T* v = std::get_if<T>(&a.value);
  if (!v) return false;
  static_cast<KeyframeBase&>(out) = a;
  if constexpr (std::is_same_v<T, Point>) static_cast<SpatialData&>(out) = a;
  out.value = *v;
  return true;
}

}  // namespace TVM
