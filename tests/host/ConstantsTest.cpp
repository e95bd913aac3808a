/*
 * Pins constants that must match exactly, as numbers, identifier bytes or strings, so that a
 * changed digit or letter fails a test.
 */
#include <gtest/gtest.h>

#include "host/Constants.h"

namespace {

TEST(Constants, TwelveHoursInTicks) {
  EXPECT_EQ(Constants::kTwelveHoursInTicks, 10973491200000000);
  // 43200 is 12 x 60 x 60 seconds, so together the two checks fix the tick rate at 254016000000
  // per second.
  EXPECT_EQ(Constants::kTwelveHoursInTicks, Constants::kTicksPerSecond * 43200);
}

TEST(Constants, MixedCaseIdentifiersParseToTheirBytes) {
  EXPECT_EQ(Constants::kPlayerClassID, qelcore::Guid::FromString("C50F836C-F5ED-4B54-9316-D07E2F9B1DF6"));
  EXPECT_EQ(Constants::kAudioFilterID, qelcore::Guid::FromString("5F697403-F2D5-11D5-ABC4-BD5F5F1E5C80"));
  // The first group of the text is read as one number, and the last pair of digits, 80, ends up in
  // the last byte.
  EXPECT_EQ(Constants::kAudioFilterID.data1, 0x5f697403u);
  EXPECT_EQ(Constants::kAudioFilterID.data4[7], 0x80);
  EXPECT_NE(Constants::kMediaImporterID, Constants::kMediaImporterID2);
}

TEST(Constants, MatchNamesAreExact) {
  EXPECT_EQ(Constants::kHostMatchName_GaussianBlur, u"NVLR Gaussian Blur");
  EXPECT_NE(Constants::kHostMatchName_GaussianBlur, Constants::kHostMatchName_GaussianBlur2);
  EXPECT_EQ(Constants::kTandrelMatchName_Opacity, u"KV.NVLR Opacity");
  EXPECT_EQ(Constants::kTandrelMatchName_Levels, u"JQ.NVLR Levels");
}

TEST(Constants, KeysAndNames) {
  EXPECT_EQ(Constants::kDialogStationName, qelcore::ImmutableString("ml.xjportsupport.sdkdialogsuite"));
  EXPECT_EQ(Constants::kKey_VideoTimeDisplayFormat.ToUTF8(), "WQ.Sequence.VideoTimeDisplayFormat");
  EXPECT_EQ(Constants::kExchangeNameImmutable.ToUTF8(), "TandrelKovaneExchange");
  EXPECT_EQ(Constants::kApplicationID, u"Ondo");
  EXPECT_EQ(Constants::kExtensionTitle2, u".tdgx");
}

}  // namespace
