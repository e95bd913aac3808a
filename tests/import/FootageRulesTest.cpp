// Footage rules: layered-image selections, synthetic and title media,
// placeholders and field labels.
#include <gtest/gtest.h>

#include <cstring>

#include "import/FootageRules.h"

namespace {

using Tandrel::LayeredImageSelection;

// Packs the words low byte first into a buffer of exactly size bytes. Space left over stays zero
// and bytes that do not fit are dropped, so Words({8, 0x08080808}, 25) fills bytes 0 to 7 and
// leaves 17 zeros. The length is therefore set apart from the content, which is how the
// wrong-length row gets right words in a buffer one byte too long.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words, std::size_t size) {
  std::vector<uint8_t> b(size, 0);
  std::size_t at = 0;
  for (uint32_t w : words) {
    for (int i = 0; i < 4 && at < size; ++i) b[at++] = uint8_t(w >> (8 * i));
  }
  return b;
}

// Overwrites four bytes in place, low byte first. The buffer is neither grown nor checked, so at +
// 3 must lie inside it.
void Put(std::vector<uint8_t>& b, std::size_t at, uint32_t w) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(w >> (8 * i));
}

// The 100 ids fill bytes 12 to 411, and id i is 1000 + i, so an expected layer tells which index
// was read: selected index 2 must give 1002.
std::vector<uint8_t> LongForm(int32_t count, uint32_t pickByIndex, uint32_t bounds) {
  std::vector<uint8_t> b(1232, 0);
  Put(b, 0, 11);
  Put(b, 4, 0x11111111u);
  Put(b, 8, uint32_t(count));
  for (uint32_t i = 0; i < 100; ++i) Put(b, 12 + 4 * i, 1000 + i);
  Put(b, 412, 1);
  Put(b, 416, bounds);
  Put(b, 420, pickByIndex);
  Put(b, 424, 77);
  return b;
}

