#include "TVM/Interpolation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace TVM {
namespace {

constexpr double kStraightInfluence = 1.0 / 3.0;

/// How far along a segment the value has come at fraction x (0..1) of its
/// duration: amount is the whole way (in value units) and seconds the duration.
double TemporalProgress(const AnyKeyframe& a, const AnyKeyframe& b, double amount, double seconds, double x) {
  const bool outBezier = a.interpolation == kInterpolation_Bezier;
  const bool inBezier = b.interpolation == kInterpolation_Bezier;
  if (!outBezier && !inBezier) return amount * x;
  const double straight = amount / seconds;
  const double s0 = outBezier ? a.outEase.GetSpeed() : straight;
  const double i0 = outBezier ? a.outEase.GetInfluence() : kStraightInfluence;
  const double s1 = inBezier ? b.inEase.GetSpeed() : straight;
  const double i1 = inBezier ? b.inEase.GetInfluence() : kStraightInfluence;
  // The cubic over (time fraction, amount): its time runs 0, i0, 1 - i1, 1, so
  // it never turns back for influences in 0..1 and one u answers each x.
  const double x1 = i0, x2 = 1.0 - i1;
  const double y1 = s0 * i0 * seconds, y2 = amount - s1 * i1 * seconds;
  auto bezier = [](double p1, double p2, double p3, double u) {
    const double v = 1.0 - u;
    return 3.0 * v * v * u * p1 + 3.0 * v * u * u * p2 + u * u * u * p3;
  };
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    (bezier(x1, x2, 1.0, mid) < x ? lo : hi) = mid;
  }
  return bezier(y1, y2, amount, 0.5 * (lo + hi));
}

template <class T>
T RoundTo(double v) {
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (!(v > lo)) return std::numeric_limits<T>::min();  // NaN too
  if (!(v < hi)) return std::numeric_limits<T>::max();
  return static_cast<T>(std::llround(v));
}

Point Add(Point p, Point q) { return {p.x + q.x, p.y + q.y}; }
Point Lerp(Point p, Point q, double f) { return {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f}; }
double Distance(Point p, Point q) { return std::hypot(q.x - p.x, q.y - p.y); }

/// A point segment: straight from a to b unless a tangent curves it, travelled
/// by the distance the temporal curve gives.
Point PointBetween(const AnyKeyframe& a, const AnyKeyframe& b, Point p0, Point p3, double seconds, double x) {
  const bool outCurved = a.spatialInterpolation == kSpatialInterpolation_Bezier && a.outTangent != Point();
  const bool inCurved = b.spatialInterpolation == kSpatialInterpolation_Bezier && b.inTangent != Point();
  if (!outCurved && !inCurved) {
    const double length = Distance(p0, p3);
    if (length == 0.0) return p0;
    return Lerp(p0, p3, TemporalProgress(a, b, length, seconds, x) / length);
  }
  const Point p1 = outCurved ? Add(p0, a.outTangent) : p0;
  const Point p2 = inCurved ? Add(p3, b.inTangent) : p3;
  auto at = [&](double u) {
    const double v = 1.0 - u;
    const double c0 = v * v * v, c1 = 3.0 * v * v * u, c2 = 3.0 * v * u * u, c3 = u * u * u;
    return Point{c0 * p0.x + c1 * p1.x + c2 * p2.x + c3 * p3.x, c0 * p0.y + c1 * p1.y + c2 * p2.y + c3 * p3.y};
  };
  // Arc length by a table of chords; a distance is found between two entries.
  constexpr int kSteps = 128;
  std::array<double, kSteps + 1> length{};
  Point previous = p0;
  for (int i = 1; i <= kSteps; ++i) {
    const Point p = at(static_cast<double>(i) / kSteps);
    length[i] = length[i - 1] + Distance(previous, p);
    previous = p;
  }
  const double total = length[kSteps];
  if (total == 0.0) return p0;
  const double d = std::clamp(TemporalProgress(a, b, total, seconds, x), 0.0, total);
  const auto it = std::lower_bound(length.begin() + 1, length.end(), d);
  const int i = static_cast<int>(std::min<std::ptrdiff_t>(it - length.begin(), kSteps));
  const double span = length[i] - length[i - 1];
  const double f = span > 0.0 ? (d - length[i - 1]) / span : 0.0;
  return at((static_cast<double>(i - 1) + f) / kSteps);
}

