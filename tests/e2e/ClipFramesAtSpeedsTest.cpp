// Clips at the speeds of real conform work, at 24, 25 and 29.97 fps: each
// layer shows exactly the frames of its clip (composition frame k is shown
// when the layer's start <= k / fps < its end), plays the clip's source from
// its in point at its first frame, and has the clip's speed as its stretch,
// after the import and after an export and a second import; a clip whose
// cut into the next starts a cross dissolve runs on under it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "HostFraction.h"
#include "RunProgram.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Rate {
  const char* name;
  int64_t ticks;  // one frame
  Fraction frame;  // one frame in seconds
};
const Rate kRates[] = {
    {"24", 10584000000, {1, 24}},
    {"25", 10160640000, {1, 25}},
    {"29.97", 8475667200, {1001, 30000}},
};

// A clip from sequence frame a to frame b (b excluded), whose source plays
// from frame `source` of its own time (at the sequence's rate) at a speed:
// footage, or a nested sequence, which holds a clip of footage or (when the
// footage is not in the project's bins) nothing the host carries. Reversed,
// the clip plays back from its out point, and `source` is the layer's in
// point counted back from the source's end.
struct Row {
  const char* name;
  double speed;
  int32_t stretchNum;  // the stretch as the speed's fraction, turned over
  uint32_t stretchDen;
  bool reversed;
  enum { kFootage, kNested, kEmptyNested } kind;
  int64_t a, b, source;
  // A cross dissolve of that many frames from the cut at b into a next clip:
  // the layer runs on under it, to b + dissolve.
  int64_t dissolve = 0;
};
const Row kRows[] = {
    // The cut at 01:00:15:13 of a 24 fps source played at 2.5 times.
    {"speed-2.5", 2.5, 2, 5, false, Row::kFootage, 24964, 24970, 86773},
    // A source at 1922.25 s from the sequence's first frame.
    {"speed-1.1", 1.1, 10, 11, false, Row::kFootage, 0, 12, 46134},
    {"speed-1.4625", 1.4625, 80, 117, false, Row::kFootage, 25036, 25048, 36617},
    {"speed-1.9917", 1.9917, 10000, 19917, false, Row::kFootage, 1000, 1100, 50000},
    {"speed-0.8545", 0.8545, 2000, 1709, false, Row::kFootage, 302, 331, 1234},
    {"reversed-2.5", 2.5, -2, 5, true, Row::kFootage, 500, 530, 74926},
    // Nested sequences, which play 24.78, 17.55 and 26.4 of their frames.
    {"nested-0.8545", 0.8545, 2000, 1709, false, Row::kNested, 302, 331, 1709},
    {"nested-1.4625", 1.4625, 80, 117, false, Row::kNested, 25036, 25048, 117},
    {"empty-nested-1.1", 1.1, 10, 11, false, Row::kEmptyNested, 100, 124, 1100},
    {"dissolve-1.1", 1.1, 10, 11, false, Row::kFootage, 2000, 2024, 30000, 12},
};
constexpr int64_t kSourceFrames = 100000;  // the length of every footage source
constexpr int64_t kNestedFrames = 3000;    // and of every nested sequence

std::string Ticks(int64_t t) { return std::to_string(t); }

std::string LayerName(const Rate& rate, const Row& row) { return std::string(row.name) + "@" + rate.name; }

