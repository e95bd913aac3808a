/*
 * Checks that JSON text and its tree of values turn into each other without losing number types,
 * nulls or characters, and that bad input is refused. Parsing gives a pointer to a boost::any: a
 * null pointer means the text was rejected, while a pointer to an empty any is a JSON null. Tests
 * therefore check the pointer or the held type before a cast where either is in question. Writing
 * goes the other way and reports trees it cannot write by throwing. The last test covers the
 * conversion between UTF-8 and UTF-16.
 */
#include "qelcore/serialization/JSON.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "qelcore/utility/UnicodeConversion.h"

namespace serialization = qelcore::serialization;
using serialization::JSONArray;
using serialization::JSONObject;
using serialization::JSONParseUTF8;
using serialization::JSONValuePtr;

namespace {

// The C++ type a parsed number must hold: std::uint64_t, std::int64_t or double.
enum class Kind { Unsigned, Signed, Double };

struct NumberCase {
  const char* text;
  Kind kind;
  // Held as a double for each kind, so close integers can look alike: 18446744073709551615 rounds
  // to the same double as 18446744073709551616. For those two the type check tells the cases
  // apart.
  double value;
};

class NumberKinds : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberKinds, KeepIntegersApartFromDoubles) {
  const NumberCase& c = GetParam();
  const JSONValuePtr value = JSONParseUTF8(c.text);
  ASSERT_TRUE(value) << c.text;
  // any_cast wants the exact held type and throws on another, so the type is asserted before each
  // cast.
  switch (c.kind) {
    case Kind::Unsigned:
      ASSERT_EQ(value->type(), typeid(std::uint64_t)) << c.text;
      EXPECT_EQ(static_cast<double>(boost::any_cast<std::uint64_t>(*value)), c.value);
      break;
    case Kind::Signed:
      ASSERT_EQ(value->type(), typeid(std::int64_t)) << c.text;
      EXPECT_EQ(static_cast<double>(boost::any_cast<std::int64_t>(*value)), c.value);
      break;
    case Kind::Double:
      ASSERT_EQ(value->type(), typeid(double)) << c.text;
      EXPECT_EQ(boost::any_cast<double>(*value), c.value);
      break;
  }
}

// A minus sign makes an integer signed, even for -0, and one without it is unsigned. A fraction or
// an exponent makes a double, even when the value is whole. The long numbers sit on the edges: the
// largest std::uint64_t, the next one up, which falls back to double, and the smallest
// std::int64_t.
INSTANTIATE_TEST_SUITE_P(
    Parse, NumberKinds,
    ::testing::Values(NumberCase{"16711680", Kind::Unsigned, 16711680.0}, NumberCase{"0", Kind::Unsigned, 0.0},
                      NumberCase{"-5", Kind::Signed, -5.0}, NumberCase{"-0", Kind::Signed, 0.0},
                      NumberCase{"2.0", Kind::Double, 2.0}, NumberCase{"1e2", Kind::Double, 100.0},
                      NumberCase{"18446744073709551615", Kind::Unsigned, 18446744073709551615.0},
                      NumberCase{"18446744073709551616", Kind::Double, 18446744073709551616.0},
                      NumberCase{"-9223372036854775808", Kind::Signed, -9223372036854775808.0}));

// Besides broken syntax the list holds a leading zero, text after the value, a number too large
// for a double, an escaped lone surrogate and a byte that cannot occur in UTF-8.
TEST(JSONParse, RejectsWhatIsNotJSON) {
  for (const char* text : {"", " ", "{", "{\"a\":1,}", "[1 2]", "NaN", "01", "{\"a\":1} x", "'a'", "1e400",
                           "\"\\ud800\"", "\"\xff\""}) {
    EXPECT_FALSE(JSONParseUTF8(text)) << text;
  }
}

