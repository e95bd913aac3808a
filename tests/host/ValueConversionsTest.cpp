// Colours, eases, parameter types and tagged binary values between the
// host's records and the media framework's.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/ValueConversions.h"
#include "qelcore/Contract.h"

namespace {

TEST(ColorConversions, HostColourToBytesAndBack) {
  // The host colour starts with alpha, which the bytes drop. Channels are scaled by 255 and
  // truncated: 0.5 gives 127.5, stored as 127.
  EXPECT_EQ(HostColorToPackedColor(KVGP_Color{1.0, 1.0, 0.5, 0.0}), (ColorBytes{255, 127, 0}));
  const KVGP_Color c = ByteColorToHostColor(ColorBytes{255, 127, 0});
  EXPECT_EQ(c.alpha, 1.0);
  EXPECT_EQ(c.red, 1.0);
  // A byte is widened to 16 bits by 257, so 255 becomes 65535 and exactly 1.0. 127 becomes 32639,
  // about 0.498, so the 0.5 above does not survive the round trip.
  EXPECT_EQ(c.green, 127.0 * 257.0 / 65535.0);
  EXPECT_EQ(c.blue, 0.0);
}

TEST(ColorConversions, PackColorLaysOutRedGreenBlueFromTheLowByte) {
  const PackedHostColor p = PackColor(KVGP_Color{1.0, 1.0, 0.5, 0.25});
  // 0.25 * 255 = 63.75 truncates to 63 in the third byte, and alpha again has no place in the
  // word.
  EXPECT_EQ(p.color, 255u | (127u << 8) | (63u << 16));
  EXPECT_EQ(p.one, 1u);
}

TEST(ColorConversions, ChannelsOutsideZeroToOneAreClampedBeforePacking) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // NaN ends up as 0. Clamping has to come before the cast, since converting an out-of-range
  // double to an integer is undefined in C++.
  EXPECT_EQ(HostColorToPackedColor(KVGP_Color{1.0, 2.0, -0.5, nan}), (ColorBytes{255, 0, 0}));
  EXPECT_EQ(HostColorToPackedColor(KVGP_Color{1.0, inf, -inf, 1.0000001}), (ColorBytes{255, 0, 255}));
  EXPECT_EQ(PackColor(KVGP_Color{1.0, 1.5, 1.5, 1.5}).color, 0xFFFFFFu);
}

TEST(HostEaseToTemporalEase, KeepsSpeedAndInfluence) {
  const TVM::TemporalEase e = HostEaseToTemporalEase(KVGP_KeyframeEase{12.5, 0.75});
  EXPECT_EQ(e.GetSpeed(), 12.5);
  EXPECT_EQ(e.GetInfluence(), 0.75);
}

TEST(HostEaseToTemporalEase, AnInfluenceOutsideZeroToOneBreaksTheFrameworksContract) {
  // Unlike colour channels, influence is not clamped: a bad value surfaces as an exception.
  EXPECT_THROW(HostEaseToTemporalEase(KVGP_KeyframeEase{0.0, 1.5}), qelcore::ContractViolation);
  EXPECT_THROW(HostEaseToTemporalEase(KVGP_KeyframeEase{0.0, -0.01}), qelcore::ContractViolation);
}

TEST(EffectParamTypeToValueType, MapsEveryHostType) {
  // Indexed by host type, with -1 where there is no value type. The mapping cannot be inverted:
  // types 4, 13, 14 and 15 all give 12. The loop's bound of 16 must stay the last index.
  const int32_t expected[] = {6, 5, 9, 9, 12, 8, 15, 5, -1, -1, 10, -1, -1, 12, 12, 12, -1};
  for (int32_t type = 0; type <= 16; ++type) EXPECT_EQ(EffectParamTypeToValueType(type), expected[type]) << type;
  EXPECT_EQ(EffectParamTypeToValueType(-1), -1);
  EXPECT_EQ(EffectParamTypeToValueType(1000), -1);
}

// A parameter whose start value is the given bytes.
class BinaryParam : public VRT::Object<BE::IParameter> {
public:
  explicit BinaryParam(std::vector<uint8_t> bytes) : mValue(TVM::BinaryData(std::move(bytes))) {}
  uint32_t GetValueType() const override { return BE::kParamValueType_BinaryData; }
  int32_t GetKind() const override { return 9; }
  std::u16string GetName() const override { return u"blob"; }
  bool IsTimeVarying() const override { return false; }
  TVM::AnyValue GetStartValue() const override { return mValue; }
  bool SetStartValue(const TVM::AnyValue&) override { return false; }
  std::vector<TVM::AnyKeyframe> GetKeyframes() const override { return {}; }
  std::vector<TVM::AnyKeyframe> GetKeyframes(int64_t, int64_t) const override { return {}; }
  bool GetKeyframeAt(int64_t, TVM::AnyKeyframe&) const override { return false; }
  // The parameter is read-only: setters answer false and the action factories return empty
  // references.
  BE::IActionRef CreateSetTimeVaryingAction(bool) override { return {}; }
  BE::IActionRef CreateAddKeyframeAction(const TVM::AnyKeyframe&) override { return {}; }
  bool HoldsData() const override { return true; }

private:
  TVM::AnyValue mValue;
};

BE::IParameterRef Param(std::vector<uint8_t> bytes) {
  return VRT::MakeObject<BinaryParam>(std::move(bytes));
}

TEST(TaggedBlobs, ReadTheLowWordWhenTheHighWordIsOne) {
  // Both words are little-endian: the first four bytes read 0x00332211, the last four read 1, the
  // tag.
  const auto tagged = Param({0x11, 0x22, 0x33, 0x00, 0x01, 0x00, 0x00, 0x00});
  EXPECT_TRUE(HasEightByteBlob(tagged));
  EXPECT_EQ(ReadBlobUInt32IfTagged(tagged), 0x00332211u);
  // Red sits in the lowest byte, the layout PackColor produces.
  const KVGP_Color c = ReadTaggedColor(tagged);
  EXPECT_EQ(c.red, 0x11 * 257.0 / 65535.0);
  EXPECT_EQ(c.blue, 0x33 * 257.0 / 65535.0);

  // HasEightByteBlob looks at the size alone, so a wrong tag still passes it. The read then yields
  // 0, which a caller cannot tell from a tagged zero.
  const auto untagged = Param({0x11, 0x22, 0x33, 0x00, 0x02, 0x00, 0x00, 0x00});
  EXPECT_TRUE(HasEightByteBlob(untagged));
  EXPECT_EQ(ReadBlobUInt32IfTagged(untagged), 0u);

  // With seven bytes the high word is incomplete, so the answer is 0 even though the tag byte is
  // there.
  const auto shorter = Param({0x11, 0x22, 0x33, 0x00, 0x01, 0x00, 0x00});
  EXPECT_FALSE(HasEightByteBlob(shorter));
  EXPECT_EQ(ReadBlobUInt32IfTagged(shorter), 0u);
}

TEST(TaggedBlobs, AnEmptyReferenceRaisesTheNullInterfaceException) {
  // No parameter at all is an error, not another case of 0.
  EXPECT_THROW(ReadBlobUInt32IfTagged(BE::IParameterRef()), VRT::NullInterfaceException);
}

}  // namespace
