// The media framework's keyframe records.
#include <gtest/gtest.h>

#include <cmath>

#include "TVM/Keyframe.h"
#include "qelcore/Contract.h"

// Checks the rules of keyframe records: which ease influences are accepted, how the incoming and
// outgoing eases are kept apart, what survives the trip through the untyped form, and when two
// blocks of bytes are equal. Each test builds its own values, so their order does not matter.
TEST(TemporalEase, InfluenceContract) {
  TVM::TemporalEase e;
  EXPECT_NO_THROW(e.SetInfluence(0.0));
  EXPECT_NO_THROW(e.SetInfluence(1.0));
  EXPECT_THROW(e.SetInfluence(1.5), qelcore::ContractViolation);
  // An ordered comparison with NaN is false, so a range check written as v < 0 || v > 1 would let
  // it through.
  EXPECT_THROW(e.SetInfluence(std::nan("")), qelcore::ContractViolation);
  EXPECT_THROW(TVM::TemporalEase(1.0, -0.1), qelcore::ContractViolation);
}

TEST(KeyframeBase, EaseByDirection) {
  TVM::Keyframe<float> k;
  k.SetTemporalEase(TVM::kfDirection_Incoming, TVM::TemporalEase(1, 0.1));
  k.SetTemporalEase(TVM::kfDirection_Outgoing, TVM::TemporalEase(2, 0.2));
  EXPECT_EQ(k.GetTemporalEase(TVM::kfDirection_Incoming).GetSpeed(), 1);
  EXPECT_EQ(k.GetTemporalEase(TVM::kfDirection_Outgoing).GetSpeed(), 2);
  EXPECT_THROW(k.GetTemporalEase(static_cast<TVM::KeyframeDirection>(2)), qelcore::ContractViolation);
}

TEST(AnyKeyframe, TypedConversionKeepsEveryField) {
  TVM::PointKeyframe p;
  p.time = qelmediatypes::TickTime(42);
  p.value = {1, 2};
  p.spatialMode = TVM::kSpatialMode_Continuous;
  p.inTangent = {3, 4};
  const TVM::AnyKeyframe any = TVM::ToAnyKeyframe(p);
  TVM::PointKeyframe back;
  ASSERT_TRUE(TVM::FromAnyKeyframe(any, back));
  EXPECT_EQ(back, p);
  // The untyped record holds a point, so reading it as a float answers false.
  TVM::Keyframe<float> wrong;
  EXPECT_FALSE(TVM::FromAnyKeyframe(any, wrong));
}

TEST(BinaryData, SharedAndComparedByBytes) {
  const char bytes[] = "abc";
  TVM::BinaryData a(bytes, 3), b(std::vector<uint8_t>{'a', 'b', 'c'});
  EXPECT_EQ(a, b);
  TVM::BinaryData c = a;
  EXPECT_EQ(c.GetData(), a.GetData());
  EXPECT_EQ(TVM::BinaryData(), TVM::BinaryData(nullptr, 0));
  EXPECT_EQ(TVM::BinaryData().GetData(), nullptr);
}
