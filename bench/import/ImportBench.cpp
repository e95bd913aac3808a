// The import of generated projects of growing size through the reference
// host, next to the project library's bare load of the same file. The
// per-item cost should stay flat from 1,000 to 16,000 track items; the
// "import/load" counter is the import's time over the bare load's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "BE/BE.h"
#include "host/SuiteRegistry.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "qelcore/utility/TextConversion.h"

namespace {

// Generates a project file for a given number of track items, once per size, and times both the
// project library's bare load of it and the full import into a freshly reset host. The import
// benchmark also runs a bare load in each iteration, so its ratio counter compares the two over
// the same file and the same number of runs. Setup and teardown of the host sit outside the
// measured spans, which use their own steady clock beside the benchmark's timer.
constexpr int64_t kSecond = 254016000000;

// A project of `items` track items: linked video and sound pairs on ten
// tracks each, from one media clip per ten items, a marker on every tenth
// clip, and the footage in bins of fifty clips.
std::string MakeProject(int items) {
  // For 1,000 items this gives 500 pairs and 100 media, so each medium serves five pairs, which
  // are ten track items. The lower bound of one keeps `i % media` defined and makes sure a bin is
  // opened below.
  const int pairs = items / 2;
  const int media = std::max(1, items / 10);
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tdproj version=\"1\" name=\"Generated\">\n";
  for (int m = 0; m < media; ++m)
    x << "  <media id=\"m" << m << "\" path=\"/nowhere/clip" << m << ".mov\">"
      << "<video frame=\"0 0 1920 1080\" frameRate=\"10160640000\" duration=\"100s\" par=\"1:1\"/>"
      << "<audio sampleDuration=\"5292000\" duration=\"100s\" channels=\"2\"/></media>\n";
  for (int m = 0; m < media; ++m) x << "  <masterclip id=\"c" << m << "\" media=\"m" << m << "\"/>\n";
  x << "  <masterclip id=\"seq-clip\" sequence=\"seq\"/>\n";
  x << "  <sequence id=\"seq\" name=\"Long\">\n    <video frameRate=\"10160640000\" frame=\"0 0 1920 1080\" par=\"1:1\">\n";
  constexpr int kTracks = 10;
  // Called once for video and once for audio with the same layout, so both halves of a pair get
  // the same start, medium and link number, i + 1.
  auto clips = [&](bool video) {
    for (int t = 0; t < kTracks; ++t) {
      x << "      <track>\n";
      // Pairs are dealt round the tracks: pair 23 goes on track 3 from second 2 to second 3. Clips
      // on one track therefore follow each other without gap or overlap.
      for (int i = t; i < pairs; i += kTracks) {
        const int64_t start = int64_t(i / kTracks) * kSecond;
        x << "        <clip masterclip=\"c" << (i % media) << "\" start=\"" << start << "\" end=\"" << start + kSecond
          << "\" in=\"0\" out=\"" << kSecond << "\" link=\"" << (i + 1) << "\"";
        // As there are ten tracks, the pairs divisible by ten are exactly those of the first video
        // track, so the markers all lie there.
        if (video && i % 10 == 0) x << "><marker start=\"0\" name=\"m" << i << "\"/></clip>\n";
        else x << "/>\n";
      }
      x << "      </track>\n";
    }
  };
  clips(true);
  x << "    </video>\n    <audio sampleDuration=\"5292000\" channels=\"stereo\">\n";
  clips(false);
  x << "    </audio>\n  </sequence>\n  <root>\n";
  for (int m = 0; m < media; ++m) {
    // Each fiftieth medium closes the bin before it, except the first, which has none to close.
    // The last bin is closed after the loop.
    if (m % 50 == 0) x << (m ? "    </bin>\n" : "") << "    <bin name=\"Bin " << m / 50 << "\">\n";
    x << "      <item masterclip=\"c" << m << "\"/>\n";
  }
  x << "    </bin>\n    <item masterclip=\"seq-clip\"/>\n  </root>\n</tdproj>\n";
  return x.str();
}

// One generated file per size for the whole run.
const std::string& ProjectFile(int items) {
  static std::map<int, std::string> files;
  auto it = files.find(items);
  if (it != files.end()) return it->second;
  const std::string path = "/tmp/import_bench_" + std::to_string(::getpid()) + "_" + std::to_string(items) + ".tdproj";
  // The temporary stream is closed at the end of this statement, so the text is written out before
  // a caller gets the path.
  std::ofstream(path) << MakeProject(items);
  return files.emplace(items, path).first->second;
}

double BareLoadSeconds(const std::u16string& path) {
  const auto t0 = std::chrono::steady_clock::now();
  BE::IProjectRef project;
  BE::GetBackend()->LoadProject(path, {}, project);
  benchmark::DoNotOptimize(project.Get());
  // The time is taken while `project` still holds the project, so releasing it is not part of the
  // returned seconds.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Import(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const std::u16string path = qelcore::utility::UTF8ToUTF16(ProjectFile(items));
  kvhost::Host& host = kvhost::Host::Get();
  double importSeconds = 0.0;
  double loadSeconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    host.Reset();
    host.Shell().suppressUI = true;
    KVGP_ProjectH project = kvhost::model::OpenProject("Bench");
    (void)project;
    auto registry = std::make_unique<SuiteRegistry>(host.GetBasicSuite(), 1);
    KVGP_ItemH root = nullptr;
    registry->ProjSuite()->GetProjectRootFolder(kvhost::model::ProjectByIndex(0), &root);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    {
      // The inner block destroys the session before the clock is read, so its teardown counts as
      // import time.
      Tandrel::ProjectImportSession session(1, registry.get(), root, nullptr);
      session.LoadProject(path);
    }
    importSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    loadSeconds += BareLoadSeconds(path);
    // Released while the timer is paused and before the next iteration resets the host.
    registry.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["import/load"] = loadSeconds > 0 ? importSeconds / loadSeconds : 0.0;
  // With 2 seconds over 4 iterations of 1,000 items, this gives 500 microseconds per item.
  state.counters["us/item"] = importSeconds / double(state.iterations()) / items * 1e6;
}
BENCHMARK(BM_Import)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_BareLoad(benchmark::State& state) {
  const std::u16string path = qelcore::utility::UTF8ToUTF16(ProjectFile(static_cast<int>(state.range(0))));
  // The benchmark's own timer covers the whole call, including the release of the project that the
  // returned seconds leave out.
  for (auto _ : state) benchmark::DoNotOptimize(BareLoadSeconds(path));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareLoad)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
