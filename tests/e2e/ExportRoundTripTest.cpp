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
#include <cmath>
#include <map>
#include <ostream>
#include <regex>
#include <nlohmann/json.hpp>

#include "HostFraction.h"
#include "RunProgram.h"
#include "playback/SoundFiles.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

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
// - A composition is compared with its duration, a layer with its transfer
//   mode and masks; ForRoundTrip names what differs there by design.
// - A layer's streams and effects are compared by their values and keys
//   (time, value, the out side's interpolation, which is a Tandrel key's
//   only one, and the ease of the first dimension), each number to four
//   decimals and points and scales without their depth, which
//   Tandrel's flat motion does not carry, as ComponentsOf writes them; the
//   differences of ForComponents are designed.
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

// A number as the outline compares it: to four decimals (colours pass
// through 16-bit channels).
json Rounded(const json& v) {
  if (v.is_array()) {
    json out = json::array();
    for (const json& e : v) out.push_back(Rounded(e));
    return out;
  }
  if (v.is_number()) return std::round(v.get<double>() * 1e4) / 1e4 + 0.0;
  return v;
}

// A value as compared: Tandrel's motion is flat, so the depth of a point or
// scale (its third number) is not carried.
json Flat(const json& v) {
  if (!v.is_array() || v.size() != 3) return Rounded(v);
  return Rounded(json::array({v[0], v[1]}));
}

// A stream (of a layer or an effect) as compared: its value, or its keys.
json StreamOf(const json& stream) {
  json out = {{"value", Flat(stream.value("value", json()))}};
  json keys = json::array();
  for (const json& k : stream.value("keyframes", json::array())) {
    const json time = k.at("time");
    const auto ease = [&](const char* side) {
      const json e = k.value(side, json::array());
      return e.empty() ? Rounded(json::array({0.0, 1.0 / 3.0})) : Rounded(e.at(0));
    };
    keys.push_back({{"time", Rounded(time.at(0).get<double>() / time.at(1).get<double>())},
                    {"value", Flat(k.at("value"))},
                    // A Tandrel key has one interpolation, its out side's.
                    {"interpolation", k.value("interpolation", json::array({1, 1})).at(1)},
                    {"easeIn", ease("easeIn")},
                    {"easeOut", ease("easeOut")}});
  }
  if (!keys.empty()) out = {{"keys", keys}};
  return out;
}

// A layer's transform, opacity and levels streams and its effects.
json ComponentsJson(const json& layer) {
  json streams = json::object();
  for (const json& stream : layer.value("streams", json::array())) {
    const int kind = stream.value("kind", -1);
    if (kind >= 0 && kind <= 5) streams[std::to_string(kind)] = StreamOf(stream);
  }
  json effects = json::array();
  for (const json& effect : layer.value("effects", json::array())) {
    json params = json::object();
    for (const json& param : effect.value("params", json::array()))
      if (param.value("index", 0) > 0) params[std::to_string(param.value("index", 0))] = StreamOf(param);
    effects.push_back({{"matchName", effect.at("matchName")}, {"flags", effect.value("flags", 1)}, {"params", params}});
  }
  return {{"streams", streams}, {"effects", effects}};
}

// A layer's masks as compared: mode, inversion and streams of each.
std::string MasksOf(const json& layer) {
  json masks = json::array();
  for (const json& mask : layer.value("masks", json::array())) {
    json streams = json::object();
    for (const json& stream : mask.value("streams", json::array()))
      streams[std::to_string(stream.value("kind", -1))] = StreamOf(stream);
    masks.push_back({{"mode", mask.value("mode", 1)}, {"inverted", mask.value("inverted", false)}, {"streams", streams}});
  }
  return masks.dump();
}

