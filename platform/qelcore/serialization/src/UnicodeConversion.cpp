/*
 * Wraps the plain text conversions and adds optional counters. The error counts are worked out
 * separately from the conversion, and only when asked for.
 */
#include "qelcore/utility/UnicodeConversion.h"

#include <string_view>

#include "qelcore/utility/TextConversion.h"

namespace qelcore::utility {

std::u16string UTF8to16(const std::string& text, int* errorCount, std::size_t* unitCount) {
  std::u16string out = UTF8ToUTF16(text);
  if (errorCount) {
    // Replacements are the U+FFFD of the result that the input did not spell itself.
    std::size_t produced = 0;
    // For a lone byte FF followed by a spelled-out U+FFFD, produced is 2 and given is 1, so one
    // error is reported.
    for (char16_t c : out) produced += c == 0xFFFD ? 1 : 0;
    std::size_t given = 0;
    for (std::size_t pos = text.find("\xEF\xBF\xBD"); pos != std::string::npos; pos = text.find("\xEF\xBF\xBD", pos + 3))
      ++given;
    *errorCount = static_cast<int>(produced > given ? produced - given : 0);
  }
  if (unitCount) *unitCount = out.size();
  return out;
}

std::string UTF16to8(const std::u16string& text, int* errorCount, std::size_t* byteCount) {
  if (errorCount) {
    int unpaired = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // Skips the low half, which would otherwise count as unpaired. D800 D83D DE00 gives 1:
        // only the first unit lacks a partner.
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        ++unpaired;
      }
    }
    *errorCount = unpaired;
  }
  std::string out = UTF16ToUTF8(text);
  if (byteCount) *byteCount = out.size();
  return out;
}

}  // namespace qelcore::utility
