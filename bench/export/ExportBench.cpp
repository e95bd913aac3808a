// Export As of one composition of many layers over the reference host: the
// whole road (pass 1, pass 2 with track placement, save). Layers per second
// should stay about flat from 1,000 to 10,000 layers, for full-length layers
// (each overlaps all others) and for a staggered edit.
#include <sstream>
#include <string>

#include "ExportLoop.h"

namespace {

std::string HostProject(int64_t layers, bool staggered) {
  std::ostringstream json;
  json << R"({"format": "kvhost project", "version": 1, "name": "Big", "items": [
    {"id": 1, "type": "footage", "name": "clip.mov", "parent": null,
     "footage": {"kind": "placeholder", "path": "/f/clip.mov", "width": 1920, "height": 1080, "duration": [100000, 1],
                 "hasVideo": true, "hasAudio": true, "sound": {"sampleRate": 48000.0, "bytesPerSample": 2, "channels": 2},
                 "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": 25.0, "conformFps": 25.0}}},
    {"id": 2, "type": "composition", "name": "Main", "parent": null, "width": 1920, "height": 1080,
     "duration": [)" << (layers + 10) << R"(, 1], "frameDuration": [1, 25], "layers": [)";
  for (int64_t i = 0; i < layers; ++i) {
    if (i) json << ",";
    const int64_t offset = staggered ? i : 0;
    json << R"({"id": )" << (i + 10) << R"(, "name": "L", "source": 1, "flags": 3, "inPoint": [0, 1], "duration": [)"
         << (staggered ? 3 : 10) << R"(, 1], "offset": [)" << offset << ", 1]}";
  }
  json << "]}]}";
  return json.str();
}

void ExportComposition(benchmark::State& state, bool staggered) {
  const int64_t layers = state.range(0);
  bench::RunExportAs(state, HostProject(layers, staggered), layers);
  state.counters["layers"] = static_cast<double>(layers);
}

void ExportFullLength(benchmark::State& state) { ExportComposition(state, false); }
void ExportStaggered(benchmark::State& state) { ExportComposition(state, true); }

BENCHMARK(ExportFullLength)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ExportStaggered)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
