// The host's time library and time utilities: exact rational arithmetic on
// host times with 128-bit intermediates.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "kvinternal/T_Time.h"
#include "kvinternal/TimeUtils.h"

namespace {

using i128 = __int128;

i128 Abs(i128 v) { return v < 0 ? -v : v; }

i128 Gcd(i128 a, i128 b) {
  a = Abs(a);
  b = Abs(b);
  while (b != 0) {
    const i128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// num / den (den > 0) reduced into a host time, or false when it does not fit.
bool Reduce(i128 num, i128 den, KVGP_Time* out) {
  if (den <= 0) return false;
  const i128 g = Gcd(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  if (num < std::numeric_limits<int32_t>::min() || num > std::numeric_limits<int32_t>::max()) return false;
  if (den > std::numeric_limits<uint32_t>::max()) return false;
  out->value = static_cast<int32_t>(num);
  out->scale = static_cast<uint32_t>(den);
  return true;
}

// a / b rounded to the nearest integer, halves away from zero (b > 0).
i128 DivRound(i128 a, i128 b) {
  const i128 q = a / b;
  const i128 r = a % b;
  if (2 * Abs(r) >= b) return a < 0 ? q - 1 : q + 1;
  return q;
}

// The host's NTSC-like rates in 16.16: both the rounded rate (29.97 is
// 1964114) and the exact one (30000/1001 is 1964116) fall in each band.
struct NamedRate {
  int32_t center;
  int32_t halfWidth;
  KVGP_Time duration;
  qelmediatypes::FrameRate ticks;
};
const NamedRate kNamedRates[] = {
    {1964115, 2, {1001, 30000}, qelmediatypes::kFrameRate_VideoNTSC},
    {3928230, 2, {1001, 60000}, qelmediatypes::kFrameRate_VideoNTSC_HD},
    {1571292, 1, {1001, 24000}, qelmediatypes::kFrameRate_23976},
};

const NamedRate* FindNamedRate(int32_t r) {
  for (const NamedRate& n : kNamedRates)
    if (std::abs(static_cast<int64_t>(r) - n.center) <= n.halfWidth) return &n;
  return nullptr;
}

int32_t gLastRateAsked = 0;
uint64_t gRateCalls = 0;

}  // namespace

KVGP_Err T_FrameRate2Duration(int32_t rate16_16, KVGP_Time* durationP) {
  ++gRateCalls;
  gLastRateAsked = rate16_16;
  if (!durationP) return KVGP_Err_BAD_PARAMETER;
  if (rate16_16 <= 0) return T_Err_BAD_VALUE;
  if (const NamedRate* named = FindNamedRate(rate16_16)) {
    *durationP = named->duration;
  } else if (!Reduce(65536, rate16_16, durationP)) {
    return T_Err_OUT_OF_RANGE;
  }
  return KVGP_Err_NONE;
}

KVGP_Err T_FpLong2Time(double value, KVGP_Time* timeP) {
  if (!timeP) return KVGP_Err_BAD_PARAMETER;
  if (!std::isfinite(value)) return T_Err_BAD_VALUE;
  constexpr double kMax = static_cast<double>(std::numeric_limits<int32_t>::max());
  constexpr double kMin = static_cast<double>(std::numeric_limits<int32_t>::min());
  if (value > kMax || value < kMin) return T_Err_OUT_OF_RANGE;
  if (value == std::trunc(value)) {
    *timeP = KVGP_Time{static_cast<int32_t>(value), 1};
    return KVGP_Err_NONE;
  }
  // The finest power-of-ten scale up to a million at which the value fits.
  for (uint32_t scale = 1000000; scale >= 1; scale /= 10) {
    const double scaled = std::round(value * scale);
    if (scaled <= kMax && scaled >= kMin) {
      if (!Reduce(static_cast<i128>(scaled), scale, timeP)) return T_Err_OUT_OF_RANGE;
      return KVGP_Err_NONE;
    }
  }
  return T_Err_OUT_OF_RANGE;
}

KVGP_Err T_MultiplyTimes(const KVGP_Time* a, const KVGP_Time* b, KVGP_Time* resultP) {
  if (!a || !b || !resultP) return KVGP_Err_BAD_PARAMETER;
  if (a->scale == 0 || b->scale == 0) return T_Err_BAD_VALUE;
  const i128 num = static_cast<i128>(a->value) * b->value;
  const i128 den = static_cast<i128>(a->scale) * b->scale;
  KVGP_Time out{};
  if (!Reduce(num, den, &out)) return T_Err_OUT_OF_RANGE;
  *resultP = out;
  return KVGP_Err_NONE;
}

namespace kvinternal {
int32_t LastFrameRateAsked() { return gLastRateAsked; }
uint64_t FrameRateCalls() { return gRateCalls; }
}  // namespace kvinternal

namespace kv::tndl::timeutils {

using qelmediatypes::FrameRate;
using qelmediatypes::kTicksPerSecond;
using qelmediatypes::TickTime;

KVGP_Err KVTimeToVRTTime(FrameRate /*frameDuration*/, const KVGP_Time& t, TickTime* ticksP, bool round) {
  if (!ticksP) return KVGP_Err_BAD_PARAMETER;
  if (t.scale == 0) return T_Err_BAD_VALUE;
  const i128 num = static_cast<i128>(t.value) * kTicksPerSecond;
  const i128 den = t.scale;
  // A time between two frames of the rate stays where it is: the rate does
  // not pull it onto its frame grid.
  const i128 ticks = round ? DivRound(num, den) : num / den;  // nearest tick, or towards zero
  if (ticks > std::numeric_limits<int64_t>::max() || ticks < std::numeric_limits<int64_t>::min())
    return T_Err_OUT_OF_RANGE;
  *ticksP = TickTime(static_cast<int64_t>(ticks));
  return KVGP_Err_NONE;
}

FrameRate KVFrameRateToVRTFrameRate(int32_t rate16_16) {
  if (rate16_16 <= 0) return qelmediatypes::kFrameRate_Zero;
  if (const NamedRate* named = FindNamedRate(rate16_16)) return named->ticks;
  return FrameRate(static_cast<int64_t>(DivRound(static_cast<i128>(kTicksPerSecond) * 65536, rate16_16)));
}

double VRTFrameRateToKVFrameRate(FrameRate frameDuration) {
  const int64_t d = frameDuration.GetTicksPerFrame();
  if (frameDuration.IsNoDuration() || d <= 0) return 0.0;
  return static_cast<double>(kTicksPerSecond) / static_cast<double>(d);
}

}  // namespace kv::tndl::timeutils
