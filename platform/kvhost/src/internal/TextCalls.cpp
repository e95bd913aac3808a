// The host's text library calls that plug-ins import directly: text
// documents with their styles, style sheets, the font server, and the text
// layer's document at a time.
#include <cmath>

#include "kvinternal/TXT_Text.h"
#include "model/HandleLookups.h"

namespace {
using namespace kvhost::model;

// The fonts the host has; the first is its default.
const TXT_FontResourceList& HostFonts() {
  // The order matters: FindFont falls back to the first name.
  static const TXT_FontResourceList fonts{{"Sans", "Sans Bold", "Sans Italic", "Serif", "Serif Bold", "Mono"}};
  return fonts;
}

// Checks that the sizes and spacings are finite, that each colour component lies from 0 to 1, and
// that the size is not negative.
bool FiniteNumbers(const TXT_StyleSheet& s) {
  for (double x : {s.size, s.tracking, s.kerning, s.leading, s.baselineShift, s.tsume, s.outlineWidth})
    if (!std::isfinite(x)) return false;
  for (const TXT_Color& c : {s.fillColor, s.strokeColor})
    for (float x : {c.alpha, c.red, c.green, c.blue})
      if (!(x >= 0.0f && x <= 1.0f)) return false;
  return s.size >= 0.0;
}

// Gives null for an unknown layer and for one without a source text stream; streamP is written on
// success alone. The stream pointer leads into the layer's own map.
Layer* TextLayerOf(KVGP_LayerH layer, Stream** streamP) {
  Layer* l = LayerOf(layer);
  if (!l) return nullptr;
  auto it = l->streams.find(KVGP_LayerStream_SOURCE_TEXT);
  if (it == l->streams.end()) return nullptr;
  *streamP = &it->second;
  return l;
}
}  // namespace

// Decides whether pasted text joins the run before it. Numbers are compared exactly, so the
// smallest difference starts a new run.
bool operator==(const TXT_StyleSheet& a, const TXT_StyleSheet& b) {
  return a.font == b.font && a.size == b.size && a.tracking == b.tracking && a.kerning == b.kerning &&
         a.leading == b.leading && a.baselineShift == b.baselineShift && a.tsume == b.tsume &&
         a.fillFirst == b.fillFirst && a.fill == b.fill && a.stroke == b.stroke && a.fillColor == b.fillColor &&
         a.strokeColor == b.strokeColor && a.outlineWidth == b.outlineWidth;
}

KVGP_Err TXT_Doc::SetOrientation(int32_t orientation) {
  if (orientation < 0 || orientation > 2) return KVGP_Err_BAD_PARAMETER;
  mData.orientation = orientation;
  return KVGP_Err_NONE;
}

// Text and runs are emptied together, since runs are offsets into the text, and the selection goes
// to 0 to stay in range. The current style, orientation and justification are kept.
KVGP_Err TXT_Doc::ClearAll() {
  if (!mFocus) return KVGP_Err_BAD_PARAMETER;
  mData.text.clear();
  mData.runs.clear();
  mSelectionStart = mSelectionEnd = 0;
  return KVGP_Err_NONE;
}

KVGP_Err TXT_Doc::SetParagraphStyle(const TXT_ParagraphSheet& sheet, bool, bool) {
  // Justifications: left, right, centre, and the four full ones.
  if (sheet.justification < 0 || sheet.justification > 6) return KVGP_Err_BAD_PARAMETER;
  // Justification is held once for the document, not per paragraph or selection.
  mData.justification = sheet.justification;
  return KVGP_Err_NONE;
}

const TXT_FontResourceList& TXT_Doc::GetFontResourceList() const { return HostFonts(); }

KVGP_Err TXT_Doc::SetInsertion(int32_t position) { return SetSelection(position, position); }

// Offsets count UTF-16 units, and end may equal the text length, which puts the insertion point
// behind the last unit. A refused range leaves the old selection.
KVGP_Err TXT_Doc::SetSelection(int32_t start, int32_t end) {
  const auto size = static_cast<int64_t>(mData.text.size());
  if (start < 0 || end < start || end > size) return KVGP_Err_BAD_PARAMETER;
  mSelectionStart = start;
  mSelectionEnd = end;
  return KVGP_Err_NONE;
}

// Sets the style that later pastes use; runs already in the text do not change.
KVGP_Err TXT_Doc::SetTextStyle(const TXT_StyleSheet& sheet, bool, bool, bool) {
  if (!FiniteNumbers(sheet)) return KVGP_Err_BAD_PARAMETER;
  mStyle = sheet;
  return KVGP_Err_NONE;
}

