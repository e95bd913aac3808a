#pragma once
// The plug-in property list in the bytes the host's loader reads. The module
// file carries them in a section of their own (.kvpipl), so the loader reads
// them before any code is loaded.
#include <array>
#include <cstddef>
#include <cstdint>

#include "resources/PluginPropertyList.h"

namespace Tandrel {

namespace detail {
constexpr std::size_t Padded(std::size_t n) { return (n + 3) / 4 * 4; }
constexpr std::size_t Length(const char* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}
}  // namespace detail

/// The encoded size: the header, then each property's 16 bytes and padded data.
inline constexpr std::size_t kPropertyListSize =
    10 + (16 + 4) + (16 + detail::Padded(1 + detail::Length(TandrelResources::kName))) +
    (16 + detail::Padded(1 + detail::Length(TandrelResources::kCategory))) + (16 + 4) +
    (16 + detail::Padded(detail::Length(TandrelResources::kEntryPoint) + 1)) + (16 + 4);

using PropertyListBytes = std::array<uint8_t, kPropertyListSize>;

/// Encodes the property list. Integers are little-endian; a four-character
/// code is the 32-bit value whose bytes, from the highest, spell it, so its
/// bytes stand reversed.
constexpr PropertyListBytes EncodePropertyList() {
  PropertyListBytes out{};
  std::size_t at = 0;
  auto u8 = [&](uint8_t v) { out[at++] = v; };
  auto u16 = [&](uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
  };
  auto fourCC = [&](const char* code) {
    for (int i = 3; i >= 0; --i) u8(uint8_t(code[i]));
  };
  auto pad = [&](std::size_t length) {
    for (std::size_t i = length; i < detail::Padded(length); ++i) u8(0);
  };
  auto property = [&](const char* key, std::size_t length) {
    fourCC(TandrelResources::kVendor);
    fourCC(key);
    u32(0);
    u32(uint32_t(detail::Padded(length)));
  };
  auto pascal = [&](const char* key, const char* text) {
    const std::size_t n = detail::Length(text);
    property(key, 1 + n);
    u8(uint8_t(n));
    for (std::size_t i = 0; i < n; ++i) u8(uint8_t(text[i]));
    pad(1 + n);
  };

  u16(TandrelResources::kPropertyListVersion);
  u32(0);
  u32(6);
  property(TandrelResources::kKindKey, 4);
  fourCC(TandrelResources::kKind);
  pascal(TandrelResources::kNameKey, TandrelResources::kName);
  pascal(TandrelResources::kCategoryKey, TandrelResources::kCategory);
  property(TandrelResources::kVersionKey, 4);
  u32(TandrelResources::kVersion);
  const std::size_t entryLength = detail::Length(TandrelResources::kEntryPoint) + 1;
  property(TandrelResources::kEntryPointKey, entryLength);
  for (std::size_t i = 0; i < entryLength; ++i) u8(uint8_t(TandrelResources::kEntryPoint[i]));
  pad(entryLength);
  property(TandrelResources::kFlagsKey, 4);
  u32(TandrelResources::kFlags);
  return out;
}

/// The bytes as the module file carries them.
const PropertyListBytes& GetPropertyList();

}  // namespace Tandrel
