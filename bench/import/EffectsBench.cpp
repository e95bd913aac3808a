// The import of what clips carry: one clip whose opacity has a key on every
// frame, one whose time remapping has a key on every frame, and many clips
// with ten host effects each. The cost per key and per effect should stay
// flat as they grow ("us/key", "us/effect").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "ImportBenchSupport.h"
#include "host/SuiteRegistry.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "qelcore/utility/TextConversion.h"

namespace {

constexpr int64_t kFrame = 10160640000;  // 25 frames per second
constexpr int64_t kSecond = 25 * kFrame;

// A project of one sequence with one video track holding the clips given.
std::string Project(const std::string& clips, int64_t mediaTicks) {
  std::ostringstream x;
  x << "<tdproj version=\"1\" name=\"Bench\"><media id=\"m\" path=\"/nowhere/m.mov\">"
    << "<video frame=\"0 0 1920 1080\" frameRate=\"" << kFrame << "\" duration=\"" << mediaTicks << "\" par=\"1:1\"/>"
    << "</media><masterclip id=\"c\" media=\"m\"/><masterclip id=\"s\" sequence=\"seq\"/><sequence id=\"seq\" name=\"S\">"
    << "<video frameRate=\"" << kFrame << "\" frame=\"0 0 1920 1080\" par=\"1:1\"><track>" << clips
    << "</track></video></sequence><root><item masterclip=\"c\"/><item masterclip=\"s\"/></root></tdproj>";
  return x.str();
}

// One clip whose opacity and Tint amount have `keys` keys, one a frame.
std::string KeyedClip(int keys) {
  std::ostringstream x;
  const int64_t end = int64_t(keys) * kFrame;
  x << "<clip masterclip=\"c\" start=\"0\" end=\"" << end << "\" in=\"0\" out=\"" << end << "\">"
    << "<component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"100\" timeVarying=\"true\">";
  for (int i = 0; i < keys; ++i)
    x << "<key time=\"" << int64_t(i) * kFrame << "\" value=\"" << (i % 101) << "\"" << (i % 3 ? "" : " interp=\"bezier\"")
      << "/>";
  x << "</param></component></clip>";
  return x.str();
}

// `clips` one-second clips, each with ten Tint effects of three parameters.
std::string EffectClips(int clips) {
  std::ostringstream x;
  for (int c = 0; c < clips; ++c) {
    x << "<clip masterclip=\"c\" start=\"" << int64_t(c) * kSecond << "\" end=\"" << int64_t(c + 1) * kSecond
      << "\" in=\"0\" out=\"" << kSecond << "\">";
    for (int e = 0; e < 10; ++e)
      x << "<component match=\"KV.NVLR Tint\"><param type=\"color\" value=\"#102040\"/>"
        << "<param type=\"color\" value=\"#FFFFFF\"/><param type=\"float\" value=\"" << (e * 10) << "\"/></component>";
    x << "</clip>";
  }
  return x.str();
}

// One clip whose time remapping has `keys` keys, one a frame, each showing the
// source frame it sits on.
std::string RemapClip(int keys) {
  std::ostringstream x;
  const int64_t end = int64_t(keys) * kFrame;
  x << "<clip masterclip=\"c\" start=\"0\" end=\"" << end << "\" in=\"0\" out=\"" << end << "\"><remap value=\"0\">";
  for (int i = 0; i < keys; ++i) x << "<key time=\"" << int64_t(i) * kFrame << "\" value=\"" << i / 25.0 << "\"/>";
  x << "</remap></clip>";
  return x.str();
}

using bench_import::File;
using bench_import::ImportSeconds;

// Imports one clip of `state.range(0)` keys made by clip, timing the cost per key.
void ImportKeys(benchmark::State& state, const std::string& name, std::string (*clip)(int)) {
  const int keys = static_cast<int>(state.range(0));
  const std::string& file = File(name + std::to_string(keys), Project(clip(keys), int64_t(keys + 1) * kFrame));
  double seconds = 0.0;
  for (auto _ : state) seconds += ImportSeconds(state, file);
  state.SetItemsProcessed(state.iterations() * keys);
  state.counters["us/key"] = seconds / double(state.iterations()) / keys * 1e6;
}

void BM_ImportKeyframes(benchmark::State& state) { ImportKeys(state, "keys", KeyedClip); }
BENCHMARK(BM_ImportKeyframes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportRemapKeys(benchmark::State& state) { ImportKeys(state, "remap", RemapClip); }
BENCHMARK(BM_ImportRemapKeys)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ImportEffects(benchmark::State& state) {
  const int clips = static_cast<int>(state.range(0));
  const std::string& file = File("effects" + std::to_string(clips), Project(EffectClips(clips), 2 * kSecond));
  double seconds = 0.0;
  for (auto _ : state) seconds += ImportSeconds(state, file);
  state.SetItemsProcessed(state.iterations() * clips * 10);
  state.counters["us/effect"] = seconds / double(state.iterations()) / (clips * 10) * 1e6;
}
BENCHMARK(BM_ImportEffects)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
