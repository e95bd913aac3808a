#pragma once
// The fill, stroke and shadow style of a shape (graphic) component, with its
// JSON form, its length-prefixed blob form and the hand-over to and from the
// most-recently-used shape style of the text-engine client.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "graphics/Color.h"
#include "graphics/SerializedProperty.h"
#include "graphics/ShadowFields.h"

namespace KLX {

class ShapeStyle {
public:
  /// Every field 0 or false, version 0.
  ShapeStyle() = default;

  /// Reads JSON text {"mVersion": n, "mStyle": {...}}, optionally wrapped once in
  /// {"SerializerWrappedObject": ...}. Throws std::runtime_error "JSON not
  /// well-formed" when the text does not parse, boost::bad_any_cast when the
  /// root is not an object or a member has the wrong type.
  static ShapeStyle FromJSON(std::u16string_view json);
  /// Reads the blob: u64 byte count N, then N bytes of UTF-16LE JSON text. Never
  /// throws for bad content: an empty, short or malformed blob gives the
  /// most-recently-used style (MakeMRUShapeStyleSnapshot).
  static boost::shared_ptr<ShapeStyle> FromBlob(const void* data, std::size_t size);
  /// The record as JSON text (every key written, no wrapper).
  static std::u16string ToJSON(const ShapeStyle& style);
  /// Resizes `blob` to 8 + N and fills it with the blob form of ToJSON's text.
  static void ToBlob(const ShapeStyle& style, std::vector<std::uint8_t>& blob);
  /// Copies the eleven style fields into the most-recently-used shape style;
  /// does nothing while the text-engine client keeps none.
  static void StoreAsMRU(const ShapeStyle& style);

  /// The record (version and style) from a value holding the envelope object.
  static ShapeStyle EnvelopeFromJSONObject(const JSONValue& envelope);
  /// The eleven style fields from a value holding the style object (the version is left alone).
  static void StyleFromJSONObject(const JSONValue& styleObject, ShapeStyle& style);
  /// A value holding the envelope object {"mVersion", "mStyle"}.
  static JSONValuePtr ToJSONObject(const ShapeStyle& style);
  /// A value holding the style object.
  static JSONValuePtr StyleToJSONObject(const ShapeStyle& style);

  /// The style used when no most-recently-used style is kept: fill red and
  /// visible, stroke white and hidden, stroke width 1.0, shadow black and hidden
  /// with opacity 100.0, angle 135.0, offset 10.0, blur 0.0; version 1.
  static ShapeStyle Fallback();

  void GetFillColor(Color& color) const { color = mFillColor; }
  bool GetFillVisible() const { return mFillVisible; }
  float GetShadowAngle() const { return mShadowAngle; }
  float GetShadowBlur() const { return mShadowBlur; }
  void GetShadowColor(Color& color) const { color = mShadowColor; }
  float GetShadowOffset() const { return mShadowOffset; }
  float GetShadowOpacity() const { return mShadowOpacity; }
  bool GetShadowVisible() const { return mShadowVisible; }
  void GetStrokeColor(Color& color) const { color = mStrokeColor; }
  bool GetStrokeVisible() const { return mStrokeVisible; }
  float GetStrokeWidth() const { return mStrokeWidth; }

  void SetFillColor(const Color& color) { mFillColor = color; }
  void SetFillVisible(bool visible) { mFillVisible = visible; }
  /// Copies all twelve fields of `other`, the version included.
  void SetStyle(const ShapeStyle& other) { *this = other; }
  void SetShadowAngle(float angle) { mShadowAngle = angle; }
  void SetShadowBlur(float blur) { mShadowBlur = blur; }
  void SetShadowColor(const Color& color) { mShadowColor = color; }
  void SetShadowOffset(float offset) { mShadowOffset = offset; }
  void SetShadowOpacity(float opacity) { mShadowOpacity = opacity; }
  void SetShadowVisible(bool visible) { mShadowVisible = visible; }
  void SetStrokeColor(const Color& color) { mStrokeColor = color; }
  void SetStrokeVisible(bool visible) { mStrokeVisible = visible; }
  void SetStrokeWidth(float width) { mStrokeWidth = width; }

  /// The record's version ("mVersion").
  std::uint32_t GetVersion() const { return mVersion; }
  void SetVersion(std::uint32_t version) { mVersion = version; }

  /// Field-wise equality (floats compare as values).
  friend bool operator==(const ShapeStyle& a, const ShapeStyle& b);
  friend bool operator!=(const ShapeStyle& a, const ShapeStyle& b) { return !(a == b); }

private:
  ShadowFields Shadow() {
    return ShadowFields{mShadowColor, mShadowVisible, mShadowOpacity, mShadowAngle, mShadowOffset, mShadowBlur};
  }

  std::uint32_t mVersion = 0;
  Color mFillColor;
  bool mFillVisible = false;
  Color mStrokeColor;
  bool mStrokeVisible = false;
  float mStrokeWidth = 0.0f;
  Color mShadowColor;
  bool mShadowVisible = false;
  float mShadowOpacity = 0.0f;
  float mShadowAngle = 0.0f;
  float mShadowOffset = 0.0f;
  float mShadowBlur = 0.0f;
};

/// Fills `style` from the most-recently-used shape style with version 1; while
/// the text-engine client keeps none, with ShapeStyle::Fallback().
void MakeMRUShapeStyleSnapshot(ShapeStyle& style);

/// How the text-engine client lends its most-recently-used shape style to this
/// record. `get` fills the style's eleven fields and answers true when a style
/// is kept; `set` takes the eleven fields. Both run under the client's own lock.
struct MRUShapeStyleAccess {
  std::function<bool(ShapeStyle&)> get;
  std::function<void(const ShapeStyle&)> set;
};
/// Installs the access (the client's Init does this); an empty access (the
/// default, and what the client's Terminate installs) means no style is kept.
void SetMRUShapeStyleAccess(MRUShapeStyleAccess access);

}  // namespace KLX
