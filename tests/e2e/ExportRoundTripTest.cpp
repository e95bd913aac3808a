// Each example project, and hand-made ones, imported, exported and imported
// again: the second import gives back the folders, compositions, footage and
// layers of the first (one folder deeper, inside the folder named after the
// exported project) with the same names, times, stretch, switches, markers
// and footage interpretation, but for the designed differences that
// OutlineOf names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <ostream>
#include <regex>
#include <nlohmann/json.hpp>

#include "RunProgram.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A host time as an exact fraction.
struct Fraction {
  __int128 num = 0, den = 1;
  static Fraction Of(const json& t) { return {t.at(0).get<int64_t>(), t.at(1).get<int64_t>()}; }
  friend Fraction operator+(Fraction a, Fraction b) { return {a.num * b.den + b.num * a.den, a.den * b.den}; }
  friend Fraction operator-(Fraction a, Fraction b) { return {a.num * b.den - b.num * a.den, a.den * b.den}; }
  friend Fraction operator*(Fraction a, Fraction b) { return {a.num * b.num, a.den * b.den}; }
  friend Fraction operator/(Fraction a, Fraction b) { return {a.num * b.den, a.den * b.num}; }
  friend bool operator<(Fraction a, Fraction b) { return (a.num * b.den) * (a.den * b.den > 0 ? 1 : -1) < (b.num * a.den) * (a.den * b.den > 0 ? 1 : -1); }
  std::string Text() const {
    const double v = static_cast<double>(num) / static_cast<double>(den);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9f", v);
    return buffer;
  }
};

// A composition's frame duration, from its frameDuration or its frameRate.
Fraction FrameOf(const json& comp) {
  if (comp.contains("frameDuration")) return Fraction::Of(comp.at("frameDuration"));
  const double fps = comp.value("frameRate", 25.0);
  return Fraction{1000000, static_cast<int64_t>(fps * 1000000.0 + 0.5)};
}

// What the round trip must keep of one host project, in lines. Paths name
// the folders from the root; the first `skip` folders are left out. Each
// layer line gives its switches, stretch, the span it covers in the
// composition from time zero on, the source time it shows at its first and
// at its last frame, and its markers; each footage line its interpretation.
//
// Designed differences, applied to both sides alike:
// - A sound switch on footage without sound has nothing to carry (but for
//   the import's stand-in of offline sound).
// - A solid has no file: it goes out as offline media whose path is the
//   solid's code and comes back as a placeholder of its name and size, with
//   a placeholder's frame rate. The rate of either is not compared.
// - The export stacks layers on tracks from the bottom up, and the import
//   stacks them again by track; layers whose spans do not overlap may thus
//   come back in another order. Layers are compared as a set, and the order
//   of every two layers whose spans overlap is compared on its own.
// - The collapse switch (0x80) is not carried. The import sets it on the
//   layer of a fitted clip, whose source is a wrapper composition that scales
//   the clip to the frame; the wrapper itself goes out as a sequence and comes
//   back as a composition, and a clip's fit flag, the only place a project
//   could hold the switch, would wrap it once more on the way back.
//
// Not carried yet, so not compared: what the import takes from a clip's
// components (effects with their parameters and keyframes, keyed opacity,
// motion, the blend mode) and its time remapping and frame hold. The export
// writes none of them until it exports a layer's components and remapping.
struct Outline {
  std::vector<std::string> lines;  // items and layers, layers of a composition sorted
  std::vector<std::string> order;  // "A over B" for overlapping layers
  friend bool operator==(const Outline& a, const Outline& b) { return a.lines == b.lines && a.order == b.order; }
};
std::ostream& operator<<(std::ostream& os, const Outline& o) {
  for (const auto& l : o.lines) os << "\n" << l;
  for (const auto& l : o.order) os << "\n  order: " << l;
  return os;
}

