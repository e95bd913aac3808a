#pragma once
// Interned, immutable UTF-16 strings, used as property keys. Two immutable
// strings with the same text share one storage, so comparison is a pointer
// comparison and copies are free.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qelcore {

class ImmutableString {
public:
  /// The empty string.
  ImmutableString();
  /// The "dynamic" constructor: interns a UTF-8 text.
  explicit ImmutableString(std::string_view utf8);
  /// Interns a UTF-16 text.
  explicit ImmutableString(std::u16string_view text);
  /// The "static" constructor: interns a literal that lives for the process.
  static ImmutableString Static(const char* literal);

  const std::u16string& Get() const { return *mText; }
  std::string ToUTF8() const;
  bool IsEmpty() const { return mText->empty(); }

  friend bool operator==(const ImmutableString& a, const ImmutableString& b) { return a.mText == b.mText; }
  friend bool operator!=(const ImmutableString& a, const ImmutableString& b) { return a.mText != b.mText; }
  /// Orders by text, so ordered containers keyed by immutable strings are deterministic.
  friend bool operator<(const ImmutableString& a, const ImmutableString& b) { return *a.mText < *b.mText; }

  std::size_t Hash() const { return std::hash<const void*>()(mText); }

private:
  const std::u16string* mText;
};

}  // namespace qelcore

template <>
struct std::hash<qelcore::ImmutableString> {
  std::size_t operator()(const qelcore::ImmutableString& s) const noexcept { return s.Hash(); }
};
