#pragma once
// The family's JSON values: a tree of boost::any.
//
//   object  JSONObject  (std::map from UTF-8 key to a shared value)
//   array   JSONArray   (std::vector of shared values)
//   string  std::string (UTF-8)
//   number  std::uint64_t for a non-negative integer, std::int64_t for a
//           negative one, double for anything with a fraction or exponent
//           (and for integers outside both 64-bit ranges)
//   bool    bool
//   null    an empty boost::any
//
// The parser is strict JSON, never throws for bad text (it answers an empty
// pointer) and refuses nesting deeper than kMaxJSONNestingDepth, so that no
// tree it builds is too deep to destroy or to write.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

namespace qelcore::serialization {

using JSONValue = boost::any;
using JSONValuePtr = boost::shared_ptr<boost::any>;
using JSONObject = std::map<std::string, JSONValuePtr>;
using JSONArray = std::vector<JSONValuePtr>;

/// Deepest nesting of objects and arrays that the parser accepts (the top-level
/// container counts as 1). Deeper text does not parse.
inline constexpr std::size_t kMaxJSONNestingDepth = 128;

/// Parses UTF-16 text (unpaired surrogates become U+FFFD first). Answers the
/// root value, or an empty pointer when the text is not JSON or nests too deep.
/// A text that is just `null` answers a pointer to an empty value.
/// Duplicate keys in an object: the first member stays.
JSONValuePtr JSONParse(std::u16string_view text);
/// The same for UTF-8 text; invalid UTF-8 does not parse.
JSONValuePtr JSONParseUTF8(std::string_view text);

/// The member's value, or an empty pointer when the object has no such member.
JSONValuePtr GetVariantInObject(const JSONObject& object, const char* key);
/// True when the object has the member (also when its value is null). The flag
/// is accepted for the callers' form and changes nothing.
bool ObjectHasProperty(const JSONObject& object, const char* key, bool flag = false);
/// Adds (or replaces) a member of the object that `object` holds. Throws
/// boost::bad_any_cast when `object` does not hold a JSONObject.
void AddToObject(JSONValue& object, const char* key, JSONValuePtr value);

/// Writes a value as compact JSON text (indented when `pretty`). Non-finite
/// doubles are written as null; a held type outside the list above throws
/// boost::bad_any_cast; a tree nested deeper than kMaxJSONNestingDepth throws
/// std::length_error.
std::u16string GetJSONString(const JSONValue& value, bool pretty = false);
std::u16string GetJSONString(const JSONValuePtr& value, bool pretty = false);
/// The same text in UTF-8.
std::string GetJSONStringUTF8(const JSONValue& value, bool pretty = false);

/// A new shared value holding `value` (use the held types listed above).
template <typename T>
JSONValuePtr MakeJSONValue(T value) {
  return JSONValuePtr(new JSONValue(std::move(value)));
}
/// A new shared value holding an empty object.
inline JSONValuePtr MakeJSONObject() { return MakeJSONValue(JSONObject()); }
/// A new shared empty value (JSON null).
inline JSONValuePtr MakeJSONNull() { return JSONValuePtr(new JSONValue()); }

}  // namespace qelcore::serialization
