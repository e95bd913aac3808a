// Tick times and host times both ways: the frame grids, the snapping of the
// NTSC-like rates, no duration, and values that do not fit a host time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/HostErrorCode.h"
#include "host/TimeConversion.h"
#include "kvinternal/T_Time.h"

namespace {

using qelmediatypes::kFrameRate_23976;
using qelmediatypes::kFrameRate_VideoNTSC;
using qelmediatypes::kFrameRate_VideoNTSC_HD;
using qelmediatypes::kFrameRate_Zero;

int32_t ThrownCode(const std::function<void()>& f) {
  try {
    f();
  } catch (HostErrorCode code) {
    return code;
  }
  return 0;
}

TEST(TickTimeToHostTime, AboveOneThousandFramesPerSecondUsesTheRateAsScale) {
  // 1000 ticks: 254016000 frames per second, one frame is {1, 254016000}.
  const KVGP_Time t = TickTimeToHostTime(FrameRate(1000), TickTime(5000));
  EXPECT_EQ(int64_t(t.value) * 254016000, 5 * int64_t(t.scale));  // 5 frames of 1/254016000 s
  const KVGP_Time one = TickTimeToHostTime(FrameRate(1000), TickTime(1000));
  EXPECT_EQ(one.value, 1);
  EXPECT_EQ(one.scale, 254016000u);
}

TEST(TickTimeToHostTime, ExactlyOneThousandFramesPerSecondGoesThroughTheFixedPointRate) {
  const uint64_t before = kvinternal::FrameRateCalls();
  const KVGP_Time t = TickTimeToHostTime(FrameRate(254016000), TickTime(254016000LL * 3));
  EXPECT_EQ(kvinternal::FrameRateCalls(), before + 1);
  EXPECT_EQ(kvinternal::LastFrameRateAsked(), 65536000);
  EXPECT_EQ(t.value, 3);
  EXPECT_EQ(t.scale, 1000u);
}

TEST(TickTimeToHostTime, CountsWholeFramesOnTheGrid) {
  struct Row {
    int64_t frameDuration;
    int64_t ticks;
    int32_t value;
    uint32_t scale;
  };
  const Row rows[] = {
      {8467200000, 8467200000LL * 45, 3, 2},                   // 30 fps: 45 frames = 1.5 s
      {8467200000, 8467200000LL * 45 + 100, 3, 2},             // a part frame is dropped
      {kFrameRate_VideoNTSC.GetTicksPerFrame(), kFrameRate_VideoNTSC.GetTicksPerFrame() * 30, 1001, 1000},
      {10160640000, 0, 0, 1},                                  // 25 fps, time 0
      {8467200000, -8467200000LL * 2, -1, 15},                 // before zero
  };
  for (const Row& r : rows) {
    const KVGP_Time t = TickTimeToHostTime(FrameRate(r.frameDuration), TickTime(r.ticks));
    EXPECT_EQ(t.value, r.value) << r.frameDuration << " " << r.ticks;
    EXPECT_EQ(t.scale, r.scale) << r.frameDuration << " " << r.ticks;
  }
}

TEST(TickTimeToHostTime, NoDurationAsksTheHostForRateZeroAndThrowsItsAnswer) {
  EXPECT_EQ(TicksToFrameRate(kFrameRate_Zero), 0.0);
  const int32_t code = ThrownCode([] { TickTimeToHostTime(kFrameRate_Zero, TickTime(0)); });
  EXPECT_EQ(kvinternal::LastFrameRateAsked(), 0);
  EXPECT_EQ(code, T_Err_BAD_VALUE);
}

TEST(TickTimeToHostTime, RefusesWhatHasNoHostTime) {
  // A frame duration of zero or below, one too short for a 32-bit scale, a
  // frame count beyond 32 bits (the "no time" tick value) and a product beyond 32 bits.
  EXPECT_EQ(ThrownCode([] { TickTimeToHostTime(FrameRate(0), TickTime(10)); }), T_Err_BAD_VALUE);
  EXPECT_EQ(ThrownCode([] { TickTimeToHostTime(FrameRate(-8467200000), TickTime(10)); }), T_Err_BAD_VALUE);
  EXPECT_EQ(ThrownCode([] { TickTimeToHostTime(FrameRate(1), TickTime(10)); }), T_Err_BAD_VALUE);
  EXPECT_EQ(ThrownCode([] { TickTimeToHostTime(FrameRate(4233600000), qelmediatypes::kTime_Max); }),
            T_Err_OUT_OF_RANGE);
  // A day at 29.97: the frames times 1001 do not fit 32 bits, even reduced.
  const int64_t frames = 2589413;  // about 24 hours, prime to the scale
  EXPECT_EQ(ThrownCode([&] {
              TickTimeToHostTime(kFrameRate_VideoNTSC, TickTime(frames * kFrameRate_VideoNTSC.GetTicksPerFrame()));
            }),
            T_Err_OUT_OF_RANGE);
}

TEST(HostFrameRateToTickDuration, SnapsTheNTSCLikeRatesAndNothingElse) {
  struct Row {
    double fps;
    int64_t ticks;
  };
  const Row rows[] = {
      {29.97, kFrameRate_VideoNTSC.GetTicksPerFrame()},
      {59.94, kFrameRate_VideoNTSC_HD.GetTicksPerFrame()},
      {23.976, kFrameRate_23976.GetTicksPerFrame()},
      {29.96, static_cast<int64_t>(std::trunc(254016000000.0 / 29.96))},             // 1963459: no snap
      {30000.0 / 1001.0, static_cast<int64_t>(std::trunc(254016000000.0 / (30000.0 / 1001.0)))},  // 1964116: 2 away
      {30.0, 8467200000},
      {25.0, 10160640000},
      {0.0, std::numeric_limits<int64_t>::max()},
  };
  for (const Row& r : rows) EXPECT_EQ(HostFrameRateToTickDuration(r.fps).GetTicksPerFrame(), r.ticks) << r.fps;
  EXPECT_EQ(FrameRateToFixed16(29.97), 1964114);
  EXPECT_EQ(FrameRateToFixed16(29.96), 1963459);
  EXPECT_EQ(FrameRateToFixed16(30000.0 / 1001.0), 1964116);
  EXPECT_EQ(FrameRateToFixed16(-29.97), -1964114);  // halves away from zero
}

TEST(HostFrameRateToTickDuration, RefusesRatesWithoutAFrameDuration) {
  for (double fps : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1.0e-12, 1.0e13})
    EXPECT_EQ(ThrownCode([fps] { HostFrameRateToTickDuration(fps); }), T_Err_BAD_VALUE) << fps;
}

