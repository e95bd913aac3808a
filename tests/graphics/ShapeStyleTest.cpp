/*
 * Checks how a shape style moves between its object, its JSON text and its blob, which is an
 * 8-byte little-endian byte count followed by that text in UTF-16. FromJSON reports trouble by
 * throwing: runtime_error when the text yields no value, bad_any_cast when a value has the wrong
 * type. FromBlob catches such failures and answers with the most recently used style, or with
 * Fallback() while no holder for it is installed. The holder is global state, so a test that
 * installs one must remove it again.
 */
#include "graphics/ShapeStyle.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qelcore/utility/TextConversion.h"

using KLX::Color;
using KLX::ShapeStyle;

namespace {

std::u16string U(const std::string& text) { return qelcore::utility::UTF8ToUTF16(text); }

// The declared byte count is separate from the text, so a case can state a length that does not
// match. Both count and code units are written low byte first.
std::vector<std::uint8_t> BlobOf(const std::u16string& text, std::uint64_t declared) {
  std::vector<std::uint8_t> blob(8 + text.size() * 2);
  for (int i = 0; i < 8; ++i) blob[i] = static_cast<std::uint8_t>(declared >> (8 * i));
  for (std::size_t i = 0; i < text.size(); ++i) {
    blob[8 + 2 * i] = static_cast<std::uint8_t>(text[i]);
    blob[9 + 2 * i] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  return blob;
}

// The colour getters fill an out parameter; passing the getter as a member pointer lets a check
// stay one expression.
Color ColorOf(void (ShapeStyle::*getter)(Color&) const, const ShapeStyle& style) {
  Color color;
  (style.*getter)(color);
  return color;
}

TEST(ShapeStyleJSON, ReadsEveryField) {
  // Colours are 0xRRGGBB as plain integers: 16711680 is 0xFF0000, 255 is blue and 65280 is
  // 0x00FF00. The fourth byte is not part of that number and reads as 0.
  const ShapeStyle style = ShapeStyle::FromJSON(
      U(R"({"mVersion": 3, "mStyle": {"mFillColor": 16711680, "mFillVisible": true, "mStrokeColor": 255,
           "mStrokeVisible": true, "mStrokeWidth": 2.5, "mShadowColor": 65280, "mShadowVisible": true,
           "mShadowOpacity": 50, "mShadowAngle": 90.0, "mShadowOffset": -4, "mShadowBlur": 1.5}})"));
  EXPECT_EQ(style.GetVersion(), 3u);
  EXPECT_EQ(ColorOf(&ShapeStyle::GetFillColor, style), (Color{255, 0, 0, 0}));
  EXPECT_TRUE(style.GetFillVisible());
  EXPECT_EQ(ColorOf(&ShapeStyle::GetStrokeColor, style), (Color{0, 0, 255, 0}));
  EXPECT_TRUE(style.GetStrokeVisible());
  EXPECT_EQ(style.GetStrokeWidth(), 2.5f);
  EXPECT_EQ(ColorOf(&ShapeStyle::GetShadowColor, style), (Color{0, 255, 0, 0}));
  EXPECT_TRUE(style.GetShadowVisible());
  EXPECT_EQ(style.GetShadowOpacity(), 50.0f);
  EXPECT_EQ(style.GetShadowAngle(), 90.0f);
  EXPECT_EQ(style.GetShadowOffset(), -4.0f);
  EXPECT_EQ(style.GetShadowBlur(), 1.5f);
}

// The fields after the JSON are the expected values that differ between cases. The name becomes
// part of the test name, so it may hold only letters, digits and underscores.
struct DefaultsCase {
  const char* name;
  const char* json;
  std::uint32_t version;
  float opacity, angle, offset;
};

class ShapeStyleDefaults : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(ShapeStyleDefaults, FillMissingFields) {
  const DefaultsCase& c = GetParam();
  const ShapeStyle style = ShapeStyle::FromJSON(U(c.json));
  EXPECT_EQ(style.GetVersion(), c.version);
  EXPECT_EQ(ColorOf(&ShapeStyle::GetFillColor, style), Color());
  EXPECT_FALSE(style.GetFillVisible());
  EXPECT_FALSE(style.GetStrokeVisible());
  EXPECT_EQ(style.GetStrokeWidth(), 0.0f);
  EXPECT_EQ(ColorOf(&ShapeStyle::GetShadowColor, style), Color());
  EXPECT_FALSE(style.GetShadowVisible());
  EXPECT_EQ(style.GetShadowOpacity(), c.opacity);
  EXPECT_EQ(style.GetShadowAngle(), c.angle);
  EXPECT_EQ(style.GetShadowOffset(), c.offset);
  EXPECT_EQ(style.GetShadowBlur(), 0.0f);
}

// There are two levels of default. With a style object present, even an empty one, missing or null
// members give 100, 135 and 10; with the object itself missing or null these stay 0. One wrapper
// is taken off, and the version 9 beside it is ignored. A second wrapper is not taken off, so
// neither version nor style is found and the result is all zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeStyleDefaults,
    ::testing::Values(
        DefaultsCase{"EmptyStyleObject", R"({"mVersion": 2, "mStyle": {}})", 2, 100.0f, 135.0f, 10.0f},
        DefaultsCase{"NoStyleObject", R"({"mVersion": 2})", 2, 0.0f, 0.0f, 0.0f},
        DefaultsCase{"NullStyleObject", R"({"mVersion": 2, "mStyle": null})", 2, 0.0f, 0.0f, 0.0f},
        DefaultsCase{"NullMembersReadAsMissing",
                     R"({"mVersion": null, "mStyle": {"mFillColor": null, "mShadowOpacity": null}})", 0, 100.0f,
                     135.0f, 10.0f},
        DefaultsCase{"Wrapped", R"({"SerializerWrappedObject": {"mVersion": 2, "mStyle": {}}, "mVersion": 9})", 2,
                     100.0f, 135.0f, 10.0f},
        DefaultsCase{"WrappedTwice",
                     R"({"SerializerWrappedObject": {"SerializerWrappedObject": {"mVersion": 2, "mStyle": {}}}})", 0,
                     0.0f, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<DefaultsCase>& info) { return info.param.name; });

// The JSON here is the value of mStyle alone; the test puts the enclosing object around it.
struct CastCase {
  const char* json;
  bool throws;
};

class ShapeStyleTypedMembers : public ::testing::TestWithParam<CastCase> {};

TEST_P(ShapeStyleTypedMembers, AcceptOnlyTheirHeldTypes) {
  const CastCase& c = GetParam();
  const std::u16string text = U(std::string(R"({"mVersion": 1, "mStyle": )") + c.json + "}");
  if (c.throws) {
    EXPECT_THROW(ShapeStyle::FromJSON(text), boost::bad_any_cast) << c.json;
  } else {
    EXPECT_NO_THROW(ShapeStyle::FromJSON(text)) << c.json;
  }
}

// A float member takes whole numbers of either sign but no string or bool. A colour takes neither
// 1.0 nor -1, and a visibility flag does not accept 1 for true. The last two cases fail because
// mStyle itself must be an object.
INSTANTIATE_TEST_SUITE_P(Cases, ShapeStyleTypedMembers,
                         ::testing::Values(CastCase{R"({"mStrokeWidth": 2})", false},
                                           CastCase{R"({"mStrokeWidth": -2})", false},
                                           CastCase{R"({"mStrokeWidth": "2"})", true},
                                           CastCase{R"({"mFillVisible": 1})", true},
                                           CastCase{R"({"mFillVisible": false})", false},
                                           CastCase{R"({"mFillColor": 1.0})", true},
                                           CastCase{R"({"mFillColor": -1})", true},
                                           CastCase{R"({"mShadowColor": true})", true},
                                           CastCase{R"({"mShadowOpacity": true})", true}, CastCase{R"(5)", true},
                                           CastCase{R"([])", true}));

TEST(ShapeStyleJSON, IntegerVersionKeepsLowBits) {
  // 4294967297 is 2^32 + 1, so its low 32 bits are 1; -1 wraps to all ones. A version written as
  // 1.0 is a floating-point value and is refused.
  EXPECT_EQ(ShapeStyle::FromJSON(u"{\"mVersion\": 4294967297}").GetVersion(), 1u);
  EXPECT_EQ(ShapeStyle::FromJSON(u"{\"mVersion\": -1}").GetVersion(), 0xFFFFFFFFu);
  EXPECT_THROW(ShapeStyle::FromJSON(u"{\"mVersion\": 1.0}"), boost::bad_any_cast);
}

TEST(ShapeStyleJSON, RejectsTextThatIsNotJSON) {
  // The text null is valid JSON, yet it fails with the same message as broken text, and so does a
  // wrapper around null. bad_any_cast does not derive from runtime_error, so it would escape this
  // catch and fail the test.
  for (const char16_t* text : {u"", u"{", u"null", u"{\"SerializerWrappedObject\": null}"}) {
    try {
      ShapeStyle::FromJSON(text);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "JSON not well-formed");
    }
  }
  // An array parses, so the failure comes later, when it is taken for an object.
  EXPECT_THROW(ShapeStyle::FromJSON(u"[1]"), boost::bad_any_cast);
}