std::string ComponentsOf(const json& layer) {
  const json c = ComponentsJson(layer);
  return " streams=" + c.at("streams").dump() + " effects=" + c.at("effects").dump();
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
    if (item.at("type") == "composition")
      line += " duration=" + Fraction::Of(item.value("duration", json::array({0, 1}))).Text();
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
                            " markers=" + layer.value("markers", json::array()).dump() + " mode=" +
                            std::to_string(layer.value("transferMode", json::object()).value("mode", 2)) +
                            " masks=" + MasksOf(layer) + ComponentsOf(layer),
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
//
// And for effects:
// - A stereo mixer goes on the audio item of its layer; a layer whose source
//   is a placeholder for missing video has no sound (the host's placeholders
//   carry none), so no audio item goes out and its mixer does not come back.
// - Colour grading has no exporter: it does not come back.
// - The legacy Gaussian blur goes as Tandrel's one blur, whose edge switch it
//   lacks: it comes back as "NVLR Gaussian Blur 2" with that switch off.
json ForComponents(const json& effects, bool sourceHasSound) {
  json kept = json::array();
  for (json effect : effects) {
    const std::string match = effect.at("matchName");
    if (match == "NVLR Oculane" || (match == "NVLR Aud Stereo Mixer" && !sourceHasSound)) continue;
    if (match == "NVLR Gaussian Blur") {
      effect["matchName"] = "NVLR Gaussian Blur 2";
      effect["params"].push_back({{"index", 3}, {"value", 0.0}});
    }
    kept.push_back(effect);
  }
  return kept;
}

// Whether the item has sound the export can send: footage with sound, the
// 1 x 1 placeholder that stands in for missing sound, or a composition.
bool HasSound(const json& item) {
  if (!item.contains("footage")) return true;
  const json& f = item.at("footage");
  return f.value("hasAudio", false) ||
         (f.value("kind", std::string()) == "placeholder" && f.value("width", 0) == 1 && f.value("height", 0) == 1);
}

// The transfer mode a layer comes back with: its own, or the partner that
// shares its Tandrel blend mode, or normal (2) for a mode Tandrel has no blend mode for.
int BlendModeBack(int mode) {
  static const std::map<int, int> kPartners = {{4, 29}, {12, 26}, {23, 27}, {24, 28}, {0, 2}, {1, 2}, {17, 2},
                                               {18, 2}, {19, 2}, {20, 2}, {21, 2}, {22, 2}};
  if (mode < 0 || mode > 38) return 2;
  const auto partner = kPartners.find(mode);
  return partner == kPartners.end() ? mode : partner->second;
}

// The differences a round trip makes by design for every layer: its transfer
// mode comes back as BlendModeBack says, and its masks do not come back (the
// export writes none). And for compositions: a sequence is as long as what it
// holds, so a composition comes back as long as the layers that come back
// reach (an empty one as long as an empty sequence, three hours).
json ForRoundTrip(json project) {
  std::map<int64_t, std::string> names;
  std::map<int64_t, bool> sounding;
  for (const json& item : project.at("items")) {
    names[item.at("id").get<int64_t>()] = item.at("name").get<std::string>();
    sounding[item.at("id").get<int64_t>()] = HasSound(item);
  }
  for (json& item : project.at("items")) {
    if (!item.contains("layers")) continue;
    json kept = json::array();
    for (json layer : item.at("layers")) {
      const json source = layer.value("source", json());
      if (source.is_null()) continue;
      layer["name"] = names[source.get<int64_t>()];
      layer["transferMode"]["mode"] = BlendModeBack(layer.value("transferMode", json::object()).value("mode", 2));
      layer.erase("masks");
      if (layer.contains("effects"))
        layer["effects"] = ForComponents(layer.at("effects"), sounding[source.get<int64_t>()]);
      kept.push_back(layer);
    }
    item["layers"] = kept;
    Fraction end{10800, 1};
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const json& layer = kept[i];
      const Fraction stretch = Fraction::Of(layer.value("stretch", json::array({1, 1})));
      const Fraction a = Fraction::Of(layer.value("offset", json::array({0, 1}))) +
                         Fraction::Of(layer.value("inPoint", json::array({0, 1}))) * stretch;
      const Fraction b = a + Fraction::Of(layer.value("duration", json::array({0, 1}))) * stretch;
      const Fraction reach = a < b ? b : a;
      if (i == 0 || end < reach) end = reach;
    }
    item["duration"] = {static_cast<int64_t>(end.num), static_cast<int64_t>(end.den)};
  }
  return project;
}

