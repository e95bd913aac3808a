#pragma once
// Turns fuzzer bytes into the inputs of the graphic readers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "qelcore/utility/TextConversion.h"

namespace fuzz {

/// The bytes after the first as text: UTF-16LE when the first byte is odd (so
/// that unpaired surrogates reach the reader), else UTF-8.
inline std::u16string TextOf(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  if (data[0] & 1) {
    std::u16string text((size - 1) / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
    return text;
  }
  return qelcore::utility::UTF8ToUTF16(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
}

/// Reads values from the tail of an input, zeros once it is used up.
class Tail {
public:
  Tail(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
  template <typename T>
  T Take() {
    T value{};
    if (mSize >= sizeof(T)) {
      mSize -= sizeof(T);
      std::memcpy(&value, mData + mSize, sizeof(T));
    }
    return value;
  }

private:
  const std::uint8_t* mData;
  std::size_t mSize;
};

}  // namespace fuzz
