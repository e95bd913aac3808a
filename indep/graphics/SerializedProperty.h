#pragma once
// Typed members of the graphic JSON formats, read from and written to the core
// library's JSON objects.
//
// Reading accepts these held types and throws boost::bad_any_cast for any other:
//   std::uint32_t, std::int32_t  unsigned or signed 64-bit integer, low 32 bits kept
//   float                        unsigned or signed 64-bit integer or double, via double
//   KLX::Color                   unsigned 64-bit integer only
//   bool                         bool only
//   std::u16string               string only (UTF-8 in the tree)
// A member that is missing, or whose value is null, reads as the type's default
// (0, 0.0, colour 0, false, empty).
#include <cstdint>
#include <string>

#include "graphics/Color.h"
#include "qelcore/serialization/JSON.h"

namespace KLX {

using qelcore::serialization::JSONArray;
using qelcore::serialization::JSONObject;
using qelcore::serialization::JSONValue;
using qelcore::serialization::JSONValuePtr;

/// The value of a member, or nullptr when the member is missing or null.
const JSONValue* FindMemberValue(const JSONObject& object, const char* key);

/// Converts a held JSON value to a member type (see the table above).
template <typename T>
T FromJSONValue(const JSONValue& value);
template <> std::uint32_t FromJSONValue<std::uint32_t>(const JSONValue& value);
template <> std::int32_t FromJSONValue<std::int32_t>(const JSONValue& value);
template <> float FromJSONValue<float>(const JSONValue& value);
template <> bool FromJSONValue<bool>(const JSONValue& value);
template <> std::u16string FromJSONValue<std::u16string>(const JSONValue& value);

/// Builds the JSON value of a member: integers as unsigned 64-bit (zero-extended),
/// floats as doubles, colours as red << 16 | green << 8 | blue, bools, strings.
JSONValuePtr ToJSONValue(std::uint32_t value);
JSONValuePtr ToJSONValue(float value);
JSONValuePtr ToJSONValue(const Color& value);
JSONValuePtr ToJSONValue(bool value);
JSONValuePtr ToJSONValue(const std::u16string& value);

/// A colour's JSON value; the colour read from one (unsigned 64-bit integer only).
JSONValuePtr ColorToJSONValue(const Color& color);
inline Color ColorFromJSONValue(const JSONValue& value) {
  return Color::FromJSONNumber(boost::any_cast<std::uint64_t>(value));
}
template <>
inline Color FromJSONValue<Color>(const JSONValue& value) {
  return ColorFromJSONValue(value);
}
/// A double from an unsigned or signed 64-bit integer or a double.
double NumberFromJSONValue(const JSONValue& value);

/// The member converted to T; T's default when it is missing or null.
template <typename T>
T GetSerializedProperty(const JSONObject& object, const char* key) {
  const JSONValue* value = FindMemberValue(object, key);
  return value ? FromJSONValue<T>(*value) : T();
}

/// Stores what GetSerializedProperty answers, the default included.
template <typename T>
void ReadSerializedProperty(const JSONObject& object, const char* key, T& out) {
  out = GetSerializedProperty<T>(object, key);
}

/// Stores the member when it is present and not null; otherwise leaves `out` as it is.
template <typename T>
void ReadOptionalSerializedProperty(const JSONObject& object, const char* key, T& out) {
  if (const JSONValue* value = FindMemberValue(object, key)) out = FromJSONValue<T>(*value);
}

/// Adds the member to the object that `object` holds.
template <typename T>
void AddSerializedProperty(JSONValue& object, const char* key, const T& value) {
  qelcore::serialization::AddToObject(object, key, ToJSONValue(value));
}

/// The object held by a member; nullptr when it is missing or null; throws
/// boost::bad_any_cast when the member holds something else.
const JSONObject* GetObjectProperty(const JSONObject& object, const char* key);
/// The array held by a member, likewise.
const JSONArray* GetArrayProperty(const JSONObject& object, const char* key);
/// The object that a value holds; throws boost::bad_any_cast for anything else.
const JSONObject& ObjectFromJSONValue(const JSONValue& value);
/// The array that a value holds; throws boost::bad_any_cast for anything else.
const JSONArray& ArrayFromJSONValue(const JSONValue& value);

/// The root of a graphic JSON document: the value of the top-level object's
/// "SerializerWrappedObject" member when it has one (unwrapped once), else the
/// top-level value itself. Throws std::runtime_error "JSON not well-formed"
/// when the text does not parse or the root is empty (null).
JSONValuePtr ParseGraphicDocument(std::u16string_view text);

}  // namespace KLX
