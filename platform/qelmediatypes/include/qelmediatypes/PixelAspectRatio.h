/*
 * A default-constructed value is the square 1:1 ratio, and a zero denominator converts to 0.0
 * instead of dividing.
 */
#pragma once
// Pixel aspect ratios as a rational number.
#include <cstdint>

namespace qelmediatypes {

struct PixelAspectRatio {
  int32_t numerator = 1;
  int32_t denominator = 1;
  double ToDouble() const { return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator; }
  // Compares the terms as stored, without reducing them: 2:2 differs from 1:1 although both
  // convert to 1.0.
  friend bool operator==(const PixelAspectRatio& a, const PixelAspectRatio& b) {
    return a.numerator == b.numerator && a.denominator == b.denominator;
  }
  friend bool operator!=(const PixelAspectRatio& a, const PixelAspectRatio& b) { return !(a == b); }
};

inline constexpr PixelAspectRatio kPixelAspectRatio_Square{1, 1};

}  // namespace qelmediatypes
