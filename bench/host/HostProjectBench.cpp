// The costs a large project puts on the host bridge and the reference host:
// building and walking tens of thousands of items, keying a stream with a
// hundred thousand keyframes, reading them back, and the project's JSON, and
// the gate every host call passes (counted always, logged only on request).
// Each benchmark reports its complexity over the sizes it runs; the
// iterations are fixed, so that each run builds the same projects.
#include <benchmark/benchmark.h>

#include <memory>

#include "BE/Types.h"
#include "host/KvComp.h"
#include "host/KvFootage.h"
#include "host/KvKeyframe.h"
#include "host/KvProject.h"
#include "host/SuiteRegistry.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"

namespace {

const FrameRate k30(8467200000);

struct Session {
  Session() {
    kvhost::Host::Get().Reset();
    kvhost::model::OpenProject("Bench");
    registry = std::make_unique<SuiteRegistry>(kvhost::Host::Get().GetBasicSuite(), 5);
  }
  ~Session() { registry.reset(); }
  std::unique_ptr<SuiteRegistry> registry;
};

// n items: one folder per 100 footage placeholders, each folder in the root.
void BuildItems(int64_t n) {
  const KvItem root = KvProject::GetProject().GetRootFolder();
  KvItem folder;
  for (int64_t i = 0; i < n; ++i) {
    if (i % 100 == 0) {
      folder = KvItem::CreateFolder(root, u"Folder");
      continue;
    }
    KvFootage f = KvFootage::NewPlaceholder(u"Clip", 1920, 1080, KVGP_Time{10, 1});
    f.AddToProject(folder);
  }
}

void BM_BuildItems(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Session session;
    state.ResumeTiming();
    BuildItems(state.range(0));
    state.PauseTiming();
    session.registry.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildItems)->RangeMultiplier(2)->Range(6250, 50000)->Iterations(3)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WalkItems(benchmark::State& state) {
  Session session;
  BuildItems(state.range(0));
  for (auto _ : state) {
    int64_t footage = 0;
    for (KvItem at = KvItem().NextItem(); !at.IsNull(); at = at.NextItem())
      if (at.GetType() == KVGP_ItemType_FOOTAGE) ++footage;
    benchmark::DoNotOptimize(footage);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkItems)->RangeMultiplier(2)->Range(6250, 50000)->Iterations(5)->Unit(benchmark::kMillisecond)->Complexity();

KvLayer MakeLayer() {
  const KvItem root = KvProject::GetProject().GetRootFolder();
  const KvComp comp = KvComp::Create(root, u"Comp", BE::FrameRect{0, 0, 1920, 1080},
                                     qelmediatypes::PixelAspectRatio{1, 1}, TickTime(k30.GetTicksPerFrame() * 100000), k30);
  return comp.CreateShapeLayer(k30);
}

// Keys in time order, one per frame, each with its value set.
void KeyStream(const KvStream& opacity, int64_t n) {
  for (int64_t frame = 0; frame < n; ++frame) {
    const KvKeyframe k = opacity.InsertKeyframe(KVGP_TimeMode_LAYER, KVGP_Time{static_cast<int32_t>(frame), 30});
    KvStreamValue v;
    v.SetStream(opacity.GetHandle());
    v.GetRecord().val.one_d = static_cast<double>(frame % 100);
    k.SetValue(v);
  }
}

void BM_InsertKeyframes(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Session session;
    const KvLayer layer = MakeLayer();
    const KvStream opacity = layer.GetStream(KVGP_LayerStream_OPACITY);
    state.ResumeTiming();
    KeyStream(opacity, state.range(0));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InsertKeyframes)->RangeMultiplier(2)->Range(12500, 100000)->Iterations(3)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ReadKeyframes(benchmark::State& state) {
  Session session;
  const KvLayer layer = MakeLayer();
  const KvStream opacity = layer.GetStream(KVGP_LayerStream_OPACITY);
  KeyStream(opacity, state.range(0));
  for (auto _ : state) {
    int64_t sum = 0;
    const int32_t n = opacity.GetNumKeyframes();
    for (int32_t i = 0; i < n; ++i) sum += opacity.GetKeyframe(i).GetTime(KVGP_TimeMode_COMP, k30).GetTicks();
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadKeyframes)->RangeMultiplier(2)->Range(12500, 100000)->Iterations(5)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ProjectJsonRoundTrip(benchmark::State& state) {
  Session session;
  BuildItems(state.range(0));
  for (auto _ : state) {
    const std::string text = kvhost::model::SaveProjectJson(*kvhost::model::Current());
    std::string error;
    benchmark::DoNotOptimize(kvhost::model::LoadProjectJson(text, &error));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ProjectJsonRoundTrip)->RangeMultiplier(2)->Range(3125, 25000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();

// A composition of n cuts of a still, and another of n cuts of the still
// itself (0) or of n cuts that each nest the first composition (1): made
// through the host as an import makes them, then read back from the project's
// JSON. Whether a nested composition has sound is known without walking its
// layers, so the nested cuts cost what the plain ones cost.
void BuildCuts(int64_t n, bool nested) {
  const KvItem root = KvProject::GetProject().GetRootFolder();
  const auto newComp = [&](const char16_t* name) {
    return KvComp::Create(root, name, BE::FrameRect{0, 0, 1920, 1080}, qelmediatypes::PixelAspectRatio{1, 1},
                          TickTime(k30.GetTicksPerFrame() * 300), k30);
  };
  const KvItem still = KvFootage::NewPlaceholder(u"Still", 1920, 1080, KVGP_Time{10, 1}).AddToProject(root);
  const KvComp inner = newComp(u"Inner");
  for (int64_t i = 0; i < n; ++i) inner.AddLayer(still, k30);
  const KvItem source = nested ? inner.GetItem() : still;
  const KvComp outer = newComp(u"Outer");
  for (int64_t i = 0; i < n; ++i) outer.AddLayer(source, k30);
}

void BM_CutsOfNestedComposition(benchmark::State& state) {
  const bool nested = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    Session session;
    state.ResumeTiming();
    BuildCuts(state.range(0), nested);
    const std::string text = kvhost::model::SaveProjectJson(*kvhost::model::Current());
    std::string error;
    if (!kvhost::model::LoadProjectJson(text, &error)) state.SkipWithError(error.c_str());
    state.PauseTiming();
    session.registry.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CutsOfNestedComposition)
    ->ArgsProduct({{2000, 4000, 8000, 16000}, {0, 1}})
    ->ArgNames({"cuts", "nested"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A million host calls through the gate: counted by procedure, with the
// full call log kept (1) or not (0, the default).
void BM_HostCallGate(benchmark::State& state) {
  kvhost::Host& host = kvhost::Host::Get();
  const char* const procedures[] = {"Layer.GetLayerName", "Stream.GetNewStreamValue", "Comp.GetCompFramerate",
                                    "Utility.StartQuietErrors"};
  for (auto _ : state) {
    state.PauseTiming();
    host.Reset();
    host.KeepCallLog(state.range(0) != 0);
    state.ResumeTiming();
    for (int i = 0; i < 1000000; ++i) benchmark::DoNotOptimize(host.EnterCall(procedures[i & 3]));
  }
  host.KeepCallLog(false);
  host.Reset();
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_HostCallGate)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