uint64_t BlendColor(PackedColor c0, PackedColor c1, double f) {
  uint64_t out = 0;
  for (int shift = 48; shift >= 0; shift -= 16) {
    const double v0 = static_cast<double>((c0 >> shift) & 0xFFFF), v1 = static_cast<double>((c1 >> shift) & 0xFFFF);
    const double v = std::clamp(v0 + (v1 - v0) * f, 0.0, 65535.0);
    out |= static_cast<uint64_t>(std::llround(v)) << shift;
  }
  return out;
}

/// The value between keys a and b (a.time < t < b.time).
AnyValue ValueBetween(const AnyKeyframe& a, const AnyKeyframe& b, int64_t t, bool discrete) {
  if (discrete || a.interpolation == kInterpolation_Hold || a.value.index() != b.value.index()) return a.value;
  const double span = static_cast<double>(b.time.GetTicks()) - static_cast<double>(a.time.GetTicks());
  const double x = (static_cast<double>(t) - static_cast<double>(a.time.GetTicks())) / span;
  const double seconds = span / static_cast<double>(qelmediatypes::kTicksPerSecond);
  // Extreme speeds can make the curve meaningless (inf - inf); the value then stays a's.
  auto scalar = [&](double v0, double v1) {
    const double v = v0 + TemporalProgress(a, b, v1 - v0, seconds, x);
    return std::isnan(v) ? v0 : v;
  };
  struct Visitor {
    const AnyKeyframe& a;
    const AnyKeyframe& b;
    decltype(scalar)& blend;
    double seconds, x;
    AnyValue operator()(int32_t v) const { return RoundTo<int32_t>(blend(v, std::get<int32_t>(b.value))); }
    AnyValue operator()(uint32_t v) const { return RoundTo<uint32_t>(blend(v, std::get<uint32_t>(b.value))); }
    AnyValue operator()(int64_t v) const {
      return RoundTo<int64_t>(blend(static_cast<double>(v), static_cast<double>(std::get<int64_t>(b.value))));
    }
    AnyValue operator()(PackedColor v) const {
      const double f = TemporalProgress(a, b, 1.0, seconds, x);
      return BlendColor(v, std::get<PackedColor>(b.value), std::isnan(f) ? 0.0 : f);
    }
    AnyValue operator()(float v) const { return static_cast<float>(blend(v, std::get<float>(b.value))); }
    AnyValue operator()(double v) const { return blend(v, std::get<double>(b.value)); }
    AnyValue operator()(const Point& v) const {
      const Point p = PointBetween(a, b, v, std::get<Point>(b.value), seconds, x);
      return std::isnan(p.x) || std::isnan(p.y) ? v : p;
    }
    AnyValue operator()(std::monostate) const { return std::monostate(); }
    AnyValue operator()(bool v) const { return v; }
    AnyValue operator()(const BinaryData& v) const { return v; }
  };
  return std::visit(Visitor{a, b, scalar, seconds, x}, a.value);
}

}  // namespace

AnyKeyframe KeyframeRecordAt(const std::vector<AnyKeyframe>& keys, qelmediatypes::TickTime t, bool discrete) {
  AnyKeyframe record;
  record.time = t;
  if (keys.empty()) return record;
  // The first key after t; the key in force is the one before it (or the first).
  const auto next = std::upper_bound(keys.begin(), keys.end(), t, [](qelmediatypes::TickTime x, const AnyKeyframe& k) { return x < k.time; });
  const AnyKeyframe& inForce = next == keys.begin() ? keys.front() : *(next - 1);
  static_cast<KeyframeBase&>(record) = inForce;
  static_cast<SpatialData&>(record) = inForce;
  record.time = t;
  if (next == keys.begin() || next == keys.end() || inForce.time == t) record.value = inForce.value;
  else record.value = ValueBetween(inForce, *next, t.GetTicks(), discrete);
  return record;
}

}  // namespace TVM
