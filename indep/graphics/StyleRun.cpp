/*
 * Compares two character styles field by field and builds one from a JSON object. The reader fills
 * a fresh StyleRun key by key and returns it by value. Three keys are optional: their value is
 * stored first and stays when the key is missing.
 */
#include "graphics/StyleRun.h"

using KLX::GetSerializedProperty;
using KLX::ReadOptionalSerializedProperty;
using KLX::ReadSerializedProperty;

// Floats are compared exactly, without a tolerance, so styles one rounding step apart are
// different, and a style holding a NaN is unequal even to itself.
bool operator==(const StyleRun& a, const StyleRun& b) {
  return a.mFontName == b.mFontName && a.mFontSize == b.mFontSize && a.mFillRed == b.mFillRed &&
         a.mFillGreen == b.mFillGreen && a.mFillBlue == b.mFillBlue && a.mFillVisible == b.mFillVisible &&
         a.mStrokeRed == b.mStrokeRed && a.mStrokeGreen == b.mStrokeGreen && a.mStrokeBlue == b.mStrokeBlue &&
         a.mStrokeVisible == b.mStrokeVisible && a.mStrokeWidth == b.mStrokeWidth && a.mKerning == b.mKerning &&
         a.mTracking == b.mTracking && a.mTsumi == b.mTsumi && a.mBaselineShift == b.mBaselineShift &&
         a.mFillOverStroke == b.mFillOverStroke;
}

StyleRun StyleRun::FromJSONObject(const KLX::JSONValue& value) {
  const KLX::JSONObject& object = KLX::ObjectFromJSONValue(value);
  StyleRun style;
  ReadSerializedProperty(object, "mFontName", style.mFontName);
  ReadSerializedProperty(object, "mFontSize", style.mFontSize);
  ReadSerializedProperty(object, "mFillRed", style.mFillRed);
  ReadSerializedProperty(object, "mFillGreen", style.mFillGreen);
  ReadSerializedProperty(object, "mFillBlue", style.mFillBlue);
  // A new StyleRun has both visible flags false, so true must be stored before the optional read;
  // stored after it, true would overwrite a false that came from the JSON.
  style.mFillVisible = true;
  ReadOptionalSerializedProperty(object, "mFillVisible", style.mFillVisible);
  ReadSerializedProperty(object, "mStrokeRed", style.mStrokeRed);
  ReadSerializedProperty(object, "mStrokeGreen", style.mStrokeGreen);
  ReadSerializedProperty(object, "mStrokeBlue", style.mStrokeBlue);
  style.mStrokeVisible = true;
  ReadOptionalSerializedProperty(object, "mStrokeVisible", style.mStrokeVisible);
  ReadSerializedProperty(object, "mStrokeWidth", style.mStrokeWidth);
  ReadSerializedProperty(object, "mKerning", style.mKerning);
  ReadSerializedProperty(object, "mTracking", style.mTracking);
  style.mTsumi = 0.0f;
  ReadOptionalSerializedProperty(object, "mTsumi", style.mTsumi);
  ReadSerializedProperty(object, "mBaselineShift", style.mBaselineShift);
  ReadSerializedProperty(object, "mFillOverStroke", style.mFillOverStroke);
  return style;
}
