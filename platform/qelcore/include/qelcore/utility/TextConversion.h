#pragma once
// Conversions between the family's UTF-16 texts and UTF-8. Malformed input
// never fails: an unpaired surrogate or a bad UTF-8 sequence becomes U+FFFD.
#include <string>
#include <string_view>

namespace qelcore::utility {

/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string UTF16ToUTF8(std::u16string_view text);

/// UTF-8 to UTF-16; invalid, overlong or truncated sequences become U+FFFD.
std::u16string UTF8ToUTF16(std::string_view text);

/// ASCII-only widening for literals known to be ASCII (any other byte becomes U+FFFD).
std::u16string WidenASCII(std::string_view text);

}  // namespace qelcore::utility