TEST(JSONParse, NullIsAnEmptyValue) {
  const JSONValuePtr root = JSONParseUTF8("null");
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->empty());
  const JSONValuePtr object = JSONParseUTF8("{\"a\": null}");
  const JSONValuePtr member = serialization::GetVariantInObject(boost::any_cast<const JSONObject&>(*object), "a");
  ASSERT_TRUE(member);
  EXPECT_TRUE(member->empty());
  // A member whose value is null still counts as present.
  EXPECT_TRUE(serialization::ObjectHasProperty(boost::any_cast<const JSONObject&>(*object), "a", false));
}

// The limit itself is allowed and one level more is refused.
TEST(JSONParse, BoundsNestingDepth) {
  const std::size_t limit = serialization::kMaxJSONNestingDepth;
  const std::string atLimit = std::string(limit, '[') + std::string(limit, ']');
  EXPECT_TRUE(JSONParseUTF8(atLimit));
  const std::string beyond = std::string(limit + 1, '[') + std::string(limit + 1, ']');
  EXPECT_FALSE(JSONParseUTF8(beyond));
  // Far deeper text fails quickly and without exhausting the stack.
  const std::string deep(1 << 20, '[');
  EXPECT_FALSE(JSONParseUTF8(deep));
  // Objects get their own deep text because the array cases do not exercise them. Nothing closes
  // the brackets in either text, so both are invalid anyway; what matters is that the parser
  // returns.
  const std::string deepObjects = [] {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "{\"a\":";
    return text;
  }();
  EXPECT_FALSE(JSONParseUTF8(deepObjects));
}

TEST(JSONParse, KeepsTheFirstOfDuplicateKeys) {
  const JSONValuePtr root = JSONParseUTF8("{\"a\":1,\"a\":2}");
  const JSONObject& object = boost::any_cast<const JSONObject&>(*root);
  EXPECT_EQ(boost::any_cast<std::uint64_t>(*serialization::GetVariantInObject(object, "a")), 1u);
}

TEST(JSONParse, TurnsUnpairedSurrogatesIntoReplacementCharacters) {
  // A lone high surrogate must not swallow the character after it.
  std::u16string text = u"{\"a\":\"";
  // Appended as a code unit because a string literal may not spell a surrogate as a universal
  // character name. Unlike the escaped form, which is rejected, a raw lone surrogate in UTF-16
  // text is replaced by U+FFFD, the bytes EF BF BD, and the x after it survives.
  text.push_back(char16_t(0xD800));
  text += u"x\"}";
  const JSONValuePtr root = serialization::JSONParse(text);
  ASSERT_TRUE(root);
  const JSONObject& object = boost::any_cast<const JSONObject&>(*root);
  EXPECT_EQ(boost::any_cast<const std::string&>(*serialization::GetVariantInObject(object, "a")), "\xEF\xBF\xBDx");
}

TEST(JSONParse, KeepsEmbeddedZeros) {
  const JSONValuePtr root = JSONParseUTF8("\"a\\u0000b\"");
  ASSERT_TRUE(root);
  // The length is given because a string built from the bare literal would end at the zero.
  EXPECT_EQ(boost::any_cast<const std::string&>(*root), std::string("a\0b", 3));
  EXPECT_EQ(qelcore::utility::UTF8to16(std::string("a\0b", 3), nullptr, nullptr), std::u16string(u"a\0b", 3));
}

