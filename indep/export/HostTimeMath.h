#pragma once
// Exact sums, differences and fractions of host times, for the sampling of
// keyed audio levels: times are counted in units of one common scale, wide
// enough that no sum of host times overflows, and handed back to the host as
// its own times.
#include <cstdint>
#include <initializer_list>

#include "kvgp/KVGP_Types.h"

namespace Tandrel {

class HostTimeScale {
public:
  /// A scale in which every time of these scales is a whole number of units
  /// (the least common multiple, kept below 2^62 by giving up exactness).
  explicit HostTimeScale(std::initializer_list<uint32_t> scales);
  /// t in units (a zero scale counts as one).
  __int128 Units(const KVGP_Time& t) const;
  /// units as a host time: exact when it fits the host's numbers, else the nearest one that does.
  KVGP_Time ToHost(__int128 units) const;
  uint64_t PerSecond() const { return mPerSecond; }

private:
  uint64_t mPerSecond = 1;
};

}  // namespace Tandrel