fs::path SourceDir() {
  const char* source = std::getenv("TANDREL_SOURCE");
  return source ? source : ".";
}

// A media file of a hand-made project: RATE-CHANNELS.wav is 3 s of 16-bit
// sound at that rate with that many channels; any other file is empty.
void WriteMediaFile(const fs::path& path) {
  unsigned rate = 0, channels = 0;
  if (std::sscanf(path.filename().c_str(), "%u-%u.wav", &rate, &channels) != 2 || channels == 0 || channels > 8) {
    std::ofstream(path, std::ios::binary);
    return;
  }
  const long n = static_cast<long>(channels);
  soundfiles::WriteWav(path.string(), static_cast<int>(rate), static_cast<int>(channels), 3L * rate,
                       [n](long frame, int c) { return static_cast<double>((frame * n + c) * 37 % 20000) / 32768.0; });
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
  // the files are made in the test's folder, a sound file RATE-CHANNELS.wav
  // as 3 s of such sound (which the reference host reads), any other empty
  // (which the host takes by its extension).
  fs::path input = example;
  {
    std::ifstream in(example);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("@MEDIA@") != std::string::npos) {
      const fs::path media = folder / "media";
      fs::create_directories(media);
      const std::regex file("@MEDIA@/([^\"]+)");
      for (auto it = std::sregex_iterator(text.begin(), text.end(), file); it != std::sregex_iterator(); ++it)
        WriteMediaFile(media / (*it)[1].str());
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
                             // Two layers of one source at the same times, one with its picture
                             // alone and one with its sound alone, and a linked pair after them.
                             "tests/e2e/roundtrip/one-source-twice.tdproj",
                             // Sound files the host reads: another rate, one channel.
                             "tests/e2e/roundtrip/sound-files.tdproj",
                             // A sequence in two bins and one that no bin lists.
                             "tests/e2e/fixtures/sequences-in-bins.tdproj"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(info.param.rfind('/') + 1);
                           name = name.substr(0, name.find('.'));
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// The layers of a composition by name, with their components.
std::map<std::string, json> LayerComponents(const json& project, const std::string& composition) {
  std::map<std::string, json> layers;
  for (const json& item : project.at("items"))
    if (item.at("type") == "composition" && item.at("name") == composition)
      for (const json& layer : item.value("layers", json::array()))
        layers[layer.value("name", std::string())] = ComponentsJson(layer);
  return layers;
}

// A host project with keyed motion (a spatial path with tangents), opacity,
// rotation with hold and eased keys, a blend mode, a generic effect with a
// keyed parameter, one switched off after a parameter that carries no value,
// and a sound layer with keyed levels: exported and imported, each layer has
// the streams and effects it went with, but for the designed differences:
// - keyed audio levels come back as a stereo mixer whose levels follow the
//   gains (100 at 0 dB) at the times the export sampled, on a layer of sound
//   alone that has no levels stream (its footage comes back as a placeholder);
// - a key's in interpolation is not carried (see StreamOf).
// Streams and effect parameters the host project leaves at their defaults are
// not compared.
TEST(ExportRoundTrip, HostComponentsComeBack) {
  const fs::path folder = fs::temp_directory_path() / ("components-roundtrip-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path host = SourceDir() / "tests/e2e/fixtures/components-host.json";
  const fs::path exported = folder / "exported.tdproj", again = folder / "again.json";
  ProgramRun run = RunKvhost("export '" + host.string() + "' '" + exported.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  run = RunKvhost("import '" + exported.string() + "' --no-ui --save '" + again.string() + "' </dev/null");
  ASSERT_EQ(run.exitCode, 0) << run.output;

  json went = ReadJson(host);
  for (json& item : went.at("items")) {
    if (!item.contains("layers")) continue;
    for (json& layer : item.at("layers")) {
      json streams = json::array();
      for (json stream : layer.value("streams", json::array())) {
        if (stream.value("kind", -1) == 5) continue;
        streams.push_back(stream);
      }
      layer["streams"] = streams;
    }
  }
  const std::map<std::string, json> before = LayerComponents(went, "Edit");
  std::map<std::string, json> after = LayerComponents(ReadJson(again), "Edit");
  ASSERT_EQ(after.size(), before.size());

  // The levels' mixer, looked at and set aside.
  json& voiceEffects = after.at("voice.wav").at("effects");
  ASSERT_EQ(voiceEffects.size(), 1u);
  EXPECT_EQ(voiceEffects[0].at("matchName"), "NVLR Aud Stereo Mixer");
  for (const char* p : {"1", "2"}) {
    const json keys = voiceEffects[0].at("params").at(p).at("keys");
    ASSERT_GE(keys.size(), 3u) << p;
    EXPECT_EQ(keys.front().at("time"), 0.0);
    // The import keeps one key a frame: the first holds the sample 1/2000 s later.
    EXPECT_NEAR(keys.front().at("value").get<double>(), 100.0, 0.05);
    EXPECT_EQ(keys.back().at("time"), 2.0);
    EXPECT_NEAR(keys.back().at("value").get<double>(), 100.0 * std::pow(10.0, -6.0 / 20.0), 1e-4);
  }
  voiceEffects = json::array();

  for (const auto& [name, components] : before) {
    SCOPED_TRACE(name);
    const json& back = after.at(name);
    for (const auto& [kind, stream] : components.at("streams").items())
      EXPECT_EQ(back.at("streams").at(kind), stream) << "stream " << kind;
    ASSERT_EQ(back.at("effects").size(), components.at("effects").size());
    for (std::size_t e = 0; e < components.at("effects").size(); ++e) {
      const json& a = components.at("effects")[e];
      const json& b = back.at("effects")[e];
      EXPECT_EQ(b.at("matchName"), a.at("matchName"));
      EXPECT_EQ(b.at("flags"), a.at("flags"));
      for (const auto& [index, param] : a.at("params").items())
        EXPECT_EQ(b.at("params").at(index), param) << a.at("matchName") << " parameter " << index;
    }
  }
  fs::remove_all(folder);
}

// Exports a host project (a file, or the text of one) and imports what the
// export wrote: the host project of the second import, and the exported text.
struct BackAgain {
  json project;
  std::string exported;
};
BackAgain ExportAndImport(const fs::path& host, const std::string& tag, const std::string& hostText = {}) {
  const fs::path folder = fs::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::path input = host;
  if (!hostText.empty()) {
    input = folder / "host.json";
    std::ofstream(input) << hostText;
  }
  const fs::path exported = folder / "exported.tdproj", again = folder / "again.json";
  ProgramRun run = RunKvhost("export '" + input.string() + "' '" + exported.string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  run = RunKvhost("import '" + exported.string() + "' --no-ui --save '" + again.string() + "' </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  BackAgain back{fs::exists(again) ? ReadJson(again) : json::object(), ReadWholeFile(exported)};
  fs::remove_all(folder);
  return back;
}

// The layers of a composition of the project.
json LayersOf(const json& project, const std::string& composition) {
  for (const json& item : project.value("items", json::array()))
    if (item.at("type") == "composition" && item.at("name") == composition) return item.value("layers", json::array());
  return json::array();
}

// The stream of a layer by kind, or the parameter of an effect by index (null when not there).
json StreamOfKind(const json& layer, int kind) {
  for (const json& s : layer.value("streams", json::array()))
    if (s.value("kind", -1) == kind) return s;
  return nullptr;
}
json ParamOf(const json& effect, int index) {
  for (const json& p : effect.value("params", json::array()))
    if (p.value("index", -1) == index) return p;
  return nullptr;
}

// What the edges of the parameter and key export keep, from a host project
// made for them (tests/e2e/fixtures/edges-host.json):
// - keys between the source's frames: opacity keys on five successive frames
//   of a 30 fps composition over a 24 fps clip, and a flicker on the frames of
//   a 50 fps composition over a 25 fps clip, come back key for key;
// - a layer of a solid with a conform rate (30 fps, conformed to 29.97) stays
//   at 2.5 s;
// - keyed scale keeps its hold and its bezier ease;
// - a keyed stereo mixer comes back keyed, and a keyed three-way output
//   choice with every choice;
// - audio levels of unequal channels come back on their own sides (the
//   levels' first number is the left), and levels beyond the mixer's 200 at
//   that top;
// - a layer whose effects switch is off sends its picture effects disabled (so
//   they come back off, on a layer whose switch is on), and no mixer.
TEST(ExportRoundTrip, ParameterAndKeyEdgesComeBack) {
  const BackAgain again = ExportAndImport(SourceDir() / "tests/e2e/fixtures/edges-host.json", "edges-roundtrip");
  const json& back = again.project;
  const json edit = LayersOf(back, "Edit");
  ASSERT_EQ(edit.size(), 7u) << back.dump(1);

  std::vector<json> films, voices;
  for (const json& layer : edit) {
    const std::string name = layer.value("name", std::string());
    if (name == "film.mov") films.push_back(layer);
    if (name == "voice.wav") voices.push_back(layer);
    const Fraction twoAndAHalf{5, 2};
    if (name == "Pasted Solid") {
      EXPECT_EQ(Fraction::Of(layer.at("offset")).Text(), twoAndAHalf.Text());
    }
  }
  ASSERT_EQ(films.size(), 2u);
  ASSERT_EQ(voices.size(), 4u);
  // In the file too the solid's clip starts at 2.5 s, on the sequence's frame,
  // not moved through the footage's conform rate.
  std::smatch id, clip;
  ASSERT_TRUE(std::regex_search(again.exported, id, std::regex(R"re(<masterclip id="(\w+)" name="Pasted Solid")re")));
  ASSERT_TRUE(std::regex_search(again.exported, clip,
                                std::regex("<clip start=\"(\\d+)\"[^>]* masterclip=\"" + id[1].str() + "\"")));
  EXPECT_EQ(clip[1].str(), "635040000000");

  // The keyed film and the one whose effects are off.
  const json& keyed = films[0].value("effects", json::array()).empty() ? films[0] : films[1];
  const json& off = &keyed == &films[0] ? films[1] : films[0];
  const json opacity = StreamOfKind(keyed, 4);
  ASSERT_FALSE(opacity.is_null());
  EXPECT_EQ(opacity.at("keyframes").size(), 5u) << opacity.dump();
  for (std::size_t k = 0; k < 5 && k < opacity.at("keyframes").size(); ++k) {
    const Fraction frame{static_cast<int64_t>(k), 30};
    EXPECT_EQ(Fraction::Of(opacity.at("keyframes")[k].at("time")).Text(), frame.Text());
    EXPECT_EQ(opacity.at("keyframes")[k].at("value").get<double>(), k % 2 ? 100.0 : 0.0);
  }
  const json scale = StreamOf(StreamOfKind(keyed, 2));
  EXPECT_EQ(scale.at("keys").size(), 3u) << scale.dump();
  if (scale.at("keys").size() == 3) {
    EXPECT_EQ(scale.at("keys")[0].at("interpolation"), 3);  // hold
    EXPECT_EQ(scale.at("keys")[1].at("interpolation"), 2);  // bezier, with its ease
    EXPECT_EQ(scale.at("keys")[1].at("easeIn"), Rounded(json::array({20.0, 0.7})));
    EXPECT_EQ(scale.at("keys")[1].at("easeOut"), Rounded(json::array({30.0, 0.4})));
  }
  ASSERT_EQ(off.at("effects").size(), 2u);
  for (const json& effect : off.at("effects")) EXPECT_EQ(effect.value("flags", 1), 0) << effect.at("matchName");

  int keyedMixers = 0, leftLower = 0, atTheTop = 0, withoutMixer = 0;
  for (const json& voice : voices) {
    const json effects = voice.value("effects", json::array());
    if (effects.empty()) {
      ++withoutMixer;
      continue;
    }
    ASSERT_EQ(effects.size(), 1u);
    const json left = ParamOf(effects[0], 1), right = ParamOf(effects[0], 2);
    const double rightValue = right.is_null() ? 100.0 : right.value("value", 100.0);
    if (left.contains("keyframes")) {
      ++keyedMixers;
      EXPECT_EQ(left.at("keyframes").size(), 2u);
      EXPECT_EQ(left.at("keyframes").front().at("value"), 100.0);
      EXPECT_NEAR(left.at("keyframes").back().at("value").get<double>(), 20.0, 1e-4);
    } else if (std::fabs(left.value("value", 100.0) - 100.0 * std::pow(10.0, -6.0 / 20.0)) < 1e-3) {
      ++leftLower;
      EXPECT_NEAR(rightValue, 100.0, 1e-4);
    } else if (rightValue == 200.0) {
      ++atTheTop;
      EXPECT_NEAR(left.value("value", 100.0), 100.0, 1e-4);
    }
  }
  EXPECT_EQ(keyedMixers, 1);
  EXPECT_EQ(leftLower, 1);
  EXPECT_EQ(atTheTop, 1);
  EXPECT_EQ(withoutMixer, 1);

  const json fifty = LayersOf(back, "Fifty");
  ASSERT_EQ(fifty.size(), 1u);
  const json flicker = StreamOfKind(fifty[0], 4);
  ASSERT_FALSE(flicker.is_null());
  EXPECT_EQ(flicker.at("keyframes").size(), 4u) << flicker.dump();
  for (std::size_t k = 0; k < 4 && k < flicker.at("keyframes").size(); ++k) {
    const Fraction frame{static_cast<int64_t>(k), 50};
    EXPECT_EQ(Fraction::Of(flicker.at("keyframes")[k].at("time")).Text(), frame.Text());
  }
  // A keyed three-way output choice keeps every choice, the two that go as switches too.
  ASSERT_EQ(fifty[0].value("effects", json::array()).size(), 1u);
  const json output = ParamOf(fifty[0].at("effects")[0], 1);
  ASSERT_TRUE(output.contains("keyframes")) << output.dump();
  std::vector<double> choices;
  for (const json& key : output.at("keyframes")) choices.push_back(key.at("value").get<double>());
  EXPECT_EQ(choices, (std::vector<double>{1, 3, 4, 2}));
}

// Item 1 of a host project: a 640 x 480 placeholder film of 20 s at fps.
std::string FilmItem(int fps) {
  const std::string rate = std::to_string(fps);
  return R"({"id": 1, "type": "footage", "name": "film.mov", "parent": null,
     "footage": {"kind": "placeholder", "path": "/media/film.mov", "width": 640, "height": 480, "duration": [20, 1],
                 "hasVideo": true, "hasAudio": false,
                 "interpretation": {"pixelAspectRatio": [1, 1], "loops": 1, "nativeFps": )" + rate +
         R"(, "conformFps": )" + rate + "}}}";
}

// Keys a millisecond apart, many to a frame of the composition and of the
// source, go out key for key: two keys share a time in the file only where
// they share a tick. (The import puts them back on the composition's frames.)
TEST(ExportRoundTrip, KeysBetweenFramesGoOutKeyForKey) {
  std::string keys;
  for (int k = 0; k < 1000; ++k)
    keys += std::string(k ? ", " : "") + R"({"time": [)" + std::to_string(k) + R"(, 1000], "value": )" +
            std::to_string(k % 2 ? 100 : 0) + "}";
  const std::string host = R"({"format": "kvhost project", "version": 1, "name": "Keys", "items": [)" + FilmItem(24) + R"(,
    {"id": 2, "type": "composition", "name": "Edit", "parent": null, "width": 640, "height": 480,
     "duration": [10, 1], "frameRate": 30, "layers": [
      {"id": 10, "name": "film.mov", "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [4, 1], "offset": [0, 1],
       "streams": [{"kind": 4, "keyframes": [)" + keys + "]}]}]}]}";
  const BackAgain again = ExportAndImport({}, "keys-roundtrip", host);
  // The opacity parameter's keys: one a millisecond, each at its own tick.
  const std::size_t from = again.exported.find("<param type=\"float\" id=\"0\" timeVarying=\"true\"");
  ASSERT_NE(from, std::string::npos);
  const std::string param = again.exported.substr(from, again.exported.find("</param>", from) - from);
  std::size_t count = 0;
  for (std::size_t at = param.find("<key "); at != std::string::npos; at = param.find("<key ", at + 1)) ++count;
  EXPECT_EQ(count, 1000u);
  EXPECT_NE(param.find("<key time=\"254016000\" value=\"100\""), std::string::npos);  // 1 ms
  EXPECT_NE(param.find("<key time=\"253761984000\" value=\"100\""), std::string::npos);  // 999 ms
}

// Keys of reversed layers, at speed 1 and at speed 2, come back at the layer
// times they went out at: a reversed clip counts its keys from its end
// (tests/e2e/fixtures/reversed-keys-host.json: opacity keys at 862/25 and
// 888/25 s on both layers).
TEST(ExportRoundTrip, KeysOfAReversedLayerKeepTheirTimes) {
  const json back = LayersOf(
      ExportAndImport(SourceDir() / "tests/e2e/fixtures/reversed-keys-host.json", "reversed-keys-roundtrip").project,
      "Edit");
  ASSERT_EQ(back.size(), 2u);
  for (const json& layer : back) {
    const json opacity = StreamOfKind(layer, 4);
    ASSERT_FALSE(opacity.is_null()) << layer.dump();
    ASSERT_EQ(opacity.at("keyframes").size(), 2u) << layer.dump();
    EXPECT_EQ(Fraction::Of(opacity.at("keyframes")[0].at("time")).Text(), (Fraction{862, 25}.Text())) << layer.dump();
    EXPECT_EQ(Fraction::Of(opacity.at("keyframes")[1].at("time")).Text(), (Fraction{888, 25}.Text())) << layer.dump();
  }
}

// Every host transfer mode goes out and comes back as itself, or as the
// partner that shares its Tandrel blend mode; a mode Tandrel has no blend mode
// for comes back normal (2). Each layer is told apart by its duration.
TEST(ExportRoundTrip, EveryBlendModeComesBackAsItselfOrItsPartner) {
  std::string layers;
  for (int mode = 0; mode <= 39; ++mode)
    layers += std::string(mode ? ", " : "") + R"({"id": )" + std::to_string(10 + mode) +
              R"(, "source": 1, "flags": 1, "inPoint": [0, 1], "duration": [)" + std::to_string(mode + 1) +
              R"(, 25], "offset": [0, 1], "transferMode": {"mode": )" + std::to_string(mode) + "}}";
  const std::string host = R"({"format": "kvhost project", "version": 1, "name": "Modes", "items": [)" + FilmItem(25) + R"(,
    {"id": 2, "type": "composition", "name": "Edit", "parent": null, "width": 640, "height": 480,
     "duration": [10, 1], "frameRate": 25, "layers": [)" + layers + "]}]}";
  const json back = LayersOf(ExportAndImport({}, "modes-roundtrip", host).project, "Edit");
  ASSERT_EQ(back.size(), 40u);
  std::map<std::string, int> byDuration;
  for (const json& layer : back)
    byDuration[Fraction::Of(layer.at("duration")).Text()] = layer.at("transferMode").at("mode").get<int>();
  for (int mode = 0; mode <= 39; ++mode) {
    const Fraction duration{mode + 1, 25};
    EXPECT_EQ(byDuration[duration.Text()], BlendModeBack(mode)) << "mode " << mode;
  }
}

}  // namespace
