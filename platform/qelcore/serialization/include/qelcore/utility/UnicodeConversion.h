#pragma once
// The core library's conversion calls in the form the JSON readers use them:
// whole strings, with optional counters of what was replaced and produced.
#include <cstddef>
#include <string>

namespace qelcore::utility {

/// UTF-8 to UTF-16. Invalid, overlong or truncated sequences become U+FFFD; when
/// `errorCount` is given it receives how many were replaced, when `unitCount`
/// is given the number of UTF-16 code units produced. Embedded zeros are kept.
std::u16string UTF8to16(const std::string& text, int* errorCount, std::size_t* unitCount);

/// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD (counted in `errorCount`);
/// `byteCount` receives the number of bytes produced.
std::string UTF16to8(const std::u16string& text, int* errorCount, std::size_t* byteCount);

}  // namespace qelcore::utility
