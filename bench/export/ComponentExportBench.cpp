// Export As of layers' components over the reference host: one layer whose
// position and opacity hold many keys (keys per second should stay about flat
// from 10,000 to 100,000 keys), and many layers of ten effects each (layers
// per second about flat from 100 to 1,000 layers).
#include <sstream>
#include <string>

#include "ExportLoop.h"

namespace {

std::string Project(const std::string& layers, int64_t seconds) {
  return R"({"format": "kvhost project", "version": 1, "name": "Big", "items": [
    {"id": 1, "type": "footage", "name": "clip.mov", "parent": null,
     "footage": {"kind": "placeholder", "path": "/f/clip.mov", "width": 1920, "height": 1080, "duration": [100000, 1],
                 "hasVideo": true, "hasAudio": false,
                 "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": 25.0, "conformFps": 25.0}}},
    {"id": 2, "type": "composition", "name": "Main", "parent": null, "width": 1920, "height": 1080,
     "duration": [)" + std::to_string(seconds) + R"(, 1], "frameDuration": [1, 25], "layers": [)" + layers + "]}]}";
}

// One layer whose position (a bezier path) and opacity are keyed every 1/25 s.
std::string KeyedLayer(int64_t keys) {
  std::ostringstream position, opacity;
  for (int64_t k = 0; k < keys; ++k) {
    const char* sep = k ? "," : "";
    position << sep << R"({"time": [)" << k << R"(, 25], "value": [)" << (k % 1920) << ", " << (k % 1080)
             << R"(, 0], "interpolation": [2, 2], "easeIn": [[10, 0.4]], "tangentOut": [5, 5, 0], "flags": 4})";
    opacity << sep << R"({"time": [)" << k << R"(, 25], "value": )" << (k % 101) << "}";
  }
  return R"({"id": 10, "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [10, 1], "offset": [0, 1], "streams": [
      {"kind": 1, "keyframes": [)" + position.str() + R"(]}, {"kind": 4, "keyframes": [)" + opacity.str() + "]}]}";
}

// Layers of ten effects each, every effect with a keyed parameter.
std::string EffectLayers(int64_t layers) {
  std::string effect = R"({"matchName": "NVLR Tint", "params": [{"index": 1, "value": [1, 0.2, 0.4, 0.6]},
      {"index": 3, "keyframes": [{"time": [0, 1], "value": 20}, {"time": [1, 1], "value": 80}]}]})";
  std::string effects;
  for (int e = 0; e < 10; ++e) effects += (e ? "," : "") + effect;
  std::ostringstream json;
  for (int64_t i = 0; i < layers; ++i)
    json << (i ? "," : "") << R"({"id": )" << (i + 10) << R"(, "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [2, 1], "offset": [)"
         << i << R"(, 1], "effects": [)" << effects << "]}";
  return json.str();
}

void ExportKeyedLayer(benchmark::State& state) {
  const int64_t keys = state.range(0);
  bench::RunExportAs(state, Project(KeyedLayer(keys), 10), keys);
  state.counters["keys"] = static_cast<double>(keys);
}

void ExportLayersWithEffects(benchmark::State& state) {
  const int64_t layers = state.range(0);
  bench::RunExportAs(state, Project(EffectLayers(layers), layers + 10), layers);
  state.counters["layers"] = static_cast<double>(layers);
}

BENCHMARK(ExportKeyedLayer)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ExportLayersWithEffects)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