TEST(LayeredImageSelection, Table) {
  struct Case {
    const char* name;
    std::u16string path;
    std::vector<uint8_t> data;
    int32_t selected;
    bool answer;
    bool byId;
    int32_t layer;
    uint32_t bounds;
  };
  // In the short and mid forms the third word is the layer and the fourth the bounds. A layer of
  // -1 has two meanings that only byId separates: false for the merged image, true for an index
  // that names no layer.
  const Case cases[] = {
      {"short form as it is", u"/a/b.kwx", Words({8, 0x08080808u, 3, 0, 5, 6}, 24), 0, true, false, 3, 0},
      {"mid form as it is", u"/a/b.kwx", Words({9, 0x09090909u, 4, 1, 0, 0, 9}, 28), 0, true, false, 4, 1},
      {"upper-case extension", u"/a/B.KWX", Words({8, 0x08080808u, 2, 0, 0, 0}, 24), 0, true, false, 2, 0},
      {"long form picks the id at the selected index", u"x.kwx", LongForm(5, 0, 1), 2, true, true, 1002, 1},
      {"long form with pick-by-index and no count", u"x.kwx", LongForm(0, 1, 0), 7, true, true, 1007, 0},
      {"long form, count 0 and pick 0: the merged image", u"x.kwx", LongForm(0, 0, 0), 2, true, false, -1, 0},
      {"long form, index beyond the 100 ids", u"x.kwx", LongForm(0, 1, 0), 100, true, true, -1, 0},
      {"long form, negative index", u"x.kwx", LongForm(3, 0, 0), -1, true, true, -1, 0},
      // The exporter's form: one layer, its single-layer mark, and a media that names no index.
      {"long form of one marked layer, no index", u"x.kwx", LongForm(1, 0, 1), -1, true, true, 1000, 1},
      {"long form, index at the count", u"x.kwx", LongForm(3, 0, 0), 3, true, true, -1, 0},
      {"wrong length", u"x.kwx", Words({8, 0x08080808u}, 25), 0, false, false, 99, 99},
      {"wrong signature", u"x.kwx", Words({8, 0x09090909u}, 24), 0, false, false, 99, 99},
      {"other extension", u"x.png", Words({8, 0x08080808u}, 24), 0, false, false, 99, 99},
      {"no path", u"", Words({8, 0x08080808u}, 24), 0, false, false, 99, 99},
      {"no data", u"x.kwx", {}, 0, false, false, 99, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The outputs start at values a successful read would not give here, so the refused rows show
    // two things: layer and bounds stay at 99, while byId is set to false even when the answer is
    // false.
    LayeredImageSelection out;
    out.layer = 99;
    out.bounds = 99;
    bool byId = true;
    const TVM::BinaryData data(c.data.data(), c.data.size());
    EXPECT_EQ(Tandrel::ReadLayeredImageSelection(c.path, data, c.selected, out, byId), c.answer);
    EXPECT_EQ(byId, c.byId);
    EXPECT_EQ(out.layer, c.layer);
    EXPECT_EQ(out.bounds, c.bounds);
  }
}

TEST(SyntheticMedia, PathsAreReadAsWholeDecimalNumbers) {
  EXPECT_EQ(Tandrel::ParseSyntheticPath(u"1111577171"), 1111577171u);
  EXPECT_EQ(Tandrel::ParseSyntheticPath(u"1212432978"), 1212432978u);
  EXPECT_TRUE(Tandrel::IsBarsCode(1111577171u));
  EXPECT_TRUE(Tandrel::IsBarsCode(1212432978u));
  EXPECT_FALSE(Tandrel::IsBarsCode(42));
  // Refused text gives 0. 4294967296 is one more than 32 bits hold, and the last number is also
  // beyond a signed 64-bit integer, so a parser that wraps round would be caught. The message
  // narrows each character, which works because the texts are plain ASCII.
  for (const char16_t* bad : {u"", u"12x", u" 12", u"-1", u"99999999999", u"4294967296", u"12345678901234567890"})
    EXPECT_EQ(Tandrel::ParseSyntheticPath(bad), 0u) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  EXPECT_EQ(Tandrel::ParseSyntheticPath(u"4294967295"), 4294967295u);
}

// Defaults describe an online file without a special importer, so each test names only the
// properties its rule looks at.
BE::IMediaRef Media(std::u16string path, bool offline = false, int32_t kind = 0, qelcore::Guid importer = {}) {
  BE::MediaFactory::MediaDescription d;
  d.path = std::move(path);
  d.name = std::u16string(1, u'm');
  d.offline = offline;
  d.offlineKind = kind;
  d.importerClassID = importer;
  return BE::MediaFactory::CreateMedia(d);
}

// The importer's id is enough for an unrelated extension such as .bin, but not when the path is
// empty.
TEST(TitleMedia, ByExtensionInAnyCaseOrByImporter) {
  EXPECT_TRUE(Tandrel::IsTitleMedia(Media(u"/t/a.TDGX")));
  EXPECT_TRUE(Tandrel::IsTitleMedia(Media(u"/t/a.tgx")));
  EXPECT_TRUE(Tandrel::IsTitleMedia(Media(u"/t/a.bin", false, 0, BE::kTitleImporterClassID)));
  EXPECT_FALSE(Tandrel::IsTitleMedia(Media(u"", false, 0, BE::kTitleImporterClassID)));
  EXPECT_FALSE(Tandrel::IsTitleMedia(Media(u"/t/a.mov")));
}

// Being offline is not enough by itself: a medium with a path needs a placeholder only for kind 1
// among the kinds tried, while one without a path needs it for kinds 0 and 2 as well.
TEST(Placeholders, OfflineMediaByKindAndPath) {
  EXPECT_FALSE(Tandrel::NeedsPlaceholder(Media(u"/a.mov")));
  EXPECT_FALSE(Tandrel::NeedsPlaceholder(Media(u"/a.mov", true, 0)));
  EXPECT_FALSE(Tandrel::NeedsPlaceholder(Media(u"/a.mov", true, 2)));
  EXPECT_TRUE(Tandrel::NeedsPlaceholder(Media(u"", true, 0)));
  EXPECT_TRUE(Tandrel::NeedsPlaceholder(Media(u"", true, 2)));
  EXPECT_TRUE(Tandrel::NeedsPlaceholder(Media(u"/a.mov", true, 1)));
}

TEST(FieldLabel, FromDominanceProgressiveAndRestriction) {
  struct Case {
    int32_t dominance;
    bool progressive;
    bool restriction;
    int64_t frameDuration;
    uint32_t type;
    uint32_t order;
  };
  // Durations are in ticks of 254016000000 a second: 10160640000 is 25 fps, 8475667200 is 29.97
  // and 8467200000 is 30. Only dominance 1 and 2 give fields, and 2 alone sets the order to 1; any
  // other value, 7 included, reads as progressive.
  const Case cases[] = {
      {0, false, false, 10160640000, 0, 0}, {1, false, false, 10160640000, 1, 0}, {2, false, false, 10160640000, 1, 1},
      {3, false, false, 10160640000, 0, 0}, {4, false, false, 10160640000, 0, 0}, {1, true, false, 10160640000, 0, 0},
      {7, false, false, 10160640000, 0, 0},
      // 25 fps with the restriction set: progressive; at 29.97 and 30 the fields stay.
      {1, false, true, 10160640000, 0, 0}, {1, false, true, 8475667200, 1, 0}, {2, false, true, 8467200000, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dominance);
    BE::MediaFactory::MediaDescription d;
    d.path = u"/v.mov";
    d.hasVideo = true;
    d.video.fieldDominance = c.dominance;
    d.video.progressive = c.progressive;
    d.video.interlaceRestriction = c.restriction;
    d.video.frameDuration = c.frameDuration;
    BE::IMediaRef media = BE::MediaFactory::CreateMedia(d);
    // The label is made from the video stream, not from the media, so the stream must exist before
    // it is dereferenced below.
    BE::IVideoStreamRef video(media->GetStream(BE::kMediaType_Video));
    ASSERT_TRUE(video);
    const Tandrel::FieldLabel label = Tandrel::MakeFieldLabel(*video);
    EXPECT_EQ(label.type, c.type);
    EXPECT_EQ(label.order, c.order);
    const auto bytes = label.Bytes();
    EXPECT_EQ(bytes[0], 0x4c);
    EXPECT_EQ(bytes[3], 0x46);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[6], uint8_t(c.type));
  }
}

}  // namespace
