#include "import/ClipTiming.h"

#include <cmath>
#include <limits>

#include "qelmediatypes/TickTime.h"

namespace Tandrel {
namespace {

using qelmediatypes::TickTime;

int64_t Add(int64_t a, int64_t b) { return (TickTime(a) + TickTime(b)).GetTicks(); }
int64_t Sub(int64_t a, int64_t b) { return (TickTime(a) - TickTime(b)).GetTicks(); }

// The host's rounding of a double to the nearest integer (halves away from zero).
double M_RoundDouble(double x) { return std::round(x); }

}  // namespace

double UsableSpeed(double speed) { return (std::isfinite(speed) && speed > 0.0) ? speed : 1.0; }

int64_t ScaleTicks(int64_t t, double factor) {
  const double product = static_cast<double>(t) * factor;
  if (std::isnan(product)) return 0;
  constexpr double kMax = 9223372036854775807.0;
  if (product >= kMax) return std::numeric_limits<int64_t>::max();
  if (product <= -kMax) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::llround(product));
}

std::optional<KVGP_Ratio> ClipStretchFromSpeed(double speed, bool reversed) {
  speed = UsableSpeed(speed);
  if (speed == 1.0 && !reversed) return std::nullopt;
  double numerator = M_RoundDouble(1.0 / speed * 1000000.0);
  // Speeds so slow that the ratio leaves 32 bits play at the slowest stretch the host holds.
  if (numerator > static_cast<double>(std::numeric_limits<int32_t>::max()))
    numerator = static_cast<double>(std::numeric_limits<int32_t>::max());
  if (numerator < 1.0) numerator = 1.0;
  KVGP_Ratio ratio{static_cast<int32_t>(numerator), 1000000u};
  if (reversed) ratio.num = -ratio.num;
  return ratio;
}

int64_t SourceLengthOnTimeline(int64_t dur, double speed) { return ScaleTicks(dur, 1.0 / UsableSpeed(speed)); }

ClipTimingResult ComputeClipTiming(ClipTimingInput c) {
  const double speed = UsableSpeed(c.speed);
  // In and out points count on the timeline's scale, the source's length in
  // media time: every rule below works on the timeline's scale, where the
  // source lasts dur / speed.
  const int64_t length = SourceLengthOnTimeline(c.dur, speed);
  int64_t start = c.start;
  int64_t end = c.end;
  int64_t in = c.in;
  // A head transition: the layer begins with it, as far as the media before the in point allows.
  if (c.headStart) {
    const int64_t lead = Sub(start, *c.headStart);
    if (in >= lead) {
      in = Sub(in, lead);
      start = *c.headStart;
    } else {
      start = Sub(start, in);
      in = 0;
    }
  }
  // A tail transition lengthens the layer only when the clip covers it whole.
  if (c.tailEnd && length >= Sub(*c.tailEnd, start)) end = *c.tailEnd;

  ClipTimingResult r;
  r.duration = Sub(ScaleTicks(end, speed), ScaleTicks(start, speed));
  r.stretch = ClipStretchFromSpeed(speed, c.reversed);
  if (c.still) {
    int64_t offset = 0;
    if (r.stretch && c.reversed) offset = Add(offset, length);
    start = Add(start, c.offsetX);
    offset = Sub(offset, c.offsetX);
    r.inPoint = start;
    r.offset = offset;
  } else {
    int64_t offset = Sub(start, in);
    // Reversed, the layer's first frame in its own time is the source's
    // length less the out point: (dur / speed - out) x speed = dur - out x speed.
    int64_t p = c.reversed ? Sub(c.dur, ScaleTicks(c.out, speed)) : ScaleTicks(in, speed);
    if (r.stretch && c.reversed) offset = Add(offset, length);
    p = Add(p, c.offsetX);
    offset = Sub(offset, c.offsetX);
    r.inPoint = p;
    r.offset = offset;
  }
  return r;
}

}  // namespace Tandrel
