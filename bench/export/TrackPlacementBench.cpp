// The cost of choosing tracks for the items of one composition: full-length
// layers (every item overlaps every other), a staggered edit (each overlaps a
// few neighbours) and a mix of both. Items per second should stay about flat
// as the count grows.
#include <benchmark/benchmark.h>

#include "BE/Types.h"
#include "export/ClipRecord.h"

namespace {

constexpr int64_t kSecond = 254016000000;

void PlaceFullLength(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    Tandrel::ClipRecordList list;
    for (int64_t i = 0; i < n; ++i) {
      benchmark::DoNotOptimize(list.AllocateTrackIndex(BE::kMediaType_Video, 0, 10 * kSecond));
      benchmark::DoNotOptimize(list.AllocateTrackIndex(BE::kMediaType_Audio, 0, 10 * kSecond));
    }
  }
  state.SetItemsProcessed(state.iterations() * n * 2);
}

void PlaceStaggered(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    Tandrel::ClipRecordList list;
    for (int64_t i = 0; i < n; ++i) {
      const int64_t start = i * kSecond;
      benchmark::DoNotOptimize(list.AllocateTrackIndex(BE::kMediaType_Video, start, start + 3 * kSecond));
      benchmark::DoNotOptimize(list.AllocateTrackIndex(BE::kMediaType_Audio, start, start + 3 * kSecond));
    }
  }
  state.SetItemsProcessed(state.iterations() * n * 2);
}

void PlaceBackgroundAndEdit(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    Tandrel::ClipRecordList list;
    for (int64_t i = 0; i < 8; ++i) list.AllocateTrackIndex(BE::kMediaType_Video, 0, (n + 3) * kSecond);
    for (int64_t i = 0; i < n; ++i) {
      const int64_t start = i * kSecond;
      benchmark::DoNotOptimize(list.AllocateTrackIndex(BE::kMediaType_Video, start, start + 2 * kSecond));
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(PlaceFullLength)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlaceStaggered)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlaceBackgroundAndEdit)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

}  // namespace
