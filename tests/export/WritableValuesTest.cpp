// Host values against what a project file holds: kept, written in another
// exact form, or refused with a reason.
#include <gtest/gtest.h>

#include "export/WritableValues.h"

namespace {

using namespace Tandrel;

TEST(WritableValues, PixelAspectRatios) {
  const struct {
    KVGP_Ratio host;
    bool held;
    int32_t num, den;
  } rows[] = {
      {{768, 702}, true, 768, 702},                 // kept as the host has it
      {{2, 4294967294u}, true, 1, 2147483647},      // in lowest terms, then it fits
      {{1, 2147483648u}, false, 0, 0},              // 2^31 does not fit even then
      {{0, 1}, false, 0, 0},
      {{-4, 3}, false, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.host.num) + ":" + std::to_string(row.host.den));
    if (!row.held) {
      EXPECT_THROW(WritablePixelAspectRatio(row.host), ExportRefusedError);
      continue;
    }
    const auto par = WritablePixelAspectRatio(row.host);
    EXPECT_EQ(par.numerator, row.num);
    EXPECT_EQ(par.denominator, row.den);
  }
}

TEST(WritableValues, SampleRates) {
  EXPECT_EQ(WritableSampleDuration(48000.0), 5292000);
  EXPECT_EQ(WritableSampleDuration(254016000000.0), 1);  // one tick a sample, the fastest a file holds
  EXPECT_THROW(WritableSampleDuration(254016000001.0), ExportRefusedError);
  EXPECT_THROW(WritableSampleDuration(1e300), ExportRefusedError);
  EXPECT_EQ(WritableSampleDuration(0.0), qelmediatypes::kNoTicks);  // no sound: no duration
}

TEST(WritableValues, VideoFrameRatesAsTheReaderHoldsThem) {
  using qelmediatypes::FrameRate;
  const struct {
    const char* what;
    int64_t ticks;
    bool sequence, held;
  } rows[] = {
      {"a 999 fps composition", 254270270, true, true},   // what the host answers for 999 fps
      {"a 1000 fps composition", 254016000, true, false},  // faster than a composition runs
      {"1000 fps footage", 254016000, false, true},
      {"1001 fps footage", 253762237, false, false},
      {"one frame in 65536 s", 254016000000LL * 65536, true, true},
      {"slower", 254016000000LL * 65536 + 1, false, false},
      {"footage without a frame rate", qelmediatypes::kNoTicks, false, true},
      {"a composition without a frame rate", qelmediatypes::kNoTicks, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.held)
      EXPECT_EQ(WritableVideoFrameRate(FrameRate(row.ticks), row.sequence).GetTicksPerFrame(), row.ticks);
    else
      EXPECT_THROW(WritableVideoFrameRate(FrameRate(row.ticks), row.sequence), ExportRefusedError);
  }
}

TEST(WritableValues, TextsCountInUtf8AgainstTheReadersLimit) {
  const std::size_t limit = BE::GetReadLimits().maxTextBytes;
  EXPECT_NO_THROW(WritableText(std::u16string(limit, u'a')));
  EXPECT_THROW(WritableText(std::u16string(limit + 1, u'a')), ExportRefusedError);
  // Three bytes each in UTF-8: a third of the limit in such characters is all that fits.
  EXPECT_NO_THROW(WritableText(std::u16string(limit / 3, u'\u20AC')));
  EXPECT_THROW(WritableText(std::u16string(limit / 3 + 1, u'\u20AC')), ExportRefusedError);
}

TEST(WritableValues, DepthsTracksAndChannels) {
  EXPECT_NO_THROW(CheckBinDepth(32));
  EXPECT_THROW(CheckBinDepth(33), ExportRefusedError);
  EXPECT_NO_THROW(CheckTrackIndex(65535));
  EXPECT_THROW(CheckTrackIndex(65536), ExportRefusedError);
  EXPECT_NO_THROW(CheckAudioChannels(64));
  EXPECT_THROW(CheckAudioChannels(65), ExportRefusedError);
  EXPECT_THROW(CheckAudioChannels(0), ExportRefusedError);
}

}  // namespace
