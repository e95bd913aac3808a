/*
 * Converts between tick times and frame numbers, and does tick arithmetic that clamps at the
 * 64-bit limits. AlignToFrame rounds down and ToFrame64 rounds to nearest, so they can pick
 * different frames for one time. Clamping upwards yields the same value that marks "no time".
 */
#include "qelmediatypes/TickTime.h"

namespace qelmediatypes {

int64_t TickTime::ToFrame64(TickTime t, const FrameRate& d) {
  const int64_t duration = d.GetTicksPerFrame();
  if (duration <= 0 || d.IsNoDuration()) return 0;
  const int64_t ticks = t.GetTicks();
  int64_t q = ticks / duration;
  const int64_t r = ticks % duration;  // same sign as ticks
  // Nearest frame, halves away from zero: |r| >= duration - |r|, without overflow.
  const int64_t magnitude = r < 0 ? -r : r;
  // At duration 10, 15 ticks leave q = 1 and r = 5, which moves on to frame 2; -15 gives -2.
  if (magnitude >= duration - magnitude) q += ticks < 0 ? -1 : 1;
  return q;
}

TickTime TickTime::AlignToFrame(TickTime t, const FrameRate& d) {
  const int64_t duration = d.GetTicksPerFrame();
  if (duration <= 0 || d.IsNoDuration()) return t;
  const int64_t ticks = t.GetTicks();
  int64_t q = ticks / duration;
  // Division truncates towards zero: -15 at duration 10 gives -1 and must step down to -2, which
  // starts at -20.
  if (ticks % duration != 0 && ticks < 0) --q;
  return FromFrame64(q, d);
}

TickTime TickTime::FromFrame64(int64_t n, const FrameRate& d) {
  int64_t result = 0;
  if (__builtin_mul_overflow(n, d.GetTicksPerFrame(), &result))
    return TickTime((n < 0) != (d.GetTicksPerFrame() < 0) ? std::numeric_limits<int64_t>::min() : kNoTicks);
  return TickTime(result);
}

TickTime operator+(TickTime a, TickTime b) {
  int64_t result = 0;
  // A sum overflows only when both operands have the same sign, so the sign of b tells which limit
  // was passed.
  if (__builtin_add_overflow(a.mTicks, b.mTicks, &result))
    return TickTime(b.mTicks > 0 ? kNoTicks : std::numeric_limits<int64_t>::min());
  return TickTime(result);
}

TickTime operator-(TickTime a, TickTime b) {
  int64_t result = 0;
  if (__builtin_sub_overflow(a.mTicks, b.mTicks, &result))
    return TickTime(b.mTicks < 0 ? kNoTicks : std::numeric_limits<int64_t>::min());
  return TickTime(result);
}

double FrameRate::GetFramesPerSecond() const {
  if (IsNoDuration() || mTicksPerFrame <= 0) return 0.0;
  return static_cast<double>(kTicksPerSecond) / static_cast<double>(mTicksPerFrame);
}

}  // namespace qelmediatypes
