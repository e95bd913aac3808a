#pragma once
// A character style of a text layer: font, size, fill and stroke, spacing.
#include <string>

#include "graphics/SerializedProperty.h"

/// A plain character style, copied by value. A default-constructed one has
/// every field zero: empty font name, all numbers 0.0 and all flags false.
struct StyleRun {
  std::u16string mFontName;
  float mFontSize = 0.0f;
  float mFillRed = 0.0f;  ///< 0 to 1
  float mFillGreen = 0.0f;
  float mFillBlue = 0.0f;
  bool mFillVisible = false;
  float mStrokeRed = 0.0f;  ///< 0 to 1
  float mStrokeGreen = 0.0f;
  float mStrokeBlue = 0.0f;
  bool mStrokeVisible = false;
  float mStrokeWidth = 0.0f;
  float mKerning = 0.0f;
  float mTracking = 0.0f;
  float mTsumi = 0.0f;
  float mBaselineShift = 0.0f;
  bool mFillOverStroke = false;

  /// Reads a character-style object. "mFillVisible" and "mStrokeVisible" are
  /// true and "mTsumi" 0.0 when missing; every other key has the type's default.
  /// Throws boost::bad_any_cast when the value is not an object or a member has
  /// the wrong type.
  static StyleRun FromJSONObject(const KLX::JSONValue& object);

  friend bool operator==(const StyleRun& a, const StyleRun& b);
  friend bool operator!=(const StyleRun& a, const StyleRun& b) { return !(a == b); }
};
