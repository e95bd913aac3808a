/*
 * Turns a sequence of calls into JSON text, gathered in a buffer that goes to the stream once it
 * is large enough and when the writer is destroyed. Each value first passes BeforeValue, which
 * adds the comma and line break due in front of it from a stack holding one count for each open
 * container. Key takes that step for its member, so the value after it adds nothing. Callers must
 * therefore pair every Begin with its End and follow each Key with one value.
 */
#include "model/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace kvhost::model {
namespace {

// Whether s is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF).
bool IsUTF8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n;
    uint32_t cp;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A lead byte that promises more bytes than remain is a cut-off sequence. The test also keeps
    // the loop below inside the text.
    if (s.size() - i <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  mBuffer += '"';
  mBuffer += key;
  mBuffer += mIndent ? "\": " : "\":";
  mAfterKey = true;
  return *this;
}

void JsonWriter::BeforeValue() {
  if (mAfterKey) {
    mAfterKey = false;
    return;
  }
  if (mCounts.empty()) return;
  // The count is raised for every member or entry, and only the first one goes without a comma.
  if (mCounts.back()++ > 0) mBuffer += ',';
  if (mIndent) NewLine();
}

void JsonWriter::NewLine() {
  mBuffer += '\n';
  mBuffer.append(mCounts.size() * static_cast<std::size_t>(mIndent), ' ');
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  mBuffer += bracket;
  mCounts.push_back(0);
}

void JsonWriter::Close(char bracket) {
  const std::size_t count = mCounts.back();
  mCounts.pop_back();
  // The count is already popped, so the bracket lines up with the enclosing level. An empty
  // container stays on one line as {} or [].
  if (count > 0 && mIndent) NewLine();
  mBuffer += bracket;
  MaybeFlush();
}

void JsonWriter::Scalar(std::string_view text) {
  BeforeValue();
  mBuffer += text;
}

void JsonWriter::Integer(int64_t n, bool isUnsigned) {
  char digits[24];
  // Unsigned numbers travel as the same 64 bits in an int64_t; the cast back restores those above
  // the signed maximum.
  const auto end = isUnsigned ? std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(n)).ptr
                              : std::to_chars(digits, digits + sizeof digits, n).ptr;
  Scalar(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// The shortest digits that read back as d, laid out as nlohmann::json does:
// plain decimals (with ".0" on whole numbers) for decimal exponents from -4
// to 15, otherwise d.ddde+XX; a number that is not finite is null.
void JsonWriter::Double(double d) {
  if (!std::isfinite(d)) return Null();
  BeforeValue();
  if (std::signbit(d)) mBuffer += '-';
  d = std::fabs(d);
  if (d == 0.0) {
    mBuffer += "0.0";
    return;
  }
  char sci[32];
  const char* end = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
  const char* e = std::find(static_cast<const char*>(sci), end, 'e');
  char digitBuffer[24];
  int k = 0;
  for (const char* at = sci; at != e; ++at)
    if (*at != '.') digitBuffer[k++] = *at;
  int exponent = 0;
  // from_chars accepts a minus sign but no plus sign, so a plus is stepped over.
  std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
  const std::string_view digits(digitBuffer, static_cast<std::size_t>(k));
  // 1500 arrives as 1.5e+03: digits 15, exponent 3, n = 4, printed as 1500.0. 0.00125 has digits
  // 125 and n = -2, so two zeros follow "0.".
  const int n = exponent + 1;  // where the decimal point goes
  constexpr int kMinExp = -4, kMaxExp = 15;
  if (k <= n && n <= kMaxExp) {
    mBuffer += digits;
    mBuffer.append(static_cast<std::size_t>(n - k), '0');
    mBuffer += ".0";
  } else if (0 < n && n <= kMaxExp) {
    mBuffer += digits.substr(0, static_cast<std::size_t>(n));
    mBuffer += '.';
    mBuffer += digits.substr(static_cast<std::size_t>(n));
  } else if (kMinExp < n && n <= 0) {
    mBuffer += "0.";
    mBuffer.append(static_cast<std::size_t>(-n), '0');
    mBuffer += digits;
  } else {
    mBuffer += digits[0];
    if (k > 1) {
      mBuffer += '.';
      mBuffer += digits.substr(1);
    }
    mBuffer += 'e';
    mBuffer += exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) mBuffer += '0';
    char magnitudeText[8];
    mBuffer.append(magnitudeText, std::to_chars(magnitudeText, magnitudeText + sizeof magnitudeText, magnitude).ptr);
  }
}

void JsonWriter::String(std::string_view s) {
  BeforeValue();
  Quoted(s);
}

void JsonWriter::Quoted(std::string_view s) {
  // Most texts are plain ASCII; only those with other bytes are checked.
  bool ascii = true;
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (!ascii && !IsUTF8(s)) {
    // Rare: the library's own replacement of the broken bytes.
    mBuffer += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    MaybeFlush();
    return;
  }
  static const char kHex[] = "0123456789abcdef";
  mBuffer += '"';
  // Runs of characters that need no escape are copied whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    mBuffer.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': mBuffer += "\\\""; break;
      case '\\': mBuffer += "\\\\"; break;
      case '\b': mBuffer += "\\b"; break;
      case '\f': mBuffer += "\\f"; break;
      case '\n': mBuffer += "\\n"; break;
      case '\r': mBuffer += "\\r"; break;
      case '\t': mBuffer += "\\t"; break;
      default:
        mBuffer += "\\u00";
        mBuffer += kHex[c >> 4];
        mBuffer += kHex[c & 0xF];
    }
  }
  mBuffer.append(s.data() + run, s.size() - run);
  mBuffer += '"';
  MaybeFlush();
}

// The buffer is emptied even when the write fails. The stream keeps its failed state, so the last
// Flush still reports an earlier failure.
bool JsonWriter::Flush() {
  if (!mBuffer.empty()) mOut.write(mBuffer.data(), static_cast<std::streamsize>(mBuffer.size()));
  mBuffer.clear();
  return static_cast<bool>(mOut);
}

}  // namespace kvhost::model
