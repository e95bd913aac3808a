// Range trees over the transitions of a track, and the lookups built on them.
#include "TrackLookup.h"

#include <algorithm>
#include <limits>

#include "Model.h"

namespace BE::impl {

namespace {
std::size_t LeavesFor(std::size_t n) {
  std::size_t leaves = 1;
  while (leaves < n) leaves *= 2;
  return leaves;
}
}  // namespace

void MaxTree::Assign(const std::vector<int64_t>& values) {
  mLeaves = LeavesFor(values.size());
  mMax.assign(2 * mLeaves, std::numeric_limits<int64_t>::min());
  std::copy(values.begin(), values.end(), mMax.begin() + static_cast<std::ptrdiff_t>(mLeaves));
  for (std::size_t i = mLeaves - 1; i >= 1; --i) mMax[i] = std::max(mMax[2 * i], mMax[2 * i + 1]);
}

std::size_t MaxTree::FirstAtLeast(std::size_t from, std::size_t to, int64_t bound) const {
  if (from >= to || mMax.empty()) return kNone;
  return Find(1, 0, mLeaves, from, to, bound);
}

std::size_t MaxTree::Find(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from, std::size_t to, int64_t bound) const {
  // Descends only into subtrees that meet the range and hold a value >= bound, leftmost first:
  // at most two partial paths plus one successful descent, so O(log n).
  if (hi <= from || to <= lo || mMax[node] < bound) return kNone;
  if (hi - lo == 1) return lo;
  const std::size_t mid = lo + (hi - lo) / 2;
  const std::size_t left = Find(2 * node, lo, mid, from, to, bound);
  return left != kNone ? left : Find(2 * node + 1, mid, hi, from, to, bound);
}

void MinTree::Assign(const std::vector<std::size_t>& values) {
  mLeaves = LeavesFor(values.size());
  mMin.assign(2 * mLeaves, kNone);
  std::copy(values.begin(), values.end(), mMin.begin() + static_cast<std::ptrdiff_t>(mLeaves));
  for (std::size_t i = mLeaves - 1; i >= 1; --i) mMin[i] = std::min(mMin[2 * i], mMin[2 * i + 1]);
}

std::size_t MinTree::Min(std::size_t from, std::size_t to) const {
  std::size_t best = kNone;
  if (mMin.empty()) return best;
  for (std::size_t l = from + mLeaves, r = to + mLeaves; l < r; l /= 2, r /= 2) {
    if (l & 1) best = std::min(best, mMin[l++]);
    if (r & 1) best = std::min(best, mMin[--r]);
  }
  return best;
}

void TrackLookup::Build(const std::vector<Ref<TrackItemImpl>>& items) {
  mTransitions.clear();
  mStarts.clear();
  mTransitionEnds.clear();
  mClipEnds.clear();
  std::vector<int64_t> ends;
  for (std::size_t p = 0; p < items.size(); ++p) {
    TrackItemImpl* item = items[p].Get();
    item->place = p;
    if (item->type == kTrackItemType_Transition) {
      mTransitionEnds.push_back({item->end, mTransitions.size(), item});
      mTransitions.push_back(item);
      mStarts.push_back(item->start);
      ends.push_back(item->end);
    } else if (item->type == kTrackItemType_Clip) {
      mClipEnds.push_back({item->end, p, item});
    }
  }
  mEnds.Assign(ends);
  std::sort(mTransitionEnds.begin(), mTransitionEnds.end());
  std::vector<std::size_t> places;
  places.reserve(mTransitionEnds.size());
  for (const ByEnd& e : mTransitionEnds) places.push_back(e.place);
  mPlaceByEnd.Assign(places);
  std::sort(mClipEnds.begin(), mClipEnds.end());
}

TrackItemImpl* TrackLookup::TransitionOver(int64_t time) const {
  if (time == std::numeric_limits<int64_t>::max()) return nullptr;  // no end lies beyond
  // The transitions that start at or before time are a prefix; the first of them that ends after time.
  const auto started = static_cast<std::size_t>(std::upper_bound(mStarts.begin(), mStarts.end(), time) - mStarts.begin());
  const std::size_t p = mEnds.FirstAtLeast(0, started, time + 1);
  return p == MaxTree::kNone ? nullptr : mTransitions[p];
}

TrackItemImpl* TrackLookup::TransitionAtEnd(int64_t start, int64_t end) const {
  const auto beforeEnd = static_cast<std::size_t>(std::lower_bound(mStarts.begin(), mStarts.end(), end) - mStarts.begin());
  // The transitions that start exactly at end follow those that start before it; of them only one
  // that lasts beyond end is a tail (a dissolve that starts at the cut belongs to the clip it follows).
  const auto atEnd = static_cast<std::size_t>(std::upper_bound(mStarts.begin(), mStarts.end(), end) - mStarts.begin());
  const bool beyond = end != std::numeric_limits<int64_t>::max();
  if (start < end) {
    // A transition that reaches end from before it is over start unless it starts after start.
    const auto afterStart = static_cast<std::size_t>(std::upper_bound(mStarts.begin(), mStarts.end(), start) - mStarts.begin());
    std::size_t p = mEnds.FirstAtLeast(afterStart, beforeEnd, end);
    if (p == MaxTree::kNone && beyond) p = mEnds.FirstAtLeast(beforeEnd, atEnd, end + 1);
    return p == MaxTree::kNone ? nullptr : mTransitions[p];
  }
  // An item that ends at or before its start: every transition starting before end also starts
  // before start, so it must end in [end, start] to reach end without being over start; one that
  // starts at end must end in (end, start].
  const auto endsFrom = [&](int64_t from) {
    return std::lower_bound(mTransitionEnds.begin(), mTransitionEnds.end(), ByEnd{from, 0, nullptr}) - mTransitionEnds.begin();
  };
  const auto hi = start == std::numeric_limits<int64_t>::max() ? mTransitionEnds.end() - mTransitionEnds.begin() : endsFrom(start + 1);
  const auto firstPlace = [&](int64_t from) {
    return from > hi ? MinTree::kNone : mPlaceByEnd.Min(static_cast<std::size_t>(from), static_cast<std::size_t>(hi));
  };
  const std::size_t p = firstPlace(endsFrom(end));
  if (p != MinTree::kNone && p < beforeEnd) return mTransitions[p];
  // None starts before end: the first place among those that end after end, if it starts at end.
  const std::size_t q = beyond ? firstPlace(endsFrom(end + 1)) : MinTree::kNone;
  return q != MinTree::kNone && q < atEnd ? mTransitions[q] : nullptr;
}

TrackItemImpl* TrackLookup::ClipEndingAt(int64_t time) const {
  const auto it = std::lower_bound(mClipEnds.begin(), mClipEnds.end(), ByEnd{time, 0, nullptr});
  return it != mClipEnds.end() && it->end == time ? it->item : nullptr;
}

}  // namespace BE::impl