// Replaces the selection with the text in the current style, rebuilds the runs to match and leaves
// the insertion point behind the new text. A length of zero deletes the selection.
KVGP_Err TXT_Doc::PasteUnicodesAtSelection(const char16_t* text, std::size_t length) {
  if (!mFocus || (!text && length)) return KVGP_Err_BAD_PARAMETER;
  constexpr std::size_t kMaxText = std::size_t(1) << 24;
  // Checked on the resulting length before anything changes, so a refusal leaves the document
  // whole. The limit is far inside the int32_t range of the run offsets.
  if (mData.text.size() - static_cast<std::size_t>(mSelectionEnd - mSelectionStart) + length > kMaxText)
    return KVGP_Err_OUT_OF_MEMORY;
  const int32_t start = mSelectionStart, end = mSelectionEnd;
  const auto n = static_cast<int32_t>(length);
  // Also true for an empty document, whose first run is made by this branch.
  const bool atEnd = start == end && static_cast<std::size_t>(end) == mData.text.size();
  mData.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text, length);
  if (atEnd) {
    // Typing on at the end: the last run grows, or a new one follows it.
    if (n > 0) {
      if (!mData.runs.empty() && mData.runs.back().style == mStyle) mData.runs.back().length += n;
      else mData.runs.push_back({start, n, mStyle});
    }
    mSelectionStart = mSelectionEnd = start + n;
    return KVGP_Err_NONE;
  }
  // Cut the runs at the selection, drop what it covered, shift what follows.
  std::vector<TXT_StyleRun> runs;
  // A paste can split one run in two and add one of its own, hence two more at most.
  runs.reserve(mData.runs.size() + 2);
  bool placed = false;
  // Adds the pasted run once, or lengthens the run before it if that has the same style and ends
  // at the selection. With n of 0 it adds nothing.
  auto place = [&] {
    if (placed || n == 0) return;
    if (!runs.empty() && runs.back().style == mStyle && runs.back().start + runs.back().length == start)
      runs.back().length += n;
    else
      runs.push_back({start, n, mStyle});
    placed = true;
  };
  // Relies on the runs being in text order. With one run {0, 6, A}, selection 2 to 4 and three
  // units in style B, it yields {0, 2, A}, {2, 3, B} and {5, 2, A}.
  for (const TXT_StyleRun& r : mData.runs) {
    const int32_t rEnd = r.start + r.length;
    // A run that ends just at the selection is kept whole here, so that place can lengthen it.
    if (rEnd <= start) {
      runs.push_back(r);
      continue;
    }
    if (r.start < start) runs.push_back({r.start, start - r.start, r.style});
    // Must come after the left piece and before the right one to keep the runs in order; later
    // passes find it already placed.
    place();
    if (rEnd > end) {
      // A run that begins inside or before the selection resumes at its end; one beyond it keeps
      // its own start. Either is then moved by the change in length: a start of 8 with the
      // selection 2 to 4 and n of 3 becomes 9.
      const int32_t from = std::max(r.start, end);
      runs.push_back({from - end + start + n, rEnd - from, r.style});
    }
  }
  // Needed when no run reaches past the selection's start, for example when there are no runs at
  // all.
  place();
  mData.runs = std::move(runs);
  mSelectionStart = mSelectionEnd = start + n;
  return KVGP_Err_NONE;
}

TXT_ParagraphSheet TXT_NewNormalParagraphSheet() { return TXT_ParagraphSheet{}; }
void TXT_SetJustification(TXT_ParagraphSheet& sheet, int32_t justification) { sheet.justification = justification; }

// Matches the exact name and falls back to the list's first font, so an unknown name never fails;
// an empty list gives a font with an empty name.
TXT_Font TXT_FontServer::FindFont(const TXT_FontResourceList& list, const std::string& name, int16_t, int32_t,
                                  bool) const {
  for (const std::string& f : list.names)
    if (f == name) return TXT_Font{f};
  return TXT_Font{list.names.empty() ? std::string() : list.names.front()};
}

const TXT_FontServer& TXT_GetFontServer() {
  static const TXT_FontServer server;
  return server;
}

