/*
 * Checks how a JSON text document becomes a TextParam. Each test hands a UTF-8 literal to Read,
 * which converts it to UTF-16 and parses it, then compares fields of the result or expects an
 * exception. Between them the tests fix the defaults, the choice between given runs and runs split
 * from a style sheet, the strictness about value types, and a limit on how far a sheet may expand.
 * The tests share no state.
 */
#include "graphics/TextParam.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "qelcore/utility/TextConversion.h"

namespace {

std::u16string U(const std::string& text) { return qelcore::utility::UTF8ToUTF16(text); }

TextParamDocument Read(const std::string& json) { return TextParamDocument::FromJSON(U(json)); }

TEST(TextParamDocument, EmptyParametersReadAsDefaults) {
  const TextParamDocument document = Read(R"({"mTextParam": {}})");
  EXPECT_EQ(document.mVersion, 0u);
  const TextParam& p = document.mTextParam;
  EXPECT_EQ(p.mWidth, 0);
  EXPECT_EQ(p.mHeight, 0);
  EXPECT_EQ(p.mAlignment, 0);
  EXPECT_EQ(p.mLeading, 0.0f);
  EXPECT_EQ(p.mTabWidth, 400.0f);
  EXPECT_EQ(p.mShadowOpacity, 100.0f);
  EXPECT_EQ(p.mShadowAngle, 135.0f);
  EXPECT_EQ(p.mShadowOffset, 10.0f);
  EXPECT_EQ(p.mShadowBlur, 0.0f);
  EXPECT_TRUE(p.mRuns.empty());
  EXPECT_TRUE(p.mDefaultRuns.empty());
  // A root without mTextParam is accepted as well and gives the same defaults as an empty one.
  EXPECT_EQ(Read("{}").mTextParam.mTabWidth, 400.0f);
}

TEST(TextParamDocument, ReadsEveryParameter) {
  // This document sits inside a SerializerWrappedObject, while the other tests pass the inner
  // object directly; both forms are read.
  const TextParam p = Read(R"({"SerializerWrappedObject": {"mVersion": 2, "mTextParam": {
      "mWidth": 1920, "mHeight": -5, "mAlignment": 2, "mLeading": 12, "mTabWidth": 20.5,
      "mIsVerticalText": true, "mShadowVisible": true, "mShadowColor": 65535, "mShadowOpacity": 1,
      "mShadowAngle": 2, "mShadowOffset": 3, "mShadowBlur": 4, "mIndic": true, "mRTL": true,
      "mLigatures": true, "mHindiDigits": true,
      "mTextRuns": [{"mText": "Hé", "mStyleParam": {"mFontName": "Sans", "mFontSize": 48, "mFillRed": 1,
                     "mStrokeVisible": false, "mTsumi": 0.5, "mFillOverStroke": true}}],
      "mDefaultRun": [{"mText": "x"}, {}]}}})")
                            .mTextParam;
  EXPECT_EQ(p.mWidth, 1920);
  EXPECT_EQ(p.mHeight, -5);
  EXPECT_EQ(p.mAlignment, 2);
  EXPECT_EQ(p.mLeading, 12.0f);
  EXPECT_EQ(p.mTabWidth, 20.5f);
  EXPECT_TRUE(p.mIsVerticalText && p.mShadowVisible && p.mIndic && p.mRTL && p.mLigatures && p.mHindiDigits);
  // 65535 is 0x0000FFFF: its two low bytes are full and fill the two middle components, leaving
  // the first and last at 0.
  EXPECT_EQ(p.mShadowColor, (KLX::Color{0, 255, 255, 0}));
  EXPECT_EQ(p.mShadowBlur, 4.0f);
  ASSERT_EQ(p.mRuns.size(), 1u);
  EXPECT_EQ(p.mRuns[0].mText, u"H\u00E9");
  const StyleRun& style = p.mRuns[0].mStyle;
  EXPECT_EQ(style.mFontName, u"Sans");
  EXPECT_EQ(style.mFontSize, 48.0f);
  EXPECT_EQ(style.mFillRed, 1.0f);
  // The style object has no mFillVisible key, and a missing key there reads as true.
  EXPECT_TRUE(style.mFillVisible);
  EXPECT_FALSE(style.mStrokeVisible);
  EXPECT_EQ(style.mTsumi, 0.5f);
  EXPECT_TRUE(style.mFillOverStroke);
  ASSERT_EQ(p.mDefaultRuns.size(), 2u);
  // An empty object in the array still counts as a run, with empty text.
  EXPECT_EQ(p.mDefaultRuns[1].mText, u"");
}

