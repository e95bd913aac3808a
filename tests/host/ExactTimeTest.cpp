// Exact host-time arithmetic: where a time no host time holds lands, and the
// frames a time falls on.
#include <gtest/gtest.h>

#include <limits>

#include "host/ExactTime.h"
#include "host/HostErrorCode.h"

namespace {

using Tandrel::ExactTime;
using Tandrel::HostRounding;

TEST(ExactTime, AHostTimeIsExactWhereItCanBeAndRoundedTheWayAskedWhereNot) {
  // -9745.2 frames at 24 fps, exact.
  const KVGP_Time exact = Tandrel::ToHostTime(ExactTime(-48726, 120), 24, HostRounding::kDown);
  EXPECT_EQ(exact.value, -8121);
  EXPECT_EQ(exact.scale, 20u);
  // 325 s and 1/597510000 of a second: too fine for 32 bits at that size; the nearest at
  // 30000 x 10^k below or above it.
  const ExactTime fine = ExactTime(325, 1) + ExactTime(1, 597510000);
  const KVGP_Time down = Tandrel::ToHostTime(fine, 30000, HostRounding::kDown);
  const KVGP_Time up = Tandrel::ToHostTime(fine, 30000, HostRounding::kUp);
  EXPECT_EQ(down.value, 325);
  EXPECT_EQ(down.scale, 1u);
  EXPECT_EQ(static_cast<int64_t>(up.value), 325LL * up.scale + 1);
  EXPECT_EQ(up.scale, 3000000u);
  // Beyond what any host time holds at the base scale.
  EXPECT_THROW(Tandrel::ToHostTime(ExactTime(int64_t{1} << 40, 1), 30000, HostRounding::kDown), HostErrorCode);
}

TEST(ExactTime, FramesAndTicks) {
  const ExactTime frame(1001, 30000);
  EXPECT_EQ(ExactTime(1001 * 5, 30000).CeilPeriods(frame), 5);
  EXPECT_EQ((ExactTime(1001 * 5, 30000) + ExactTime(1, 4000000000LL)).CeilPeriods(frame), 6);
  EXPECT_EQ((ExactTime(1001 * 5, 30000) - ExactTime(1, 4000000000LL)).CeilPeriods(frame), 5);
  EXPECT_EQ(ExactTime(-1, 3).FloorTicks(), -84672000000);
  EXPECT_EQ(ExactTime(-1, 254016000000 * 2).FloorTicks(), -1);
}

// Host values at the ends of their fields give neither an overflow nor a
// time past what the host holds.
TEST(ExactTime, ExtremeHostValuesStayInside) {
  const KVGP_Time big{std::numeric_limits<int32_t>::max(), 1};
  const KVGP_Time fine{std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max()};
  const KVGP_Ratio ratio{std::numeric_limits<int32_t>::min() + 1, std::numeric_limits<uint32_t>::max() - 2};
  const ExactTime sum = ExactTime(big) + ExactTime(fine) * ratio + ExactTime(fine) * ratio;
  EXPECT_GT(sum.FloorTicks(), 0);
  EXPECT_GT(sum.CeilPeriods(ExactTime(1, 25)), 0);
  EXPECT_LT(ExactTime(fine).OverMagnitude(ratio).FloorTicks(), 0);
}

}  // namespace
