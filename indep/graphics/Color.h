#pragma once
// The four-byte colour of the graphic records.
#include <cstdint>

namespace KLX {

/// Bytes red, green, blue and a fourth byte that every reader sets to 0. Read
/// as one little-endian 32-bit word it is red | green << 8 | blue << 16.
struct alignas(4) Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t fourth = 0;

  /// The little-endian word red | green << 8 | blue << 16 | fourth << 24.
  constexpr std::uint32_t ToWord() const {
    return std::uint32_t(red) | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16 | std::uint32_t(fourth) << 24;
  }
  static constexpr Color FromWord(std::uint32_t word) {
    return Color{std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16), std::uint8_t(word >> 24)};
  }
  /// The JSON form red << 16 | green << 8 | blue (the fourth byte is not kept).
  constexpr std::uint64_t ToJSONNumber() const {
    return std::uint64_t(red) << 16 | std::uint64_t(green) << 8 | std::uint64_t(blue);
  }
  /// Reads bits 16 to 23 as red, 8 to 15 as green, 0 to 7 as blue; the fourth byte is 0.
  static constexpr Color FromJSONNumber(std::uint64_t number) {
    return Color{std::uint8_t(number >> 16), std::uint8_t(number >> 8), std::uint8_t(number), 0};
  }

  friend constexpr bool operator==(const Color& a, const Color& b) { return a.ToWord() == b.ToWord(); }
  friend constexpr bool operator!=(const Color& a, const Color& b) { return !(a == b); }
};

}  // namespace KLX
