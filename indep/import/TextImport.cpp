// Text layers of graphic clips: a point or box text layer whose document is
// rebuilt from the component's text description run by run, constant or keyed.
#include <algorithm>
#include <memory>

#include "graphics/TextParam.h"
#include "host/HostErrorCode.h"
#include "host/KvComp.h"
#include "host/KvKeyframe.h"
#include "import/GraphicImporter.h"
#include "import/KeyframeTransfer.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/TXT_Text.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

// The host's paragraph justifications; another alignment from the file is left-aligned.
constexpr int32_t kMaxJustification = 6;

// The text description of a value; none for an empty text, and none for a
// text that is not a description (a damaged blob draws nothing, as an empty
// text does, and the import goes on).
std::optional<TextParamDocument> ReadDescription(const TVM::BinaryData& value) {
  const std::u16string text = GetComponentText(value);
  if (text.empty()) return std::nullopt;
  try {
    return TextParamDocument::FromJSON(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The host's text engine takes channels from 0 to 1 and refuses a style
// with any other, which would end the import: a channel outside is held at
// the nearest bound.
float Channel(float x) { return std::clamp(x, 0.0f, 1.0f); }

TXT_Color Argb(float r, float g, float b) { return TXT_Color{1.0f, Channel(r), Channel(g), Channel(b)}; }

}  // namespace

void TextImporter::CreateLayer(KVGP_LayerH& layer, ProjectImportSession&, KVGP_CompH comp,
                               const BE::ISequenceRef& sequence, int32_t, const TVM::BinaryData& value) {
  const std::optional<TextParamDocument> doc = ReadDescription(value);
  if (!doc) return;
  const TextParam& p = doc->mTextParam;
  const KvComp composition(comp);
  const qelmediatypes::FrameRate d = SequenceVideoFrameRate(sequence);
  // A box needs a size: a missing or negative one makes point text.
  if (p.mWidth <= 0 || p.mHeight <= 0) {
    layer = composition.CreateTextLayer(d).GetHandle();
  } else {
    layer = composition.CreateBoxTextLayer(d, p.mWidth, p.mHeight).GetHandle();
    mAnchorX = -static_cast<double>(p.mWidth / 2);
    mAnchorY = -static_cast<double>(p.mHeight / 2);
  }
  const KVGP_Time zero{0, 1};
  TXT_Doc* raw = nullptr;
  Check(BEE_TextLayer::GetStreamDoc(layer, zero, 1, &raw));
  const std::unique_ptr<TXT_Doc> hostDoc(raw);
  Check(hostDoc->SetOrientation(p.mIsVerticalText ? 1 : p.mRTL ? 2 : 0));
  Check(BEE_TextLayer::SetDoc(layer, zero, *hostDoc));
}

void TextImporter::ApplyValue(ProjectImportSession&, KVGP_CompH, KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                              int32_t, const KVGP_Time& time, const TVM::BinaryData& value, bool keyed) {
  // A key without text (or with a damaged one) keys an empty document: the
  // layer shows nothing there, as the clip does.
  const std::optional<TextParamDocument> doc = ReadDescription(value);
  if (!doc && !keyed) return;
  const TextParamDocument emptyDoc;
  const TextParam& p = doc ? doc->mTextParam : emptyDoc.mTextParam;
  TXT_Doc* raw = nullptr;
  Check(BEE_TextLayer::GetStreamDoc(layer, time, 1, &raw));
  const std::unique_ptr<TXT_Doc> hostDoc(raw);
  hostDoc->SetFocus(true);
  Check(hostDoc->ClearAll());
  TXT_ParagraphSheet paragraph = TXT_NewNormalParagraphSheet();
  TXT_SetJustification(paragraph, p.mAlignment >= 0 && p.mAlignment <= kMaxJustification ? p.mAlignment : 0);
  Check(hostDoc->SetParagraphStyle(paragraph, false, true));

  int32_t position = 0;
  float previousKerning = 0.0f;
  for (const TextRun& run : p.mRuns) {
    const StyleRun& s = run.mStyle;
    // Font names are looked up as UTF-8, so that names in any script are found.
    const TXT_Font font = TXT_GetFontServer().FindFont(hostDoc->GetFontResourceList(),
                                                       qelcore::utility::UTF16ToUTF8(s.mFontName), -3, 0x40000000, true);
    TXT_StyleSheet sheet = TXT_NewStyleSheet(*hostDoc, font, s.mFontSize, s.mTracking, previousKerning,
                                             s.mFontSize * 1.2 + p.mLeading, s.mBaselineShift, false, false,
                                             false, false, 0);
    previousKerning = s.mKerning;
    Check(hostDoc->SetInsertion(position));
    Check(hostDoc->SetSelection(position, position));
    TXT_SetTsume(sheet, s.mTsumi);
    TXT_SetStyleSheetShouldFillFirst(sheet, !s.mFillOverStroke);
    TXT_SetStyleSheetShouldFill(sheet, s.mFillVisible);
    TXT_SetStyleSheetShouldStroke(sheet, s.mStrokeVisible);
    TXT_SetStyleSheetStrokeColor(sheet, Argb(s.mStrokeRed, s.mStrokeGreen, s.mStrokeBlue));
    TXT_SetStyleSheetFillColor(sheet, Argb(s.mFillRed, s.mFillGreen, s.mFillBlue));
    TXT_SetOutlineWidth(sheet, s.mStrokeWidth);
    Check(hostDoc->SetTextStyle(sheet, false, false, false));
    Check(hostDoc->PasteUnicodesAtSelection(run.mText.data(), run.mText.size()));
    position += static_cast<int32_t>(run.mText.size());
  }

  if (!keyed) {
    Check(BEE_TextLayer::SetDoc(layer, time, *hostDoc));
    return;
  }
  const KvLayer host(layer, SequenceVideoFrameRate(sequence));
  const KvStream stream = host.GetStream(KVGP_LayerStream_SOURCE_TEXT);
  if (stream.IsNull()) return;
  const KvKeyframe key = stream.InsertKeyframe(KVGP_TimeMode_COMP, time);
  const KvStreamValue v = key.GetValue();
  Check(BEE_TextLayer::SetDocOfHandle(v.GetRecord().val.text_document, *hostDoc));
  key.SetValue(v);
}

}  // namespace Tandrel
