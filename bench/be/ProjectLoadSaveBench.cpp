// Loading and saving generated projects: 100 track items per sequence, with
// 1 to 100 sequences (10,000 items at the top). The fitted complexity shows
// whether the cost is linear in the number of items.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BE/BE.h"
#include "qelcore/utility/TextConversion.h"

namespace {

constexpr int kItemsPerSequence = 100;

/// A project of n sequences with kItemsPerSequence clips each (half video, half
/// audio), every clip with one effect of two keyframed parameters.
BE::IProjectRef Generate(int sequences) {
  BE::IProjectRef project = BE::GetBackend()->CreateProject(u"Bench", {});
  BE::MediaFactory::MediaDescription d;
  d.path = u"/media/clip.mov";
  d.name = u"clip.mov";
  d.hasVideo = true;
  d.video.frameRect = {0, 0, 1920, 1080};
  d.video.frameDuration = qelmediatypes::kFrameRate_Video30.GetTicksPerFrame();
  d.video.duration = 3600 * qelmediatypes::kTicksPerSecond;
  d.audio.push_back({BE::kAudioSampleDuration48k, d.video.duration, 1, 0});
  BE::IMasterClipRef footage = BE::MasterClipFactory::CreateMasterClip({BE::MediaFactory::CreateMedia(d)});
  BE::IProjectItemSelectionRef items = VRT::CreateClassInstanceRef<BE::IProjectItemSelection>(BE::kProjectItemSelectionClassID);
  items->Add(BE::ProjectItemFactory::CreateClipProjectItem(footage));
  const int64_t second = qelmediatypes::kTicksPerSecond;
  for (int s = 0; s < sequences; ++s) {
    BE::ISequenceRef seq = BE::SequenceFactory::CreateSequence(u"Sequence " + qelcore::utility::UTF8ToUTF16(std::to_string(s)),
                                                               qelmediatypes::kFrameRate_Video30, {0, 0, 1920, 1080}, {1, 1}, 0,
                                                               BE::kAudioSampleDuration48k, TVM::AudioChannelType::kStereo);
    BE::IActionExecutorRef exec(seq);
    BE::ITrackItemSelectionRef sel = BE::TrackItemSelectionFactory::CreateSelection();
    for (int i = 0; i < kItemsPerSequence; ++i) {
      const bool audio = i % 2 == 1;
      BE::IChildClipRef child = audio ? footage->CreateAudioChildClip(0, BE::kAudioSampleDuration48k) : footage->CreateVideoChildClip(0);
      BE::ITrackItemRef item(BE::TrackItemFactory::CreateClipTrackItem(child, {}, {}, 0));
      exec->Execute(item->CreateSetStartAction(i / 2 * second));
      exec->Execute(item->CreateSetEndAction((i / 2 + 1) * second));
      BE::IComponentRef c = BE::ComponentFactory::CreateOfflineVideoFilterComponent(
          qelcore::ImmutableString::Static("KV.NVLR Gaussian Blur 2"), 2, {{BE::kParamValueType_Float, true}, {BE::kParamValueType_Point, true}});
      for (int k = 0; k < 2; ++k) {
        TVM::Keyframe<float> f;
        f.time = qelmediatypes::TickTime(k * second);
        f.value = static_cast<float>(k);
        exec->Execute(c->GetParam(0)->CreateAddKeyframeAction(TVM::ToAnyKeyframe(f)));
        TVM::PointKeyframe p;
        p.time = f.time;
        p.value = {static_cast<double>(i), static_cast<double>(k)};
        exec->Execute(c->GetParam(1)->CreateAddKeyframeAction(TVM::ToAnyKeyframe(p)));
      }
      exec->Execute(VRT::InterfaceRef<BE::IComponentOwner>(item)->GetComponentChain()->CreateAddComponentAction(c));
      sel->Add(item);
    }
    exec->Execute(seq->CreateAddTrackItemsAction(sel));
    items->Add(BE::ProjectItemFactory::CreateClipProjectItem(BE::MasterClipFactory::CreateMasterClip(seq)));
  }
  BE::IActionExecutorRef(project)->Execute(project->CreateAddItemsAction(items, {}));
  return project;
}

std::u16string BenchPath() {
  return qelcore::utility::UTF8ToUTF16("/tmp/be-bench-" + std::to_string(::getpid()) + ".tdproj");
}

void BM_SaveProject(benchmark::State& state) {
  BE::IProjectRef project = Generate(static_cast<int>(state.range(0)));
  const std::u16string path = BenchPath();
  for (auto _ : state) {
    if (project->SaveToPath(path) != BE::kSuccess) state.SkipWithError("save failed");
  }
  state.SetComplexityN(state.range(0) * kItemsPerSequence);
  state.counters["items"] = static_cast<double>(state.range(0) * kItemsPerSequence);
}

/// What a save writes, made in memory: the save without the disk, whose
/// durable write (the file flushed to the device before it replaces the old
/// one) dominates BM_SaveProject.
void BM_SerializeProject(benchmark::State& state) {
  BE::IProjectRef project = Generate(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string xml;
    if (project->SerializeAsProjectXml(xml) != BE::kSuccess) state.SkipWithError("serialize failed");
    bytes = xml.size();
    benchmark::DoNotOptimize(xml.data());
  }
  state.SetComplexityN(state.range(0) * kItemsPerSequence);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["items"] = static_cast<double>(state.range(0) * kItemsPerSequence);
}

void BM_LoadProject(benchmark::State& state) {
  const std::u16string path = BenchPath();
  if (Generate(static_cast<int>(state.range(0)))->SaveToPath(path) != BE::kSuccess) state.SkipWithError("save failed");
  for (auto _ : state) {
    BE::IProjectRef loaded;
    if (BE::GetBackend()->LoadProject(path, {}, loaded) != BE::kSuccess) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetComplexityN(state.range(0) * kItemsPerSequence);
  state.counters["items"] = static_cast<double>(state.range(0) * kItemsPerSequence);
}

/// What any reader of the file must at least do: read it, parse it with
/// pugixml as the project library parses it (in place in a copy of the text,
/// references left as written, doctype and processing instructions kept) and
/// visit every element, attribute and text.
std::size_t PugixmlParseAndWalk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pugi::xml_document doc;
  if (!doc.load_buffer_inplace(data.data(), data.size(),
                               (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_doctype | pugi::parse_pi,
                               pugi::encoding_utf8))
    return 0;
  std::size_t seen = 0;
  std::vector<pugi::xml_node> stack{doc};
  while (!stack.empty()) {
    const pugi::xml_node n = stack.back();
    stack.pop_back();
    seen += std::strlen(n.name()) + std::strlen(n.value());
    for (pugi::xml_attribute a : n.attributes()) seen += std::strlen(a.name()) + std::strlen(a.value());
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) stack.push_back(c);
  }
  return seen;
}

void BM_PugixmlParseAndWalk(benchmark::State& state) {
  const std::u16string path = BenchPath();
  if (Generate(static_cast<int>(state.range(0)))->SaveToPath(path) != BE::kSuccess) state.SkipWithError("save failed");
  const std::string native = qelcore::utility::UTF16ToUTF8(path);
  for (auto _ : state) benchmark::DoNotOptimize(PugixmlParseAndWalk(native));
  state.SetComplexityN(state.range(0) * kItemsPerSequence);
  state.counters["items"] = static_cast<double>(state.range(0) * kItemsPerSequence);
}

/// The bare load of a file over the pugixml parse and walk of the same file:
/// each run takes both in turn and gives a ratio, and the median of the runs'
/// ratios counts, so that the machine's load falls alike on both sides.
void LoadOverPugixml(benchmark::State& state, const std::u16string& path) {
  const std::string native = qelcore::utility::UTF16ToUTF8(path);
  std::vector<double> ratios;
  for (auto _ : state) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    {
      BE::IProjectRef loaded;
      if (BE::GetBackend()->LoadProject(path, {}, loaded) != BE::kSuccess) state.SkipWithError("load failed");
    }
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(PugixmlParseAndWalk(native));
    const auto t2 = Clock::now();
    ratios.push_back(std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t2 - t1).count());
  }
  if (ratios.empty()) return;
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
}

void BM_LoadOverPugixml(benchmark::State& state) {
  const std::u16string path = BenchPath();
  if (Generate(static_cast<int>(state.range(0)))->SaveToPath(path) != BE::kSuccess) state.SkipWithError("save failed");
  LoadOverPugixml(state, path);
  state.counters["items"] = static_cast<double>(state.range(0) * kItemsPerSequence);
}

/// The same over a project file named by BE_BENCH_PROJECT (for instance one
/// written by bench/perf/make_project.py); skipped when it names none.
void BM_LoadOverPugixmlOfFile(benchmark::State& state) {
  const char* file = std::getenv("BE_BENCH_PROJECT");
  if (!file) {
    state.SkipWithError("BE_BENCH_PROJECT names no project file");
    return;
  }
  LoadOverPugixml(state, qelcore::utility::UTF8ToUTF16(file));
}

}  // namespace

BENCHMARK(BM_SaveProject)->RangeMultiplier(4)->Range(1, 100)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_SerializeProject)->RangeMultiplier(4)->Range(1, 100)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadProject)->RangeMultiplier(4)->Range(1, 100)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PugixmlParseAndWalk)->RangeMultiplier(4)->Range(1, 100)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadOverPugixml)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOverPugixmlOfFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