TEST(RateToTickDuration, TruncatesThePeriodWithoutSnappingAndRefusesWhatHasNone) {
  EXPECT_EQ(RateToTickDuration(48000.0), FrameRate(5292000));
  EXPECT_EQ(RateToTickDuration(29.97).GetTicksPerFrame(), static_cast<int64_t>(std::trunc(254016000000.0 / 29.97)));
  EXPECT_NE(RateToTickDuration(29.97), kFrameRate_VideoNTSC);
  EXPECT_EQ(RateToTickDuration(0.0), kFrameRate_Zero);
  for (double rate : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1.0e-12, 1.0e13})
    EXPECT_EQ(ThrownCode([rate] { RateToTickDuration(rate); }), T_Err_BAD_VALUE) << rate;
}

// A time between two frames keeps its place: the frame duration does not pull it onto a frame.
TEST(HostTimeToTicks, RoundsToTheNearestTick) {
  const FrameRate d(8467200000);  // 30 fps
  EXPECT_EQ(HostTimeToTicks(d, KVGP_Time{3, 2}).GetTicks(), 8467200000LL * 45);
  EXPECT_EQ(HostTimeToTicks(d, KVGP_Time{1, 59}).GetTicks(), 4305355932LL);  // 4305355932.2
  EXPECT_EQ(HostTimeToTicks(d, KVGP_Time{1, 61}).GetTicks(), 4164196721LL);  // 4164196721.3
  EXPECT_EQ(HostTimeToTicks(d, KVGP_Time{-1, 61}).GetTicks(), -4164196721LL);
  EXPECT_EQ(HostTimeToTicks(d, KVGP_Time{2, 1000}).GetTicks(), 508032000LL);  // 2 ms, a fifteenth of a frame
  EXPECT_EQ(HostTimeToTicks(kFrameRate_Zero, KVGP_Time{1, 3}).GetTicks(), 84672000000LL);
  EXPECT_EQ(ThrownCode([&] { HostTimeToTicks(d, KVGP_Time{1, 0}); }), T_Err_BAD_VALUE);
}

TEST(HostTimeToTicks, RoundTripsTheTicksOfWholeFrames) {
  for (FrameRate d : {kFrameRate_VideoNTSC, kFrameRate_VideoNTSC_HD, kFrameRate_23976, FrameRate(10160640000)})
    for (int64_t frame : {0LL, 1LL, 59LL, 86400LL})
      EXPECT_EQ(HostTimeToTicks(d, TickTimeToHostTime(d, TickTime(frame * d.GetTicksPerFrame()))).GetTicks(),
                frame * d.GetTicksPerFrame());
}

}  // namespace
