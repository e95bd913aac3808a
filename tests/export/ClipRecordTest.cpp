// The choice of track for each placed item: one above every earlier item of
// its media type that it overlaps.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BE/Types.h"
#include "export/ClipRecord.h"

namespace Tandrel {
namespace {

// An item to place and the track it has to get. Order matters: a placement is judged against those
// listed before it in the same case, so moving a row can change the numbers expected of the later
// ones.
struct Placement {
  bool video;
  int64_t start, end;
  int32_t expected;
};

struct AllocationCase {
  const char* name;
  std::vector<Placement> placements;
};

class AllocateTrackIndexTable : public testing::TestWithParam<AllocationCase> {};

TEST_P(AllocateTrackIndexTable, ChoosesTheTracks) {
  ClipRecordList list;
  int n = 0;
  for (const Placement& p : GetParam().placements) {
    const qelcore::Guid& type = p.video ? BE::kMediaType_Video : BE::kMediaType_Audio;
    EXPECT_EQ(list.AllocateTrackIndex(type, p.start, p.end), p.expected) << "placement " << n;
    ++n;
  }
  // A placement must leave one record behind even when it is empty, because later placements are
  // compared with it.
  ASSERT_EQ(list.Records().size(), GetParam().placements.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllocateTrackIndexTable,
    testing::Values(
        AllocationCase{"ThreeMutualOverlapsStack", {{true, 0, 10, 0}, {true, 2, 12, 1}, {true, 4, 8, 2}}},
        AllocationCase{"TwoOnTrackZeroPushToTwo", {{true, 0, 5, 0}, {true, 5, 10, 0}, {true, 3, 7, 2}}},
        AllocationCase{"TouchingRangesShareATrack", {{true, 0, 5, 0}, {true, 5, 10, 0}, {true, 10, 15, 0}}},
        AllocationCase{"MediaTypesDoNotMeet", {{true, 0, 10, 0}, {false, 0, 10, 0}, {false, 0, 10, 1}, {true, 5, 6, 1}}},
        AllocationCase{"CoveringAndCoveredOverlap", {{true, 2, 4, 0}, {true, 0, 10, 1}, {true, 3, 3, 2}}},
        // Each overlap raises by one at least, so tracks may be left empty below an item.
        AllocationCase{"EveryOverlapRaisesTheIndex", {{true, 0, 10, 0}, {true, 20, 30, 0}, {true, 0, 30, 2},
                                                            {true, 25, 26, 3}, {true, 5, 26, 4}}},
        AllocationCase{"EmptyItemOnABoundary", {{true, 0, 10, 0}, {true, 10, 10, 1}, {true, 0, 0, 1}}},
        AllocationCase{"NegativeTimes", {{true, -10, -5, 0}, {true, -6, 0, 1}, {true, 0, 4, 0}}}),
    [](const testing::TestParamInfo<AllocationCase>& info) { return std::string(info.param.name); });

// The fold as the plain walk over every earlier record, for comparison.
int32_t ReferenceFold(const std::vector<ClipRecord>& records, const qelcore::Guid& type, int64_t start, int64_t end) {
  int32_t index = 0;
  // An overlap sets the index to the greater of itself and the record's track, plus one, so the
  // order of the walk counts: meeting tracks 0 then 2 gives 1, then 3, while 2 then 0 gives 3,
  // then 4. The records must therefore stay in the order they were placed.
  for (const ClipRecord& r : records) RaiseTrackIndexOnOverlap(r, type, start, end, index);
  return index;
}

TEST(AllocateTrackIndex, AgreesWithTheWalkOverEveryRecord) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 40; ++round) {
    ClipRecordList list;
    std::vector<ClipRecord> reference;
    const int64_t span = round % 2 ? 50 : 1000;
    for (int i = 0; i < 300; ++i) {
      const bool video = random() % 3 != 0;
      const qelcore::Guid& type = video ? BE::kMediaType_Video : BE::kMediaType_Audio;
      int64_t start = static_cast<int64_t>(random() % span) - 10;
      int64_t length = static_cast<int64_t>(random() % 40);
      if (random() % 10 == 0) length = 0;
      if (random() % 25 == 0) length = -3;  // an end before the start
      if (random() % 8 == 0) { start = 0; length = span; }  // full-length layers
      const int64_t end = start + length;
      const int32_t expected = ReferenceFold(reference, type, start, end);
      const int32_t got = list.AllocateTrackIndex(type, start, end);
      // Stops at the first difference: the list keeps its own answer while the reference keeps the
      // expected one, so later results could differ for that reason alone.
      ASSERT_EQ(got, expected) << "round " << round << " placement " << i;
      reference.push_back({type, expected, start, end});
    }
  }
}

TEST(AllocateTrackIndex, FullLengthLayersTakeOneTrackEach) {
  ClipRecordList list;
  // Layer i overlaps the i layers before it, on tracks 0 to i - 1, and so is raised once by each.
  for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(list.AllocateTrackIndex(BE::kMediaType_Video, 0, 100), i);
  // Starts where the thousand layers end; touching is no overlap, so it is back on track 0.
  EXPECT_EQ(list.AllocateTrackIndex(BE::kMediaType_Video, 100, 200), 0);
}

TEST(RaiseTrackIndexOnOverlap, OverlapCases) {
  const ClipRecord r{BE::kMediaType_Video, 3, 10, 20};
  // Touching ends do not overlap a range that has a length, but an empty item on either end of
  // 10..20 does; one at 21 is outside.
  struct Row { int64_t start, end; bool overlaps; } rows[] = {
      {0, 10, false}, {20, 30, false}, {0, 11, true}, {19, 30, true}, {12, 15, true}, {0, 30, true}, {10, 20, true},
      {15, 15, true}, {10, 10, true}, {20, 20, true}, {21, 21, false}};
  for (const Row& row : rows) {
    int32_t index = 0;
    RaiseTrackIndexOnOverlap(r, BE::kMediaType_Video, row.start, row.end, index);
    EXPECT_EQ(index, row.overlaps ? 4 : 0) << row.start << ".." << row.end;
    // An index already above the record's track still rises: 7 against track 3 gives 8, not 4.
    index = 7;
    RaiseTrackIndexOnOverlap(r, BE::kMediaType_Video, row.start, row.end, index);
    EXPECT_EQ(index, row.overlaps ? 8 : 7) << row.start << ".." << row.end;
    index = 0;
    RaiseTrackIndexOnOverlap(r, BE::kMediaType_Audio, row.start, row.end, index);
    EXPECT_EQ(index, 0);
  }
}

}  // namespace
}  // namespace Tandrel