std::string Project() {
  std::ostringstream media, clips, sequences, items;
  for (const Rate& rate : kRates) {
    std::ostringstream tracks;
    for (const Row& row : kRows) {
      const std::string name = LayerName(rate, row);
      const std::string id = std::string("c-") + name;
      if (row.kind != Row::kFootage) {
        // A nested sequence of one clip as long as itself.
        media << "<media id=\"m-" << name << "\" path=\"/footage/inner-" << name << ".mov\"><video frame=\"0 0 640 360\" frameRate=\""
              << rate.ticks << "\" duration=\"" << Ticks(kNestedFrames * rate.ticks) << "\" par=\"1:1\"/></media>\n";
        clips << "<masterclip id=\"mc-" << name << "\" media=\"m-" << name << "\"/>\n"
              << "<masterclip id=\"" << id << "\" sequence=\"s-" << name << "\"/>\n";
        if (row.kind == Row::kNested) items << "<item masterclip=\"mc-" << name << "\"/>";
        sequences << "<sequence id=\"s-" << name << "\" name=\"" << name << "\"><video frameRate=\"" << rate.ticks
                  << "\" frame=\"0 0 640 360\" par=\"1:1\"><track><clip masterclip=\"mc-" << name
                  << "\" start=\"0\" end=\"" << Ticks(kNestedFrames * rate.ticks) << "\" in=\"0\" out=\""
                  << Ticks(kNestedFrames * rate.ticks) << "\"/></track></video></sequence>\n";
      } else {
        media << "<media id=\"m-" << name << "\" path=\"/footage/" << name << "\"><video frame=\"0 0 640 360\" frameRate=\""
              << rate.ticks << "\" duration=\"" << Ticks(kSourceFrames * rate.ticks) << "\" par=\"1:1\"/></media>\n";
        clips << "<masterclip id=\"" << id << "\" media=\"m-" << name << "\"/>\n";
      }
      items << "<item masterclip=\"" << id << "\"/>";
      // Forward: in x speed is the source frame. Reversed: the layer's in
      // point is the source's length less out x speed.
      const int64_t length = row.kind == Row::kFootage ? kSourceFrames : kNestedFrames;
      // In and out count on the timeline's scale: media time over the speed.
      const double inFrames = row.reversed ? static_cast<double>(length - row.source) / row.speed - double(row.b - row.a)
                                           : static_cast<double>(row.source) / row.speed;
      const int64_t in = std::llround(inFrames * static_cast<double>(rate.ticks));
      tracks << "<track><clip masterclip=\"" << id << "\" start=\"" << Ticks(row.a * rate.ticks) << "\" end=\""
             << Ticks(row.b * rate.ticks) << "\" in=\"" << in << "\" out=\"" << in + (row.b - row.a) * rate.ticks
             << "\" speed=\"" << row.speed << "\"" << (row.reversed ? " reverse=\"true\"" : "") << "/>";
      if (row.dissolve > 0) {
        media << "<media id=\"n-" << name << "\" path=\"/footage/next-" << name << "\"><video frame=\"0 0 640 360\" frameRate=\""
              << rate.ticks << "\" duration=\"" << Ticks(kSourceFrames * rate.ticks) << "\" par=\"1:1\"/></media>\n";
        clips << "<masterclip id=\"nc-" << name << "\" media=\"n-" << name << "\"/>\n";
        items << "<item masterclip=\"nc-" << name << "\"/>";
        tracks << "<transition match=\"NVLR Cross Dissolve\" name=\"Cross Dissolve\" start=\""
               << Ticks(row.b * rate.ticks) << "\" end=\"" << Ticks((row.b + row.dissolve) * rate.ticks) << "\"/>"
               << "<clip masterclip=\"nc-" << name << "\" start=\"" << Ticks(row.b * rate.ticks) << "\" end=\""
               << Ticks((row.b + 2 * row.dissolve) * rate.ticks) << "\" in=\"0\" out=\""
               << Ticks(2 * row.dissolve * rate.ticks) << "\"/>";
      }
      tracks << "</track>";
    }
    sequences << "<sequence id=\"e-" << rate.name << "\" name=\"Edit " << rate.name << "\"><video frameRate=\""
              << rate.ticks << "\" frame=\"0 0 640 360\" par=\"1:1\">" << tracks.str() << "</video></sequence>\n";
    clips << "<masterclip id=\"ec-" << rate.name << "\" sequence=\"e-" << rate.name << "\"/>\n";
    items << "<item masterclip=\"ec-" << rate.name << "\"/>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tdproj version=\"1\" name=\"Conform\">\n" + media.str() +
         clips.str() + sequences.str() + "<root>" + items.str() + "</root>\n</tdproj>\n";
}

// The layers of the compositions "Edit <rate>" by name.
std::map<std::string, json> EditLayers(const json& project) {
  std::map<std::string, json> layers;
  std::map<int64_t, std::string> names;
  for (const json& item : project.at("items")) names[item.at("id").get<int64_t>()] = item.at("name").get<std::string>();
  for (const json& item : project.at("items")) {
    if (item.at("type") != "composition" || item.at("name").get<std::string>().rfind("Edit ", 0) != 0) continue;
    for (const json& layer : item.value("layers", json::array()))
      layers[names[layer.at("source").get<int64_t>()]] = layer;
  }
  return layers;
}

// Checks the layer of a row: its first and last frames, its in point and
// the source time it shows at its first frame, and its stretch.
void CheckLayer(const json& layer, const Rate& rate, const Row& row) {
  const Fraction stretch = Fraction::Of(layer.value("stretch", json::array({1, 1})));
  const Fraction offset = Fraction::Of(layer.at("offset"));
  const Fraction in = Fraction::Of(layer.at("inPoint"));
  const Fraction duration = Fraction::Of(layer.at("duration"));
  const Fraction startAt = offset + in * stretch, endAt = startAt + duration * stretch;
  const Fraction early = endAt < startAt ? endAt : startAt, late = endAt < startAt ? startAt : endAt;
  EXPECT_EQ((early / rate.frame).Ceil(), row.a) << "first frame: the layer starts at frame " << (early / rate.frame).Text();
  EXPECT_EQ((late / rate.frame).Ceil() - 1, row.b + row.dissolve - 1) << "last frame: the layer ends at frame " << (late / rate.frame).Text();
  const Fraction sourceIn = Fraction{row.source, 1} * rate.frame;
  EXPECT_TRUE(in == sourceIn) << "in point at frame " << (in / rate.frame).Text();
  // The source time shown at the layer's first frame (its last, reversed) is its in point, to a
  // millionth of a frame: what a host time can hold of an offset at these speeds.
  const Fraction inPointFrame{row.reversed ? row.b : row.a, 1};
  const Fraction shown = (inPointFrame * rate.frame - offset) / stretch;
  EXPECT_NEAR(((shown - in) / rate.frame).ToDouble(), 0.0, 1e-6) << "source frame shown " << (shown / rate.frame).Text();
  const Fraction expected{row.stretchNum, row.stretchDen};
  EXPECT_TRUE(stretch == expected) << "stretch " << stretch.Text();
}

json ImportSaved(const fs::path& from, const fs::path& to) {
  const ProgramRun run = RunKvhost("import '" + from.string() + "' --no-ui --save '" + to.string() + "' </dev/null");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::ifstream file(to);
  return file ? json::parse(file) : json::object({{"items", json::array()}});
}

TEST(ClipFramesAtSpeeds, EachLayerShowsItsClipsFramesAfterImportAndRoundTrip) {
  const fs::path folder = fs::temp_directory_path() / ("clip-frames-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path project = folder / "conform.tdproj";
  std::ofstream(project) << Project();

  const json first = ImportSaved(project, folder / "first.json");
  const ProgramRun exported =
      RunKvhost("export '" + (folder / "first.json").string() + "' '" + (folder / "exported.tdproj").string() + "'");
  ASSERT_EQ(exported.exitCode, 0) << exported.output;
  const json second = ImportSaved(folder / "exported.tdproj", folder / "second.json");

  for (const auto& [what, host] : {std::make_pair("import", &first), std::make_pair("round trip", &second)}) {
    const std::map<std::string, json> layers = EditLayers(*host);
    for (const Rate& rate : kRates)
      for (const Row& row : kRows) {
        const std::string name = LayerName(rate, row);
        SCOPED_TRACE(std::string(what) + ": " + name);
        const auto found = layers.find(name);
        ASSERT_NE(found, layers.end());
        CheckLayer(found->second, rate, row);
      }
  }
  fs::remove_all(folder);
}

}  // namespace

namespace {

// A host layer whose span does not begin on a frame, as a user may place one:
// at speed 1.4625 (stretch 80/117) at 24 fps, from 25035.4 to 25047.4 frames,
// it shows frames 25036 to 25047. Its clip covers those frames, and plays
// from the source time the layer shows at 25036: 0.6 frames (on the
// timeline's scale) after the source time of its own start.
TEST(ClipFramesAtSpeeds, ALayerBetweenFramesGoesOutOnTheFramesItShows) {
  const fs::path folder = fs::temp_directory_path() / ("clip-between-frames-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // In point 36617 frames (layer time), offset (25035.4 x 117 - 36617 x 80) / (24 x 117) s.
  const json host = {
      {"format", "kvhost project"},
      {"version", 1},
      {"name", "Between"},
      {"items",
       {{{"id", 1}, {"type", "footage"}, {"name", "shot.mov"}, {"parent", nullptr},
         {"footage", {{"kind", "placeholder"}, {"path", "/footage/shot.mov"}, {"width", 640}, {"height", 360},
                      {"duration", {5000, 1}}, {"hasVideo", true}, {"hasAudio", false},
                      {"interpretation", {{"pixelAspectRatio", {1, 1}}, {"nativeFps", 24.0}, {"conformFps", 24.0}}}}}},
        {{"id", 2}, {"type", "composition"}, {"name", "Edit"}, {"parent", nullptr}, {"width", 640}, {"height", 360},
         {"duration", {1100, 1}}, {"frameDuration", {1, 24}},
         {"layers",
          {{{"id", 10}, {"name", "shot"}, {"source", 1}, {"flags", 1}, {"inPoint", {36617, 24}},
            {"duration", {1755, 2400}}, {"offset", {-2182, 28080}}, {"stretch", {80, 117}}}}}}}}};
  std::ofstream(folder / "host.json") << host.dump();
  const ProgramRun run =
      RunKvhost("export '" + (folder / "host.json").string() + "' '" + (folder / "out.tdproj").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string text = ReadWholeFile(folder / "out.tdproj");
  const std::size_t clip = text.find("masterclip=\"c1\" in=");
  const std::size_t open = text.rfind("<clip ", clip);
  ASSERT_NE(clip, std::string::npos) << text;
  const std::string element = text.substr(open, text.find('>', open) - open);
  const auto attribute = [&](const std::string& name) {
    const std::size_t at = element.find(" " + name + "=\"");
    EXPECT_NE(at, std::string::npos) << element;
    return at == std::string::npos ? int64_t{0} : std::stoll(element.substr(at + name.size() + 3));
  };
  constexpr int64_t kFrame = 10584000000;  // at 24 fps
  EXPECT_EQ(attribute("start"), 25036 * kFrame) << element;
  EXPECT_EQ(attribute("end"), 25048 * kFrame) << element;
  const double in = 36617.0 / 1.4625 + 0.6;  // frames on the timeline's scale
  EXPECT_NEAR(static_cast<double>(attribute("in")), in * kFrame, 1e4) << element;
  EXPECT_EQ(attribute("out") - attribute("in"), 12 * kFrame) << element;
  fs::remove_all(folder);
}

}  // namespace
