#pragma once
// The host's time library, imported by plug-ins: host times are rationals of
// a 32-bit value and a 32-bit scale (seconds = value / scale). Every call
// computes exactly and answers an error code, never a wrapped value, when a
// result does not fit.
#include <cstdint>

#include "kvgp/KVGP_Types.h"

enum {
  /// A result that does not fit a host time (value or scale out of 32 bits).
  T_Err_OUT_OF_RANGE = 0x54540001,
  /// A frame rate, duration or number that has no host time: zero, negative, not finite.
  T_Err_BAD_VALUE = 0x54540002,
};

/// *durationP = the frame duration of a 16.16 fixed-point frame rate (frames
/// per second times 65536). The rates of 29.97 to 30000/1001 (1964113 to
/// 1964117), 59.94 to 60000/1001 (3928228 to 3928232) and 23.976 to
/// 24000/1001 (1571291 to 1571293) give exactly 1001/30000, 1001/60000 and
/// 1001/24000 seconds; others 65536/rate, reduced. A rate of 0 or below has no
/// frame duration: T_Err_BAD_VALUE.
KVGP_Err T_FrameRate2Duration(int32_t rate16_16, KVGP_Time* durationP);

/// *timeP = the number as a host time: whole numbers exactly at scale 1,
/// others to the nearest millionth (or the finest power-of-ten scale that
/// fits). Non-finite numbers: T_Err_BAD_VALUE; out of 32 bits: T_Err_OUT_OF_RANGE.
KVGP_Err T_FpLong2Time(double value, KVGP_Time* timeP);

/// *resultP = a * b, exact and reduced; T_Err_OUT_OF_RANGE when the reduced
/// product does not fit, T_Err_BAD_VALUE for a scale of 0.
KVGP_Err T_MultiplyTimes(const KVGP_Time* a, const KVGP_Time* b, KVGP_Time* resultP);

namespace kvinternal {
/// The last rate T_FrameRate2Duration was asked for, and how often it was
/// called (for tests of the callers).
int32_t LastFrameRateAsked();
uint64_t FrameRateCalls();
}  // namespace kvinternal