TEST(JSONWrite, RoundTripsATree) {
  JSONValuePtr root = serialization::MakeJSONObject();
  serialization::AddToObject(*root, "u", serialization::MakeJSONValue(std::uint64_t(16711680)));
  serialization::AddToObject(*root, "i", serialization::MakeJSONValue(std::int64_t(-3)));
  // The float is widened to a double before it is written. Narrowing the parsed double must give
  // 0.1f again, so the writer has to keep enough digits.
  serialization::AddToObject(*root, "d", serialization::MakeJSONValue(static_cast<double>(0.1f)));
  serialization::AddToObject(*root, "b", serialization::MakeJSONValue(true));
  serialization::AddToObject(*root, "s", serialization::MakeJSONValue(std::string("h\xC3\xA9\"")));
  serialization::AddToObject(*root, "n", serialization::MakeJSONNull());
  JSONArray array;
  array.push_back(serialization::MakeJSONValue(std::uint64_t(1)));
  serialization::AddToObject(*root, "a", serialization::MakeJSONValue(array));

  const JSONValuePtr again = serialization::JSONParse(serialization::GetJSONString(root, false));
  ASSERT_TRUE(again);
  const JSONObject& object = boost::any_cast<const JSONObject&>(*again);
  EXPECT_EQ(boost::any_cast<std::uint64_t>(*object.at("u")), 16711680u);
  EXPECT_EQ(boost::any_cast<std::int64_t>(*object.at("i")), -3);
  EXPECT_EQ(static_cast<float>(boost::any_cast<double>(*object.at("d"))), 0.1f);
  EXPECT_TRUE(boost::any_cast<bool>(*object.at("b")));
  EXPECT_EQ(boost::any_cast<const std::string&>(*object.at("s")), "h\xC3\xA9\"");
  EXPECT_TRUE(object.at("n")->empty());
  EXPECT_EQ(boost::any_cast<const JSONArray&>(*object.at("a")).size(), 1u);
  // Writing the parsed tree again must give the same text, which also covers key order and number
  // format.
  EXPECT_EQ(serialization::GetJSONStringUTF8(*again, false), serialization::GetJSONStringUTF8(*root, false));
}

// JSON has no spelling for these values, and the parser rejects NaN, so writing null keeps the
// output readable.
TEST(JSONWrite, WritesNonFiniteNumbersAsNull) {
  EXPECT_EQ(serialization::GetJSONStringUTF8(boost::any(std::numeric_limits<double>::quiet_NaN())), "null");
  EXPECT_EQ(serialization::GetJSONStringUTF8(boost::any(std::numeric_limits<double>::infinity())), "null");
}

// A plain 3 is an int, which is not a type the writer accepts, so callers must choose
// std::uint64_t or std::int64_t themselves. Adding a member to something that is not an object
// throws as well.
TEST(JSONWrite, RefusesUnknownHeldTypes) {
  EXPECT_THROW(serialization::GetJSONStringUTF8(boost::any(3)), boost::bad_any_cast);
  boost::any notAnObject(std::uint64_t(1));
  EXPECT_THROW(serialization::AddToObject(notAnObject, "a", serialization::MakeJSONNull()), boost::bad_any_cast);
}

TEST(JSONWrite, RefusesTreesTooDeepToWrite) {
  JSONValuePtr value = serialization::MakeJSONValue(JSONArray());
  // Starting from one empty array, the loop wraps it limit + 1 times, which makes limit + 2
  // levels.
  for (std::size_t i = 0; i < serialization::kMaxJSONNestingDepth + 1; ++i) {
    JSONArray outer;
    outer.push_back(value);
    value = serialization::MakeJSONValue(outer);
  }
  EXPECT_THROW(serialization::GetJSONString(value), std::length_error);
}

TEST(UnicodeConversion, CountsReplacements) {
  // Starts at -1 so that a count the conversion never sets would be noticed.
  int errors = -1;
  std::size_t units = 0;
  EXPECT_EQ(qelcore::utility::UTF8to16("a\xFF\xEF\xBF\xBD", &errors, &units), std::u16string(u"a\uFFFD\uFFFD"));
  // The output has two U+FFFD but only one error: the FF byte was replaced, while the other was
  // already a valid character in the input.
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(units, 3u);
  std::u16string lone = u"a";
  lone.push_back(char16_t(0xDC00));
  std::size_t bytes = 0;
  EXPECT_EQ(qelcore::utility::UTF16to8(lone, &errors, &bytes), "a\xEF\xBF\xBD");
  // The same variable still held 1, so a result of 1 shows that the count is set afresh and not
  // added up. The four bytes are one for the a and three for U+FFFD.
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(bytes, 4u);
}

}  // namespace
