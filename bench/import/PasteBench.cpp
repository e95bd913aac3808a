// A layers paste of growing size through the reference host: n clips of a
// copy-paste sequence on ten video tracks, each clip with a master clip and
// media of its own, every ten of them of the same file (so the paste shares
// one footage item between them). The cost per layer should stay flat from
// 1,000 to 10,000 layers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "host/SuiteRegistry.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"

namespace {

// Builds an exchange text with the wanted number of clips and pastes it through an import session
// into an empty composition of a reset host. The text is made once per size and kept, so its
// generation never falls into a measured span. After each paste the layer count is checked, since
// a paste that dropped layers would otherwise pass for a fast one.
constexpr int64_t kSecond = 254016000000;
// Written both as the copy-paste property and as the sequence's own guid, so the two must stay
// equal for the property to name that sequence.
constexpr const char* kGuid = "6A3F0C1D-2B4E-4F50-8D7C-9E1A2B3C4D5E";

std::string MakeExchange(int layers) {
  std::ostringstream x;
  x << "<tdexchange version=\"1\" exchange=\"TandrelKovaneExchange\" name=\"CopyPasteProject\">\n"
    << "<properties><property key=\"CopyPasteSequenceGUID\" type=\"guid\" value=\"" << kGuid << "\"/></properties>\n";
  // Ids are unique per layer while the path changes only every tenth: layers 0 to 9 have media m0
  // to m9, all with the path of clip0.mov.
  for (int i = 0; i < layers; ++i)
    x << "<media id=\"m" << i << "\" path=\"/footage/clip" << i / 10 << ".mov\" offline=\"true\" offlineKind=\"1\">"
      << "<video frame=\"0 0 1920 1080\" frameRate=\"10160640000\" duration=\"100s\"/></media>"
      << "<masterclip id=\"c" << i << "\" media=\"m" << i << "\"/>\n";
  x << "<masterclip id=\"cs\" sequence=\"s\"/>\n<sequence id=\"s\" name=\"CopyPasteSequence\" guid=\"" << kGuid
    << "\"><video frameRate=\"10160640000\" frame=\"0 0 1920 1080\">\n";
  constexpr int kTracks = 10;
  for (int t = 0; t < kTracks; ++t) {
    x << "<track>\n";
    // Layer 23 lands on track 3 from second 2 to second 3; 10,000 layers fill each track with
    // 1,000 clips end to end.
    for (int i = t; i < layers; i += kTracks) {
      const int64_t start = int64_t(i / kTracks) * kSecond;
      x << "<clip masterclip=\"c" << i << "\" start=\"" << start << "\" end=\"" << start + kSecond << "\" in=\"0\" out=\""
        << kSecond << "\"/>\n";
    }
    x << "</track>\n";
  }
  x << "</video></sequence>\n<root><item masterclip=\"cs\"/></root>\n</tdexchange>\n";
  return x.str();
}

const std::string& Exchange(int layers) {
  static std::map<int, std::string> texts;
  auto it = texts.find(layers);
  if (it == texts.end()) it = texts.emplace(layers, MakeExchange(layers)).first;
  // A map keeps its entries in place when others are added, so the reference stays valid for the
  // whole run.
  return it->second;
}

// The composition's id 1 is the one the benchmark pastes into and later looks up. It lists no
// layers, so the count after a paste is that of the pasted layers.
constexpr const char* kHostProject = R"({"format": "kvhost project", "version": 1, "name": "Bench", "items": [
  {"id": 1, "type": "composition", "name": "Target", "parent": null, "width": 1920, "height": 1080,
   "duration": [10, 1], "frameDuration": [1, 25]}]})";

void BM_PasteLayers(benchmark::State& state) {
  const int layers = static_cast<int>(state.range(0));
  const std::string& xml = Exchange(layers);
  kvhost::Host& host = kvhost::Host::Get();
  double seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    host.Reset();
    std::string error;
    if (!kvhost::model::LoadProjectJson(kHostProject, &error)) state.SkipWithError(error.c_str());
    auto registry = std::make_unique<SuiteRegistry>(host.GetBasicSuite(), 1);
    KVGP_ItemH root = nullptr;
    registry->ProjSuite()->GetProjectRootFolder(kvhost::model::ProjectHandle(), &root);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    {
      // The session ends with this block, so its teardown is measured, while the registry it uses
      // lives on until the timer is paused.
      Tandrel::ProjectImportSession session(1, registry.get(), root, nullptr);
      session.PasteLayersIntoComposition(xml, kvhost::model::CompHandle(1));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    // Checked with the timer paused; a mismatch marks the benchmark as failed instead of reporting
    // a time.
    if (kvhost::model::Current()->FindItem(1)->comp->layers.size() != static_cast<std::size_t>(layers))
      state.SkipWithError("the paste made another number of layers");
    registry.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * layers);
  state.counters["us/layer"] = seconds / double(state.iterations()) / layers * 1e6;
}
BENCHMARK(BM_PasteLayers)->Arg(1000)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
