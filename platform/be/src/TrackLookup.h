#pragma once
// Lookups over the items of one track in logarithmic time: the transition over a
// clip's start or end and the clip that starts or ends at a time. A track builds
// one from its items (sorted by start, clips before transitions at one start)
// on the first lookup after a change, in n log n.
#include <cstdint>
#include <vector>

#include "VRT/Interface.h"

namespace BE::impl {

class TrackItemImpl;

/// The largest of a fixed list of values over any range, and the first value of a range that reaches a bound.
class MaxTree {
public:
  void Assign(const std::vector<int64_t>& values);
  /// The first index in [from, to) whose value is at least bound; kNone when there is none.
  std::size_t FirstAtLeast(std::size_t from, std::size_t to, int64_t bound) const;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

private:
  std::size_t Find(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from, std::size_t to, int64_t bound) const;
  std::size_t mLeaves = 0;
  std::vector<int64_t> mMax;  // mMax[1] is the root; leaves from mLeaves on
};

/// The smallest of a fixed list of values over any range.
class MinTree {
public:
  void Assign(const std::vector<std::size_t>& values);
  /// The smallest value in [from, to); kNone when the range is empty.
  std::size_t Min(std::size_t from, std::size_t to) const;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

private:
  std::size_t mLeaves = 0;
  std::vector<std::size_t> mMin;
};

class TrackLookup {
public:
  /// Rebuilds from the track's items, which must be sorted by (start, type); notes each item's place.
  void Build(const std::vector<VRT::InterfaceRef<TrackItemImpl>>& items);
  /// The first transition on the track (in item order) with start <= time < end.
  TrackItemImpl* TransitionOver(int64_t time) const;
  /// The first transition with tStart < end <= tEnd, or else with tStart == end < tEnd, that is not over start.
  TrackItemImpl* TransitionAtEnd(int64_t start, int64_t end) const;
  /// The first clip on the track whose end is time.
  TrackItemImpl* ClipEndingAt(int64_t time) const;

private:
  struct ByEnd {
    int64_t end;
    std::size_t place;  // in mTransitions, or in the track's items for mClipEnds
    TrackItemImpl* item;
    friend bool operator<(const ByEnd& a, const ByEnd& b) { return a.end < b.end || (a.end == b.end && a.place < b.place); }
  };
  std::vector<TrackItemImpl*> mTransitions;  // in item order
  std::vector<int64_t> mStarts;              // of mTransitions, ascending
  MaxTree mEnds;                             // of mTransitions
  std::vector<ByEnd> mTransitionEnds;        // mTransitions by (end, place)
  MinTree mPlaceByEnd;                       // places of mTransitionEnds
  std::vector<ByEnd> mClipEnds;              // the clips by (end, place)
};

}  // namespace BE::impl
