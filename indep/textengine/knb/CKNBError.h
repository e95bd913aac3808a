#pragma once
// The broker client's errors: CKNBError over a counted broker error handle,
// QORException for size overflows, and the conversions between error handles
// and exceptions.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "KNB/KNBProcs.h"

namespace KNB_T_MT {

class StringAtomRef;

/// An error of the broker. Copies share one count of the handle, so copying
/// (as throwing does) never calls the broker. When the broker could not make
/// the error (its error interface not loaded yet, or memory exhausted), the
/// error keeps its message and component itself.
class CKNBError : public std::exception {
public:
  /// An error without a handle: what() answers "Invalid CKNBError".
  CKNBError() noexcept = default;
  /// Adopts one count of a handle (null gives an empty error).
  explicit CKNBError(KNBError adopted);
  /// The error for a caught exception (through ExceptionToKNBError).
  explicit CKNBError(const std::exception& caught);
  /// A new error through "NewError".
  CKNBError(const char* message, const char* component, uint32_t value1 = 0, uint32_t value2 = 0,
            uint32_t value3 = 0);
  /// A core error through "GetCoreError".
  static CKNBError Core(uint32_t code);

  CKNBError(const CKNBError&) noexcept = default;
  CKNBError& operator=(const CKNBError&) noexcept = default;
  ~CKNBError() override = default;

  /// The handle's message text, the kept message, or "Invalid CKNBError".
  const char* what() const noexcept override;

  /// The handle (borrowed), null when there is none.
  KNBError Handle() const noexcept;
  /// The handle with one more count for the caller, null when there is none.
  KNBError CountedHandle() const;
  /// True when the error holds a handle or a kept message.
  bool IsValid() const noexcept { return state_ != nullptr; }
  /// True for an error that the client made (its texts are kept beside the handle).
  bool HasKeptTexts() const noexcept;
  /// The component that the client made the error with (empty for others).
  const std::string& KeptComponent() const noexcept;

  /// Drops the handle (for the client's cached errors).
  void Clear() noexcept { state_.reset(); }

private:
  struct State;
  std::shared_ptr<State> state_;
};

/// Thrown when a requested block size overflows.
class QORException : public std::exception {
public:
  explicit QORException(const char* message) noexcept : message_(message) {}
  const char* what() const noexcept override { return message_; }

private:
  const char* message_;
};

/// Throws for a handle that a broker call answered (consumes the handle):
/// std::bad_alloc for the base library's memory error ("QOR", identifier 1),
/// CKNBError otherwise.
[[noreturn]] void ThrowKNBError(KNBError handle);
/// Throws when a broker call answered an error.
inline void CheckKNB(KNBError handle) {
  if (handle) ThrowKNBError(handle);
}

/// The counted error handle for a caught exception: a CKNBError's own handle
/// with one more count, core error 1 for std::bad_alloc, a new error with the
/// text and "QOR" for anything else. Null only when the broker can make none.
KNBError ExceptionToKNBError(const std::exception& caught);
/// As ExceptionToKNBError for exceptions of every kind; never throws: it
/// falls back to core error 0 (one more count) and, failing that, to null.
KNBError CurrentExceptionToKNBError() noexcept;

/// The error's component; the empty text when it has none.
StringAtomRef GetErrorComponent(const CKNBError& error);
/// The error's message; "Invalid CKNBError" when it has none.
StringAtomRef GetErrorMessageAtom(const CKNBError& error);

[[noreturn]] void ThrowMissingInterface();
[[noreturn]] void ThrowInvalidContainer();
[[noreturn]] void ThrowCouldNotGetSignature();
[[noreturn]] void ThrowCouldNotCreateCacheID();
[[noreturn]] void ThrowCouldNotConstructProgress();
[[noreturn]] void ThrowBadAlloc();
[[noreturn]] void ThrowNewError(const char* message, const char* component);
[[noreturn]] void ThrowCoreError(uint32_t code);
/// The text of an error without a handle.
inline constexpr const char* kInvalidErrorText = "Invalid CKNBError";
inline constexpr const char* kMathOverflowText = "Math overflow exception";

}  // namespace KNB_T_MT
