#pragma once
// The host's utility calls that plug-ins import directly: address-space
// reservations, the time since boot, error reports shown to the user, and
// usage events sent to the host's telemetry.
#include <cstddef>
#include <cstdint>

#include "qelcore/Guid.h"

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

namespace U::telemetry {
/// Sends one usage event: a narrow category ("Tandrel Import") and action
/// ("Effect applied"), a UTF-16 label and an id (all zero for none).
void LogEvent(const char* category, const char* action, const char16_t* label, const qelcore::Guid& id);
}  // namespace U::telemetry
