/*
 * Checks the text foundations other code builds on: identifiers parsed from text, conversion
 * between UTF-8 and UTF-16, and strings that share storage. Bad input is as important here as good
 * input. The identifier parser reports failure through an empty result or an exception, depending
 * on the entry point, while the converters carry on and put a replacement character in the output.
 */
#include <gtest/gtest.h>

#include "qelcore/Guid.h"
#include "qelcore/ImmutableString.h"
#include "qelcore/utility/TextConversion.h"

namespace {

TEST(Guid, ParsesAnyLetterCaseToTheSameBytes) {
  const auto upper = qelcore::Guid::Parse("5F697403-F2D5-11D5-ABC4-BD5F5F1E5C80");
  const auto lower = qelcore::Guid::Parse("5f697403-f2d5-11d5-abc4-bd5f5f1e5c80");
  // Braces are accepted as a pair around the text; the list of refused texts below holds one with
  // the opening brace alone.
  const auto mixed = qelcore::Guid::Parse("{5f697403-F2D5-11d5-AbC4-bd5F5f1E5C80}");
  ASSERT_TRUE(upper && lower && mixed);
  EXPECT_EQ(*upper, *lower);
  EXPECT_EQ(*upper, *mixed);
  EXPECT_EQ(upper->data1, 0x5F697403u);
  EXPECT_EQ(upper->data2, 0xF2D5);
  EXPECT_EQ(upper->data3, 0x11D5);
  EXPECT_EQ(upper->data4[0], 0xAB);
  EXPECT_EQ(upper->ToString(), "5F697403-F2D5-11D5-ABC4-BD5F5F1E5C80");
}

TEST(Guid, RefusesMalformedTexts) {
  // Two of these have the right length of 36, so a length check would not catch them: one has its
  // hyphens in the wrong places, one ends in a space instead of a digit.
  for (const char* bad : {"", "5F697403-F2D5-11D5-ABC4-BD5F5F1E5C8", "5F697403-F2D5-11D5-ABC4-BD5F5F1E5C800",
                          "5F697403F2D5-11D5-ABC4-BD5F5F1E5C80-", "5F69740G-F2D5-11D5-ABC4-BD5F5F1E5C80",
                          "{5F697403-F2D5-11D5-ABC4-BD5F5F1E5C80", "5F697403-F2D5-11D5-ABC4-BD5F5F1E5C8 "})
    EXPECT_FALSE(qelcore::Guid::Parse(bad)) << bad;
  EXPECT_THROW(qelcore::Guid::FromString("nope"), std::invalid_argument);
}

TEST(TextConversion, RoundTripsAndReplacesBadInput) {
  const std::u16string text = u"Can\u2019t \U0001F600 \u00E9";
  EXPECT_EQ(qelcore::utility::UTF8ToUTF16(qelcore::utility::UTF16ToUTF8(text)), text);
  // Each bad sequence becomes replacement characters, never a stray surrogate.
  for (const std::string bad : {"\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    // The inputs are a byte that UTF-8 does not use, a cut-off sequence, an overlong form, an
    // encoded surrogate and a code point above U+10FFFF.
    const std::u16string out = qelcore::utility::UTF8ToUTF16(bad);
    EXPECT_NE(out.find(u'\uFFFD'), std::u16string::npos) << bad.size();
    for (char16_t ch : out) EXPECT_FALSE(ch >= 0xD800 && ch <= 0xDFFF) << "surrogate out of bad input";
  }
  // A low surrogate with no high one before it, and a high one at the very end; each becomes
  // U+FFFD, the bytes EF BF BD.
  const char16_t lone[] = {u'x', 0xDC00, u'y', 0xD800, 0};
  EXPECT_EQ(qelcore::utility::UTF16ToUTF8(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

TEST(ImmutableString, SameTextSharesOneStorage) {
  const qelcore::ImmutableString a(std::string_view("WQ.ZeroPoint"));
  const qelcore::ImmutableString b(std::u16string_view(u"WQ.ZeroPoint"));
  const qelcore::ImmutableString c = qelcore::ImmutableString::Static("WQ.ZeroPoint");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  // Equal addresses show that the text is stored once, whichever way the string was made.
  EXPECT_EQ(&a.Get(), &c.Get());
  EXPECT_NE(a, qelcore::ImmutableString(std::string_view("WQ.Zeropoint")));
  EXPECT_TRUE(qelcore::ImmutableString().IsEmpty());
}

}  // namespace
