#pragma once
// A segment of a text layer's text with its character style.
#include <string>

#include "graphics/StyleRun.h"

struct TextRun {
  std::u16string mText;  ///< UTF-16 text of the run ("mText")
  StyleRun mStyle;       ///< its character style ("mStyleParam")

  /// Reads a run object; a missing "mStyleParam" gives the all-zero StyleRun.
  /// Throws boost::bad_any_cast when the value is not an object or a member has
  /// the wrong type.
  static TextRun FromJSONObject(const KLX::JSONValue& object);

  friend bool operator==(const TextRun& a, const TextRun& b) { return a.mText == b.mText && a.mStyle == b.mStyle; }
  friend bool operator!=(const TextRun& a, const TextRun& b) { return !(a == b); }
};
