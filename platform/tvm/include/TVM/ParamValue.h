#pragma once
// Parameter values of the media engine: typed start values, the point type,
// and AnyValue, the tagged value that a parameter of any type holds.
#include <cstdint>
#include <variant>

#include "TVM/BinaryData.h"

namespace TVM {

/// A 2-D point or vector (positions, anchor points, tangents).
struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(const Point& a, const Point& b) { return !(a == b); }
};

/// A packed colour parameter value: 16 bits each of alpha, red, green, blue,
/// from the most significant end.
using PackedColor = uint64_t;

/// A typed start value of a parameter.
template <class T>
struct ParamValue {
  T value{};
  friend bool operator==(const ParamValue& a, const ParamValue& b) { return a.value == b.value; }
};

/// The start value of a point parameter.
struct PointParamValue {
  Point value;
  friend bool operator==(const PointParamValue& a, const PointParamValue& b) { return a.value == b.value; }
};

/// A value of any parameter type; monostate means "no value". The alternatives
/// follow the parameter value types: int32 (5), uint32 (6), int64 (7),
/// packed colour (8), float (9), double (10), bool (12), binary (14), point (15).
using AnyValue = std::variant<std::monostate, int32_t, uint32_t, int64_t, PackedColor, float, double, bool, BinaryData, Point>;

/// Audio channel layouts of audio clips, tracks and filters.
enum class AudioChannelType : int32_t { kMono = 0, kStereo = 1, k51 = 2, kMultiChannel = 3 };

/// The spherical-video configuration of a sequence: projection, capture angles,
/// view angles, stereo layout and a layout name.
struct VRConfiguration {
  int32_t projection = 0;
  int32_t horizontalCapturedView = 360;
  int32_t verticalCapturedView = 180;
  int32_t horizontalFOV = 90;
  int32_t verticalFOV = 60;
  int32_t stereoscopicType = 0;
  int32_t layout = 0;
  const char* name = "";
};

}  // namespace TVM
