/*
 * Tests text styling kept as one map per property, from a position to the value that holds from
 * there up to the next key. The first key's value also holds below it, and an empty map means the
 * property is unset. AssignRange edits such maps, while ValueAt and UniformValue read them, and
 * the sheet's setters, getters and text runs deal in the same ranges, whose end is exclusive. The
 * sheet also converts colours to packed integers, with red in the low byte, and loads its maps
 * from JSON.
 */
#include "graphics/StyleSheet.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "qelcore/serialization/JSON.h"

namespace {

using FloatMap = RunMap<float>;

TEST(StyleSheetAssign, EdgeCases) {
  FloatMap map;
  // The first value put into an empty map covers every position, so it is stored at 0 and the
  // range is ignored.
  StyleSheet::AssignRange(map, 12.0f, {5, 9});
  EXPECT_EQ(map, (FloatMap{{0, 12.0f}}));

  map = {{0, 10.0f}};
  // The entry at 4 is there to bring 10 back after the range; without it 20 would run on to the
  // end.
  StyleSheet::AssignRange(map, 20.0f, {2, 4});
  EXPECT_EQ(map, (FloatMap{{0, 10.0f}, {2, 20.0f}, {4, 10.0f}}));
  // The entry at 4 goes, but the one at 2 stays although it repeats the value before it. Equal
  // neighbours are therefore possible, and code must compare values, not count entries.
  StyleSheet::AssignRange(map, 10.0f, {2, 4});
  EXPECT_EQ(map, (FloatMap{{0, 10.0f}, {2, 10.0f}}));
}

TEST(StyleSheetAssign, KeepsValuesBelowTheStartWhenNoKeyLiesThere) {
  // Positions below 10 read 1 through the first key. A new first key at 2 would change them to 2,
  // so the old value has to be kept on both sides of the range.
  FloatMap map{{10, 1.0f}};
  StyleSheet::AssignRange(map, 2.0f, {2, 5});
  for (int p : {-3, 0, 1}) EXPECT_EQ(*StyleSheet::ValueAt(map, p), 1.0f) << p;
  for (int p : {2, 4}) EXPECT_EQ(*StyleSheet::ValueAt(map, p), 2.0f) << p;
  for (int p : {5, 9, 10, 50}) EXPECT_EQ(*StyleSheet::ValueAt(map, p), 1.0f) << p;
}

// Positions below 0 are no character positions, and a value that stays in
// effect below the start needs no entry of its own: a range that starts at the
// first key adds nothing below it.
TEST(StyleSheetAssign, AddsNoEntryBelowTheStartWhereNothingChanges) {
  struct Case {
    FloatMap before;
    float value;
    StyleRange range;
    FloatMap after;
  };
  // In the last case the entry at 2, one below the start, is needed: with 3 as the first key,
  // positions 0 to 2 would read 20. The case that starts at 0 with its first key at 5 has no
  // position below it and so gets no entry at -1. Assigning the value already held, as from 3 to
  // 5, adds no end entry either.
  const Case cases[] = {
      {{{0, 10.0f}}, 20.0f, {0, 4}, {{0, 20.0f}, {4, 10.0f}}},
      {{{0, 10.0f}}, 10.0f, {0, 4}, {{0, 10.0f}}},
      {{{0, 10.0f}, {2, 20.0f}}, 30.0f, {0, 2}, {{0, 30.0f}, {2, 20.0f}}},
      {{{3, 10.0f}}, 10.0f, {3, 5}, {{3, 10.0f}}},
      {{{5, 10.0f}}, 20.0f, {0, 3}, {{0, 20.0f}, {3, 10.0f}, {5, 10.0f}}},
      // Positions 0 to 2 held 10 through the first key and keep it.
      {{{3, 10.0f}}, 20.0f, {3, 5}, {{2, 10.0f}, {3, 20.0f}, {5, 10.0f}}},
  };
  for (const Case& c : cases) {
    FloatMap map = c.before;
    StyleSheet::AssignRange(map, c.value, c.range);
    EXPECT_EQ(map, c.after) << c.range.start << " " << c.range.end;
  }
  // Every entry lies inside the range, and the value already held at the start
  // is the one assigned: one entry is left, and every position holds the value.
  FloatMap map{{2, 10.0f}, {3, 20.0f}, {4, 10.0f}};
  StyleSheet::AssignRange(map, 10.0f, {1, 5});
  // The key of the remaining entry is left open, since a lone entry gives its value to all
  // positions wherever it lies.
  ASSERT_EQ(map.size(), 1u);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(*StyleSheet::ValueAt(map, p), 10.0f) << p;
}

TEST(StyleSheetValueAt, FollowsTheSteps) {
  const FloatMap map{{0, 1.0f}, {3, 2.0f}};
  EXPECT_EQ(*StyleSheet::ValueAt(map, 5), 2.0f);
  EXPECT_EQ(*StyleSheet::ValueAt(map, 1), 1.0f);
  // Position 1 lies below the only key and still gets its value; a null pointer is the answer for
  // an empty map.
  EXPECT_EQ(*StyleSheet::ValueAt(FloatMap{{3, 2.0f}}, 1), 2.0f);
  EXPECT_EQ(StyleSheet::ValueAt(FloatMap{}, 1), nullptr);
}

TEST(StyleSheetUniform, ComparesValuesNotEntries) {
  // The last argument is returned for mixed values, and below also for an empty range and an empty
  // map. Two entries that both hold 10 count as uniform, and a range from 2 to 4 does not see the
  // value that ended at 2.
  EXPECT_EQ(StyleSheet::UniformValue(FloatMap{{0, 1.0f}, {2, 2.0f}}, {0, 4}, -1.0f), -1.0f);
  EXPECT_EQ(StyleSheet::UniformValue(FloatMap{{0, 1.0f}}, {0, 4}, -1.0f), 1.0f);
  EXPECT_EQ(StyleSheet::UniformValue(FloatMap{{0, 1.0f}}, {4, 4}, -1.0f), -1.0f);
  EXPECT_EQ(StyleSheet::UniformValue(FloatMap{}, {0, 4}, -1.0f), -1.0f);
  EXPECT_EQ(StyleSheet::UniformValue(FloatMap{{0, 10.0f}, {2, 10.0f}}, {0, 4}, -1.0f), 10.0f);
  EXPECT_EQ(StyleSheet::UniformValue(FloatMap{{0, 1.0f}, {2, 2.0f}}, {2, 4}, -1.0f), 2.0f);
  // A range over the whole position space is answered from the entries alone.
  EXPECT_EQ(StyleSheet::UniformValue(FloatMap{{0, 1.0f}}, {INT32_MIN, INT32_MAX}, -1.0f), 1.0f);
}

// Random edits, some of them starting below 0, against a plain array of the
// values at the character positions 0 to 71 (positions below 0 are none).
TEST(StyleSheetAssign, AgreesWithAPlainArrayModel) {
  // A fixed seed gives the same edits on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    FloatMap map;
    // Position p is kept at index p + 8, so the 80 slots stand for -8 to 71.
    std::vector<float> model(80, 0.0f);
    bool empty = true;
    for (int step = 0; step < 30; ++step) {
      const int start = static_cast<int>(random() % 72) - 8;
      const int end = start + 1 + static_cast<int>(random() % 20);
      // With just four different values, neighbouring ranges often meet with equal ones, which
      // exercises the merging of entries.
      const float value = static_cast<float>(random() % 4);
      StyleSheet::AssignRange(map, value, {start, end});
      if (empty) {
        // This mirrors the rule that the first assignment to an empty map reaches every position,
        // not just its range.
        std::fill(model.begin(), model.end(), value);
        empty = false;
      } else {
        for (int p = std::max(start, -8); p < std::min(end, 72); ++p) model[p + 8] = value;
      }
      for (int p = 0; p < 72; ++p) ASSERT_EQ(*StyleSheet::ValueAt(map, p), model[p + 8]) << round << " " << p;
      const int a = std::max(static_cast<int>(random() % 80) - 8, 0);
      const int b = a + static_cast<int>(random() % 10);
      // An empty range, a == b, is not uniform, so the fallback -1 is expected for it.
      bool uniform = a < b;
      for (int p = a; p < b && p < 72; ++p) uniform = uniform && model[p + 8] == model[a + 8];
      // Ranges that run past 72 are skipped because the model holds no values there.
      if (b <= 72) {
        ASSERT_EQ(StyleSheet::UniformValue(map, {a, b}, -1.0f), uniform ? model[a + 8] : -1.0f);
      }
    }
  }
}

