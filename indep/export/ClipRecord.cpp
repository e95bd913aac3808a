/*
 * Picks a track index for each new placement and records it, so that later placements are judged
 * against it. AllocateTrackIndex takes one of several paths to the same result: a closed form when
 * every earlier record of the media type overlaps, a fold over all of them for an improper range,
 * or a fold over candidates found through the time indexes. The records and the indexes per media
 * type must grow together, because the stored positions point into mRecords.
 */
#include "export/ClipRecord.h"

#include <algorithm>
#include <limits>

namespace Tandrel {
namespace {

int32_t SaturateIndex(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < 0) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

// Proper ranges that only touch do not overlap: [0, 10] and [10, 20] give false. An empty record
// at 10 does meet [10, 20], through the first test.
bool ClipRangesOverlap(const ClipRecord& record, int64_t start, int64_t end) {
  return (start <= record.start && record.start < end) || (start < record.end && record.end <= end) ||
         (record.start <= start && record.end >= end);
}

void RaiseTrackIndexOnOverlap(const ClipRecord& record, const qelcore::Guid& mediaType, int64_t start, int64_t end,
                              int32_t& index) {
  if (record.mediaType != mediaType || !ClipRangesOverlap(record, start, end)) return;
  index = SaturateIndex(std::max(static_cast<int64_t>(record.trackIndex) + 1, static_cast<int64_t>(index) + 1));
}

ClipRecordList::MediaRecords& ClipRecordList::RecordsOf(const qelcore::Guid& mediaType) {
  for (MediaRecords& m : mMedia)
    if (m.mediaType == mediaType) return m;
  mMedia.emplace_back();
  mMedia.back().mediaType = mediaType;
  return mMedia.back();
}

int32_t ClipRecordList::FoldOver(const MediaRecords& media, std::vector<std::size_t>& overlapping, int64_t start,
                                 int64_t end) const {
  // Order changes the result: track indexes 3 then 0 fold to 5, but 0 then 3 fold to 4. Positions
  // ascend in the order made, so sorting them restores it.
  std::sort(overlapping.begin(), overlapping.end());
  int32_t index = 0;
  for (std::size_t pos : overlapping) RaiseTrackIndexOnOverlap(mRecords[pos], media.mediaType, start, end, index);
  return index;
}

int32_t ClipRecordList::AllocateTrackIndex(const qelcore::Guid& mediaType, int64_t start, int64_t end) {
  MediaRecords& media = RecordsOf(mediaType);
  const std::size_t count = media.positions.size();
  const bool proper = start < end;
  int32_t index = 0;
  if (count == 0) {
    index = 0;
  } else if (proper && media.improper.empty() && media.maxStart < end && media.minEnd > start) {
    // Every earlier record overlaps: the fold over all of them comes to
    // max(index - rank) + count, which is kept as records are added.
    index = SaturateIndex(media.maxIndexLessRank + static_cast<int64_t>(count));
  } else if (!proper) {
    std::vector<std::size_t> all(media.positions);
    index = FoldOver(media, all, start, end);
  } else {
    // For proper ranges, overlapping means starting before end and ending
    // after start. Walk both candidate ranges in step and take the shorter.
    auto s = media.byStart.begin();
    const auto sStop = media.byStart.lower_bound(end);
    auto e = media.byEnd.upper_bound(start);
    const auto eStop = media.byEnd.end();
    bool useStarts = false;
    // Stops when the shorter range runs out, so choosing costs about twice its length at most.
    for (;;) {
      if (s == sStop) {
        useStarts = true;
        break;
      }
      if (e == eStop) break;
      ++s;
      ++e;
    }
    // Improper records stand in neither time index, so they are always candidates; FoldOver tests
    // each one for overlap again.
    std::vector<std::size_t> candidates(media.improper);
    if (useStarts) {
      for (auto it = media.byStart.begin(); it != sStop; ++it)
        if (mRecords[it->second].end > start) candidates.push_back(it->second);
    } else {
      for (auto it = media.byEnd.upper_bound(start); it != eStop; ++it)
        if (mRecords[it->second].start < end) candidates.push_back(it->second);
    }
    index = FoldOver(media, candidates, start, end);
  }

  const std::size_t pos = mRecords.size();
  mRecords.push_back(ClipRecord{mediaType, index, start, end});
  media.positions.push_back(pos);
  // The count was taken before the push, so it is this record's rank.
  media.maxIndexLessRank = std::max(media.maxIndexLessRank, static_cast<int64_t>(index) - static_cast<int64_t>(count));
  if (proper) {
    media.byStart.emplace(start, pos);
    media.byEnd.emplace(end, pos);
    media.maxStart = std::max(media.maxStart, start);
    media.minEnd = std::min(media.minEnd, end);
  } else {
    media.improper.push_back(pos);
  }
  return index;
}

}  // namespace Tandrel
