#pragma once
// The four-character codes the module reads and writes, each a 32-bit word
// whose bytes, from the high end, are the code's characters.
#include <cstdint>

namespace Tandrel::FourCharCodes {

/// The word of a four-character code: the first character in the high byte.
constexpr uint32_t Code(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

/// The host's footage signature of a layered image.
inline constexpr uint32_t kSignatureLayeredImage = 0x37515A4E;  // "7QZN"
/// The host's file type of cinema-raw footage.
inline constexpr uint32_t kFileTypeR3D = 0x52334420;  // "R3D "
/// The code of a video stream of offline media whose codec is not known.
inline constexpr uint32_t kUnknownCodec = 0x3F3F3F3F;  // "????"
/// The signature of the host's interlace label record.
inline constexpr uint32_t kFieldLabel = 0x4649454C;  // "FIEL"
/// The paths of synthetic bars media, read as decimal numbers.
inline constexpr uint32_t kBarsHD = 0x48444252;  // "HDBR"
inline constexpr uint32_t kBars = 0x42415253;    // "BARS"
/// The path of a solid's offline media is the decimal text of this code.
inline constexpr uint32_t kSolidColor = 0x434F4C52;  // "COLR"

}  // namespace Tandrel::FourCharCodes