Outline OutlineOf(const json& project, int skip) {
  std::map<int64_t, const json*> items;
  for (const json& item : project.at("items")) items[item.at("id").get<int64_t>()] = &item;
  const auto pathOf = [&](const json& item) {
    std::vector<std::string> names;
    for (const json* at = &item; !at->at("parent").is_null();) {
      at = items.at(at->at("parent").get<int64_t>());
      names.insert(names.begin(), at->at("name").get<std::string>());
    }
    std::string path;
    for (std::size_t i = static_cast<std::size_t>(skip); i < names.size(); ++i) path += names[i] + "/";
    return path;
  };
  Outline outline;
  for (const json& item : project.at("items")) {
    const std::string path = pathOf(item) + item.at("name").get<std::string>();
    if (skip > 0 && item.at("parent").is_null()) continue;  // the folder the second import made
    std::string line = item.at("type").get<std::string>() + " " + path;
    if (item.contains("footage")) {
      const json& f = item.at("footage");
      const json interp = f.value("interpretation", json::object());
      const bool solid = f.value("kind", std::string()) == "solid" || f.value("path", std::string()) == "1129270354";
      line += " kind=" + (solid ? std::string("placeholder") : f.value("kind", std::string())) + " video=" + std::to_string(f.value("hasVideo", false)) + " audio=" + std::to_string(f.value("hasAudio", false)) +
              " alpha=" + std::to_string(interp.value("alphaMode", 1)) +
              " par=" + interp.value("pixelAspectRatio", json::array({1, 1})).dump() +
              " fields=" + std::to_string(interp.value("fieldOrder", 0)) +
              // The rate the footage plays at: its conform rate, else the rate its file carries.
              " fps=" + (solid ? std::string("none") : Fraction{static_cast<int64_t>(interp.value(interp.value("hasConformRate", false) ? "conformFps" : "nativeFps", 0.0) * 1000.0 + 0.5), 1000}.Text());
      const json key = f.value("layerKey", json::object());
      line += " layer=" + std::to_string(key.value("id", -1)) + "/" + std::to_string(key.value("index", -1)) + "/" +
              std::to_string(key.value("drawStyle", 0));
    }
    outline.lines.push_back(line);
    if (item.at("type") != "composition") continue;
    outline.lines.push_back("  markers " + item.value("markers", json::array()).dump());
    const Fraction frame = FrameOf(item);
    struct Placed {
      std::string line;
      Fraction lo, hi;
    };
    std::vector<Placed> placed;
    for (const json& layer : item.value("layers", json::array())) {
      const Fraction stretch = Fraction::Of(layer.value("stretch", json::array({1, 1})));
      const Fraction offset = Fraction::Of(layer.value("offset", json::array({0, 1})));
      const Fraction a = offset + Fraction::Of(layer.value("inPoint", json::array({0, 1}))) * stretch;
      const Fraction b = a + Fraction::Of(layer.value("duration", json::array({0, 1}))) * stretch;
      // A reversed layer's in point lands at the later end of its span.
      Fraction lo = b < a ? b : a;
      const Fraction hi = b < a ? a : b;
      // What shows: the part from composition time zero on.
      if (lo < Fraction{0, 1}) lo = Fraction{0, 1};
      const auto sourceAt = [&](Fraction c) { return (c - offset) / stretch; };
      const json* source = layer.at("source").is_null() ? nullptr : items.at(layer.at("source").get<int64_t>());
      int flags = layer.value("flags", 0);
      // (But a 1 x 1 placeholder is the import's stand-in for offline media of
      // sound alone, whose sound switch says whether it is heard.)
      const bool soundStandIn = source && source->contains("footage") &&
                                source->at("footage").value("kind", std::string()) == "placeholder" &&
                                source->at("footage").value("width", 0) == 1 && source->at("footage").value("height", 0) == 1;
      if (source && source->contains("footage") && !source->at("footage").value("hasAudio", false) && !soundStandIn)
        flags &= ~0x2;
      placed.push_back({"  layer " + layer.value("name", std::string()) + " source=" +
                            (source ? source->at("name").get<std::string>() : std::string("none")) +
                            " flags=" + std::to_string(flags & 0x223) + " stretch=" + stretch.Text() + " span=" +
                            lo.Text() + ".." + hi.Text() + " first=" + sourceAt(lo).Text() +
                            " last=" + sourceAt(hi - frame).Text() +
                            " markers=" + layer.value("markers", json::array()).dump(),
                        lo, hi});
    }
    std::vector<std::string> layerLines;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      layerLines.push_back(placed[i].line);
      for (std::size_t j = i + 1; j < placed.size(); ++j)
        if (placed[i].lo < placed[j].hi && placed[j].lo < placed[i].hi)
          outline.order.push_back(placed[i].line + "  OVER  " + placed[j].line);
    }
    std::sort(layerLines.begin(), layerLines.end());
    outline.lines.insert(outline.lines.end(), layerLines.begin(), layerLines.end());
  }
  std::sort(outline.order.begin(), outline.order.end());
  // A solid's place among the items: the import makes a graphic clip's solids
  // after its composition, and the export writes media before sequences. The
  // solids (and the placeholders they come back as) are compared after the rest.
  const auto isSolid = [](const std::string& line) {
    return line.rfind("footage ", 0) == 0 && line.find(" fps=none ") != std::string::npos;
  };
  std::stable_partition(outline.lines.begin(), outline.lines.end(), [&](const std::string& l) { return !isSolid(l); });
  return outline;
}

json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in);
}

