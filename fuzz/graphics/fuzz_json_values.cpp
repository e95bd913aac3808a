// The JSON values: whatever parses is written and parses again to the same text.
#include <cstdlib>

#include "FuzzInput.h"
#include "qelcore/serialization/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace serialization = qelcore::serialization;
  const auto root = serialization::JSONParse(fuzz::TextOf(data, size));
  if (!root) return 0;
  const std::string text = serialization::GetJSONStringUTF8(*root, false);
  const auto again = serialization::JSONParseUTF8(text);
  if (!again || serialization::GetJSONStringUTF8(*again, false) != text) std::abort();
  return 0;
}
