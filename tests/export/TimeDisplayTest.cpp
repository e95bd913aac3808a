// The time display codes the exporter writes for sequences and master clips.
#include <gtest/gtest.h>

#include "export/ProjectExporter.h"
#include "export/TickMath.h"
#include "qelmediatypes/TimeDisplay.h"

namespace {

using namespace qelmediatypes;

TEST(TimeDisplay, CodesByRateAndDropFrame) {
  // Drop-frame changes the code for the two NTSC rates: 102 against 103, and 107 against 108. A
  // rate that matches no known one, such as 1000 ticks per frame, gives 109, and so does the zero
  // rate.
  struct Row { FrameRate rate; bool drop; uint32_t code; } rows[] = {
      {kFrameRate_VideoNTSC, true, 102}, {kFrameRate_VideoNTSC, false, 103}, {kFrameRate_VideoNTSC_HD, true, 107},
      {kFrameRate_VideoNTSC_HD, false, 108}, {kFrameRate_23976, true, 100}, {kFrameRate_Video24, false, 100},
      {kFrameRate_VideoPAL, true, 101}, {kFrameRate_Video30, false, 104}, {kFrameRate_Video50, false, 105},
      {kFrameRate_Video60, false, 106}, {FrameRate(1000), false, 109}, {kFrameRate_Zero, true, 109}};
  for (const Row& r : rows)
    EXPECT_EQ(Tandrel::ProjectExporter::VideoTimeDisplay(r.rate, r.drop), r.code) << r.rate.GetTicksPerFrame();
  EXPECT_EQ(GetTimeDisplayForFrameRate(kFrameRate_VideoNTSC, false, true, kTimeDisplay_2997DropTimecode, false), 200u);
}

TEST(TickMath, SaturatesOutsideValues) {
  // 5292000 ticks times 48000 samples makes 254016000000 ticks per second. Zero, negative and NaN
  // rates have no usable duration and give kNoTicks.
  EXPECT_EQ(Tandrel::SampleDurationOfRate(48000.0), 5292000);
  EXPECT_EQ(Tandrel::SampleDurationOfRate(0.0), kNoTicks);
  EXPECT_EQ(Tandrel::SampleDurationOfRate(-1.0), kNoTicks);
  EXPECT_EQ(Tandrel::SampleDurationOfRate(std::nan("")), kNoTicks);
  // Converting an out-of-range double to an integer is undefined in C++, so the limits are
  // returned instead, and 0 for NaN.
  EXPECT_EQ(Tandrel::SaturatingTicks(1e300), INT64_MAX);
  EXPECT_EQ(Tandrel::SaturatingTicks(-1e300), INT64_MIN);
  EXPECT_EQ(Tandrel::SaturatingTicks(std::nan("")), 0);
  // Truncation is toward zero; rounding down would give -3.
  EXPECT_EQ(Tandrel::SaturatingTicks(-2.9), -2);
  // INT64_MIN has no positive counterpart in 64 bits, so its absolute value becomes INT64_MAX.
  EXPECT_EQ(Tandrel::SaturatingAbs(INT64_MIN), INT64_MAX);
}

}  // namespace
