/*
 * Builds a text run from its parsed JSON object, handing the nested style object on to StyleRun's
 * own reader.
 */
#include "graphics/TextRun.h"

TextRun TextRun::FromJSONObject(const KLX::JSONValue& value) {
  const KLX::JSONObject& object = KLX::ObjectFromJSONValue(value);
  TextRun run;
  KLX::ReadSerializedProperty(object, "mText", run.mText);
  if (const KLX::JSONValue* style = KLX::FindMemberValue(object, "mStyleParam")) run.mStyle = StyleRun::FromJSONObject(*style);
  return run;
}
