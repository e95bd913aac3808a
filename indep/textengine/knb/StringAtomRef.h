#pragma once
// A counted hold on one broker string atom and its text.
#include <cstdint>

#include "KNB/KNBProcs.h"

namespace KNB_T_MT {

class StringAtomRef {
public:
  StringAtomRef() noexcept = default;
  /// Holds an atom, adopting its count or taking a new one.
  StringAtomRef(KNBStringAtom atom, bool adopt);
  /// An atom of a text; std::bad_alloc when the broker answers none.
  explicit StringAtomRef(const char* text);
  StringAtomRef(const StringAtomRef& other);
  StringAtomRef(StringAtomRef&& other) noexcept;
  StringAtomRef& operator=(StringAtomRef other) noexcept;
  ~StringAtomRef();

  /// An atom of "0x" and 16 lower-case hexadecimal digits.
  static StringAtomRef FromU64(uint64_t value);

  KNBStringAtom Get() const noexcept { return atom_; }
  /// The atom's text; the empty text when there is no atom.
  const char* CString() const noexcept { return text_ ? text_ : ""; }
  bool IsNull() const noexcept { return atom_ == nullptr; }
  /// Gives the atom and its count to the caller.
  KNBStringAtom Detach() noexcept;

private:
  KNBStringAtom atom_ = nullptr;
  const char* text_ = nullptr;
};

/// The joined texts as a new atom.
StringAtomRef operator+(const StringAtomRef& first, const StringAtomRef& second);

}  // namespace KNB_T_MT
