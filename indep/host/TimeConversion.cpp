#include "host/TimeConversion.h"

#include <cmath>
#include <limits>

#include "host/HostErrorCode.h"
#include "kvinternal/T_Time.h"
#include "kvinternal/TimeUtils.h"

namespace {
constexpr double kTicksPerSecond = static_cast<double>(qelmediatypes::kTicksPerSecond);
constexpr int32_t kNTSC = 1964114;
constexpr int32_t kNTSCHD = 3928228;
constexpr int32_t k23976 = 1571291;

// The 16.16 value as a 64-bit number, for comparisons that must not overflow.
double Fixed16(double fps) {
  const double scaled = fps * 65536.0;
  return fps >= 0.0 ? std::trunc(scaled + 0.5) : std::trunc(scaled - 0.5);
}
}  // namespace

int32_t FrameRateToFixed16(double fps) {
  if (!std::isfinite(fps)) throw static_cast<HostErrorCode>(T_Err_BAD_VALUE);
  const double r = Fixed16(fps);
  if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
    throw static_cast<HostErrorCode>(T_Err_BAD_VALUE);
  return static_cast<int32_t>(r);
}

double TicksToFrameRate(FrameRate d) {
  if (d.IsNoDuration()) return 0.0;
  return kTicksPerSecond / static_cast<double>(d.GetTicksPerFrame());
}

KVGP_Time TickTimeToHostTime(FrameRate d, TickTime t) {
  // A frame duration of zero or below has no frames to count.
  if (d.GetTicksPerFrame() <= 0) throw static_cast<HostErrorCode>(T_Err_BAD_VALUE);
  const double f = TicksToFrameRate(d);
  KVGP_Time frameDuration{};
  if (f > 1000.0) {
    // Above 1000 frames per second the frame is one unit of a scale of the rate.
    const double scale = std::trunc(f + 0.5);
    if (scale > std::numeric_limits<uint32_t>::max()) throw static_cast<HostErrorCode>(T_Err_BAD_VALUE);
    frameDuration = KVGP_Time{1, static_cast<uint32_t>(scale)};
  } else {
    Check(T_FrameRate2Duration(FrameRateToFixed16(f), &frameDuration));
  }
  const int64_t frames = TickTime::ToFrame64(t, d);
  KVGP_Time count{};
  Check(T_FpLong2Time(static_cast<double>(frames), &count));
  KVGP_Time result{};
  Check(T_MultiplyTimes(&count, &frameDuration, &result));
  return result;
}

FrameRate HostFrameRateToTickDuration(double fps) {
  // A negative or non-finite rate snaps to none of the named rates and is refused below.
  const double r = Fixed16(fps);
  if (std::fabs(r - kNTSC) < 2.0)
    fps = TicksToFrameRate(qelmediatypes::kFrameRate_VideoNTSC);
  else if (std::fabs(r - kNTSCHD) < 2.0)
    fps = TicksToFrameRate(qelmediatypes::kFrameRate_VideoNTSC_HD);
  else if (std::fabs(r - k23976) < 2.0)
    fps = TicksToFrameRate(qelmediatypes::kFrameRate_23976);
  return RateToTickDuration(fps);
}

FrameRate RateToTickDuration(double perSecond) {
  if (!std::isfinite(perSecond) || perSecond < 0.0) throw static_cast<HostErrorCode>(T_Err_BAD_VALUE);
  if (perSecond == 0.0) return qelmediatypes::kFrameRate_Zero;
  const double ticks = std::trunc(kTicksPerSecond / perSecond);
  // A rate so high that a period has no whole tick, or so low that it has more than 64 bits of them.
  if (!(ticks >= 1.0) || ticks >= 9223372036854775807.0) throw static_cast<HostErrorCode>(T_Err_BAD_VALUE);
  return FrameRate(static_cast<int64_t>(ticks));
}

TickTime HostTimeToTicks(FrameRate d, const KVGP_Time& t) {
  TickTime ticks;
  Check(kv::tndl::timeutils::KVTimeToVRTTime(d, t, &ticks, true));
  return ticks;
}
