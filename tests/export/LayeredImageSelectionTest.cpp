// The bytes of the layered-image selection record.
#include <gtest/gtest.h>

#include "export/LayeredImageSelection.h"

namespace Tandrel {
namespace {

// Joins four bytes, lowest first, so FF FF FF FF reads as -1. The bytes are widened to unsigned
// before shifting to keep the top one out of a signed shift.
int32_t WordAt(const std::vector<uint8_t>& r, std::size_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(r[offset]) | static_cast<uint32_t>(r[offset + 1]) << 8 |
                              static_cast<uint32_t>(r[offset + 2]) << 16 | static_cast<uint32_t>(r[offset + 3]) << 24);
}

void ExpectCommonWords(const std::vector<uint8_t>& r) {
  // Asserted first because WordAt indexes without a bounds check.
  ASSERT_EQ(r.size(), 1232u);
  EXPECT_EQ(WordAt(r, 0), 11);
  EXPECT_EQ(WordAt(r, 4), 0x11111111);
  EXPECT_EQ(WordAt(r, 424), 0);
  EXPECT_EQ(WordAt(r, 428), 3);
  // This run and the next hold 100 words each: (832 - 432) / 4 and (1232 - 832) / 4.
  for (std::size_t o = 432; o < 832; o += 4) ASSERT_EQ(WordAt(r, o), 100) << o;
  for (std::size_t o = 832; o < 1232; o += 4) ASSERT_EQ(WordAt(r, o), 18) << o;
  // The 99 words after the layer id at offset 12 stay zero.
  for (std::size_t o = 16; o < 412; o += 4) ASSERT_EQ(WordAt(r, o), 0) << o;
}

// Layer id -1 asks for the merged image: no layer is listed and word 412 is -1.
TEST(LayeredImageSelection, MergedImage) {
  KVGP_FootageLayerKey key{};
  key.layer_id = -1;
  const auto r = FillLayeredImageSelection(key);
  ExpectCommonWords(r);
  EXPECT_EQ(WordAt(r, 8), 0);
  EXPECT_EQ(WordAt(r, 12), 0);
  EXPECT_EQ(WordAt(r, 412), -1);
  EXPECT_EQ(WordAt(r, 416), 0);
  EXPECT_EQ(WordAt(r, 420), 0);
}

TEST(LayeredImageSelection, OneLayerWithItsBounds) {
  for (int32_t style : {0, 1}) {
    KVGP_FootageLayerKey key{};
    key.layer_id = 42;
    key.layer_draw_style = style;
    const auto r = FillLayeredImageSelection(key);
    ExpectCommonWords(r);
    EXPECT_EQ(WordAt(r, 8), 1);
    EXPECT_EQ(WordAt(r, 12), 42);
    EXPECT_EQ(WordAt(r, 412), 1);
    // The draw style is stored inverted: style 0 writes 1, style 1 writes 0.
    EXPECT_EQ(WordAt(r, 416), style == 0 ? 1 : 0);
    EXPECT_EQ(WordAt(r, 420), 0);
  }
}

}  // namespace
}  // namespace Tandrel
