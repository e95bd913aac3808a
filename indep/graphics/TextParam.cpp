/*
 * Builds the text description from JSON, from the document wrapper down to the single runs. The
 * document reader hands "mTextParam" to TextParam, which settles the runs from either the run list
 * or the style sheet. Errors travel to the caller as exceptions, so no half-read object is
 * returned.
 */
#include "graphics/TextParam.h"

#include "graphics/ShadowFields.h"
#include "graphics/StyleSheet.h"

namespace {

std::vector<TextRun> ReadRuns(const KLX::JSONArray& array) {
  std::vector<TextRun> runs;
  runs.reserve(array.size());
  for (const KLX::JSONValuePtr& element : array) {
    // A null element is an error and is not skipped, so the runs keep the array's order and count.
    if (!element) throw boost::bad_any_cast();
    runs.push_back(TextRun::FromJSONObject(*element));
  }
  return runs;
}

}  // namespace

TextParam TextParam::FromJSONObject(const KLX::JSONValue& value) {
  using KLX::ReadOptionalSerializedProperty;
  using KLX::ReadSerializedProperty;
  const KLX::JSONObject& object = KLX::ObjectFromJSONValue(value);
  TextParam param;
  ReadSerializedProperty(object, "mWidth", param.mWidth);
  ReadSerializedProperty(object, "mHeight", param.mHeight);
  ReadOptionalSerializedProperty(object, "mAlignment", param.mAlignment);
  ReadOptionalSerializedProperty(object, "mLeading", param.mLeading);
  ReadOptionalSerializedProperty(object, "mTabWidth", param.mTabWidth);
  if (const KLX::JSONArray* runs = KLX::GetArrayProperty(object, "mTextRuns")) param.mRuns = ReadRuns(*runs);
  // Without "mStyleSheet" this stays a sheet with empty text, whose GetTextRuns returns no runs,
  // so the fallback below needs no check of its own.
  StyleSheet sheet;
  if (const KLX::JSONValue* sheetObject = KLX::FindMemberValue(object, "mStyleSheet"))
    sheet = StyleSheet::FromJSONObject(*sheetObject);
  // The sheet's per-character runs are built only when they are used.
  if (param.mRuns.empty()) param.mRuns = sheet.GetTextRuns();
  param.mDefaultRuns.clear();
  if (const KLX::JSONArray* runs = KLX::GetArrayProperty(object, "mDefaultRun")) param.mDefaultRuns = ReadRuns(*runs);
  ReadOptionalSerializedProperty(object, "mIsVerticalText", param.mIsVerticalText);
  // Shadow settings come from this object's own keys, as StyleSheet::FromJSONObject reads none.
  const KLX::ShadowFields shadow{param.mShadowColor, param.mShadowVisible, param.mShadowOpacity,
                                 param.mShadowAngle, param.mShadowOffset, param.mShadowBlur};
  shadow.ReadOptional(object);
  ReadOptionalSerializedProperty(object, "mIndic", param.mIndic);
  ReadOptionalSerializedProperty(object, "mRTL", param.mRTL);
  ReadOptionalSerializedProperty(object, "mLigatures", param.mLigatures);
  ReadOptionalSerializedProperty(object, "mHindiDigits", param.mHindiDigits);
  return param;
}

TextParamDocument TextParamDocument::FromJSON(std::u16string_view json) {
  // The parsed tree must live until FromJSONObject returns, because the readers work on references
  // and pointers into it.
  const KLX::JSONValuePtr root = KLX::ParseGraphicDocument(json);
  return FromJSONObject(*root);
}

TextParamDocument TextParamDocument::FromJSONObject(const KLX::JSONValue& value) {
  const KLX::JSONObject& object = KLX::ObjectFromJSONValue(value);
  TextParamDocument document;
  // Assigned even when the key is missing, so the 1 of a new document does not survive; a missing
  // "mTextParam", by contrast, keeps the default parameters.
  document.mVersion = KLX::GetSerializedProperty<std::uint32_t>(object, "mVersion");
  if (const KLX::JSONValue* param = KLX::FindMemberValue(object, "mTextParam"))
    document.mTextParam = TextParam::FromJSONObject(*param);
  return document;
}
