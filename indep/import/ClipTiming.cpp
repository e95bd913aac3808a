#include "import/ClipTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/ExactTime.h"
#include "host/TimeConversion.h"
#include "qelmediatypes/TickTime.h"

namespace Tandrel {
namespace {

using qelmediatypes::TickTime;

int64_t Add(int64_t a, int64_t b) { return (TickTime(a) + TickTime(b)).GetTicks(); }
int64_t Sub(int64_t a, int64_t b) { return (TickTime(a) - TickTime(b)).GetTicks(); }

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
  return StretchOfSpeed(speed, reversed);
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
  r.compStart = start;
  r.compEnd = end;
  r.duration = Sub(ScaleTicks(end, speed), ScaleTicks(start, speed));
  r.stretch = ClipStretchFromSpeed(speed, c.reversed);
  if (c.still) {
    r.inPoint = Add(start, c.offsetX);
  } else {
    // Reversed, the layer's first frame in its own time is the source's
    // length less the out point: (dur / speed - out) x speed = dur - out x speed.
    const int64_t p = c.reversed ? Sub(c.dur, ScaleTicks(c.out, speed)) : ScaleTicks(in, speed);
    r.inPoint = Add(p, c.offsetX);
  }
  // The offset puts the in point where the layer's span begins in the
  // composition: at its start, or for a reversed layer (whose own time runs
  // back) at its end. At normal speed forward this is start - in - X.
  const double perLayer = r.stretch ? double(r.stretch->num) / double(r.stretch->den) : 1.0;
  r.offset = Sub(c.reversed ? end : start, ScaleTicks(r.inPoint, perLayer));
  return r;
}

LayerHostTiming HostTimingOfLayer(const ClipTimingResult& timing, qelmediatypes::FrameRate rate) {
  const KVGP_Ratio stretch = timing.stretch.value_or(KVGP_Ratio{1, 1});
  const bool reversed = stretch.num < 0;
  const KVGP_Time hostFrame = TickTimeToHostTime(rate, TickTime(rate.GetTicksPerFrame()));
  const ExactTime frame(hostFrame);
  const uint32_t scale = hostFrame.scale;
  // Every time on the sequence's frames: the in point, the span's ends, and
  // the offset and duration as they come out on that grid.
  LayerHostTiming host;
  host.inPoint = TickTimeToHostTime(rate, TickTime(timing.inPoint));
  host.offset = TickTimeToHostTime(rate, TickTime(timing.offset));
  host.duration = TickTimeToHostTime(rate, TickTime(std::max<int64_t>(0, timing.duration)));
  const ExactTime start(TickTimeToHostTime(rate, TickTime(timing.compStart)));
  const ExactTime end(TickTimeToHostTime(rate, TickTime(timing.compEnd)));
  const ExactTime in(host.inPoint);
  // The in point lands where the span begins (ends, reversed) only when the
  // stretch takes it there in whole frames: otherwise the offset is exact.
  const ExactTime& anchor = reversed ? end : start;
  if (!(ExactTime(host.offset) + in * stretch == anchor))
    host.offset = ToHostTime(anchor - in * stretch, scale, HostRounding::kDown);
  // The layer's other end must show the span's last frame (first, reversed)
  // and no other: a duration rounded to whole frames of the layer's own time
  // may reach into the next clip.
  const ExactTime& far = reversed ? start : end;
  const ExactTime reached = ExactTime(host.offset) + (in + ExactTime(host.duration)) * stretch;
  if (reached.CeilPeriods(frame) != far.CeilPeriods(frame)) {
    const ExactTime span = timing.compEnd > timing.compStart ? end - start : ExactTime();
    // Forward, a shorter duration ends the layer before the span's end;
    // reversed (the far end lies earlier) a longer one reaches it.
    host.duration = ToHostTime(span.OverMagnitude(stretch), scale, reversed ? HostRounding::kUp : HostRounding::kDown);
  }
  return host;
}

}  // namespace Tandrel