// The differences a round trip makes by design for graphic clips: shape and
// text layers (the layers without a source) have no form the exporter writes,
// so the graphic compositions come back without them; and a layer keeps no
// name of its own (an adjustment layer named after its effect comes back
// named after its solid).
json ForRoundTrip(json project) {
  std::map<int64_t, std::string> names;
  for (const json& item : project.at("items")) names[item.at("id").get<int64_t>()] = item.at("name").get<std::string>();
  for (json& item : project.at("items")) {
    if (!item.contains("layers")) continue;
    json kept = json::array();
    for (json layer : item.at("layers")) {
      const json source = layer.value("source", json());
      if (source.is_null()) continue;
      layer["name"] = names[source.get<int64_t>()];
      kept.push_back(layer);
    }
    item["layers"] = kept;
  }
  return project;
}

fs::path SourceDir() {
  const char* source = std::getenv("TANDREL_SOURCE");
  return source ? source : ".";
}

// Imports the project, exports what the import built, imports the export and
// compares the two host projects.
void RoundTrip(const fs::path& example) {
  const fs::path folder = fs::temp_directory_path() / ("export-roundtrip-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path first = folder / "first.json", exported = folder / "exported.tdproj", second = folder / "second.json";

  // An import may end with a report of what it could not carry (effects the
  // host lacks) and say so in its exit status; it still saves what it built.
  const auto import = [](const fs::path& from, const fs::path& to) {
    const ProgramRun run = RunKvhost("import '" + from.string() + "' --save '" + to.string() + "'");
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.output;
    ASSERT_TRUE(fs::exists(to)) << run.output;
  };
  // A hand-made project may name media files in a folder of its own (@MEDIA@):
  // the files are made empty in the test's folder (the reference host reads
  // what a file holds from its name).
  fs::path input = example;
  {
    std::ifstream in(example);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("@MEDIA@") != std::string::npos) {
      const fs::path media = folder / "media";
      fs::create_directories(media);
      const std::regex file("@MEDIA@/([^\"]+)");
      for (auto it = std::sregex_iterator(text.begin(), text.end(), file); it != std::sregex_iterator(); ++it)
        std::ofstream(media / (*it)[1].str());
      text = std::regex_replace(text, std::regex("@MEDIA@"), media.string());
      input = folder / example.filename();
      std::ofstream(input) << text;
    }
  }
  import(input, first);
  if (::testing::Test::HasFatalFailure()) return;
  const ProgramRun run = RunKvhost("export '" + first.string() + "' '" + exported.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  import(exported, second);
  if (::testing::Test::HasFatalFailure()) return;

  const json again = ReadJson(second);
  // The second import puts everything into one folder named after the exported project.
  int roots = 0;
  for (const json& item : again.at("items"))
    if (item.at("parent").is_null()) {
      ++roots;
      EXPECT_EQ(item.at("name"), "exported");
      EXPECT_EQ(item.at("type"), "folder");
    }
  EXPECT_EQ(roots, 1);
  EXPECT_EQ(OutlineOf(again, 1), OutlineOf(ForRoundTrip(ReadJson(first)), 0));
  fs::remove_all(folder);
}

bool HasImportCommand() { return RunKvhost("import --help").exitCode == 0; }

// Every example, among them examples/speeds.tdproj: speeds 0.5, 1.5 and 2,
// reversed at speeds 1 and 2, clip markers at speed 2 forward and reversed, a
// hidden video track and a disabled clip.
TEST(ExportRoundTrip, EveryExampleComesBack) {
  if (!HasImportCommand()) GTEST_SKIP() << "this kvhost has no import command yet";
  std::vector<fs::path> examples;
  for (const auto& entry : fs::directory_iterator(SourceDir() / "examples"))
    if (entry.path().extension() == ".tdproj") examples.push_back(entry.path());
  std::sort(examples.begin(), examples.end());
  ASSERT_FALSE(examples.empty());
  for (const fs::path& example : examples) {
    SCOPED_TRACE(example.filename().string());
    RoundTrip(example);
  }
}

class ExportRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(ExportRoundTrip, SecondImportGivesBackTheFirst) {
  if (!HasImportCommand()) GTEST_SKIP() << "this kvhost has no import command yet";
  RoundTrip(SourceDir() / GetParam());
}

INSTANTIATE_TEST_SUITE_P(HandMade, ExportRoundTrip,
                         testing::Values(
                             // A layered image, inverted and ignored alpha, sound-only offline
                             // media heard and muted, a placeholder named otherwise than its file.
                             "tests/e2e/roundtrip/footage.tdproj",
                             // A sequence in two bins and one that no bin lists.
                             "tests/e2e/fixtures/sequences-in-bins.tdproj"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(info.param.rfind('/') + 1);
                           name = name.substr(0, name.find('.'));
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
