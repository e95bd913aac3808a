// The import of large graphic clips: a text layer of n characters in n / 10
// style runs, and a shape of n vertices. The cost per character and per
// vertex should stay flat as they grow ("us/char", "us/vertex").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ImportBenchSupport.h"
#include "graphics/ShapePath.h"
#include "host/SuiteRegistry.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "qelcore/utility/TextConversion.h"

namespace {

constexpr int64_t kFrame = 10160640000;  // 25 frames per second

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// A project whose one graphic clip holds the component given.
std::string Project(const std::string& component) {
  std::ostringstream x;
  x << "<tdproj version=\"1\" name=\"Bench\">"
    << "<media id=\"g\" path=\"1196574294\" name=\"Graphic\" importer=\"42008e7a-de6f-4270-96de-7e287abb9b4b\">"
    << "<video frame=\"0 0 1920 1080\" frameRate=\"" << kFrame << "\" duration=\"0\"/></media>"
    << "<masterclip id=\"gc\" media=\"g\"/><masterclip id=\"s\" sequence=\"seq\"/><sequence id=\"seq\" name=\"S\">"
    << "<video frameRate=\"" << kFrame << "\" frame=\"0 0 1920 1080\" par=\"1:1\"><track>"
    << "<clip masterclip=\"gc\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\">" << component
    << "</clip></track></video></sequence><root><item masterclip=\"gc\"/><item masterclip=\"s\"/></root></tdproj>";
  return x.str();
}

// A text of `chars` characters in runs of ten, every run with its own size.
std::string TextComponent(int chars) {
  std::ostringstream json;
  json << "{\"mVersion\":1,\"mTextParam\":{\"mWidth\":1000,\"mHeight\":800,\"mTextRuns\":[";
  for (int r = 0; r < chars / 10; ++r)
    json << (r ? "," : "") << "{\"mText\":\"abcdefghij\",\"mStyleParam\":{\"mFontName\":\"Sans\",\"mFontSize\":"
         << 10 + r % 50 << ",\"mKerning\":" << r % 3 << "}}";
  json << "]}}";
  return "<component match=\"ML.Graphic.Text\"><param type=\"binary\" text='" + json.str() + "'/></component>";
}

// A closed path of `vertices` bezier vertices on a circle.
std::string ShapeComponent(int vertices) {
  KLX::ShapePath path;
  for (int i = 0; i < vertices; ++i) {
    const float x = float(i % 1000), y = float(i / 1000);
    path.AddBezierVertex(x, y, x - 1, y, x + 1, y);
  }
  path.SetClosed(true);
  std::vector<uint8_t> blob;
  KLX::ShapePath::ToBlob(path, blob);
  return "<component match=\"ML.Graphic.Shape\"><param type=\"binary\" value=\"" + Hex(blob) +
         "\"/><param type=\"binary\" text='{\"mVersion\":1,\"mStyle\":{\"mFillColor\":255,\"mFillVisible\":true}}'/>"
         "</component>";
}

using bench_import::File;
using bench_import::ImportSeconds;

void BM_ImportTextRuns(benchmark::State& state) {
  const int chars = static_cast<int>(state.range(0));
  const std::string& file = File("text" + std::to_string(chars), Project(TextComponent(chars)));
  double seconds = 0.0;
  for (auto _ : state) seconds += ImportSeconds(state, file);
  state.SetItemsProcessed(state.iterations() * chars);
  state.counters["us/char"] = seconds / double(state.iterations()) / chars * 1e6;
}
BENCHMARK(BM_ImportTextRuns)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportShapeVertices(benchmark::State& state) {
  const int vertices = static_cast<int>(state.range(0));
  const std::string& file = File("shape" + std::to_string(vertices), Project(ShapeComponent(vertices)));
  double seconds = 0.0;
  for (auto _ : state) seconds += ImportSeconds(state, file);
  state.SetItemsProcessed(state.iterations() * vertices);
  state.counters["us/vertex"] = seconds / double(state.iterations()) / vertices * 1e6;
}
BENCHMARK(BM_ImportShapeVertices)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
