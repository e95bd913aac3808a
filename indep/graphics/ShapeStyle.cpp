/*
 * Converts a shape style between its fields, JSON text and a byte blob, and reaches the
 * most-recently-used style through installed callbacks. Reading a blob decodes the text, parses it
 * and fills the envelope and then the style; writing runs the same steps backwards. When a blob
 * cannot be read, the result comes from the most-recently-used style, or from Fallback if none is
 * kept. The callbacks are process-wide state guarded by one mutex.
 */
#include "graphics/ShapeStyle.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace KLX {
namespace {

// A function-local static is built on first use, so it is ready even if called during the start-up
// of other static objects.
std::mutex& AccessMutex() {
  static std::mutex mutex;
  return mutex;
}

MRUShapeStyleAccess& InstalledAccess() {
  static MRUShapeStyleAccess access;
  return access;
}

// Copies the callbacks under the lock and lets callers run them after it is released. A callback
// can therefore call SetMRUShapeStyleAccess without deadlock, but a copy taken earlier may still
// run after a new access is installed.
MRUShapeStyleAccess CurrentAccess() {
  std::lock_guard<std::mutex> lock(AccessMutex());
  return InstalledAccess();
}

}  // namespace

// Floats must match exactly, and a style holding a NaN is unequal even to itself. Styles differing
// only in version are unequal.
bool operator==(const ShapeStyle& a, const ShapeStyle& b) {
  return a.mVersion == b.mVersion && a.mFillColor == b.mFillColor && a.mFillVisible == b.mFillVisible &&
         a.mStrokeColor == b.mStrokeColor && a.mStrokeVisible == b.mStrokeVisible && a.mStrokeWidth == b.mStrokeWidth &&
         a.mShadowColor == b.mShadowColor && a.mShadowVisible == b.mShadowVisible &&
         a.mShadowOpacity == b.mShadowOpacity && a.mShadowAngle == b.mShadowAngle &&
         a.mShadowOffset == b.mShadowOffset && a.mShadowBlur == b.mShadowBlur;
}

ShapeStyle ShapeStyle::FromJSON(std::u16string_view json) {
  // This local keeps the tree alive while the readers below use references into it.
  const JSONValuePtr root = ParseGraphicDocument(json);
  return EnvelopeFromJSONObject(*root);
}

ShapeStyle ShapeStyle::EnvelopeFromJSONObject(const JSONValue& envelope) {
  const JSONObject& object = ObjectFromJSONValue(envelope);
  ShapeStyle style;
  style.mVersion = GetSerializedProperty<std::uint32_t>(object, "mVersion");
  // Without "mStyle" every style field stays 0 or false.
  if (const JSONValue* styleObject = FindMemberValue(object, "mStyle")) StyleFromJSONObject(*styleObject, style);
  return style;
}

void ShapeStyle::StyleFromJSONObject(const JSONValue& styleObject, ShapeStyle& style) {
  const JSONObject& object = ObjectFromJSONValue(styleObject);
  // A missing fill or stroke member resets its field to zero or false, while a missing shadow
  // member takes its shadow default. An empty style object thus gives stroke width 0 but shadow
  // opacity 100.
  ReadSerializedProperty(object, "mFillColor", style.mFillColor);
  ReadSerializedProperty(object, "mFillVisible", style.mFillVisible);
  ReadSerializedProperty(object, "mStrokeColor", style.mStrokeColor);
  ReadSerializedProperty(object, "mStrokeVisible", style.mStrokeVisible);
  ReadSerializedProperty(object, "mStrokeWidth", style.mStrokeWidth);
  const ShadowFields shadow = style.Shadow();
  // Needed before the optional read, which skips missing members and would otherwise leave the old
  // values of `style` in place.
  shadow.SetDefaults();
  shadow.ReadOptional(object);
}

JSONValuePtr ShapeStyle::StyleToJSONObject(const ShapeStyle& style) {
  JSONValuePtr object = qelcore::serialization::MakeJSONObject();
  AddSerializedProperty(*object, "mFillColor", style.mFillColor);
  AddSerializedProperty(*object, "mFillVisible", style.mFillVisible);
  AddSerializedProperty(*object, "mStrokeColor", style.mStrokeColor);
  AddSerializedProperty(*object, "mStrokeVisible", style.mStrokeVisible);
  AddSerializedProperty(*object, "mStrokeWidth", style.mStrokeWidth);
  AddSerializedProperty(*object, "mShadowColor", style.mShadowColor);
  AddSerializedProperty(*object, "mShadowVisible", style.mShadowVisible);
  AddSerializedProperty(*object, "mShadowOpacity", style.mShadowOpacity);
  AddSerializedProperty(*object, "mShadowAngle", style.mShadowAngle);
  AddSerializedProperty(*object, "mShadowOffset", style.mShadowOffset);
  AddSerializedProperty(*object, "mShadowBlur", style.mShadowBlur);
  return object;
}

