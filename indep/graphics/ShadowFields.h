#pragma once
// The six shadow members that shape styles and text-layer descriptions share:
// their keys, their defaults and how they are read.
#include "graphics/Color.h"
#include "graphics/SerializedProperty.h"

namespace KLX {

/// The shadow members of a record, by reference.
struct ShadowFields {
  Color& color;    ///< "mShadowColor"
  bool& visible;   ///< "mShadowVisible"
  float& opacity;  ///< "mShadowOpacity"
  float& angle;    ///< "mShadowAngle"
  float& offset;   ///< "mShadowOffset"
  float& blur;     ///< "mShadowBlur"

  /// Black and hidden, opacity 100.0, angle 135.0, offset 10.0, blur 0.0.
  void SetDefaults() const;
  /// Stores each member that is present and not null, in the order above;
  /// leaves the others as they are. Throws boost::bad_any_cast for a member of
  /// the wrong type.
  void ReadOptional(const JSONObject& object) const;
};

}  // namespace KLX
