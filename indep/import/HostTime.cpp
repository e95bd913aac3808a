#include "import/HostTime.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "host/HostErrorCode.h"

namespace Tandrel {
namespace {

constexpr double kTicksPerSecond = 254016000000.0;

KVGP_Time Reduced(int64_t value, uint64_t scale) {
  const uint64_t g = std::gcd(static_cast<uint64_t>(value < 0 ? -value : value), scale);
  if (g > 1) {
    value /= static_cast<int64_t>(g);
    scale /= g;
  }
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max() ||
      scale > std::numeric_limits<uint32_t>::max() || scale == 0)
    throw kErrorProjectNotLoaded;
  return KVGP_Time{static_cast<int32_t>(value), static_cast<uint32_t>(scale)};
}

}  // namespace

bool IsUsableFrameDuration(qelmediatypes::FrameRate d) {
  return d.GetTicksPerFrame() > 0 && !d.IsNoDuration();
}

KVGP_Time HostFrameDuration(qelmediatypes::FrameRate d) {
  if (!IsUsableFrameDuration(d)) throw kErrorProjectNotLoaded;
  const double fps = kTicksPerSecond / static_cast<double>(d.GetTicksPerFrame());
  if (fps > 1000.0) return KVGP_Time{1, static_cast<uint32_t>(std::min(fps + 0.5, 4294967295.0))};
  const double rate = std::floor(fps * 65536.0 + 0.5);
  if (rate < 1.0) throw kErrorProjectNotLoaded;
  // The NTSC-like rates have exact host durations.
  const int64_t r = static_cast<int64_t>(rate);
  if (std::llabs(r - 1964114) <= 1) return KVGP_Time{1001, 30000};
  if (std::llabs(r - 3928228) <= 1) return KVGP_Time{1001, 60000};
  if (std::llabs(r - 1571291) <= 1) return KVGP_Time{1001, 24000};
  return Reduced(65536, static_cast<uint64_t>(r));
}

KVGP_Time TicksToHostTime(qelmediatypes::FrameRate d, int64_t t) {
  const KVGP_Time frame = HostFrameDuration(d);
  const int64_t frames = qelmediatypes::TickTime::ToFrame64(qelmediatypes::TickTime(t), d);
  const double value = static_cast<double>(frames) * static_cast<double>(frame.value);
  if (std::fabs(value) > 9.0e15) throw kErrorProjectNotLoaded;
  return Reduced(frames * static_cast<int64_t>(frame.value), frame.scale);
}

int64_t HostTimeToTicks(const KVGP_Time& t) {
  if (t.scale == 0) return 0;
  return static_cast<int64_t>(std::llround(static_cast<double>(t.value) * kTicksPerSecond / static_cast<double>(t.scale)));
}

int64_t HostTimeToFrameTicks(qelmediatypes::FrameRate d, const KVGP_Time& t) {
  if (!IsUsableFrameDuration(d)) return HostTimeToTicks(t);
  if (t.scale == 0) return 0;
  const double frames = std::round(static_cast<double>(t.value) * kTicksPerSecond / static_cast<double>(t.scale) /
                                   static_cast<double>(d.GetTicksPerFrame()));
  return static_cast<int64_t>(frames) * d.GetTicksPerFrame();
}

double HostTimeSeconds(const KVGP_Time& t) {
  return t.scale == 0 ? 0.0 : static_cast<double>(t.value) / static_cast<double>(t.scale);
}

}  // namespace Tandrel