TEST(ShapeStyleJSON, ColourIgnoresHigherBits) {
  // 4278255360 is 0xFF00FF00; the top byte is dropped and 0x00FF00 remains.
  const ShapeStyle style = ShapeStyle::FromJSON(u"{\"mStyle\": {\"mFillColor\": 4278255360}}");
  EXPECT_EQ(ColorOf(&ShapeStyle::GetFillColor, style), (Color{0, 255, 0, 0}));
}

// Values such as 0.1f, 33.3f, 1e-8f and 3.0e30f come back equal only if the text carries enough
// digits for a float. The fill colour's fourth byte, 99, is there to be lost on the way.
ShapeStyle Sample() {
  ShapeStyle style;
  style.SetVersion(7);
  style.SetFillColor(Color{255, 0, 0, 99});
  style.SetFillVisible(true);
  style.SetStrokeColor(Color{1, 2, 3, 0});
  style.SetStrokeWidth(0.1f);
  style.SetShadowColor(Color{10, 20, 30, 0});
  style.SetShadowVisible(true);
  style.SetShadowOpacity(33.3f);
  style.SetShadowAngle(-45.0f);
  style.SetShadowOffset(1e-8f);
  style.SetShadowBlur(3.0e30f);
  return style;
}

// JSON stores three bytes per colour, so the expected style needs its fourth byte cleared before
// it can equal a style read back. In Sample() the fill is the one colour where it is not zero.
ShapeStyle WithoutFourthByte(ShapeStyle style) {
  Color fill;
  style.GetFillColor(fill);
  fill.fourth = 0;
  style.SetFillColor(fill);
  return style;
}

