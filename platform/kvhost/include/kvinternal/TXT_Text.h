#pragma once
// The host's text library as plug-ins reach it directly: the document of a
// text layer (its text, orientation, paragraph justification and character
// styles run by run), style sheets, the font server, and the text layer's
// document at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "kvgp/KVGP_Types.h"

/// A colour of the text engine: alpha, red, green, blue in 0..1.
struct TXT_Color {
  float alpha = 1.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
  friend bool operator==(const TXT_Color& a, const TXT_Color& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
  }
};

/// A font the font server found: its name (UTF-8).
struct TXT_Font {
  std::string name;
};

/// A character style.
struct TXT_StyleSheet {
  std::string font;
  double size = 0.0, tracking = 0.0, kerning = 0.0, leading = 0.0, baselineShift = 0.0, tsume = 0.0;
  bool fillFirst = true, fill = true, stroke = false;
  TXT_Color fillColor, strokeColor;
  double outlineWidth = 0.0;
  friend bool operator==(const TXT_StyleSheet& a, const TXT_StyleSheet& b);
};

/// A paragraph style: its justification.
struct TXT_ParagraphSheet {
  int32_t justification = 0;
};

/// The characters [start, start + length) of a document in one style.
struct TXT_StyleRun {
  int32_t start = 0;
  int32_t length = 0;
  TXT_StyleSheet style;
  friend bool operator==(const TXT_StyleRun& a, const TXT_StyleRun& b) {
    return a.start == b.start && a.length == b.length && a.style == b.style;
  }
};

/// What a text document holds: text, orientation (0 horizontal, 1 vertical,
/// 2 right to left), justification and the style runs in order, which cover
/// the text without gaps.
struct TXT_DocData {
  std::u16string text;
  int32_t orientation = 0;
  int32_t justification = 0;
  std::vector<TXT_StyleRun> runs;
  friend bool operator==(const TXT_DocData& a, const TXT_DocData& b) {
    return a.text == b.text && a.orientation == b.orientation && a.justification == b.justification &&
           a.runs == b.runs;
  }
};

/// The font names the document may use.
struct TXT_FontResourceList {
  std::vector<std::string> names;
};

/// A text document being edited: an insertion point, a selection and the
/// style that pasted text takes.
class TXT_Doc {
public:
  explicit TXT_Doc(TXT_DocData data = {}) : mData(std::move(data)) {}
  const TXT_DocData& Data() const { return mData; }
  /// 0, 1 or 2; another value is refused with KVGP_Err_BAD_PARAMETER.
  KVGP_Err SetOrientation(int32_t orientation);
  void SetFocus(bool focus) { mFocus = focus; }
  /// Removes the text and its styles (the document must have the focus).
  KVGP_Err ClearAll();
  KVGP_Err SetParagraphStyle(const TXT_ParagraphSheet& sheet, bool undoable, bool wholeDocument);
  const TXT_FontResourceList& GetFontResourceList() const;
  /// The insertion point, 0 to the text's length.
  KVGP_Err SetInsertion(int32_t position);
  KVGP_Err SetSelection(int32_t start, int32_t end);
  /// The style that the next paste takes.
  KVGP_Err SetTextStyle(const TXT_StyleSheet& sheet, bool undoable, bool keepFont, bool keepSize);
  /// Replaces the selection with the characters in the current text style.
  KVGP_Err PasteUnicodesAtSelection(const char16_t* text, std::size_t length);

private:
  TXT_DocData mData;
  bool mFocus = false;
  int32_t mSelectionStart = 0, mSelectionEnd = 0;
  TXT_StyleSheet mStyle;
};

/// A paragraph sheet with the host's normal settings.
TXT_ParagraphSheet TXT_NewNormalParagraphSheet();
void TXT_SetJustification(TXT_ParagraphSheet& sheet, int32_t justification);

class TXT_FontServer {
public:
  /// The font of that name (UTF-8) among the list; a name the list does not
  /// hold answers the host's default font. The style, script and exactness
  /// arguments are the host's own.
  TXT_Font FindFont(const TXT_FontResourceList& list, const std::string& name, int16_t style, int32_t script,
                    bool exact) const;
};
const TXT_FontServer& TXT_GetFontServer();

/// A character style of the font and numbers; the four flags and the synthetic style are the host's.
TXT_StyleSheet TXT_NewStyleSheet(const TXT_Doc& doc, const TXT_Font& font, double size, double tracking,
                                 double kerning, double leading, double baselineShift, bool f1, bool f2, bool f3,
                                 bool f4, int32_t syntheticStyle);
void TXT_SetTsume(TXT_StyleSheet& sheet, double tsume);
void TXT_SetStyleSheetShouldFillFirst(TXT_StyleSheet& sheet, bool fillFirst);
void TXT_SetStyleSheetShouldFill(TXT_StyleSheet& sheet, bool fill);
void TXT_SetStyleSheetShouldStroke(TXT_StyleSheet& sheet, bool stroke);
void TXT_SetStyleSheetStrokeColor(TXT_StyleSheet& sheet, const TXT_Color& color);
void TXT_SetStyleSheetFillColor(TXT_StyleSheet& sheet, const TXT_Color& color);
void TXT_SetOutlineWidth(TXT_StyleSheet& sheet, double width);

namespace BEE_TextLayer {
/// A new copy of the text layer's document at a host time (layer time);
/// the caller deletes it. A layer that is not a text layer: KVGP_Err_BAD_HANDLE.
KVGP_Err GetStreamDoc(KVGP_LayerH layer, const KVGP_Time& time, int32_t flags, TXT_Doc** docP);
/// Sets the document as the text layer's constant document.
KVGP_Err SetDoc(KVGP_LayerH layer, const KVGP_Time& time, const TXT_Doc& doc);
/// Puts a copy of the document into a text-document handle of a stream value
/// (as a keyframe's value is read, then set back).
KVGP_Err SetDocOfHandle(KVGP_TextDocumentH handle, const TXT_Doc& doc);
}  // namespace BEE_TextLayer
