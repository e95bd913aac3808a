#pragma once
// Exact arithmetic on host times and stretch ratios, for layer times that
// must land on frame boundaries: a clip's layer begins on the frame its clip
// begins on, whatever its speed, and a layer is placed back on the frames it
// shows. Host times are fractions of a second with a 32-bit value, so a time
// that no host time holds exactly is given as the nearest one on the side
// that keeps the layer on its frames.
#include <cstdint>

#include "kvgp/KVGP_Types.h"

namespace Tandrel {

/// A time in seconds as a fraction num / den (den > 0), kept reduced.
class ExactTime {
public:
  ExactTime() = default;
  ExactTime(__int128 num, __int128 den);
  explicit ExactTime(const KVGP_Time& t);

  __int128 Num() const { return mNum; }
  __int128 Den() const { return mDen; }

  friend ExactTime operator+(const ExactTime& a, const ExactTime& b);
  friend ExactTime operator-(const ExactTime& a, const ExactTime& b);
  /// t times a ratio (a stretch: composition time per layer time).
  friend ExactTime operator*(const ExactTime& t, const KVGP_Ratio& r);
  friend bool operator==(const ExactTime& a, const ExactTime& b) { return a.mNum == b.mNum && a.mDen == b.mDen; }
  /// t over the magnitude of a ratio.
  ExactTime OverMagnitude(const KVGP_Ratio& r) const;

  /// The least whole number of periods at or after this time: the first frame
  /// of frame duration period that a layer starting here shows.
  int64_t CeilPeriods(const ExactTime& period) const;
  /// The ticks of this time, rounded down (254016000000 ticks per second).
  int64_t FloorTicks() const;

private:
  __int128 mNum = 0;
  __int128 mDen = 1;
};

enum class HostRounding { kDown, kUp };

/// t as a host time: exact when a host time holds it, else rounded the way
/// asked at the finest scale of baseScale x 10^k (k from 6 down to 0) that
/// holds it. Throws T_Err_OUT_OF_RANGE when even baseScale does not.
KVGP_Time ToHostTime(const ExactTime& t, uint32_t baseScale, HostRounding rounding);

/// The stretch of a speed as the host's ratio, composition time per layer
/// time: the simplest fraction within a part in 10^12 of 1 / speed (10 / 11
/// for 1.1, 2000 / 1709 for 0.8545), or the closest the ratio's 32-bit fields
/// hold. Negative when reversed. The speed is a positive finite number.
KVGP_Ratio StretchOfSpeed(double speed, bool reversed);

}  // namespace Tandrel