// The unnamed arguments have no effect; fill, stroke, colours, tsume and outline width keep the
// sheet's defaults until the setters below change them. Values are not checked until SetTextStyle.
TXT_StyleSheet TXT_NewStyleSheet(const TXT_Doc&, const TXT_Font& font, double size, double tracking, double kerning,
                                 double leading, double baselineShift, bool, bool, bool, bool, int32_t) {
  TXT_StyleSheet s;
  s.font = font.name;
  s.size = size;
  s.tracking = tracking;
  s.kerning = kerning;
  s.leading = leading;
  s.baselineShift = baselineShift;
  return s;
}
void TXT_SetTsume(TXT_StyleSheet& sheet, double tsume) { sheet.tsume = tsume; }
void TXT_SetStyleSheetShouldFillFirst(TXT_StyleSheet& sheet, bool fillFirst) { sheet.fillFirst = fillFirst; }
void TXT_SetStyleSheetShouldFill(TXT_StyleSheet& sheet, bool fill) { sheet.fill = fill; }
void TXT_SetStyleSheetShouldStroke(TXT_StyleSheet& sheet, bool stroke) { sheet.stroke = stroke; }
void TXT_SetStyleSheetStrokeColor(TXT_StyleSheet& sheet, const TXT_Color& color) { sheet.strokeColor = color; }
void TXT_SetStyleSheetFillColor(TXT_StyleSheet& sheet, const TXT_Color& color) { sheet.fillColor = color; }
void TXT_SetOutlineWidth(TXT_StyleSheet& sheet, double width) { sheet.outlineWidth = width; }

namespace BEE_TextLayer {

// Each successful call allocates a new TXT_Doc that is not tracked here, so releasing it falls to
// the caller. On a refusal docP is not written.
KVGP_Err GetStreamDoc(KVGP_LayerH layer, const KVGP_Time& time, int32_t, TXT_Doc** docP) {
  KVHOST_ENTER("BEE.TextLayerGetStreamDoc");
  if (!docP || !Finite(time)) KVHOST_REFUSE("BEE.TextLayerGetStreamDoc", KVGP_Err_BAD_PARAMETER);
  Stream* s = nullptr;
  if (!TextLayerOf(layer, &s)) KVHOST_REFUSE("BEE.TextLayerGetStreamDoc", KVGP_Err_BAD_HANDLE);
  *docP = new TXT_Doc(s->ValueAt(time).Doc());
  return KVGP_Err_NONE;
}

KVGP_Err SetDoc(KVGP_LayerH layer, const KVGP_Time& time, const TXT_Doc& doc) {
  KVHOST_ENTER("BEE.TextLayerSetDoc");
  if (!Finite(time)) KVHOST_REFUSE("BEE.TextLayerSetDoc", KVGP_Err_BAD_PARAMETER);
  Stream* s = nullptr;
  Layer* l = TextLayerOf(layer, &s);
  if (!l) KVHOST_REFUSE("BEE.TextLayerSetDoc", KVGP_Err_BAD_HANDLE);
  // A text layer that was not renamed (it has the host's default name or its
  // text's first line) is named after its text's first line; an empty text
  // leaves the name.
  const auto firstLine = [](const std::u16string& t) { return t.substr(0, std::min(t.find(u'\r'), std::size_t(255))); };
  const std::u16string& text = doc.Data().text;
  // Must run before the document is stored, because it compares the name with the first line of
  // the old text. With the old text "One\rTwo", a layer named "One" is renamed and one named
  // "Title" is not. Names are cut at 255 units.
  if (!text.empty() && (l->name.empty() || l->name == u"Text" || l->name == firstLine(s->ValueAt(time).Text())))
    l->name = firstLine(text);
  // A keyed document takes the new one at its key there (or at the key it holds from); else the constant.
  if (!s->keyframes.empty()) {
    auto [index, exact] = s->FindKeyframe(time);
    // Without an exact hit the index is stepped back by one, from 2 to 1 for example. Index 0
    // stays, so a time before the first key changes that key. No key is added.
    if (!exact) index = index == 0 ? 0 : index - 1;
    s->keyframes[index].value.Ext().doc = doc.Data();
  } else {
    s->value.Ext().doc = doc.Data();
  }
  return KVGP_Err_NONE;
}

// Overwrites the document behind the handle in place; no layer is looked up or renamed.
KVGP_Err SetDocOfHandle(KVGP_TextDocumentH handle, const TXT_Doc& doc) {
  KVHOST_ENTER("BEE.TextLayerSetDocOfHandle");
  TXT_DocData* d = LiveHandles().FindTextDocument(handle);
  if (!d) KVHOST_REFUSE("BEE.TextLayerSetDocOfHandle", KVGP_Err_BAD_HANDLE);
  *d = doc.Data();
  return KVGP_Err_NONE;
}

}  // namespace BEE_TextLayer
