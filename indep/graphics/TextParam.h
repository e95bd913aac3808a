#pragma once
// The description of a text (title) component: box, alignment, leading, tab
// width, the text as runs with their character styles, a default run, shadow
// settings and script flags, read from the component's UTF-16 JSON text.
#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/Color.h"
#include "graphics/SerializedProperty.h"
#include "graphics/TextRun.h"

class TextParam {
public:
  /// Tab width 400.0, shadow opacity 100.0, angle 135.0, offset 10.0; every
  /// other field 0 or false; no runs.
  TextParam() = default;
  TextParam(const TextParam&) = default;
  TextParam(TextParam&&) = default;
  TextParam& operator=(const TextParam&) = default;
  TextParam& operator=(TextParam&&) = default;

  /// Reads a text-parameter object. The runs come from "mTextRuns"; when it is
  /// missing or empty, from the per-character runs of "mStyleSheet" (which is
  /// read whenever it is present, so that a malformed sheet is an error either
  /// way). Throws boost::bad_any_cast for a member of the wrong type and
  /// std::length_error for a style sheet too large to split into runs.
  static TextParam FromJSONObject(const KLX::JSONValue& object);

  std::vector<TextRun> mRuns;         ///< "mTextRuns"
  std::int32_t mWidth = 0;            ///< "mWidth"
  std::int32_t mHeight = 0;           ///< "mHeight"
  std::int32_t mAlignment = 0;        ///< "mAlignment"
  float mLeading = 0.0f;              ///< "mLeading"
  float mTabWidth = 400.0f;           ///< "mTabWidth"
  bool mIsVerticalText = false;       ///< "mIsVerticalText"
  bool mShadowVisible = false;        ///< "mShadowVisible"
  KLX::Color mShadowColor;            ///< "mShadowColor"
  float mShadowOpacity = 100.0f;      ///< "mShadowOpacity"
  float mShadowAngle = 135.0f;        ///< "mShadowAngle"
  float mShadowOffset = 10.0f;        ///< "mShadowOffset"
  float mShadowBlur = 0.0f;           ///< "mShadowBlur"
  std::vector<TextRun> mDefaultRuns;  ///< "mDefaultRun"
  bool mIndic = false;                ///< "mIndic"
  bool mRTL = false;                  ///< "mRTL"
  bool mLigatures = false;            ///< "mLigatures"
  bool mHindiDigits = false;          ///< "mHindiDigits"
};

class TextParamDocument {
public:
  /// Version 1 and default parameters.
  TextParamDocument() = default;

  /// Reads the text-layer JSON {"mVersion", "mTextParam"}, optionally wrapped
  /// once in {"SerializerWrappedObject": ...}. Throws std::runtime_error "JSON not
  /// well-formed" when nothing parses (or the text nests too deep),
  /// boost::bad_any_cast for a member of the wrong type, std::length_error for
  /// a style sheet too large to split into runs.
  static TextParamDocument FromJSON(std::u16string_view json);
  /// Reads the document object; a missing "mVersion" gives 0.
  static TextParamDocument FromJSONObject(const KLX::JSONValue& object);

  std::uint32_t mVersion = 1;
  TextParam mTextParam;
};
