/*
 * Writes through the references a ShadowFields holds, so its const methods still change the
 * record; SetDefaults must run before ReadOptional, or it would overwrite what was read.
 */
#include "graphics/ShadowFields.h"

namespace KLX {

void ShadowFields::SetDefaults() const {
  color = Color();
  visible = false;
  opacity = 100.0f;
  angle = 135.0f;
  offset = 10.0f;
  blur = 0.0f;
}

// A throw partway leaves the earlier members already stored.
void ShadowFields::ReadOptional(const JSONObject& object) const {
  ReadOptionalSerializedProperty(object, "mShadowColor", color);
  ReadOptionalSerializedProperty(object, "mShadowVisible", visible);
  ReadOptionalSerializedProperty(object, "mShadowOpacity", opacity);
  ReadOptionalSerializedProperty(object, "mShadowAngle", angle);
  ReadOptionalSerializedProperty(object, "mShadowOffset", offset);
  ReadOptionalSerializedProperty(object, "mShadowBlur", blur);
}

}  // namespace KLX
