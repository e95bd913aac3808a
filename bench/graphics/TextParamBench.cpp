// Reading a large text-layer description: the cost grows linearly with the
// length of the text, whether the text comes as runs or as a style sheet.
#include <string>

#include <benchmark/benchmark.h>

#include "graphics/TextParam.h"
#include "qelcore/utility/TextConversion.h"

namespace {

// A description with `count` runs of one character each, styles alternating.
std::u16string WithRuns(int count) {
  std::string json = R"({"mVersion": 1, "mTextParam": {"mWidth": 1920, "mHeight": 1080, "mTextRuns": [)";
  for (int i = 0; i < count; ++i) {
    if (i) json += ',';
    json += R"({"mText": "x", "mStyleParam": {"mFontName": "Sans Serif Bold", "mFontSize": )" +
            std::to_string(24 + i % 3) +
            R"(, "mFillRed": 1, "mFillGreen": 0.5, "mFillBlue": 0, "mFillVisible": true, "mKerning": 0.25}})";
  }
  json += "]}}";
  return qelcore::utility::UTF8ToUTF16(json);
}

// A description whose text of `count` characters is styled by a style sheet
// with a font-size step every 8 characters.
std::u16string WithStyleSheet(int count) {
  std::string json = R"({"mVersion": 1, "mTextParam": {"mTextRuns": [], "mStyleSheet": {"mText": ")";
  json += std::string(static_cast<std::size_t>(count), 'x');
  json += R"(", "mFontName": {"mParamValues": [[0, "Sans Serif Bold"]]}, "mFontSize": {"mParamValues": [)";
  for (int i = 0; i < count; i += 8) {
    if (i) json += ',';
    json += "[" + std::to_string(i) + ", " + std::to_string(24 + i % 5) + "]";
  }
  json += R"(]}, "mFillColor": {"mParamValues": [[0, 16711680]]}}}})";
  return qelcore::utility::UTF8ToUTF16(json);
}

void ReadRuns(benchmark::State& state) {
  const std::u16string text = WithRuns(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(TextParamDocument::FromJSON(text));
  state.SetComplexityN(static_cast<benchmark::IterationCount>(text.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * 2));
}

void ReadStyleSheet(benchmark::State& state) {
  const std::u16string text = WithStyleSheet(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(TextParamDocument::FromJSON(text));
  state.SetComplexityN(static_cast<benchmark::IterationCount>(text.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * 2));
}

}  // namespace

BENCHMARK(ReadRuns)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadStyleSheet)
    ->RangeMultiplier(4)
    ->Range(1 << 8, 1 << 18)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