TEST(TextParamDocument, VisibleFlagsDifferBetweenMissingStyleAndMissingKeys) {
  const TextParam p = Read(R"({"mTextParam": {"mTextRuns": [{"mText": "a"}, {"mText": "b", "mStyleParam": {}}]}})")
                          .mTextParam;
  ASSERT_EQ(p.mRuns.size(), 2u);
  // Without mStyleParam both flags are false, but an empty mStyleParam makes them true, so the two
  // forms are not interchangeable.
  EXPECT_FALSE(p.mRuns[0].mStyle.mFillVisible);
  EXPECT_FALSE(p.mRuns[0].mStyle.mStrokeVisible);
  EXPECT_TRUE(p.mRuns[1].mStyle.mFillVisible);
  EXPECT_TRUE(p.mRuns[1].mStyle.mStrokeVisible);
}

TEST(TextParamDocument, StyleSheetGivesRunsOnlyWithoutTextRuns) {
  // Each pair in mParamValues is a character index and the value from there on: "a" at 0 gets size
  // 24, "b" at 1 gets 36.
  const std::string sheet =
      R"("mStyleSheet": {"mText": "ab", "mFontSize": {"mParamValues": [[0, 24], [1, 36]]}})";
  // The first round has no mTextRuns key, the second an empty array; both must fall back to the
  // sheet.
  for (const std::string& runs : {std::string(), std::string(R"("mTextRuns": [], )")}) {
    const TextParam p = Read(R"({"mTextParam": {)" + runs + sheet + "}}").mTextParam;
    ASSERT_EQ(p.mRuns.size(), 2u) << runs;
    EXPECT_EQ(p.mRuns[0].mText, u"a");
    EXPECT_EQ(p.mRuns[0].mStyle.mFontSize, 24.0f);
    EXPECT_EQ(p.mRuns[1].mText, u"b");
    EXPECT_EQ(p.mRuns[1].mStyle.mFontSize, 36.0f);
  }
  const TextParam kept = Read(R"({"mTextParam": {"mTextRuns": [{"mText": "z"}], )" + sheet + "}}").mTextParam;
  ASSERT_EQ(kept.mRuns.size(), 1u);
  EXPECT_EQ(kept.mRuns[0].mText, u"z");
}

TEST(TextParamDocument, AStyleSheetWithOnlyItsTextUsesTheDefaults) {
  const TextParam p = Read(R"({"mTextParam": {"mStyleSheet": {"mText": "Hi"}}})").mTextParam;
  // Both characters have the same style, yet they become two runs: the split is per character and
  // does not merge equal neighbours.
  ASSERT_EQ(p.mRuns.size(), 2u);
  const StyleRun& style = p.mRuns[1].mStyle;
  EXPECT_EQ(style.mFontName, u"");
  EXPECT_EQ(style.mFontSize, 100.0f);
  EXPECT_EQ(style.mFillRed, 0.0f);
  EXPECT_TRUE(style.mFillVisible);
  EXPECT_TRUE(style.mStrokeVisible);
  EXPECT_EQ(style.mStrokeWidth, 1.0f);
  EXPECT_TRUE(style.mFillOverStroke);
}

struct ErrorCase {
  // This becomes the test's name suffix, so gtest needs it unique and made of letters, digits and
  // underscores.
  const char* name;
  const char* json;
  bool notJSON;  // else a bad cast
};

class TextParamErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(TextParamErrors, Throw) {
  const ErrorCase& c = GetParam();
  if (c.notJSON) {
    // EXPECT_THROW cannot look at the message, hence the explicit try. ADD_FAILURE is needed
    // because a Read that returned normally would otherwise pass.
    try {
      Read(c.json);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "JSON not well-formed");
    }
  } else {
    EXPECT_THROW(Read(c.json), boost::bad_any_cast);
  }
}

// Syntax errors and a null wrapper give the runtime_error, although null is valid JSON; a value of
// the wrong type gives the bad cast. BadSheetBesideRuns shows that a sheet is type-checked even
// when given runs make it unnecessary.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextParamErrors,
    ::testing::Values(
        ErrorCase{"NotJSON", "{mTextParam", true}, ErrorCase{"Empty", "", true},
        ErrorCase{"NullWrapper", R"({"SerializerWrappedObject": null})", true},
        ErrorCase{"WidthAsDouble", R"({"mTextParam": {"mWidth": 1920.0}})", false},
        ErrorCase{"ShadowColourNegative", R"({"mTextParam": {"mShadowColor": -1}})", false},
        ErrorCase{"RunsNotAnArray", R"({"mTextParam": {"mTextRuns": {}}})", false},
        ErrorCase{"RunNotAnObject", R"({"mTextParam": {"mTextRuns": [1]}})", false},
        ErrorCase{"TextNotAString", R"({"mTextParam": {"mTextRuns": [{"mText": 1}]}})", false},
        ErrorCase{"FlagAsNumber", R"({"mTextParam": {"mRTL": 1}})", false},
        ErrorCase{"BadSheetBesideRuns",
                  R"({"mTextParam": {"mTextRuns": [{"mText": "a"}], "mStyleSheet": {"mFontSize": 3}}})", false},
        ErrorCase{"ShortSheetEntry",
                  R"({"mTextParam": {"mStyleSheet": {"mFontSize": {"mParamValues": [[0]]}}}})", false},
        ErrorCase{"RootNotAnObject", R"([1, 2])", false}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(TextParamDocument, NumbersAcceptIntegers) {
  EXPECT_EQ(Read(R"({"mTextParam": {"mLeading": 12}})").mTextParam.mLeading, 12.0f);
  EXPECT_EQ(Read(R"({"mTextParam": {"mLeading": -12}})").mTextParam.mLeading, -12.0f);
  // 4294967297 is 2^32 + 1. The width keeps the low 32 bits, which leaves 1, and no error is
  // raised.
  EXPECT_EQ(Read(R"({"mTextParam": {"mWidth": 4294967297}})").mTextParam.mWidth, 1);
}

TEST(TextParamDocument, RefusesASheetWhoseRunsWouldExceedTheBudget) {
  // Ten thousand characters, each of whose runs would carry a 20 000-unit font name.
  const std::string name(20000, 'F');
  const std::string text(10000, 't');
  const std::string json = R"({"mTextParam": {"mStyleSheet": {"mText": ")" + text +
                           R"(", "mFontName": {"mParamValues": [[0, ")" + name + R"("]]}}}})";
  // A text of some 30 000 characters would grow to 10 000 x 20 000 = 200 million units of font
  // name, so the split is refused.
  EXPECT_THROW(Read(json), std::length_error);
  // The same sheet beside given runs is read but never split.
  const std::string beside = R"({"mTextParam": {"mTextRuns": [{"mText": "a"}], "mStyleSheet": {"mText": ")" + text +
                             R"(", "mFontName": {"mParamValues": [[0, ")" + name + R"("]]}}}})";
  EXPECT_EQ(Read(beside).mTextParam.mRuns.size(), 1u);
}

TEST(TextParam, MoveAssignmentMovesTheRuns) {
  TextParam source = Read(R"({"mTextParam": {"mTextRuns": [{"mText": "a"}], "mWidth": 3}})").mTextParam;
  TextParam target;
  // Target is declared on its own line so that this runs the move assignment; initialising it from
  // source would run the move constructor instead.
  target = std::move(source);
  EXPECT_EQ(target.mRuns.size(), 1u);
  EXPECT_EQ(target.mWidth, 3);
}

}  // namespace
