#include "export/HostTimeMath.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace Tandrel {
namespace {

__int128 Gcd(__int128 a, __int128 b) {
  while (b != 0) {
    const __int128 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

}  // namespace

HostTimeScale::HostTimeScale(std::initializer_list<uint32_t> scales) {
  for (uint32_t s : scales) {
    if (s == 0) continue;
    const uint64_t factor = s / std::gcd(mPerSecond, uint64_t{s});
    // A scale beyond 2^62 would let sums overflow; keep the one so far.
    if (mPerSecond > (uint64_t{1} << 62) / factor) continue;
    mPerSecond *= factor;
  }
}

__int128 HostTimeScale::Units(const KVGP_Time& t) const {
  const uint32_t scale = t.scale == 0 ? 1 : t.scale;
  const __int128 whole = static_cast<__int128>(t.value) * mPerSecond;
  // Scales this one does not hold exactly are rounded to the nearest unit.
  const __int128 q = whole / scale, r = whole % scale;
  return q + (2 * (r < 0 ? -r : r) >= scale ? (r < 0 ? -1 : 1) : 0);
}

KVGP_Time HostTimeScale::ToHost(__int128 units) const {
  __int128 value = units, scale = mPerSecond;
  const __int128 g = Gcd(value < 0 ? -value : value, scale);
  if (g > 1) value /= g, scale /= g;
  constexpr __int128 kMaxValue = std::numeric_limits<int32_t>::max(), kMaxScale = std::numeric_limits<uint32_t>::max();
  if (value >= -kMaxValue && value <= kMaxValue && scale <= kMaxScale)
    return KVGP_Time{static_cast<int32_t>(value), static_cast<uint32_t>(scale)};
  // The nearest time the host can hold: the finest scale at which the value still fits.
  const long double seconds = static_cast<long double>(units) / static_cast<long double>(mPerSecond);
  long double fit = std::floor(static_cast<long double>(kMaxValue) / std::max<long double>(std::fabs(seconds), 1.0L));
  fit = std::min(fit, static_cast<long double>(std::min<__int128>(scale, kMaxScale)));
  if (fit < 1.0L) fit = 1.0L;
  const long double v = std::round(seconds * fit);
  const int32_t hostValue = v > kMaxValue ? std::numeric_limits<int32_t>::max()
                            : v < -kMaxValue ? -std::numeric_limits<int32_t>::max()
                                             : static_cast<int32_t>(v);
  return KVGP_Time{hostValue, static_cast<uint32_t>(fit)};
}

}  // namespace Tandrel
