#pragma once
// The host's utility calls that plug-ins import directly: address-space
// reservations, the time since boot, and error reports shown to the user.
#include <cstddef>
#include <cstdint>

/// Contiguous address space held back (not committed) from construction
/// until Release or destruction, so that a large allocation the host makes
/// meanwhile finds room. A reservation the system refuses throws
/// KVGP_Err_OUT_OF_MEMORY as an integer.
class U_ScReserveContiguousAddressSpace {
public:
  explicit U_ScReserveContiguousAddressSpace(std::size_t bytes);
  ~U_ScReserveContiguousAddressSpace();
  U_ScReserveContiguousAddressSpace(const U_ScReserveContiguousAddressSpace&) = delete;
  U_ScReserveContiguousAddressSpace& operator=(const U_ScReserveContiguousAddressSpace&) = delete;

  /// Gives the space back; harmless when it is already given back.
  void Release();
  bool IsReserved() const { return mBase != nullptr; }
  std::size_t Size() const { return mSize; }

private:
  void* mBase = nullptr;
  std::size_t mSize = 0;
};

/// Seconds since the machine started (a monotonic clock).
double U_SecondsSinceBoot();

/// Shows the localised text of a "$$$/key=default" text to the user as an
/// error; `flags` and `kind` (4: a device problem) are recorded with it.
void U_ReportError(int32_t flags, int32_t kind, const char* zstring);
