// The rules by which host numbers become Tandrel parameter values: the value
// policies, the conversions to each parameter type, keyframe interpolation
// codes, blend modes and the names of offline filters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BE/Component.h"
#include "export/ComponentRules.h"
#include "export/ValuePolicies.h"

namespace Tandrel {
namespace {

struct PolicyCase {
  const char* what;
  ValuePolicy policy;
  double in;
  double out;
};

TEST(ValuePolicies, ScalarRuleOfEachPolicy) {
  // The capped policy does not clamp: 2 gives 2 - 1 = 1, but 3 is past the limit and falls to 0.
  // The match is exact, so 3.0000001 is not 3. A scalar divides by the second divisor, 240 / 480 =
  // 0.5. The clamp divides by 200 and limits only the top, so -50 gives -0.25.
  const PolicyCase cases[] = {
      {"scale by 255", ScalePolicy{255.0}, 0.5, 127.5},
      {"identity", IdentityPolicy{}, -3.25, -3.25},
      {"minus one", MinusOnePolicy{}, 1.0, 0.0},
      {"capped minus one below the limit", CapMinusOnePolicy{2, 1}, 1.0, 0.0},
      {"capped minus one at the limit", CapMinusOnePolicy{2, 1}, 2.0, 1.0},
      {"capped minus one above the limit", CapMinusOnePolicy{2, 1}, 3.0, 0.0},
      {"equals its match", EqualsPolicy{3}, 3.0, 1.0},
      {"equals another", EqualsPolicy{3}, 3.0000001, 0.0},
      {"divide takes the second divisor for scalars", DividePolicy{640, 480}, 240.0, 0.5},
      {"clamp above 200", ClampPolicy{}, 250.0, 1.0},
      {"clamp inside", ClampPolicy{}, 100.0, 0.5},
      {"clamp has no lower bound", ClampPolicy{}, -50.0, -0.25},
  };
  for (const PolicyCase& c : cases) EXPECT_DOUBLE_EQ(ApplyScalarPolicy(c.policy, c.in), c.out) << c.what;
}

TEST(ValuePolicies, PointsDivideEachCoordinateByItsOwnDivisor) {
  // Here the first divisor is used too: 320 / 640 and 240 / 480 are both 0.5. The other policies
  // treat the two coordinates alike.
  EXPECT_EQ(ApplyPointPolicy(DividePolicy{640, 480}, 320.0, 240.0), (TVM::Point{0.5, 0.5}));
  EXPECT_EQ(ApplyPointPolicy(MinusOnePolicy{}, 3.0, 5.0), (TVM::Point{2.0, 4.0}));
  EXPECT_EQ(ApplyPointPolicy(ScalePolicy{2.0}, 3.0, -5.0), (TVM::Point{6.0, -10.0}));
}

TEST(ValuePolicies, ConversionsToEachParameterType) {
  struct Case {
    const char* what;
    uint32_t type;
    double value;
    ValuePolicy policy;
    // The expected value is a variant, so equality checks the type held as well as the number:
    // 0.1f and 0.1 are different results.
    TVM::AnyValue expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The policy runs before the conversion: 1 under minus one is 0, hence false, and 1e12 times 255
  // is cut to the int32 maximum. For uint32, -1 wraps to 4294967295, while 1e30 saturates and its
  // low 32 bits are all ones. Types that cannot be made from numbers yield monostate, not an
  // error.
  const Case cases[] = {
      {"int32 truncates up", BE::kParamValueType_Int32, 2.9, IdentityPolicy{}, int32_t{2}},
      {"int32 truncates toward zero", BE::kParamValueType_Int32, -2.9, IdentityPolicy{}, int32_t{-2}},
      {"int32 saturates high", BE::kParamValueType_Int32, 1e12, ScalePolicy{255.0}, std::numeric_limits<int32_t>::max()},
      {"int32 saturates low", BE::kParamValueType_Int32, -1e300, IdentityPolicy{}, std::numeric_limits<int32_t>::min()},
      {"int32 of NaN is 0", BE::kParamValueType_Int32, nan, IdentityPolicy{}, int32_t{0}},
      {"uint32 of -1 keeps the low bits", BE::kParamValueType_UInt32, -1.0, IdentityPolicy{}, uint32_t{4294967295u}},
      {"uint32 of NaN is 0", BE::kParamValueType_UInt32, nan, IdentityPolicy{}, uint32_t{0}},
      {"uint32 of a huge value saturates first", BE::kParamValueType_UInt32, 1e30, IdentityPolicy{}, uint32_t{0xFFFFFFFFu}},
      {"float rounds to 32 bits", BE::kParamValueType_Float, 0.1, IdentityPolicy{}, 0.1f},
      {"double keeps the value", BE::kParamValueType_Double, 0.1, IdentityPolicy{}, 0.1},
      {"bool of 1 under minus one", BE::kParamValueType_Bool, 1.0, MinusOnePolicy{}, false},
      {"bool of 2 under minus one", BE::kParamValueType_Bool, 2.0, MinusOnePolicy{}, true},
      {"a type no value is made for", BE::kParamValueType_String, 1.0, IdentityPolicy{}, std::monostate()},
      {"binary data is not made from numbers", BE::kParamValueType_BinaryData, 1.0, IdentityPolicy{}, std::monostate()},
  };
  for (const Case& c : cases) {
    // The converter takes four numbers whatever the type. Scalar types use the first, so the rest
    // are padding.
    const double v[4] = {c.value, 0.0, 0.0, 0.0};
    EXPECT_EQ(ConvertHostNumbers(c.type, v, c.policy), c.expected) << c.what;
  }
}

TEST(ValuePolicies, ColoursKeepTheirChannelsUnderAnyPolicy) {
  const double colour[4] = {1.0, 0.5, 0.25, 0.0};  // alpha, red, green, blue
  // Each channel is multiplied by 255, so 0.5 becomes 127.5 and 0.25 becomes 63.75, passed in the
  // same alpha-first order as the input.
  const TVM::AnyValue expected = BE::ConvertValueToColorParameter(255.0f, 127.5f, 63.75f, 0.0f);
  EXPECT_EQ(ConvertHostNumbers(BE::kParamValueType_UInt64, colour, ScalePolicy{255.0}), expected);
  // The same result under minus one shows that colours bypass the policy; otherwise the alpha of
  // 1.0 would have become 0.
  EXPECT_EQ(ConvertHostNumbers(BE::kParamValueType_UInt64, colour, MinusOnePolicy{}), expected);
}

TEST(ValuePolicies, PointsPassThePolicyOnBothCoordinates) {
  const double point[4] = {960.0, 540.0, 0.0, 0.0};
  // 960 / 1920 and 540 / 1080 both give 0.5. The last two numbers play no part in a point.
  EXPECT_EQ(ConvertHostNumbers(BE::kParamValueType_Point, point, DividePolicy{1920, 1080}),
            TVM::AnyValue(TVM::Point{0.5, 0.5}));
}

TEST(KeyframeCodes, HostInterpolations) {
  // Only 1, 2 and 3 are known host codes. Others, including zero and negatives, fall back to
  // linear.
  const std::pair<int32_t, uint32_t> cases[] = {{1, TVM::kInterpolation_Linear}, {2, TVM::kInterpolation_Bezier},
                                                {3, TVM::kInterpolation_Hold},   {0, TVM::kInterpolation_Linear},
                                                {4, TVM::kInterpolation_Linear}, {-7, TVM::kInterpolation_Linear}};
  for (const auto& [host, expected] : cases) EXPECT_EQ(HostInterpolationToKeyframe(host), expected) << host;
}

TEST(KeyframeCodes, InfluencesAHairOutsideTheRangeComeBackInsideOthersStay) {
  // An excess of 1e-12, the size of a rounding error, is snapped to exactly 1.0 or 0.0. Larger
  // excesses pass through unchanged, so a really wrong influence is not hidden.
  EXPECT_EQ(ExportedInfluence(1.0 + 1e-12), 1.0);
  EXPECT_EQ(ExportedInfluence(-1e-12), 0.0);
  EXPECT_EQ(ExportedInfluence(0.4), 0.4);
  EXPECT_EQ(ExportedInfluence(1.5), 1.5);  // refused by the keyframe record, which ends the export
  EXPECT_EQ(ExportedInfluence(-0.25), -0.25);
}

TEST(BlendModes, HostTransferModes) {
  // Several host modes share one blend mode; 12 and 26 both give 5, so the mapping cannot be
  // reversed. Unlisted modes give 18, while 0 is a real result, for mode 15. The negative and the
  // largest int32 inputs must also reach the fallback, which matters if the lookup is ever turned
  // into an indexed table.
  const std::pair<int32_t, int32_t> cases[] = {
      {3, 6},   {4, 14},  {29, 14}, {12, 5},  {26, 5},  {23, 2},  {27, 2},  {24, 1},  {28, 1},  {15, 0},
      {16, 16}, {5, 17},  {38, 26}, {37, 25}, {36, 4},  {14, 21}, {0, 18},  {1, 18},  {2, 18},  {17, 18},
      {20, 18}, {22, 18}, {39, 18}, {-1, 18}, {std::numeric_limits<int32_t>::max(), 18},
  };
  for (const auto& [host, blend] : cases) EXPECT_EQ(TransferModeToBlendMode(host), blend) << host;
}

TEST(FilterNames, PrefixAndRenames) {
  // The usual rule puts "KV." before the host name, so an empty name gives the prefix alone.
  // Timewarp is replaced outright and gets a different prefix. Converter2 loses its digit and so
  // shares one name with Converter.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"NVLR Timewarp", u"Tndl.TimeWarp"},
      {u"NVLR Cineon Converter2", u"KV.NVLR Cineon Converter"},
      {u"NVLR Cineon Converter", u"KV.NVLR Cineon Converter"},
      {u"NVLR Tint", u"KV.NVLR Tint"},
      {u"", u"KV."},
  };
  for (const auto& [host, name] : cases) EXPECT_EQ(GenericFilterName(host), name);
}

}  // namespace
}  // namespace Tandrel
