// Values of keyed parameters between, before and after their keys.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "TVM/Interpolation.h"
#include "TestProjects.h"
#include "qelcore/utility/TextConversion.h"

using namespace betest;

namespace {

// Times are given in seconds and turned into ticks by Sec. Keys are linear unless told otherwise,
// and their eases and tangents keep their defaults.
TVM::AnyKeyframe Key(double seconds, TVM::AnyValue value, uint32_t interpolation = TVM::kInterpolation_Linear) {
  TVM::AnyKeyframe k;
  k.time = qelmediatypes::TickTime(Sec(seconds));
  k.value = std::move(value);
  k.interpolation = interpolation;
  return k;
}

// The incoming ease shapes the segment before the key and the outgoing ease the one after it, so a
// segment uses the out ease of its left key and the in ease of its right key.
TVM::AnyKeyframe Bezier(double seconds, TVM::AnyValue value, TVM::TemporalEase in, TVM::TemporalEase out) {
  TVM::AnyKeyframe k = Key(seconds, std::move(value), TVM::kInterpolation_Bezier);
  k.inEase = in, k.outEase = out;
  return k;
}

// Drops the rest of the record; set discrete for numbers that are choices and must not be blended.
TVM::AnyValue At(const std::vector<TVM::AnyKeyframe>& keys, double seconds, bool discrete = false) {
  return TVM::KeyframeRecordAt(keys, qelmediatypes::TickTime(Sec(seconds)), discrete).value;
}

double AsDouble(const TVM::AnyValue& v) {
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* d = std::get_if<double>(&v)) return *d;
  // Marks the test as failed but lets it go on, so the remaining rows are still checked; the 0 is
  // just a filler.
  ADD_FAILURE() << "not a float or double, index " << v.index();
  return 0;
}

// Speed 0 with an influence of a third: the value handle is level with its key, and the time
// handles at 1/3 and 2/3 make time run evenly along the curve.
const TVM::TemporalEase kFlat(0.0, 1.0 / 3.0);

}  // namespace

