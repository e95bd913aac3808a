/*
 * Converts zero-terminated or counted text into UTF-16 arrays and back into bytes, and compares
 * such arrays. The appending methods add to what the array holds, and those that take a pointer
 * accept null as empty text. ToCString goes through ToBytes, and ByteLength foretells the size of
 * that result without building it.
 */
#include "textengine/pnu/Array.h"

#include <algorithm>

#include "textengine/unicode/UnicodeUtils.h"

namespace PNU {

void Array<unsigned short>::Append8Bit(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) Append(static_cast<unsigned char>(*p));
}

void Array<unsigned short>::AppendUnits(const unsigned short* text) {
  if (!text) return;
  for (const unsigned short* p = text; *p; ++p) Append(*p);
}

void Array<unsigned short>::AppendBytes(const Array<char>& bytes) {
  for (int32_t i = 0; i < bytes.Count() && bytes[i] != 0; ++i) Append(static_cast<unsigned char>(bytes[i]));
}

void Array<unsigned short>::AppendCodePoints(const char32_t* text) {
  if (!text) return;
  for (const char32_t* p = text; *p; ++p) {
    unsigned short high = 0;
    unsigned short low = 0;
    TextUnicode::CodePointToSurrogates(static_cast<uint32_t>(*p), high, low);
    // A high unit of 0 means that one unit is enough: U+0041 adds one, U+1F600 adds 0xD83D and
    // 0xDE00.
    if (high) Append(high);
    Append(low);
  }
}

void Array<unsigned short>::ToBytes(Array<char>& out) const {
  for (int32_t i = 0; i < Count(); ++i) {
    unsigned short unit = (*this)[i];
    out.Append(static_cast<char>(unit & 0xFF));
    // 0x0141 gives the bytes 0x41 and 0x01, while 0x0041 gives one byte, so the number of bytes
    // varies by unit.
    if (unit > 255) out.Append(static_cast<char>(unit >> 8));
  }
  out.Append(0);
}

int32_t Array<unsigned short>::ByteLength() const {
  // Summed in 64 bits, because two bytes a unit can pass INT32_MAX; the answer is then capped
  // there.
  int64_t length = 1;
  for (int32_t i = 0; i < Count(); ++i) length += (*this)[i] > 255 ? 2 : 1;
  return static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
}

void Array<unsigned short>::ToCString(char* out, int32_t size) const {
  if (!out || size < 1) return;
  Array<char> bytes;
  ToBytes(bytes);
  // ToBytes ends with a zero byte, so bytes.Count() - 1 is at least 0; size 4 and 10 bytes of text
  // give n = 3.
  int32_t n = std::min(size - 1, bytes.Count() - 1);
  if (n > 0) std::memcpy(out, bytes.Data(), size_t(n));
  out[n] = 0;
}

int32_t Array<unsigned short>::CopyUnits(unsigned short* out, int32_t capacity) const {
  if (!out || capacity <= 0) return 0;
  int32_t n = std::min(capacity - 1, Count());
  for (int32_t i = 0; i < n; ++i) out[i] = (*this)[i];
  out[n] = 0;
  return n + 1;
}

int32_t Array<unsigned short>::Compare(const Array& other) const {
  int32_t n = std::min(Count(), other.Count());
  for (int32_t i = 0; i < n; ++i)
    if ((*this)[i] != other[i]) return int32_t((*this)[i]) - int32_t(other[i]);
  if (Count() < other.Count()) return -1;
  if (Count() > other.Count()) return 1;
  return 0;
}

int32_t Array<unsigned short>::CompareN(const Array& other, int32_t n) const {
  int32_t limit = std::min({n, Count(), other.Count()});
  for (int32_t i = 0; i < limit; ++i)
    if ((*this)[i] != other[i]) return int32_t((*this)[i]) - int32_t(other[i]);
  return 0;
}

}  // namespace PNU
