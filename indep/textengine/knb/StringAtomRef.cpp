/*
 * Keeps a broker atom alive through its count: a holder with an atom owns one count and gives it
 * back in its destructor. The atom and the pointer to its text travel together, so moves, swaps
 * and Detach change both. Copies add a count, moves take over the existing one, and a constructor
 * that fails after getting a count returns it itself.
 */
#include "textengine/knb/StringAtomRef.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "textengine/knb/BrokerRefs.h"
#include "textengine/knb/CKNBError.h"
#include "textengine/knb/CoreInterfaces.h"

namespace KNB_T_MT {
namespace {

// A copy that fails, rather than writes past the block, when it does not fit.
void BoundedCopy(char* destination, size_t room, const char* source, size_t size) {
  if (size > room) throw CKNBError("Memory Copy Error", "");
  std::memcpy(destination, source, size);
}

}  // namespace

StringAtomRef::StringAtomRef(KNBStringAtom atom, bool adopt) : atom_(atom) {
  if (!atom_) return;
  try {
    if (!adopt) CallProc<KNBAddRefStringAtomProcType>(StringInterface(), kStringAddRef, atom_);
  } catch (...) {
    atom_ = nullptr;  // no count was taken
    throw;
  }
  // One count is held from here on, and the destructor does not run for a constructor that throws.
  try {
    text_ = GetCString(atom_);
  } catch (...) {
    DeleteStringAtom(atom_);
    atom_ = nullptr;
    throw;
  }
}

StringAtomRef::StringAtomRef(const char* text) {
  KNBStringAtom atom = NewStringAtom(text ? text : "");
  if (!atom) throw std::bad_alloc();
  *this = StringAtomRef(atom, true);
}

StringAtomRef::StringAtomRef(const StringAtomRef& other) : StringAtomRef(other.atom_, false) {}

StringAtomRef::StringAtomRef(StringAtomRef&& other) noexcept
    : atom_(std::exchange(other.atom_, nullptr)), text_(std::exchange(other.text_, nullptr)) {}

// The parameter is already a copy or a moved value; after the swap its destructor gives back the
// old atom.
StringAtomRef& StringAtomRef::operator=(StringAtomRef other) noexcept {
  std::swap(atom_, other.atom_);
  std::swap(text_, other.text_);
  return *this;
}

StringAtomRef::~StringAtomRef() { DeleteStringAtom(atom_); }

KNBStringAtom StringAtomRef::Detach() noexcept {
  text_ = nullptr;
  return std::exchange(atom_, nullptr);
}

StringAtomRef StringAtomRef::FromU64(uint64_t value) {
  // Two characters for 0x, 16 digits and the terminator make 19.
  char text[19];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, value);
  return StringAtomRef(text);
}

StringAtomRef operator+(const StringAtomRef& first, const StringAtomRef& second) {
  size_t a = std::strlen(first.CString());
  size_t b = std::strlen(second.CString());
  // Tested by subtraction, since a + b + 1 itself could wrap to a small block.
  if (a > SIZE_MAX - b - 1) throw QORException(kMathOverflowText);
  MemoryBlock block(a + b + 1, 1);
  char* joined = static_cast<char*>(block.Data());
  BoundedCopy(joined, block.Size(), first.CString(), a);
  BoundedCopy(joined + a, block.Size() - a, second.CString(), b + 1);
  return StringAtomRef(joined);
}

}  // namespace KNB_T_MT
