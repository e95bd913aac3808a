#pragma once
// 16-byte GUIDs in the usual layout (a 32-bit, two 16-bit fields, eight bytes),
// parsed from the 8-4-4-4-12 hexadecimal text in any letter case, with or
// without braces.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelcore {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  /// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" or "{...}"; nullopt when malformed.
  static std::optional<Guid> Parse(std::string_view text);
  /// Parses a text known to be well formed; throws std::invalid_argument otherwise.
  static Guid FromString(std::string_view text);
  /// The upper-case text without braces.
  std::string ToString() const;
  bool IsNull() const { return *this == Guid(); }

  friend bool operator==(const Guid& a, const Guid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 && a.data4 == b.data4;
  }
  friend bool operator!=(const Guid& a, const Guid& b) { return !(a == b); }
  friend bool operator<(const Guid& a, const Guid& b);
};

struct GuidHash {
  std::size_t operator()(const Guid& g) const noexcept;
};

}  // namespace qelcore