TEST(ShapeStyleJSON, RoundTrips) {
  const ShapeStyle style = Sample();
  EXPECT_EQ(ShapeStyle::FromJSON(ShapeStyle::ToJSON(style)), WithoutFourthByte(style));
  // The fill is still 0xFF0000 in the text, so the 99 has not leaked into the number.
  EXPECT_NE(ShapeStyle::ToJSON(style).find(u"\"mFillColor\":16711680"), std::u16string::npos);
}

TEST(ShapeStyleBlob, RoundTrips) {
  std::vector<std::uint8_t> blob;
  ShapeStyle::ToBlob(Sample(), blob);
  const std::u16string text = ShapeStyle::ToJSON(Sample());
  ASSERT_EQ(blob.size(), 8 + 2 * text.size());
  std::uint64_t count;
  std::memcpy(&count, blob.data(), 8);
  // The count is in bytes, not code units, and leaves out its own 8 bytes.
  EXPECT_EQ(count, 2 * text.size());
  EXPECT_EQ(*ShapeStyle::FromBlob(blob.data(), blob.size()), WithoutFourthByte(Sample()));
}

TEST(ShapeStyleBlob, FallsBackOnBadBlobs) {
  const std::u16string good = u"{\"mVersion\": 5, \"mStyle\": {}}";
  const std::vector<std::uint8_t> wellFormed = BlobOf(good, good.size() * 2);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> blob;
    std::size_t size;
  };
  // The huge count is 2^64 - 2; adding the 8 header bytes would wrap to 6 and look small enough,
  // so the check must not be done by that sum. The NotJSON and WrongType blobs have matching
  // lengths and get as far as FromJSON, whose two kinds of exception must both end in the
  // fallback.
  std::vector<Case> cases = {
      {"Empty", {}, 0},
      {"ShorterThanCount", wellFormed, 7},
      {"OneByte", wellFormed, 1},
      {"CountBeyondBlob", BlobOf(good, good.size() * 2 + 2), 8 + good.size() * 2},
      {"HugeCount", BlobOf(good, ~std::uint64_t(0) - 1), 8 + good.size() * 2},
      {"NotJSON", BlobOf(u"{nope", 10), 18},
      {"WrongType", BlobOf(u"{\"mVersion\": true}", 36), 44},
      {"TruncatedText", wellFormed, wellFormed.size() - 2},
  };
  for (const Case& c : cases) {
    const auto style = ShapeStyle::FromBlob(c.blob.empty() ? nullptr : c.blob.data(), c.size);
    ASSERT_TRUE(style) << c.name;
    // This comparison holds while no holder is installed; with one, a bad blob yields the stored
    // style instead.
    EXPECT_EQ(*style, ShapeStyle::Fallback()) << c.name;
  }
  // The same bytes at full size are read properly, which shows that the shortened cases fail for
  // their size alone.
  EXPECT_EQ(ShapeStyle::FromBlob(wellFormed.data(), wellFormed.size())->GetVersion(), 5u);
}

