#include "host/ExactTime.h"

#include <cmath>
#include <limits>

#include "host/HostErrorCode.h"
#include "kvinternal/T_Time.h"
#include "qelmediatypes/TickTime.h"

namespace Tandrel {
namespace {

using i128 = __int128;

i128 Abs(i128 v) { return v < 0 ? -v : v; }

i128 Gcd(i128 a, i128 b) {
  a = Abs(a);
  b = Abs(b);
  while (b != 0) {
    const i128 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Floor and ceiling of a / b for b > 0.
i128 FloorDiv(i128 a, i128 b) {
  const i128 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
i128 CeilDiv(i128 a, i128 b) {
  const i128 q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// A fraction's parts are kept within 62 bits, so that the product of two
// parts, and the sum of two such products, stays inside 128 bits. The host's
// times and ratios have 32-bit fields, so their sums and products are exact;
// a fraction past 2^62 gives up its last bits rather than overflow.
constexpr i128 kWide = static_cast<i128>(1) << 62;

void Narrow(i128& num, i128& den) {
  while (Abs(num) > kWide || den > kWide) {
    num /= 2;
    den /= 2;
    if (den == 0) den = 1;
  }
}

}  // namespace

ExactTime::ExactTime(i128 num, i128 den) {
  if (den == 0) den = 1;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const i128 g = Gcd(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  Narrow(num, den);
  mNum = num;
  mDen = den;
}

ExactTime::ExactTime(const KVGP_Time& t) : ExactTime(t.value, t.scale == 0 ? 1 : t.scale) {}

ExactTime operator+(const ExactTime& a, const ExactTime& b) {
  return ExactTime(a.mNum * b.mDen + b.mNum * a.mDen, a.mDen * b.mDen);
}

ExactTime operator-(const ExactTime& a, const ExactTime& b) {
  return ExactTime(a.mNum * b.mDen - b.mNum * a.mDen, a.mDen * b.mDen);
}

ExactTime operator*(const ExactTime& t, const KVGP_Ratio& r) {
  return ExactTime(t.mNum * r.num, t.mDen * (r.den == 0 ? 1 : r.den));
}

ExactTime ExactTime::OverMagnitude(const KVGP_Ratio& r) const {
  const i128 num = Abs(r.num) == 0 ? 1 : Abs(r.num);
  return ExactTime(mNum * (r.den == 0 ? 1 : r.den), mDen * num);
}

int64_t ExactTime::CeilPeriods(const ExactTime& period) const {
  if (period.mNum <= 0) throw static_cast<HostErrorCode>(T_Err_BAD_VALUE);
  const ExactTime periods(mNum * period.mDen, mDen * period.mNum);
  const i128 n = CeilDiv(periods.mNum, periods.mDen);
  if (n > std::numeric_limits<int64_t>::max() || n < std::numeric_limits<int64_t>::min())
    throw static_cast<HostErrorCode>(T_Err_OUT_OF_RANGE);
  return static_cast<int64_t>(n);
}

int64_t ExactTime::FloorTicks() const {
  const i128 ticks = FloorDiv(mNum * qelmediatypes::kTicksPerSecond, mDen);
  if (ticks > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (ticks < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(ticks);
}

KVGP_Time ToHostTime(const ExactTime& t, uint32_t baseScale, HostRounding rounding) {
  constexpr i128 kMaxValue = std::numeric_limits<int32_t>::max();
  constexpr i128 kMinValue = std::numeric_limits<int32_t>::min();
  constexpr i128 kMaxScale = std::numeric_limits<uint32_t>::max();
  if (t.Num() >= kMinValue && t.Num() <= kMaxValue && t.Den() <= kMaxScale)
    return KVGP_Time{static_cast<int32_t>(t.Num()), static_cast<uint32_t>(t.Den())};
  if (baseScale == 0) baseScale = 1;
  i128 power = 1000000;
  for (int k = 6; k >= 0; --k, power /= 10) {
    const i128 scale = static_cast<i128>(baseScale) * power;
    if (scale > kMaxScale) continue;
    const i128 value = rounding == HostRounding::kDown ? FloorDiv(t.Num() * scale, t.Den())
                                                       : CeilDiv(t.Num() * scale, t.Den());
    if (value < kMinValue || value > kMaxValue) continue;
    const ExactTime reduced(value, scale);
    return KVGP_Time{static_cast<int32_t>(reduced.Num()), static_cast<uint32_t>(reduced.Den())};
  }
  throw static_cast<HostErrorCode>(T_Err_OUT_OF_RANGE);
}

KVGP_Ratio StretchOfSpeed(double speed, bool reversed) {
  // The convergents p / q of the speed's continued fraction, until one lies
  // within a part in 10^12 or the next leaves the ratio's fields: q becomes
  // the ratio's 32-bit signed numerator, p its unsigned denominator.
  constexpr long double kMaxP = std::numeric_limits<uint32_t>::max();
  constexpr long double kMaxQ = std::numeric_limits<int32_t>::max();
  const long double x = speed;
  long double p = 1, q = 0;            // the last convergent (none yet: 1 / 0)
  long double pBefore = 0, qBefore = 1;  // the one before it
  bool fits = false;
  long double rest = x;
  for (int step = 0; step < 64; ++step) {
    const long double a = std::floor(rest);
    const long double pNext = a * p + pBefore;
    const long double qNext = a * q + qBefore;
    if (pNext > kMaxP || qNext > kMaxQ) break;
    pBefore = p;
    qBefore = q;
    p = pNext;
    q = qNext;
    fits = true;
    if (p > 0 && std::fabs(p / q - x) <= x * 1e-12L) break;
    const long double fraction = rest - a;
    if (fraction <= 0) break;
    rest = 1.0L / fraction;
  }
  KVGP_Ratio ratio{};
  if (!fits) {
    ratio = KVGP_Ratio{1, std::numeric_limits<uint32_t>::max()};  // faster than the ratio holds
  } else if (p == 0) {
    ratio = KVGP_Ratio{std::numeric_limits<int32_t>::max(), 1};  // slower than the ratio holds
  } else {
    ratio = KVGP_Ratio{static_cast<int32_t>(q), static_cast<uint32_t>(p)};
  }
  if (reversed) ratio.num = -ratio.num;
  return ratio;
}

}  // namespace Tandrel