TEST(StyleSheetGetters, ColoursKeepTheCallersColourOverMixedRanges) {
  StyleSheet sheet;
  sheet.SetFillColor(KLX::Color{1, 2, 3, 0}, {0, 1});
  sheet.SetFillColor(KLX::Color{9, 9, 9, 0}, {1, 2});
  KLX::Color color{7, 7, 7, 0};
  // The two positions differ, so the colour passed in must stay as it was; the next range covers
  // one position and overwrites it.
  sheet.GetFillColor({0, 2}, color);
  EXPECT_EQ(color, (KLX::Color{7, 7, 7, 0}));
  sheet.GetFillColor({1, 2}, color);
  EXPECT_EQ(color, (KLX::Color{9, 9, 9, 0}));
  // These properties were never set, so the getters answer with fixed defaults.
  EXPECT_EQ(sheet.GetFontSize({0, 3}), 100.0f);
  EXPECT_EQ(sheet.GetShadowOpacity({0, 3}), 100.0f);
  EXPECT_FALSE(sheet.GetStrokeVisible({0, 3}));
}

TEST(StyleSheetRuns, StyleAtAndRunsPerCodeUnit) {
  StyleSheet sheet;
  sheet.SetText(u"Hi");
  // With no entries at all, StyleAt reports the stroke as visible, although GetStrokeVisible on an
  // unset sheet returns false.
  const StyleRun bare = sheet.StyleAt(0);
  EXPECT_TRUE(bare.mFillVisible);
  EXPECT_TRUE(bare.mStrokeVisible);
  sheet.SetFillColor(KLX::Color{255, 0, 51, 0}, {0, 2});
  sheet.SetFontName(u"Serif", {0, 2});
  sheet.SetFontName(u"Mono", {1, 2});
  // The two code units give two runs. The second font call replaced just position 1, and the
  // channels are scaled to 0 to 1: 51 / 255 is 0.2.
  const std::vector<TextRun> runs = sheet.GetTextRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].mText, u"H");
  EXPECT_EQ(runs[1].mText, u"i");
  EXPECT_EQ(runs[0].mStyle.mFontName, u"Serif");
  EXPECT_EQ(runs[1].mStyle.mFontName, u"Mono");
  EXPECT_EQ(runs[0].mStyle.mFillRed, 1.0f);
  EXPECT_EQ(runs[0].mStyle.mFillBlue, 0.2f);
  for (std::int32_t i = 0; i < 2; ++i) EXPECT_EQ(runs[i].mStyle, sheet.StyleAt(i));
}