TEST(ShapeStyleBlob, OddCountDropsTheLastByte) {
  const std::u16string text = u"{\"mVersion\": 4}";
  // The text has 15 code units, or 30 bytes, and the count says 31; halving it must round down to
  // 15.
  std::vector<std::uint8_t> blob = BlobOf(text, text.size() * 2 + 1);
  blob.push_back(0x7B);  // the odd byte, which must not be read as text
  EXPECT_EQ(ShapeStyle::FromBlob(blob.data(), blob.size())->GetVersion(), 4u);
}

TEST(ShapeStyleBlob, ReadsUnalignedBlobs) {
  std::vector<std::uint8_t> blob;
  ShapeStyle::ToBlob(Sample(), blob);
  std::vector<std::uint8_t> shifted(blob.size() + 1);
  // Moving the blob by one byte puts the count and the code units at odd offsets, so they must be
  // read without assuming alignment.
  std::memcpy(shifted.data() + 1, blob.data(), blob.size());
  EXPECT_EQ(*ShapeStyle::FromBlob(shifted.data() + 1, blob.size()), WithoutFourthByte(Sample()));
}

TEST(ShapeStyleFallback, IsTheMostRecentlyUsedDefaults) {
  const ShapeStyle style = ShapeStyle::Fallback();
  EXPECT_EQ(style.GetVersion(), 1u);
  EXPECT_EQ(ColorOf(&ShapeStyle::GetFillColor, style), (Color{255, 0, 0, 0}));
  EXPECT_TRUE(style.GetFillVisible());
  EXPECT_EQ(ColorOf(&ShapeStyle::GetStrokeColor, style), (Color{255, 255, 255, 0}));
  EXPECT_FALSE(style.GetStrokeVisible());
  // The stroke width here is 1, whereas a style read from JSON without that member gets 0.
  EXPECT_EQ(style.GetStrokeWidth(), 1.0f);
  EXPECT_EQ(style.GetShadowOpacity(), 100.0f);
  EXPECT_EQ(style.GetShadowAngle(), 135.0f);
  EXPECT_EQ(style.GetShadowOffset(), 10.0f);
}

TEST(ShapeStyleMRU, StoringWithoutAHolderDoesNothingAndAnInstalledOneIsUsed) {
  // Without a holder the store is dropped, so the snapshot below is still the fallback.
  ShapeStyle::StoreAsMRU(Sample());
  ShapeStyle snapshot;
  KLX::MakeMRUShapeStyleSnapshot(snapshot);
  EXPECT_EQ(snapshot, ShapeStyle::Fallback());

  ShapeStyle kept = ShapeStyle::Fallback();
  // The first function fills the style and returns true to say it did; the second stores. Both
  // capture a local by reference, so they must be removed before this test returns.
  KLX::SetMRUShapeStyleAccess({[&kept](ShapeStyle& out) {
                                 out = kept;
                                 return true;
                               },
                               [&kept](const ShapeStyle& in) { kept = in; }});
  ShapeStyle::StoreAsMRU(Sample());
  KLX::MakeMRUShapeStyleSnapshot(snapshot);
  ShapeStyle expected = Sample();
  // The sample was stored with version 7, but a snapshot comes back with version 1.
  expected.SetVersion(1);
  EXPECT_EQ(snapshot, expected);
  EXPECT_EQ(*ShapeStyle::FromBlob(nullptr, 0), expected);
  // Removing the holder brings back the fallback and keeps later tests independent of this one.
  KLX::SetMRUShapeStyleAccess({});
  KLX::MakeMRUShapeStyleSnapshot(snapshot);
  EXPECT_EQ(snapshot, ShapeStyle::Fallback());
}

}  // namespace
