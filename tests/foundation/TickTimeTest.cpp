/*
 * Checks time arithmetic in whole ticks, where a frame rate is held as the number of ticks one
 * frame lasts. Converting to a frame number rounds to the nearest frame, while aligning goes back
 * to the start of the frame, so the two can disagree for one time. Rates without a usable duration
 * and results outside 64 bits have defined answers too.
 */
#include <gtest/gtest.h>

#include <limits>

#include "qelmediatypes/TickTime.h"

namespace {

using qelmediatypes::FrameRate;
using qelmediatypes::TickTime;

TEST(TickTime, ToFrame64TakesTheNearestFrameWhateverTheSign) {
  const FrameRate ntsc = qelmediatypes::kFrameRate_VideoNTSC;  // 8475667200 ticks
  // This number is even, so d / 2 is exactly half a frame, and d / 2 - 1 is the last tick that
  // still rounds to 0.
  const int64_t d = ntsc.GetTicksPerFrame();
  struct Case {
    int64_t ticks;
    int64_t frame;
  } cases[] = {
      {0, 0},
      {qelmediatypes::kTicksPerSecond, 30},        // 1 s = 29.97 frames
      {-qelmediatypes::kTicksPerSecond, -30},      // the same frame below zero
      {4 * qelmediatypes::kTicksPerSecond, 120},   // 119.88 frames
      {d / 2, 1},                                  // a half goes away from zero
      {-(d / 2), -1},
      {d / 2 - 1, 0},
      {29 * d, 29},
      {-29 * d, -29},
  };
  for (const Case& c : cases) EXPECT_EQ(TickTime::ToFrame64(TickTime(c.ticks), ntsc), c.frame) << c.ticks;
}

TEST(TickTime, ToFrame64WithoutADurationGivesNoFrames) {
  // A duration of zero or less cannot be divided by, so the answer is frame 0.
  EXPECT_EQ(TickTime::ToFrame64(TickTime(12345), qelmediatypes::kFrameRate_Zero), 0);
  EXPECT_EQ(TickTime::ToFrame64(TickTime(12345), FrameRate(0)), 0);
  EXPECT_EQ(TickTime::ToFrame64(TickTime(12345), FrameRate(-5)), 0);
}

TEST(TickTime, AlignToFrameGoesToTheStartOfTheFrame) {
  const FrameRate pal = qelmediatypes::kFrameRate_VideoPAL;  // 10160640000 ticks
  const int64_t d = pal.GetTicksPerFrame();
  EXPECT_EQ(TickTime::AlignToFrame(TickTime(3 * d + d - 1), pal).GetTicks(), 3 * d);
  EXPECT_EQ(TickTime::AlignToFrame(TickTime(3 * d), pal).GetTicks(), 3 * d);
  // Rounds down, not towards zero: tick -1 lies in the frame that starts at -d.
  EXPECT_EQ(TickTime::AlignToFrame(TickTime(-1), pal).GetTicks(), -d);
  // With no frame to align to, the time comes back unchanged.
  EXPECT_EQ(TickTime::AlignToFrame(TickTime(77), qelmediatypes::kFrameRate_Zero).GetTicks(), 77);
}

TEST(TickTime, ArithmeticSaturatesInsteadOfWrapping) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  const int64_t min = std::numeric_limits<int64_t>::min();
  EXPECT_EQ((TickTime(max) + TickTime(1)).GetTicks(), max);
  EXPECT_EQ((TickTime(min) - TickTime(1)).GetTicks(), min);
  EXPECT_EQ((TickTime(min) + TickTime(-1)).GetTicks(), min);
  // The product of frame and duration would overflow, so it stops at the largest value.
  EXPECT_EQ(TickTime::FromFrame64(max, qelmediatypes::kFrameRate_VideoNTSC).GetTicks(), max);
  EXPECT_EQ(TickTime::FromFrame64(-3, FrameRate(10)).GetTicks(), -30);
}

}  // namespace