TEST(StyleSheetRuns, SetTextRunsPacksChannels) {
  TextRun run;
  run.mText = u"a";
  run.mStyle.mFillRed = 1.0f;
  run.mStyle.mFillGreen = 0.5f;
  run.mStyle.mFillBlue = 0.0f;
  run.mStyle.mStrokeRed = std::numeric_limits<float>::quiet_NaN();
  run.mStyle.mStrokeGreen = 1e30f;
  run.mStyle.mStrokeBlue = -0.5f;
  StyleSheet sheet;
  sheet.SetTextRuns({run, run});
  EXPECT_EQ(sheet.GetText(), u"aa");
  // 0.5 * 255 is 127.5, cut to 127 or 0x7F, and sits in the second byte above the red 0xFF.
  EXPECT_EQ(sheet.mFillColor.begin()->second, 0x00007FFFu);
  // Channels outside the integers pack as 0; small negative ones wrap.
  EXPECT_EQ(sheet.mStrokeColor.begin()->second, 0x00810000u);
}

TEST(StyleSheetRuns, ResetAndDefaults) {
  StyleSheet sheet;
  sheet.SetFontSize(10.0f, {0, 1});
  sheet.SetFontSize(20.0f, {1, 2});
  sheet.SetShadowBlur(3.0f, {0, 1});
  sheet.SetShadowBlur(4.0f, {1, 2});
  // This copy shows that neither the reset nor the defaults below touch the shadow blur. Font
  // size, by contrast, collapses to its first value at 0, and a property without entries stays
  // empty.
  const RunMap<float> shadowBlur = sheet.mShadowBlur;
  sheet.ResetToFirstRun();
  EXPECT_EQ(sheet.mFontSize, (RunMap<float>{{0, 10.0f}}));
  EXPECT_EQ(sheet.mShadowBlur, shadowBlur);
  EXPECT_TRUE(sheet.mFontName.empty());
  sheet.SetDefaults();
  EXPECT_EQ(sheet.mFontSize, (RunMap<float>{{0, 40.0f}}));
  EXPECT_EQ(sheet.mFillColor, (RunMap<std::uint32_t>{{0, 0xFFFFFFu}}));
  EXPECT_EQ(sheet.mStrokeWidth, (RunMap<float>{{0, 0.0f}}));
  EXPECT_EQ(sheet.mFontName, (RunMap<std::u16string>{{0, u""}}));
  EXPECT_EQ(sheet.mShadowBlur, shadowBlur);
  // The source returns true to say it supplied a name; without one the default name is empty. It
  // is shared by all sheets, so it is cleared again below.
  StyleSheet::SetDefaultFontNameSource([](std::u16string& name) {
    name = u"Sans";
    return true;
  });
  sheet.SetDefaults();
  StyleSheet::SetDefaultFontNameSource({});
  EXPECT_EQ(sheet.mFontName, (RunMap<std::u16string>{{0, u"Sans"}}));
}

