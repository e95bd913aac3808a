/*
 * Turns JSON text into a tree of shared boost::any values and back. Reading feeds parser events to
 * a builder that keeps a stack of the open containers, and a tree is handed out only after the
 * whole text parsed. Writing copies the tree recursively into the library's own value type and
 * lets that produce the text. The UTF-16 functions convert and delegate to the UTF-8 ones, and
 * both directions apply the same depth limit.
 */
#include "qelcore/serialization/JSON.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "qelcore/utility/TextConversion.h"

namespace qelcore::serialization {
namespace {

using nlohmann::json;

// Builds the boost::any tree straight from the parser's events, so that the
// number kinds stay as the parser saw them and the depth can be bounded while
// reading (a false answer stops the parse).
class TreeBuilder : public nlohmann::json_sax<json> {
public:
  JSONValuePtr TakeRoot() { return std::move(mRoot); }

  bool null() override { return Add(MakeJSONNull()); }
  bool boolean(bool value) override { return Add(MakeJSONValue(value)); }
  bool number_integer(number_integer_t value) override { return Add(MakeJSONValue(static_cast<std::int64_t>(value))); }
  bool number_unsigned(number_unsigned_t value) override { return Add(MakeJSONValue(static_cast<std::uint64_t>(value))); }
  bool number_float(number_float_t value, const string_t&) override { return Add(MakeJSONValue(static_cast<double>(value))); }
  bool string(string_t& value) override { return Add(MakeJSONValue(std::move(value))); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return Open(MakeJSONObject()); }
  bool key(string_t& value) override {
    // The key waits in the frame until its value's event arrives; Add then moves it into the map.
    mFrames.back().key = std::move(value);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(MakeJSONValue(JSONArray())); }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    mFailed = true;
    return false;
  }
  bool Failed() const { return mFailed; }

private:
  struct Frame {
    JSONValuePtr container;
    std::string key;
  };

  // Places a finished scalar or a newly opened container: as the root when nothing is open,
  // otherwise in the innermost open container.
  bool Add(JSONValuePtr value) {
    if (mFrames.empty()) {
      mRoot = std::move(value);
      return true;
    }
    Frame& frame = mFrames.back();
    if (JSONArray* array = boost::any_cast<JSONArray>(frame.container.get())) {
      array->push_back(std::move(value));
    } else {
      // The first member of a key stays; later duplicates are dropped.
      boost::any_cast<JSONObject&>(*frame.container).emplace(std::move(frame.key), std::move(value));
    }
    return true;
  }
  bool Open(JSONValuePtr container) {
    // With 128 containers already open, the 129th is refused; scalars inside the 128th still pass.
    if (mFrames.size() >= kMaxJSONNestingDepth) {
      mFailed = true;
      return false;
    }
    // The container is attached to its parent while still empty, and the frame shares the pointer,
    // so later members show up in the tree. This must precede the push, or the container would be
    // added to itself. One dropped as a duplicate key is still filled through its frame, then
    // freed when the frame is popped.
    if (!Add(container)) return false;
    mFrames.push_back(Frame{std::move(container), {}});
    return true;
  }
  bool Close() {
    mFrames.pop_back();
    return true;
  }

  JSONValuePtr mRoot;
  std::vector<Frame> mFrames;
  bool mFailed = false;
};

// The depth counts the containers around the value, so the root is at 0. Held types must match
// exactly: a plain int, for example, matches no branch and ends in bad_any_cast.
json ToNlohmann(const JSONValue& value, std::size_t depth) {
  if (value.empty()) return nullptr;
  const std::type_info& type = value.type();
  if (type == typeid(JSONObject) || type == typeid(JSONArray)) {
    if (depth >= kMaxJSONNestingDepth) throw std::length_error("JSON value nested too deep to write");
    if (const JSONObject* object = boost::any_cast<JSONObject>(&value)) {
      json out = json::object();
      // An empty pointer inside a container is written as null, just like an empty value.
      for (const auto& [key, member] : *object) out[key] = member ? ToNlohmann(*member, depth + 1) : json(nullptr);
      return out;
    }
    json out = json::array();
    for (const JSONValuePtr& element : boost::any_cast<const JSONArray&>(value))
      out.push_back(element ? ToNlohmann(*element, depth + 1) : json(nullptr));
    return out;
  }
  if (type == typeid(std::uint64_t)) return boost::any_cast<std::uint64_t>(value);
  if (type == typeid(std::int64_t)) return boost::any_cast<std::int64_t>(value);
  if (type == typeid(double)) {
    const double number = boost::any_cast<double>(value);
    return std::isfinite(number) ? json(number) : json(nullptr);
  }
  if (type == typeid(bool)) return boost::any_cast<bool>(value);
  if (type == typeid(std::string)) return boost::any_cast<const std::string&>(value);
  throw boost::bad_any_cast();
}

}  // namespace

JSONValuePtr JSONParseUTF8(std::string_view text) {
  TreeBuilder builder;
  bool ok = false;
  try {
    // The strict flag (true) rejects text left over after the root value, and the last flag
    // (false) makes comments a syntax error.
    ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true, false);
  } catch (const json::exception&) {
    ok = false;
  }
  if (!ok || builder.Failed()) return {};
  return builder.TakeRoot();
}

JSONValuePtr JSONParse(std::u16string_view text) { return JSONParseUTF8(utility::UTF16ToUTF8(text)); }

JSONValuePtr GetVariantInObject(const JSONObject& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? JSONValuePtr() : found->second;
}

bool ObjectHasProperty(const JSONObject& object, const char* key, bool) { return object.find(key) != object.end(); }

void AddToObject(JSONValue& object, const char* key, JSONValuePtr value) {
  // The cast yields a reference, so the held map changes in place and everyone sharing this value
  // sees the new member.
  boost::any_cast<JSONObject&>(object)[key] = std::move(value);
}

std::string GetJSONStringUTF8(const JSONValue& value, bool pretty) {
  // An indent of -1 gives the compact form. The replace handler turns invalid UTF-8 in held
  // strings into U+FFFD, where the default handler would throw.
  return ToNlohmann(value, 0).dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

std::u16string GetJSONString(const JSONValue& value, bool pretty) {
  return utility::UTF8ToUTF16(GetJSONStringUTF8(value, pretty));
}

std::u16string GetJSONString(const JSONValuePtr& value, bool pretty) {
  return value ? GetJSONString(*value, pretty) : std::u16string(u"null");
}

}  // namespace qelcore::serialization
