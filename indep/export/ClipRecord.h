#pragma once
// Where the track items of one sequence were placed, and the choice of the
// track for the next one: an item goes one track above every earlier item of
// its media type whose range it overlaps.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "qelcore/Guid.h"

namespace Tandrel {

/// One placed track item: its media type, track index and range in ticks.
struct ClipRecord {
  qelcore::Guid mediaType;
  int32_t trackIndex = 0;
  int64_t start = 0;
  int64_t end = 0;
};

/// True when [start, end] meets the record's range: the record starts inside
/// it, ends inside it, or covers it.
bool ClipRangesOverlap(const ClipRecord& record, int64_t start, int64_t end);

/// One step of the allocation: when the record is of the media type and
/// overlaps [start, end], the index becomes max(record index + 1, index + 1).
void RaiseTrackIndexOnOverlap(const ClipRecord& record, const qelcore::Guid& mediaType, int64_t start, int64_t end,
                              int32_t& index);

/// The placements made in one sequence, in the order they were made. The
/// track of a new placement is the fold of RaiseTrackIndexOnOverlap over every
/// earlier record in order; an index by time finds the overlapping records
/// without visiting the others, so a composition of many layers costs about
/// what its overlaps cost, not the square of its layers.
class ClipRecordList {
public:
  ClipRecordList() = default;
  ClipRecordList(const ClipRecordList&) = delete;
  ClipRecordList& operator=(const ClipRecordList&) = delete;

  /// Chooses the track index for [start, end] of the media type, records the
  /// placement and answers the index.
  int32_t AllocateTrackIndex(const qelcore::Guid& mediaType, int64_t start, int64_t end);

  /// Every record in the order made.
  const std::vector<ClipRecord>& Records() const { return mRecords; }

private:
  // The records of one media type, with the indexes over them.
  struct MediaRecords {
    qelcore::Guid mediaType;
    std::vector<std::size_t> positions;          // into mRecords, in order made
    std::multimap<int64_t, std::size_t> byStart;  // proper ranges (start < end)
    std::multimap<int64_t, std::size_t> byEnd;
    std::vector<std::size_t> improper;            // ranges with end <= start
    int64_t maxStart = INT64_MIN;                 // over proper ranges
    int64_t minEnd = INT64_MAX;
    int64_t maxIndexLessRank = INT64_MIN;         // max(track index - rank) over all
  };

  MediaRecords& RecordsOf(const qelcore::Guid& mediaType);
  int32_t FoldOver(const MediaRecords& media, std::vector<std::size_t>& overlapping, int64_t start, int64_t end) const;

  std::vector<ClipRecord> mRecords;
  std::vector<MediaRecords> mMedia;
};

}  // namespace Tandrel
