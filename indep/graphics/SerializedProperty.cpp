/*
 * Moves single values between C++ types and the variant-like JSON tree, and finds and unwraps
 * document roots. The typed templates in the header look a member up with FindMemberValue and pass
 * it to the matching FromJSONValue specialisation; writing goes through the ToJSONValue overloads.
 * Numbers are held as 64-bit integers or doubles, so readers probe the held type before
 * converting. Results returned as pointers or references point into the tree and do not keep it
 * alive.
 */
#include "graphics/SerializedProperty.h"

#include <stdexcept>

#include "qelcore/utility/UnicodeConversion.h"

namespace KLX {

namespace serialization = qelcore::serialization;

const JSONValue* FindMemberValue(const JSONObject& object, const char* key) {
  const JSONValuePtr value = serialization::GetVariantInObject(object, key);
  // JSON null is held as an empty value and reads like a missing member.
  if (!value || value->empty()) return nullptr;
  // The local owner ends with this call, so the result is usable only while something else, such
  // as the tree, still owns the value.
  return value.get();
}

template <>
std::uint32_t FromJSONValue<std::uint32_t>(const JSONValue& value) {
  // The pointer form of any_cast gives null on a type mismatch, which lets the signed form be
  // tried next; that one throws. A signed -1 becomes 4294967295.
  if (const std::uint64_t* number = boost::any_cast<std::uint64_t>(&value)) return static_cast<std::uint32_t>(*number);
  return static_cast<std::uint32_t>(boost::any_cast<std::int64_t>(value));
}

template <>
std::int32_t FromJSONValue<std::int32_t>(const JSONValue& value) {
  // Going through the unsigned reader lets a zero-extended negative come back: 4294967295 reads as
  // -1.
  return static_cast<std::int32_t>(FromJSONValue<std::uint32_t>(value));
}

template <>
float FromJSONValue<float>(const JSONValue& value) {
  return static_cast<float>(NumberFromJSONValue(value));
}

template <>
bool FromJSONValue<bool>(const JSONValue& value) {
  return boost::any_cast<bool>(value);
}

template <>
std::u16string FromJSONValue<std::u16string>(const JSONValue& value) {
  return qelcore::utility::UTF8to16(boost::any_cast<const std::string&>(value), nullptr, nullptr);
}

JSONValuePtr ToJSONValue(std::uint32_t value) { return serialization::MakeJSONValue(static_cast<std::uint64_t>(value)); }
JSONValuePtr ToJSONValue(float value) { return serialization::MakeJSONValue(static_cast<double>(value)); }
JSONValuePtr ToJSONValue(const Color& value) { return ColorToJSONValue(value); }
JSONValuePtr ToJSONValue(bool value) { return serialization::MakeJSONValue(value); }
JSONValuePtr ToJSONValue(const std::u16string& value) {
  return serialization::MakeJSONValue(qelcore::utility::UTF16to8(value, nullptr, nullptr));
}

JSONValuePtr ColorToJSONValue(const Color& color) { return serialization::MakeJSONValue(color.ToJSONNumber()); }

double NumberFromJSONValue(const JSONValue& value) {
  if (const std::uint64_t* number = boost::any_cast<std::uint64_t>(&value)) return static_cast<double>(*number);
  if (const std::int64_t* number = boost::any_cast<std::int64_t>(&value)) return static_cast<double>(*number);
  // Last candidate, so the throwing form of the cast is used here.
  return boost::any_cast<double>(value);
}

const JSONObject* GetObjectProperty(const JSONObject& object, const char* key) {
  const JSONValue* value = FindMemberValue(object, key);
  return value ? &ObjectFromJSONValue(*value) : nullptr;
}

const JSONArray* GetArrayProperty(const JSONObject& object, const char* key) {
  const JSONValue* value = FindMemberValue(object, key);
  return value ? &ArrayFromJSONValue(*value) : nullptr;
}

const JSONObject& ObjectFromJSONValue(const JSONValue& value) { return boost::any_cast<const JSONObject&>(value); }

const JSONArray& ArrayFromJSONValue(const JSONValue& value) { return boost::any_cast<const JSONArray&>(value); }

JSONValuePtr ParseGraphicDocument(std::u16string_view text) {
  JSONValuePtr root = serialization::JSONParse(text);
  if (root) {
    if (const JSONObject* outer = boost::any_cast<JSONObject>(root.get())) {
      // Unwrapped once only: a wrapper inside the wrapper stays as it is.
      const auto wrapped = outer->find("SerializerWrappedObject");
      // Replacing the root may free the outer object, so `outer` and `wrapped` must not be used
      // after this.
      if (wrapped != outer->end()) root = wrapped->second;
    }
  }
  // Tested after unwrapping, so a null inside the wrapper fails too.
  if (!root || root->empty()) throw std::runtime_error("JSON not well-formed");
  return root;
}

}  // namespace KLX