StyleSheet FromText(const char* json) {
  const auto root = qelcore::serialization::JSONParseUTF8(json);
  EXPECT_TRUE(root) << json;
  return StyleSheet::FromJSONObject(*root);
}

TEST(StyleSheetJSON, ReadsParamValues) {
  // Each pair is a position and a value. For a repeated position the first pair wins, 24 over 36,
  // and elements after the second are ignored. 4294967298 is 2^32 + 2 and keeps its low bits, 2,
  // while -1 is kept. The colour 0xFF0000 is stored as 0xFF because red moves to the low byte. An
  // empty list, a missing list and null all leave the map empty.
  const StyleSheet sheet = FromText(R"({"mText": "abc",
      "mFontSize": {"mParamValues": [[0, 24], [0, 36], [5, 48.5]]},
      "mFillColor": {"mParamValues": [[1, 16711680, "extra"]]},
      "mFontName": {"mParamValues": [[-1, "A"], [4294967298, "B"]]},
      "mFillVisible": {"mParamValues": []}, "mStrokeVisible": {}, "mKerning": null})");
  EXPECT_EQ(sheet.GetText(), u"abc");
  EXPECT_EQ(sheet.mFontSize, (RunMap<float>{{0, 24.0f}, {5, 48.5f}}));
  EXPECT_EQ(sheet.mFillColor, (RunMap<std::uint32_t>{{1, 0xFFu}}));
  EXPECT_EQ(sheet.mFontName, (RunMap<std::u16string>{{-1, u"A"}, {2, u"B"}}));
  EXPECT_TRUE(sheet.mFillVisible.empty());
  EXPECT_TRUE(sheet.mStrokeVisible.empty());
  EXPECT_TRUE(sheet.mKerning.empty());
  EXPECT_TRUE(sheet.mShadowOpacity.empty());
}

TEST(StyleSheetJSON, WrongShapesAreBadCasts) {
  // A pair that is too short fails with the same exception as a wrong type. Positions must be
  // integers, so 0.5 is refused, and a flag does not accept 1 for true.
  for (const char* json : {R"({"mFontSize": 3})", R"({"mFontSize": {"mParamValues": {}}})",
                           R"({"mFontSize": {"mParamValues": [5]}})", R"({"mFontSize": {"mParamValues": [[]]}})",
                           R"({"mFontSize": {"mParamValues": [[0]]}})", R"({"mFontSize": {"mParamValues": [[0.5, 1]]}})",
                           R"({"mFontSize": {"mParamValues": [[0, "x"]]}})",
                           R"({"mFillColor": {"mParamValues": [[0, 1.5]]}})",
                           R"({"mFillVisible": {"mParamValues": [[0, 1]]}})",
                           R"({"mFontName": {"mParamValues": [[0, 1]]}})", R"({"mText": 5})", R"([])"}) {
    EXPECT_THROW(FromText(json), boost::bad_any_cast) << json;
  }
}

TEST(StyleSheet, CopyAssignmentCopiesEverything) {
  StyleSheet a;
  a.SetText(u"x");
  a.SetTsumi(2.0f, {0, 1});
  StyleSheet b;
  // The target starts out unset, so both the text and the map compared below must come from the
  // assignment.
  b = a;
  EXPECT_EQ(b.GetText(), u"x");
  EXPECT_EQ(b.mTsumi, a.mTsumi);
}

}  // namespace
