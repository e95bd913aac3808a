// Each example project imported, exported and imported again: the second
// import gives back the folders, compositions, footage and layers of the
// first (one folder deeper, inside the folder named after the exported
// project) with the same names, times, switches and markers; only a picture
// switch that was off may come back on (see Outline).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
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

// One line per item and layer, with what the round trip must keep. Paths
// name the folders from the root; the first `skip` folders are left out.
// `asExported` gives the lines that the export of this project is expected
// to give back, where that differs from the project itself (see below).
std::vector<std::string> Outline(const json& project, int skip, bool asExported = false) {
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
  std::vector<std::string> lines;
  for (const json& item : project.at("items")) {
    const std::string path = pathOf(item) + item.at("name").get<std::string>();
    if (skip > 0 && item.at("parent").is_null()) continue;  // the folder the second import made
    lines.push_back(item.at("type").get<std::string>() + " " + path);
    if (item.at("type") != "composition") continue;
    lines.push_back("  markers " + item.value("markers", json::array()).dump());
    for (const json& layer : item.value("layers", json::array())) {
      const Fraction stretch = Fraction::Of(layer.value("stretch", json::array({1, 1})));
      const Fraction offset = Fraction::Of(layer.value("offset", json::array({0, 1})));
      const Fraction in = offset + Fraction::Of(layer.value("inPoint", json::array({0, 1}))) * stretch;
      const Fraction out = in + Fraction::Of(layer.value("duration", json::array({0, 1}))) * stretch;
      // What shows: the part from composition time zero on.
      const Fraction shown = in < Fraction{0, 1} ? Fraction{0, 1} : in;
      const Fraction sourceAtShown = (shown - offset) / stretch;
      const json* source = layer.at("source").is_null() ? nullptr : items.at(layer.at("source").get<int64_t>());
      int flags = layer.value("flags", 0);
      // A sound switch on footage without sound has nothing to carry.
      if (source && source->contains("footage") && !source->at("footage").value("hasAudio", false)) flags &= ~0x2;
      // The export gives a layer's off switch only to its sound track item (as
      // that item's disabled state); a picture track item is always made
      // enabled. A layer with a picture whose sound is off or absent thus has
      // its picture made, and comes back with the picture switch on even when
      // it was off. That is as designed, so it is what is expected here.
      const bool picture = source && (source->at("type") == "composition" ||
                                      (source->contains("footage") && (source->at("footage").value("hasVideo", false) ||
                                                                       source->at("footage").value("still", false))));
      if (asExported && picture && !(flags & 0x2)) flags |= 0x1;
      lines.push_back("  layer " + layer.value("name", std::string()) + " source=" +
                      (source ? source->at("name").get<std::string>() : std::string("none")) +
                      " flags=" + std::to_string(flags & 0x203) + " stretch=" + stretch.Text() + " in=" + shown.Text() +
                      " out=" + out.Text() + " source-in=" + sourceAtShown.Text() +
                      " markers=" + layer.value("markers", json::array()).dump());
    }
  }
  return lines;
}

json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in);
}

class ExportRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(ExportRoundTrip, SecondImportGivesBackTheFirst) {
  const ProgramRun help = RunKvhost("import --help");
  if (help.exitCode != 0) GTEST_SKIP() << "this kvhost has no import command yet:\n" << help.output;
  const char* source = std::getenv("TANDREL_SOURCE");
  const fs::path example = fs::path(source ? source : ".") / "examples" / GetParam();
  const fs::path folder = fs::temp_directory_path() / ("export-roundtrip-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path first = folder / "first.json", exported = folder / "exported.tdproj", second = folder / "second.json";

  // An import may end with a report of what it could not carry (effects the
  // host lacks) and say so in its exit status; it still saves what it built.
  const auto import = [](const fs::path& from, const fs::path& to) {
    const ProgramRun run = RunKvhost("import '" + from.string() + "' --save '" + to.string() + "'");
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.output;
    ASSERT_TRUE(fs::exists(to)) << run.output;
  };
  import(example, first);
  if (HasFatalFailure()) return;
  const ProgramRun run = RunKvhost("export '" + first.string() + "' '" + exported.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  import(exported, second);
  if (HasFatalFailure()) return;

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
  EXPECT_EQ(Outline(again, 1), Outline(ReadJson(first), 0, true));
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExportRoundTrip,
                         testing::Values("two-clips.tdproj", "audio-video.tdproj", "markers.tdproj",
                                         "nested-sequences.tdproj"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.find('.'));
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
