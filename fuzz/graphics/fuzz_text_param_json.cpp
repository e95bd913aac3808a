// TextParamDocument::FromJSON on arbitrary text: only its documented
// exceptions leave it, in bounded time and memory.
#include <stdexcept>

#include "FuzzInput.h"
#include "graphics/TextParam.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const TextParamDocument document = TextParamDocument::FromJSON(fuzz::TextOf(data, size));
    (void)document;
  } catch (const std::runtime_error&) {
  } catch (const std::length_error&) {
  } catch (const boost::bad_any_cast&) {
  }
  return 0;
}
