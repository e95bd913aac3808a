// The host's time library: exact frame durations of 16.16 rates, host-time
// products that answer an error instead of wrapping, and tick conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kvinternal/T_Time.h"
#include "kvinternal/TimeUtils.h"

namespace {

using namespace kv::tndl::timeutils;
using qelmediatypes::FrameRate;
using qelmediatypes::TickTime;

TEST(ModelTime, FrameRateToDuration) {
  struct Row {
    int32_t rate;
    KVGP_Err err;
    int32_t value;
    uint32_t scale;
  };
  // 30000/1001 in 16.16 is about 1964115.9, so 1964113 to 1964116 all answer 1001/30000. 1964118
  // is not taken for that rate and keeps its own exact duration, 65536/1964118 reduced to
  // 32768/982059.
  const Row rows[] = {
      {30 * 65536, 0, 1, 30},    {25 * 65536, 0, 1, 25},     {1964114, 0, 1001, 30000}, {1964113, 0, 1001, 30000},
      {1964115, 0, 1001, 30000}, {1964116, 0, 1001, 30000}, {1964118, 0, 32768, 982059}, {3928228, 0, 1001, 60000}, {1571291, 0, 1001, 24000},
      {65536000, 0, 1, 1000},    {0, T_Err_BAD_VALUE, 0, 0},  {-65536, T_Err_BAD_VALUE, 0, 0},
  };
  for (const Row& r : rows) {
    // No row expects 7, so an answer left unwritten on success cannot pass for a right one.
    KVGP_Time t{7, 7};
    EXPECT_EQ(T_FrameRate2Duration(r.rate, &t), r.err) << r.rate;
    // After an error only the code is checked; the zeros in those rows are placeholders.
    if (r.err) continue;
    EXPECT_EQ(t.value, r.value) << r.rate;
    EXPECT_EQ(t.scale, r.scale) << r.rate;
  }
}

TEST(ModelTime, NumbersAndProducts) {
  KVGP_Time t{};
  EXPECT_EQ(T_FpLong2Time(-42.0, &t), KVGP_Err_NONE);
  EXPECT_EQ(t.value, -42);
  EXPECT_EQ(T_FpLong2Time(0.25, &t), KVGP_Err_NONE);
  EXPECT_EQ(t.value, 1);
  EXPECT_EQ(t.scale, 4u);
  // 2^32 is beyond a 32-bit value even at scale 1, the smallest there is.
  EXPECT_EQ(T_FpLong2Time(4294967296.0, &t), T_Err_OUT_OF_RANGE);
  EXPECT_EQ(T_FpLong2Time(std::nan(""), &t), T_Err_BAD_VALUE);

  const KVGP_Time a{2000000000, 1}, b{3, 2}, tiny{1, 4000000000u};
  EXPECT_EQ(T_MultiplyTimes(&a, &b, &t), T_Err_OUT_OF_RANGE);  // 3e9 does not fit
  EXPECT_EQ(T_MultiplyTimes(&b, &b, &t), KVGP_Err_NONE);
  EXPECT_EQ(t.value, 9);
  EXPECT_EQ(t.scale, 4u);
  // The product is 1/(1.6e19), with no common factor to bring the scale down.
  EXPECT_EQ(T_MultiplyTimes(&tiny, &tiny, &t), T_Err_OUT_OF_RANGE);  // a scale beyond 32 bits
  const KVGP_Time big{2000000000, 1000}, third{1, 2000};
  // 2000000000/2000000 must come back in lowest terms, as 1000/1.
  EXPECT_EQ(T_MultiplyTimes(&big, &third, &t), KVGP_Err_NONE);  // reduced, it fits
  EXPECT_EQ(t.value, 1000);
  EXPECT_EQ(t.scale, 1u);
}

TEST(ModelTime, HostTimesToTicks) {
  TickTime ticks;
  const FrameRate ntsc = qelmediatypes::kFrameRate_VideoNTSC;
  ASSERT_EQ(KVTimeToVRTTime(ntsc, KVGP_Time{1001, 30000}, &ticks, true), KVGP_Err_NONE);
  EXPECT_EQ(ticks.GetTicks(), ntsc.GetTicksPerFrame());
  // At 254016000000 ticks a second a third is exact. It is about 9.99 NTSC frames, and the answer
  // is not moved to a frame boundary.
  ASSERT_EQ(KVTimeToVRTTime(ntsc, KVGP_Time{-1, 3}, &ticks, false), KVGP_Err_NONE);
  EXPECT_EQ(ticks.GetTicks(), -84672000000LL);
  // About 2.1e9 seconds would need some 5.5e20 ticks, more than 64 bits hold.
  EXPECT_EQ(KVTimeToVRTTime(ntsc, KVGP_Time{std::numeric_limits<int32_t>::max(), 1}, &ticks, true),
            T_Err_OUT_OF_RANGE);
  EXPECT_EQ(KVTimeToVRTTime(ntsc, KVGP_Time{1, 0}, &ticks, true), T_Err_BAD_VALUE);
}

TEST(ModelTime, FixedPointRatesToFrameDurationsAndBack) {
  EXPECT_EQ(KVFrameRateToVRTFrameRate(1964114), qelmediatypes::kFrameRate_VideoNTSC);
  EXPECT_EQ(KVFrameRateToVRTFrameRate(3928229), qelmediatypes::kFrameRate_VideoNTSC_HD);
  EXPECT_EQ(KVFrameRateToVRTFrameRate(1571293), qelmediatypes::kFrameRate_23976);
  // A FrameRate counts ticks per frame: 254016000000 / 30 = 8467200000.
  EXPECT_EQ(KVFrameRateToVRTFrameRate(30 * 65536), FrameRate(8467200000));
  EXPECT_EQ(KVFrameRateToVRTFrameRate(0), qelmediatypes::kFrameRate_Zero);
  // The way back answers plain frames per second, not 16.16, and zero or negative ticks per frame
  // give 0.0.
  EXPECT_EQ(VRTFrameRateToKVFrameRate(FrameRate(8467200000)), 30.0);
  EXPECT_EQ(VRTFrameRateToKVFrameRate(qelmediatypes::kFrameRate_Zero), 0.0);
  EXPECT_EQ(VRTFrameRateToKVFrameRate(FrameRate(-5)), 0.0);
}

}  // namespace