JSONValuePtr ShapeStyle::ToJSONObject(const ShapeStyle& style) {
  JSONValuePtr envelope = qelcore::serialization::MakeJSONObject();
  AddSerializedProperty(*envelope, "mVersion", style.mVersion);
  qelcore::serialization::AddToObject(*envelope, "mStyle", StyleToJSONObject(style));
  return envelope;
}

std::u16string ShapeStyle::ToJSON(const ShapeStyle& style) {
  return qelcore::serialization::GetJSONString(ToJSONObject(style), false);
}

void ShapeStyle::ToBlob(const ShapeStyle& style, std::vector<std::uint8_t>& blob) {
  const std::u16string text = ToJSON(style);
  // Counts bytes, not characters: 300 UTF-16 units give 600, and a blob of 608 bytes.
  const std::uint64_t byteCount = text.size() * sizeof(char16_t);
  blob.resize(sizeof(byteCount) + byteCount);
  // Written lowest byte first by shifting, so the layout does not depend on the machine. A count
  // of 600 starts with the bytes 88 and 2, followed by zeros.
  for (std::size_t i = 0; i < sizeof(byteCount); ++i) blob[i] = static_cast<std::uint8_t>(byteCount >> (8 * i));
  for (std::size_t i = 0; i < text.size(); ++i) {
    blob[8 + 2 * i] = static_cast<std::uint8_t>(text[i]);
    blob[8 + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
}

boost::shared_ptr<ShapeStyle> ShapeStyle::FromBlob(const void* data, std::size_t size) {
  boost::shared_ptr<ShapeStyle> result(new ShapeStyle());
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // A blob must hold its 8-byte count and the N bytes the count names; any
  // other blob, like one whose text does not read, gives the fallback style.
  if (size < 8 || bytes == nullptr) {
    MakeMRUShapeStyleSnapshot(*result);
    return result;
  }
  std::uint64_t byteCount = 0;
  for (std::size_t i = 0; i < 8; ++i) byteCount |= std::uint64_t(bytes[i]) << (8 * i);
  // Subtracting from the size, known to be at least 8 here, avoids the overflow that adding 8 to a
  // huge count could cause. Bytes beyond the count are ignored.
  if (byteCount > size - 8) {
    MakeMRUShapeStyleSnapshot(*result);
    return result;
  }
  try {
    // An odd count drops its last byte: 5 bytes give 2 units.
    std::u16string text(static_cast<std::size_t>(byteCount / 2), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(bytes[8 + 2 * i] | bytes[8 + 2 * i + 1] << 8);
    *result = FromJSON(text);
  } catch (...) {
    MakeMRUShapeStyleSnapshot(*result);
  }
  return result;
}

ShapeStyle ShapeStyle::Fallback() {
  ShapeStyle style;
  style.mVersion = 1;
  style.mFillColor = Color{255, 0, 0, 0};
  style.mFillVisible = true;
  style.mStrokeColor = Color{255, 255, 255, 0};
  style.mStrokeVisible = false;
  style.mStrokeWidth = 1.0f;
  // The same defaults the JSON reader applies, so both paths agree on an unspecified shadow.
  style.Shadow().SetDefaults();
  return style;
}

void ShapeStyle::StoreAsMRU(const ShapeStyle& style) {
  const MRUShapeStyleAccess access = CurrentAccess();
  // Calling an empty std::function would throw, hence the test.
  if (access.set) access.set(style);
}

void MakeMRUShapeStyleSnapshot(ShapeStyle& style) {
  const MRUShapeStyleAccess access = CurrentAccess();
  ShapeStyle snapshot = ShapeStyle::Fallback();
  if (access.get) {
    // A separate object, so that whatever `get` wrote before answering false is discarded.
    ShapeStyle kept;
    if (access.get(kept)) snapshot = kept;
  }
  // Set last because `get` supplies only the style fields; a kept style would otherwise carry
  // version 0.
  snapshot.SetVersion(1);
  style = snapshot;
}

void SetMRUShapeStyleAccess(MRUShapeStyleAccess access) {
  std::lock_guard<std::mutex> lock(AccessMutex());
  InstalledAccess() = std::move(access);
}

}  // namespace KLX