TEST(KeyframeInterpolation, ScalarsByInterpolation) {
  struct Row {
    const char* what;
    std::vector<TVM::AnyKeyframe> keys;
    double at, expected;
  };
  // Speed 5 over a third of 2 s lifts the handle by 10/3, which lies exactly on the straight line
  // between the keys, so the curve must equal linear interpolation.
  const TVM::TemporalEase straight(5.0, 1.0 / 3.0);  // 10 units over 2 s
  // Worked values: a quarter into the flat ease u is 0.25, so the result is 10 * (0.1875 -
  // 0.03125) = 1.5625. From linear into bezier the control values are 0, 10/3, 10 and 10, and
  // their middle is (0 + 10 + 30 + 10) / 8 = 6.25.
  const Row rows[] = {
      {"linear halfway", {Key(0, 0.0), Key(2, 10.0)}, 1, 5},
      {"linear a quarter, float", {Key(0, 0.0f), Key(2, 10.0f)}, 0.5, 2.5},
      {"before the first key", {Key(1, 4.0), Key(2, 10.0)}, 0, 4},
      {"after the last key", {Key(0, 0.0), Key(2, 10.0)}, 30, 10},
      {"at a key", {Key(0, 0.0), Key(2, 10.0), Key(4, -1.0)}, 2, 10},
      {"a single key everywhere", {Key(3, 7.0)}, -5, 7},
      {"hold keeps the first value", {Key(0, 0.0, TVM::kInterpolation_Hold), Key(2, 10.0)}, 1.999, 0},
      {"hold ends at the next key", {Key(0, 0.0, TVM::kInterpolation_Hold), Key(2, 10.0)}, 2, 10},
      {"hold of the second key holds after it only", {Key(0, 0.0), Key(2, 10.0, TVM::kInterpolation_Hold), Key(4, 0.0)}, 1, 5},
      // Flat eases with influence 1/3: the time runs evenly and the value as 3u^2 - 2u^3.
      {"ease in and out, a quarter", {Bezier(0, 0.0, kFlat, kFlat), Bezier(2, 10.0, kFlat, kFlat)}, 0.5, 10 * (3.0 / 16 - 2.0 / 64)},
      {"ease in and out, halfway", {Bezier(0, 0.0, kFlat, kFlat), Bezier(2, 10.0, kFlat, kFlat)}, 1, 5},
      {"bezier with straight eases is linear", {Bezier(0, 0.0, straight, straight), Bezier(2, 10.0, straight, straight)}, 0.5, 2.5},
      // Straight handle out of the linear key (10/3 at u = 1/3), flat into the bezier key: 6.25 at u = 1/2.
      {"linear into bezier", {Key(0, 0.0), Bezier(2, 10.0, kFlat, kFlat)}, 1, 6.25},
      {"full influence stays symmetric", {Bezier(0, 0.0, {0, 1}, {0, 1}), Bezier(2, 10.0, {0, 1}, {0, 1})}, 1, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_NEAR(AsDouble(At(r.keys, r.at)), r.expected, 1e-4);
  }
  // Between two equal values a fast start still leaves the value and comes back.
  const std::vector<TVM::AnyKeyframe> bump{Bezier(0, 1.0, kFlat, {30, 1.0 / 3.0}), Bezier(2, 1.0, kFlat, kFlat)};
  // The out handle stands at 1 + 30 * 2/3 = 21. At 0.2 s u is 0.1, and the value is 1 + 3 * 0.81 *
  // 0.1 * 20 = 5.86, far above both keys, so equal key values must not be taken as a constant
  // segment.
  EXPECT_GT(AsDouble(At(bump, 0.2)), 1.5);
  EXPECT_EQ(AsDouble(At(bump, 2)), 1.0);
  // Speeds too large for the curve (its handles overflow both ways) leave the first value, never NaN.
  const TVM::TemporalEase huge(1e308, 1.0 / 3.0);
  // 1e308 times a third of 1e6 s exceeds the range of a double, so one handle becomes plus and the
  // other minus infinity, and their sum would be NaN.
  const std::vector<TVM::AnyKeyframe> wild{Bezier(0, 0.0, huge, huge), Bezier(1e6, 10.0, huge, huge)};
  EXPECT_EQ(AsDouble(At(wild, 5e5)), 0.0);
  const std::vector<TVM::AnyKeyframe> wildColour{Bezier(0, TVM::PackedColor{0}, huge, huge), Bezier(1e6, TVM::PackedColor{0xFFFF}, huge, huge)};
  // Colours take the same fallback: a NaN must not reach the conversion to integer channels.
  EXPECT_EQ(At(wildColour, 5e5), TVM::AnyValue(TVM::PackedColor{0}));
}

TEST(KeyframeInterpolation, ValueKinds) {
  struct Row {
    const char* what;
    std::vector<TVM::AnyKeyframe> keys;
    double at;
    bool discrete;
    // Compared as a variant, so the type has to match as well as the value: an int32 key must not
    // come back as a double.
    TVM::AnyValue expected;
  };
  const TVM::BinaryData a("a", 1), b("b", 1);
  // Halves round away from zero: 1.5 gives 2, -1.5 gives -2 and 12.5 gives 13. Colours blend in
  // 16-bit channels, so halfway from 0 to FFFF is 32767.5, which becomes 8000 in hexadecimal.
  // Bools and binary data hold by their type, while an int32 holds only when the caller asks for
  // discrete values.
  const Row rows[] = {
      {"int32 rounds to nearest", {Key(0, int32_t{0}), Key(2, int32_t{3})}, 1, false, int32_t{2}},
      {"int32 negative rounds away from zero", {Key(0, int32_t{0}), Key(2, int32_t{-3})}, 1, false, int32_t{-2}},
      {"uint32", {Key(0, uint32_t{10}), Key(2, uint32_t{20})}, 0.5, false, uint32_t{13}},
      {"int64", {Key(0, int64_t{0}), Key(2, int64_t{1} << 40)}, 1, false, int64_t{1} << 39},
      {"popup choices hold", {Key(0, int32_t{0}), Key(2, int32_t{3})}, 1.9, true, int32_t{0}},
      {"bool holds", {Key(0, false), Key(2, true)}, 1.9, false, false},
      {"bool at its key", {Key(0, false), Key(2, true)}, 2, false, true},
      {"binary holds", {Key(0, a), Key(2, b)}, 1, false, a},
      {"colour per channel", {Key(0, TVM::PackedColor{0xFFFF000000000000}), Key(2, TVM::PackedColor{0xFFFFFFFF0000FFFF})}, 1, false,
       TVM::PackedColor{0xFFFF800000008000}},
      {"colour hold", {Key(0, TVM::PackedColor{1}, TVM::kInterpolation_Hold), Key(2, TVM::PackedColor{0xFFFF})}, 1, false, TVM::PackedColor{1}},
      {"point linear", {Key(0, TVM::Point{0, 0}), Key(2, TVM::Point{1, 0.5})}, 1, false, TVM::Point{0.5, 0.25}},
      {"point before the first key", {Key(1, TVM::Point{0.2, 0.3}), Key(2, TVM::Point{1, 0.5})}, 0, false, TVM::Point{0.2, 0.3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(At(r.keys, r.at, r.discrete), r.expected);
  }
}

TEST(KeyframeInterpolation, PointsFollowTheirSpatialPath) {
  TVM::AnyKeyframe from = Key(0, TVM::Point{0, 0}), to = Key(2, TVM::Point{1, 0});
  // Tangents are offsets from their own key's point, so the control points are (0,0), (0,1), (1,1)
  // and (1,0).
  from.outTangent = {0, 1}, to.inTangent = {0, 1};
  // Tangents of spatially linear keys do not bend the path.
  auto straight = std::get<TVM::Point>(At({from, to}, 1));
  EXPECT_NEAR(straight.x, 0.5, 1e-9);
  EXPECT_NEAR(straight.y, 0.0, 1e-9);
  from.spatialInterpolation = to.spatialInterpolation = TVM::kSpatialInterpolation_Bezier;
  // A symmetric arch: halfway in time is halfway along it, its top at u = 1/2.
  auto top = std::get<TVM::Point>(At({from, to}, 1));
  // At u = 1/2 the weights are 1, 3, 3 and 1 over 8: x is (3 + 1) / 8 = 0.5 and y is (3 + 3) / 8 =
  // 0.75.
  EXPECT_NEAR(top.x, 0.5, 1e-3);
  EXPECT_NEAR(top.y, 0.75, 1e-3);
  // Travelled at an even speed: a quarter of the time is a quarter of the arch's length, on its left half.
  auto quarter = std::get<TVM::Point>(At({from, to}, 0.5));
  // Bounds are enough here: they tell the left flank of the arch from the straight path, where y
  // would be 0.
  EXPECT_LT(quarter.x, 0.5);
  EXPECT_GT(quarter.y, 0.3);
  const auto end = std::get<TVM::Point>(At({from, to}, 2));
  // Compared exactly, since at a key's own time the stored point is expected and not one computed
  // along the path.
  EXPECT_EQ(end, (TVM::Point{1, 0}));
}

TEST(KeyframeInterpolation, RecordCarriesTheKeyInForce) {
  // The two eases differ, so a record that swapped them would be noticed.
  const TVM::TemporalEase in(1, 0.2), out(2, 0.4);
  const std::vector<TVM::AnyKeyframe> keys{Bezier(1, 0.0, in, out), Key(3, 10.0, TVM::kInterpolation_Hold)};
  const TVM::AnyKeyframe before = TVM::KeyframeRecordAt(keys, qelmediatypes::TickTime(0), false);
  // The record carries the time that was asked for, not the time of the key it was taken from,
  // which is 1 s here.
  EXPECT_EQ(before.time.GetTicks(), 0);
  EXPECT_EQ(before.interpolation, TVM::kInterpolation_Bezier) << "before the first key, the first key is in force";
  const TVM::AnyKeyframe between = TVM::KeyframeRecordAt(keys, qelmediatypes::TickTime(Sec(2)), false);
  EXPECT_EQ(between.time.GetTicks(), Sec(2));
  EXPECT_EQ(between.interpolation, TVM::kInterpolation_Bezier);
  // Between two keys the settings come from the left one; the hold of the key at 3 s does not
  // apply yet.
  EXPECT_EQ(between.outEase, out);
  EXPECT_EQ(TVM::KeyframeRecordAt(keys, qelmediatypes::TickTime(Sec(5)), false).interpolation, TVM::kInterpolation_Hold);
  // No keys at all is allowed and answers an empty value, so callers have to check for it before
  // reading a type.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(TVM::KeyframeRecordAt({}, qelmediatypes::TickTime(0), false).value));
}

TEST(KeyframeInterpolation, ParametersReadFromAFile) {
  // The process number in the name keeps test runs at the same time from overwriting each other's
  // file.
  const auto path = std::filesystem::temp_directory_path() / ("be-interp-" + std::to_string(::getpid()) + ".tdproj");
  // The stream is a temporary that closes at the end of this statement, so the whole text is on
  // disk before the project is loaded.
  std::ofstream(path, std::ios::binary) << R"(<tdproj version="1">
  <media id="m" path="/a.mov"><video frame="0 0 8 8" duration="10s"/></media>
  <masterclip id="c" media="m"/>
  <masterclip id="sc" sequence="s"/>
  <sequence id="s"><video><track><clip masterclip="c" start="0" end="5s">
    <component match="x">
      <param type="float" value="99"><key time="2s" value="10"/><key time="0" value="0"/><key time="2s" value="20"/></param>
      <param type="int32" kind="7" value="1"><key time="0" value="1"/><key time="2s" value="4"/></param>
      <param type="double" value="3" timeVarying="false"><key time="0" value="0"/><key time="2s" value="20"/></param>
      <param type="point" value="0.5,0.5"/>
    </component>
  </clip></track></video></sequence>
  <root><item masterclip="sc"/></root>
</tdproj>)";
  BE::IProjectRef p;
  ASSERT_EQ(BE::GetBackend()->LoadProject(qelcore::utility::UTF8ToUTF16(path.string()), {}, p), BE::kSuccess) << BE::LastLoadDiagnostic();
  std::filesystem::remove(path);
  // The root's single item is the master clip that wraps the sequence, and the clip with the
  // parameters is the first on its first video track.
  BE::ISequenceRef s = BE::MasterClipUtils::GetSequence(BE::IClipProjectItemRef(BE::IBinRef(p->GetRootItem())->GetItem(0))->GetMasterClip());
  BE::IComponentRef c = Chain(s->GetTrackGroup(BE::kMediaType_Video)->GetTrack(0)->GetTrackItems(BE::kTrackItemType_Clip).at(0))->GetComponent(0);
  const qelmediatypes::TickTime oneSecond(Sec(1));
  TVM::Keyframe<float> f;
  ASSERT_TRUE(BE::GetKeyframeRecordAt(c->GetParam(0), oneSecond, f));
  // Halfway between 0 and 20 is 10; had the earlier key at 2 s won, the answer would be 5.
  EXPECT_FLOAT_EQ(f.value, 10.0f) << "keys sorted, and of two at one time the later wins";
  TVM::Keyframe<int32_t> popup;
  ASSERT_TRUE(BE::GetKeyframeRecordAt(c->GetParam(1), qelmediatypes::TickTime(Sec(1.9)), popup));
  // Blending from 1 to 4 would give 3.85 at this time, rounded to 4, so a 1 shows that the value
  // was held.
  EXPECT_EQ(popup.value, 1) << "a popup holds its choice";
  TVM::Keyframe<double> constant;
  ASSERT_TRUE(BE::GetKeyframeRecordAt(c->GetParam(2), oneSecond, constant));
  // Its keys would give 10 at this time, but they are ignored.
  EXPECT_EQ(constant.value, 3.0) << "a parameter that is not time-varying answers its start value";
  TVM::PointKeyframe point;
  ASSERT_TRUE(BE::GetKeyframeRecordAt(c->GetParam(3), oneSecond, point));
  // Without keys the start value is answered, in a record stamped with the requested time.
  EXPECT_EQ(point.value, (TVM::Point{0.5, 0.5}));
  EXPECT_EQ(point.time, oneSecond);
  EXPECT_FALSE(BE::GetKeyframeRecordAt(c->GetParam(3), oneSecond, f)) << "a record of another type";
  // A null parameter is answered with false as well, so callers need not test the reference first.
  EXPECT_FALSE(BE::GetKeyframeRecordAt(BE::IParameterRef(), oneSecond, f));
}
