// Every four-character code of the module is the word its four characters make.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/MaskPath.h"
#include "host/FourCharCodes.h"
#include "kvgp/KVGP.h"

namespace {

// The word of a code built from its text here, independent of the module's own builder.
uint32_t BigEndianWord(const char* text) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word = word << 8 | static_cast<unsigned char>(text[i]);
  return word;
}
// A code written into a blob as a little-endian word reads as its text in byte order.
uint32_t LittleEndianWord(const char* text) {
  uint32_t word = 0;
  std::memcpy(&word, text, 4);
  return word;
}

TEST(FourCharCodes, EachCodeIsTheWordOfItsText) {
  namespace C = Tandrel::FourCharCodes;
  const struct {
    const char* text;
    uint32_t value;
  } codes[] = {
      {"7QZN", C::kSignatureLayeredImage},   {"R3D ", C::kFileTypeR3D}, {"????", C::kUnknownCodec},
      {"FIEL", C::kFieldLabel},              {"HDBR", C::kBarsHD},      {"BARS", C::kBars},
      {"COLR", C::kSolidColor},              {"Soli", KVGP_FOOTAGE_SIGNATURE_SOLID},
      {"Miss", KVGP_FOOTAGE_SIGNATURE_MISSING},
  };
  for (const auto& c : codes) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value, BigEndianWord(c.text));
  }
  EXPECT_EQ(C::Code("7QZN"), BigEndianWord("7QZN"));
  // The solid's path is the code's decimal text.
  EXPECT_EQ(std::to_string(C::kSolidColor), "1129270354");
  // The mask path blobs carry their codes little-endian.
  EXPECT_EQ(MaskPath::k2cinMagic, LittleEndianWord("2cin"));
  EXPECT_EQ(MaskPath::kKcinMagic, LittleEndianWord("kcin"));
}

}  // namespace
