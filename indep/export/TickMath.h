#pragma once
// Conversions of the exporter from doubles to tick counts. Host values reach
// them (rates, stretches, durations), so out-of-range and non-finite inputs
// saturate instead of overflowing.
#include <cmath>
#include <cstdint>
#include <limits>

#include "qelmediatypes/TickTime.h"

namespace Tandrel {

/// trunc(v) as a signed 64-bit count: NaN gives 0, values beyond the range the limits.
inline int64_t SaturatingTicks(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

/// 254016000000 / rate truncated; no duration for a rate of 0 or one that is not a positive finite number.
inline int64_t SampleDurationOfRate(double sampleRate) {
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return qelmediatypes::kNoTicks;
  return SaturatingTicks(static_cast<double>(qelmediatypes::kTicksPerSecond) / sampleRate);
}

/// |v| without the overflow of the most negative value.
inline int64_t SaturatingAbs(int64_t v) {
  return v == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : (v < 0 ? -v : v);
}

}  // namespace Tandrel
