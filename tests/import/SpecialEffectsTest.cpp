// The Tandrel effects that reach the host through fixed parameter maps:
// three-way colour correction, levels, colour grading, the two Gaussian
// blurs, geometry and the volume components, each imported in process over
// the reference host from a small project, row by row of its map.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "ImportFixture.h"
#include "host/HostErrorCode.h"
#include "kvhost/Internal.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectModel.h"

namespace {

using namespace kvhost::model;

// Each test follows one path: component XML goes through Import, and the resulting host effects
// are read back with Effects(). Loops call SetUp again before every import, so that no case sees
// what an earlier one left.
class SpecialEffects : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    OpenProject("Host");
  }

  // Imports a sequence "S" (25 fps, 1920x1080) with one clip of a 20 s movie
  // with sound, from 10 s to 14 s, carrying the components given; audio
  // components sit on the clip of the audio track. The import's error, 0 when none.
  int Import(const std::string& components, bool audio = false) {
    // Both start to end and in to out span 4 s, so the clip runs at its normal speed.
    const std::string clip = "<clip masterclip=\"c\" start=\"10s\" end=\"14s\" in=\"1s\" out=\"5s\">" + components + "</clip>";
    // The clip goes on either the video or the audio track and the other stays empty, which is why
    // the composition ends up with a single layer.
    return ImportProjectText(
        "special_effects",
        "<tdproj version=\"1\" name=\"P\"><media id=\"m\" path=\"/m.mov\">"
        "<video frame=\"0 0 1920 1080\" frameRate=\"10160640000\" duration=\"20s\" par=\"1:1\"/>"
        "<audio sampleDuration=\"5292000\" duration=\"20s\" channels=\"2\"/></media>"
        "<masterclip id=\"c\" media=\"m\"/><masterclip id=\"s\" sequence=\"seq\"/>"
        "<sequence id=\"seq\" name=\"S\"><video frameRate=\"10160640000\" frame=\"0 0 1920 1080\" par=\"1:1\"><track>" +
            (audio ? "" : clip) + "</track></video><audio sampleDuration=\"5292000\" channels=\"stereo\"><track>" +
            (audio ? clip : "") + "</track></audio></sequence><root><item masterclip=\"c\"/><item masterclip=\"s\"/></root></tdproj>");
  }
  // The effects of the composition's only layer.
  const std::vector<EffectInstance>& Effects() const {
    // Walks the project's items until an id below zero and takes the first composition named S.
    // The result refers to the project's own layer, so it has to be fetched again after a new
    // SetUp and import.
    const Project& p = *Current();
    for (int32_t id = p.FirstItem(); id >= 0; id = p.NextItem(id))
      if (p.FindItem(id)->comp && p.FindItem(id)->name == u"S") {
        const Comp& c = *p.FindItem(id)->comp;
        EXPECT_EQ(c.layers.size(), 1u);
        return p.FindLayer(c.layers.at(0))->effects;
      }
    // Reached when the import made no composition. Throwing makes the test fail here, where
    // returning an empty list would pass for "no effects".
    throw std::runtime_error("no composition S");
  }
  static std::string MatchName(const EffectInstance& e) { return FindInstalledEffectByKey(e.key)->matchName; }
};

// A source parameter of the kind a map row reads; its value is made from n so
// that every position has its own.
enum class Kind { kPopup, kBool, kFloat, kDouble, kColor, kPoint, kInt };

std::string Param(Kind kind, int n, const std::string& extra = "") {
  std::ostringstream s;
  // The name carries the position, so the text of each generated parameter is unique within a
  // component. ThreeWay relies on that to find the ones it replaces.
  s << "<param name=\"p" << n << "\" ";
  switch (kind) {
    // Source choices count from 0 and repeat after three: n = 62 gives 62 % 3 = 2, which Expected
    // turns into the host's choice 3.
    case Kind::kPopup: s << "type=\"int32\" kind=\"7\" value=\"" << n % 3 << "\""; break;
    case Kind::kBool: s << "type=\"bool\" value=\"" << (n % 2 ? "false" : "true") << "\""; break;
    case Kind::kFloat: s << "type=\"float\" value=\"" << n + 0.5 << "\""; break;
    case Kind::kDouble: s << "type=\"double\" value=\"" << n + 0.25 << "\""; break;
    case Kind::kColor: {
      char hex[16];
      // Only red depends on n, as two hex digits: n = 71 gives #478000, whose red is 71 / 255 on
      // the host. The mask keeps the value to two digits.
      std::snprintf(hex, sizeof hex, "#%02X8000", n & 0xff);
      s << "type=\"color\" value=\"" << hex << "\"";
      break;
    }
    // x is the same for every point and y follows n: n = 1 gives 0.25,0.01, which is 480 and 10.8
    // in a frame of 1920x1080.
    case Kind::kPoint: s << "type=\"point\" value=\"0.25," << n / 100.0 << "\""; break;
    case Kind::kInt: s << "type=\"int32\" value=\"" << 10 * n + 5 << "\""; break;
  }
  s << extra << "/>";
  return s.str();
}

// The host value a row makes of Param(kind, n): the first number, and the red one of a colour.
double Expected(Kind kind, int n) {
  switch (kind) {
    // The host counts popup choices from 1 and the source from 0, hence the added one.
    case Kind::kPopup: return n % 3 + 1;
    case Kind::kBool: return n % 2 ? 0.0 : 1.0;
    case Kind::kFloat: return n + 0.5;
    case Kind::kDouble: return n + 0.25;
    case Kind::kColor: return n / 255.0;
    // Covers x alone; y has a check of its own in the geometry test.
    case Kind::kPoint: return 0.25 * 1920;
    case Kind::kInt: return 10 * n + 5;
  }
  return 0;
}
// Red is the second number of a host colour, v[1]. Every other kind is compared by its first
// number, which for a point is x.
double HostValue(Kind kind, const Stream& s) { return kind == Kind::kColor ? s.value.v[1] : s.value.v[0]; }

// A component of n parameters: those of the rows of their kinds, the others doubles.
struct Row {
  // Parameter indices: host within the applied effect, source within the component, where counting
  // starts at 0.
  int host, source;
  Kind kind;
};
std::string Component(const std::string& match, const std::vector<Row>& rows, int n, const std::string& attrs = "") {
  // Positions without a row become doubles, so the component still has exactly n parameters and
  // each row finds its source at the right index.
  std::vector<Kind> kinds(static_cast<std::size_t>(n), Kind::kDouble);
  // The bound matters for components made too short on purpose: with n = 106 the row reading
  // source 106 has no parameter to describe and is passed over.
  for (const Row& r : rows)
    if (r.source < n) kinds[static_cast<std::size_t>(r.source)] = r.kind;
  std::string xml = "<component match=\"" + match + "\"" + attrs + ">";
  for (int i = 0; i < n; ++i) xml += Param(kinds[static_cast<std::size_t>(i)], i);
  return xml + "</component>";
}

// Rows written as the map's table lines: hosts and sources in order, one kind
// each or one kind for the whole line.
std::vector<Row> Lines(std::initializer_list<std::tuple<std::vector<int>, std::vector<int>, std::vector<Kind>>> lines) {
  std::vector<Row> rows;
  // Pairs the lists by position: hosts 16 to 19 with sources 94 to 97 and kinds F, D, D, F give 16
  // from 94 as float, 17 from 95 as double, and so on. Sources must be as long as hosts, and kinds
  // must hold one entry or one for each host.
  for (const auto& [hosts, sources, kinds] : lines)
    for (std::size_t i = 0; i < hosts.size(); ++i) rows.push_back({hosts[i], sources[i], kinds.size() > 1 ? kinds[i] : kinds[0]});
  return rows;
}

using K = Kind;
const Kind P = K::kPopup, B = K::kBool, F = K::kFloat, D = K::kDouble, C = K::kColor;

// The highest source is 106, so a component needs 107 parameters to serve every row. Host numbers
// with no row here, such as 8 or 20, are ones the import must leave as they were.
const std::vector<Row> kThreeWayRows = Lines({
    {{1}, {0}, {P}},
    {{2}, {2}, {B}},
    {{3}, {3}, {P}},
    {{4}, {4}, {D}},
    {{5, 6, 7}, {8, 9, 10}, {C}},
    {{9, 10, 11, 12}, {19, 20, 21, 22}, {D}},
    {{16, 17, 18, 19}, {94, 95, 96, 97}, {F, D, D, F}},
    {{21}, {25}, {D}},
    {{22, 24, 26, 28, 29}, {100, 101, 102, 103, 104}, {D}},
    {{23, 25, 27}, {71, 72, 73}, {C}},
    {{33, 34, 35, 36}, {76, 77, 78, 79}, {F, D, D, F}},
    {{38}, {26}, {D}},
    {{42, 43, 44, 45}, {82, 83, 84, 85}, {F, D, D, F}},
    {{47}, {27}, {D}},
    {{51, 52, 53, 54}, {88, 89, 90, 91}, {F, D, D, F}},
    {{56}, {28}, {D}},
    {{60, 61, 62, 63}, {38, 39, 40, 41}, {D}},
    {{66, 67, 68, 69}, {46, 47, 48, 49}, {D}},
    {{72, 73, 74, 75}, {54, 55, 56, 57}, {D}},
    {{77, 78}, {60, 61}, {D}},
    {{79}, {62}, {P}},
    {{81}, {106}, {B}},
});

// A three-way colour corrector of n parameters; source parameters 18 and 32
// are the switches that choose the output, and parameter 0 holds p0.
std::string ThreeWay(int n, bool p18 = false, bool p32 = false, int p0 = 1) {
  std::vector<Row> rows = kThreeWayRows;
  // These two rows exist just to make sources 18 and 32 booleans. Component never reads the host
  // number, and the rows go into a copy, so the table the tests compare with stays as it is.
  rows.push_back({0, 18, K::kBool});
  rows.push_back({0, 32, K::kBool});
  std::string xml = Component("KV.NVLR Three-Way Color Corrector", rows, n);
  auto replace = [&](int source, const std::string& param) {
    // Rebuilds the exact text that Component wrote, so the kind has to be the one the row gave
    // that source: popup for 0, boolean for the two switches.
    const std::string old = Param(source == 0 ? K::kPopup : K::kBool, source);
    const std::size_t at = xml.find(old);
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, old.size(), param);
  };
  // The replacement has no name attribute. Another test searches for this exact text to put a
  // keyed parameter in its place, so the two spellings must stay the same.
  replace(0, "<param type=\"int32\" kind=\"7\" value=\"" + std::to_string(p0) + "\"/>");
  // Without this replacement both switches would be on, because Param writes "true" for even
  // positions, and parameter 0 would no longer decide the output.
  replace(18, std::string("<param type=\"bool\" value=\"") + (p18 ? "true" : "false") + "\"/>");
  replace(32, std::string("<param type=\"bool\" value=\"") + (p32 ? "true" : "false") + "\"/>");
  return xml;
}

// ---------------------------------------------------------------- the maps row by row

TEST_F(SpecialEffects, TheThreeWayColorCorrectorMovesEachRowToItsHostParameter) {
  ASSERT_EQ(Import(ThreeWay(107)), 0);
  ASSERT_EQ(Effects().size(), 1u);
  const EffectInstance& e = Effects()[0];
  EXPECT_EQ(MatchName(e), "NVLR Three-Way Color Corrector");
  // Marks the host parameters that a row accounts for, so the rest can be checked for being
  // untouched.
  std::vector<bool> written(e.params.size(), false);
  for (const Row& r : kThreeWayRows) {
    SCOPED_TRACE("host " + std::to_string(r.host) + " from " + std::to_string(r.source));
    // Parameter 0 holds 1 here (the map's first row has its own test below).
    EXPECT_DOUBLE_EQ(HostValue(r.kind, e.params.at(r.host)), r.source == 0 ? 2.0 : Expected(r.kind, r.source));
    written[r.host] = true;
  }
  // 55 is the number of rows, so the count also shows that no two rows share a host parameter.
  EXPECT_EQ(std::count(written.begin(), written.end(), true), 55);
  // Starts at 1, so host parameter 0 is not examined, and looks only at unwritten parameters that
  // hold a single number.
  for (std::size_t h = 1; h < e.params.size(); ++h)
    if (!written[h] && e.params[h].value.v.size() == 1) {
      SCOPED_TRACE(h);
      EXPECT_DOUBLE_EQ(e.params[h].value.v[0], 0.0);  // as the host applied it
    }
}

TEST_F(SpecialEffects, TheThreeWayOutputIsForcedByItsTwoSwitches) {
  // Source 32 is looked at first and forces choice 3, even with source 18 on. Source 18 alone
  // forces 4. With both off, parameter 0 decides, one higher on the host: 0 gives 1 and 2 gives 3.
  struct Case {
    bool p32, p18;
    int p0;
    double host1;
  } cases[] = {{true, true, 0, 3.0}, {true, false, 1, 3.0}, {false, true, 0, 4.0}, {false, false, 0, 1.0},
               {false, false, 2, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p32) + std::to_string(c.p18) + std::to_string(c.p0));
    SetUp();
    ASSERT_EQ(Import(ThreeWay(107, c.p18, c.p32, c.p0)), 0);
    EXPECT_DOUBLE_EQ(Effects().at(0).params[1].value.v[0], c.host1);
  }
  // Keys of parameter 0 keep their own choices whatever the switches say.
  SetUp();
  // Both switches are on, which would force a constant output to 3. The keys must still arrive as
  // 1 and 2, their own choices plus one.
  std::string xml = ThreeWay(107, true, true);
  const std::string keyed = "<param type=\"int32\" kind=\"7\" value=\"0\" timeVarying=\"true\"><key time=\"1s\" value=\"0\"/>"
                            "<key time=\"2s\" value=\"1\"/></param>";
  const std::string constant = "<param type=\"int32\" kind=\"7\" value=\"1\"/>";
  xml.replace(xml.find(constant), constant.size(), keyed);
  ASSERT_EQ(Import(xml), 0);
  const Stream& output = Effects().at(0).params[1];
  ASSERT_EQ(output.keyframes.size(), 2u);
  EXPECT_DOUBLE_EQ(output.keyframes[0].value.v[0], 1.0);
  EXPECT_DOUBLE_EQ(output.keyframes[1].value.v[0], 2.0);
}

TEST_F(SpecialEffects, AThreeWayColorCorrectorOfAnyOtherSizeIsLeftAlone) {
  // One parameter fewer and one more than the 107 the map expects. Neither is an error: the import
  // returns 0 and simply adds no effect.
  for (int n : {106, 108}) {
    SCOPED_TRACE(n);
    SetUp();
    ASSERT_EQ(Import(ThreeWay(n)), 0);
    EXPECT_TRUE(Effects().empty());
  }
}

TEST_F(SpecialEffects, LevelsDivideEachGroupsLevelsAndGamma) {
  // Within group g: source 5g + i goes to host 7g + 4 + offset, divided by the divisor.
  struct GroupRow {
    int source, hostOffset;
    double divisor;
  } group[] = {{0, 0, 255.0}, {1, 1, 255.0}, {4, 2, 100.0}, {2, 3, 255.0}, {3, 4, 255.0}};
  std::string xml = "<component match=\"JQ.NVLR Levels\">";
  // Twenty parameters make four groups of five. For group 1 the gamma is source 5 + 4 = 9 with the
  // value 95, which goes to host 7 + 4 + 2 = 13 as 95 / 100 = 0.95.
  for (int i = 0; i < 20; ++i) xml += Param(K::kInt, i);
  ASSERT_EQ(Import(xml + "</component>"), 0);
  const EffectInstance& e = Effects().at(0);
  EXPECT_EQ(MatchName(e), "NVLR Pro Levels");
  for (int g = 0; g < 4; ++g)
    for (const GroupRow& r : group) {
      const int source = 5 * g + r.source, host = 7 * g + 4 + r.hostOffset;
      SCOPED_TRACE("host " + std::to_string(host));
      EXPECT_DOUBLE_EQ(e.params.at(host).value.v[0], Expected(K::kInt, source) / r.divisor);
    }
  // Groups start seven apart but fill only five host parameters each, 4 to 8 and then 11 to 15.
  // These are the ones before and between the groups.
  for (int untouched : {2, 3, 9, 10, 16, 17, 23, 24}) EXPECT_DOUBLE_EQ(e.params.at(untouched).value.v[0], 0.0);
  EXPECT_DOUBLE_EQ(e.params.at(1).value.v[0], 1.0);  // the channel choice as applied

  // Whole values: 255 is the top of a level, 150 a gamma of 1.5; keys are divided alike.
  SetUp();
  xml = "<component match=\"JQ.NVLR Levels\"><param type=\"int32\" value=\"0\" timeVarying=\"true\">"
        "<key time=\"1s\" value=\"255\"/><key time=\"3s\" value=\"51\"/></param>";
  // Source 4 is the gamma of the first group and lands on host 4 + 2 = 6, where 150 / 100 = 1.5 is
  // expected below.
  for (int i = 1; i < 20; ++i) xml += i == 4 ? "<param type=\"int32\" value=\"150\"/>" : Param(K::kInt, i);
  ASSERT_EQ(Import(xml + "</component>"), 0);
  // Host 4 takes source 0, the keyed parameter: 255 / 255 = 1 at the first key and 51 / 255 = 0.2
  // at the second.
  const Stream& black = Effects().at(0).params.at(4);
  ASSERT_EQ(black.keyframes.size(), 2u);
  EXPECT_DOUBLE_EQ(black.keyframes[0].value.v[0], 1.0);
  EXPECT_DOUBLE_EQ(black.keyframes[1].value.v[0], 0.2);
  EXPECT_DOUBLE_EQ(Effects().at(0).params.at(6).value.v[0], 1.5);
}

TEST_F(SpecialEffects, TheBlursAndGeometryMoveTheirRows) {
  struct Case {
    std::string match, host;
    std::vector<Row> rows;
  } cases[] = {
      {"KV.NVLR Gaussian Blur 2", "NVLR Gaussian Blur 2", {{1, 0, D}, {2, 1, P}, {3, 2, B}}},
      {"KV.NVLR Geometry",
       "NVLR Geometry2",
       {{1, 0, K::kPoint}, {2, 1, K::kPoint}, {3, 2, B}, {4, 3, F}, {5, 4, F}, {6, 5, F}, {7, 6, F}, {8, 7, F}, {9, 8, F},
        {10, 9, B}, {11, 10, F}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.match);
    SetUp();
    // The number of rows can serve as the number of parameters because the sources in each case
    // run from 0 without a gap.
    ASSERT_EQ(Import(Component(c.match, c.rows, static_cast<int>(c.rows.size()))), 0);
    const EffectInstance& e = Effects().at(0);
    EXPECT_EQ(MatchName(e), c.host);
    for (const Row& r : c.rows) {
      SCOPED_TRACE(r.host);
      EXPECT_DOUBLE_EQ(HostValue(r.kind, e.params.at(r.host)), Expected(r.kind, r.source));
    }
  }
  // Points are fractions of the sequence's frame.
  EXPECT_DOUBLE_EQ(Effects().at(0).params[2].value.v[1], 0.01 * 1080);

  // The legacy blur truncates its blurriness toward zero.
  SetUp();
  ASSERT_EQ(Import("<component match=\"KV.NVLR Gaussian Blur\"><param type=\"double\" value=\"12.75\"/>"
                   "<param type=\"int32\" kind=\"7\" value=\"2\"/></component>"),
            0);
  EXPECT_EQ(MatchName(Effects().at(0)), "NVLR Gaussian Blur");
  // 12.75 becomes 12, where rounding would give 13. The popup below goes from 2 to the host's 3.
  EXPECT_DOUBLE_EQ(Effects().at(0).params[1].value.v[0], 12.0);
  EXPECT_DOUBLE_EQ(Effects().at(0).params[2].value.v[0], 3.0);
}

TEST_F(SpecialEffects, ColorGradingMapsItsParametersById) {
  // id 1 -> 1, id 62 -> 2, ids 61 and 71 -> 61 (the later wins), id 98 -> 98 with its data,
  // a parameter without an id is skipped.
  ASSERT_EQ(Import("<component match=\"KV.NVLR Oculane\">"
                   "<param type=\"double\" id=\"1\" value=\"0.5\"/><param type=\"float\" id=\"62\" value=\"2\"/>"
                   "<param type=\"double\" value=\"9\"/><param type=\"double\" id=\"61\" value=\"3\"/>"
                   "<param type=\"double\" id=\"71\" value=\"4\"/><param type=\"double\" id=\"60\" value=\"5\"/>"
                   "<param type=\"binary\" kind=\"9\" id=\"98\" value=\"0a0b\"/>"
                   "<param type=\"double\" id=\"86\" value=\"7\"/><param type=\"double\" id=\"92\" value=\"8\"/>"
                   "<param type=\"double\" id=\"93\" value=\"9\"/></component>"),
            0);
  const EffectInstance& e = Effects().at(0);
  EXPECT_EQ(MatchName(e), "NVLR Oculane");
  EXPECT_DOUBLE_EQ(e.params[1].value.v[0], 0.5);
  EXPECT_DOUBLE_EQ(e.params[2].value.v[0], 2.0);
  EXPECT_DOUBLE_EQ(e.params[61].value.v[0], 4.0);
  // Id 60 does not keep its number, it goes to host 95.
  EXPECT_DOUBLE_EQ(e.params[95].value.v[0], 5.0);
  EXPECT_EQ(e.params[98].value.Bytes(), (std::vector<uint8_t>{0x0a, 0x0b}));
  // ids 86..92 -> 77..83, id 93 -> 76.
  EXPECT_DOUBLE_EQ(e.params[77].value.v[0], 7.0);
  EXPECT_DOUBLE_EQ(e.params[83].value.v[0], 8.0);
  EXPECT_DOUBLE_EQ(e.params[76].value.v[0], 9.0);
  // Host 84 lies just past the range that ids 86 to 92 fill, so it shows that the range ends at
  // 83.
  EXPECT_DOUBLE_EQ(e.params[84].value.v[0], 0.0);
  for (std::size_t h = 3; h < 61; ++h) EXPECT_DOUBLE_EQ(e.params[h].value.v[0], 0.0) << h;

  // Data into a parameter of numbers is refused as any refused stream is: 6, and the number is left alone.
  SetUp();
  // The import reports the error, but the effect itself stays on the layer, which is why it can be
  // read on the next line.
  EXPECT_EQ(Import("<component match=\"KV.NVLR Oculane\"><param type=\"binary\" kind=\"9\" id=\"1\" value=\"0a0b\"/>"
                   "</component>"),
            kErrorEffectParameter);
  EXPECT_DOUBLE_EQ(Effects().at(0).params[1].value.v[0], 0.0);

  // An id without a host parameter ends the import with 6; what came before stays.
  for (const char* id : {"99", "0"}) {
    SCOPED_TRACE(id);
    SetUp();
    EXPECT_EQ(Import(std::string("<component match=\"KV.NVLR Oculane\"><param type=\"double\" id=\"1\" value=\"0.5\"/>"
                                 "<param type=\"double\" id=\"") +
                     id + "\" value=\"1\"/></component>"),
              kErrorEffectParameter);
    EXPECT_DOUBLE_EQ(Effects().at(0).params[1].value.v[0], 0.5);
  }
}

TEST_F(SpecialEffects, ColorGradingSendsOneUsageEventWhenItIsApplied) {
  const std::vector<std::string> applied{"Tandrel Import / Effect applied / Oculane / 00000000-0000-0000-0000-000000000000"};
  // This local Row hides the file's Row of parameter indices within the test.
  struct Row {
    const char* what;
    std::string component;
    std::vector<std::string> events;
  };
  const Row rows[] = {
      {"applied", "<component match=\"KV.NVLR Oculane\"><param type=\"double\" id=\"1\" value=\"0.5\"/></component>", applied},
      {"refused", "<component match=\"KV.NVLR Oculane\"><param type=\"double\" id=\"99\" value=\"1\"/></component>", {}},
      {"another effect", "<component match=\"KV.NVLR Posterize\"><param type=\"float\" value=\"6\"/></component>", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    // Cleared after SetUp and right before the import, so the list compared below holds this
    // import's events alone.
    kvhost::internal::TelemetryEvents().clear();
    // The result is not checked because the refused case is meant to fail. What counts is that a
    // failed import sends no event, although its effect had been recognised.
    Import(r.component);
    EXPECT_EQ(kvhost::internal::TelemetryEvents(), r.events);
  }
}

// ---------------------------------------------------------------- counts, switches

TEST_F(SpecialEffects, AComponentShortOfAParameterItsMapReadsIsRefusedBeforeAnythingIsApplied) {
  // Most counts are one short of what the map reads: 20 for levels, 3 and 2 for the blurs, 11 for
  // geometry, 2 and 3 for the volumes. Geometry has a second limit: 6 to 10 parameters are
  // refused, while 5 are passed over without an error.
  struct Case {
    std::string match;
    int params;
    bool audio;
    int error;
  } cases[] = {
      {"JQ.NVLR Levels", 19, false, kErrorEffectParameter},
      {"KV.NVLR Gaussian Blur 2", 2, false, kErrorEffectParameter},
      {"KV.NVLR Gaussian Blur", 1, false, kErrorEffectParameter},
      {"KV.NVLR Geometry", 10, false, kErrorEffectParameter},
      {"KV.NVLR Geometry", 6, false, kErrorEffectParameter},
      {"KV.NVLR Geometry", 5, false, 0},  // too short to be a geometry this module knows
      // The same refusal ends only the audio step of a sequence, which leaves the sound's clips as they are.
      {"Internal Volume Mono", 1, true, 0},
      {"Internal Channel Volume Stereo", 2, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.match + " " + std::to_string(c.params));
    SetUp();
    std::string xml = "<component match=\"" + c.match + "\"" + (c.audio ? " media=\"audio\"" : "") + ">";
    // All parameters are alike, so the count is what sets one case of an effect apart from
    // another.
    for (int i = 0; i < c.params; ++i) xml += "<param type=\"float\" value=\"0.75\"/>";
    EXPECT_EQ(Import(xml + "</component>", c.audio), c.error);
    // Holds for the refused cases too: the count is checked before the effect is added, so no
    // half-filled effect is left on the layer.
    EXPECT_TRUE(Effects().empty());
  }
}

TEST_F(SpecialEffects, ADisabledComponentIsAppliedSwitchedOffButADisabledGeometryIsLeftOut) {
  // The geometry has its full 11 parameters, so it is left out because it is disabled and not
  // because it is short.
  ASSERT_EQ(Import("<component match=\"KV.NVLR Gaussian Blur 2\" disabled=\"true\"><param type=\"double\" value=\"4\"/>"
                   "<param type=\"int32\" kind=\"7\" value=\"0\"/><param type=\"bool\" value=\"true\"/></component>" +
                   Component("KV.NVLR Geometry", {{1, 0, K::kPoint}, {2, 1, K::kPoint}}, 11, " disabled=\"true\"")),
            0);
  ASSERT_EQ(Effects().size(), 1u);
  EXPECT_EQ(MatchName(Effects()[0]), "NVLR Gaussian Blur 2");
  // Bit 0 of flags is the effect's switch, cleared for a disabled component. The blurriness is
  // still carried over, so switching the effect on shows the right result.
  EXPECT_EQ(Effects()[0].flags & 1, 0);
  EXPECT_DOUBLE_EQ(Effects()[0].params[1].value.v[0], 4.0);
}

TEST_F(SpecialEffects, AMappedEffectTakesTheComponentsMasksAsItsOwn) {
  // Builds ten parameters in a fixed order: five floats, one binary, three doubles and a boolean.
  // The mask element follows the blur's own three parameters inside the component.
  std::string mask = "<mask match=\"KV.NVLR KVMask\">";
  for (int i = 0; i < 5; ++i) mask += "<param type=\"float\" value=\"0\"/>";
  mask += "<param type=\"binary\" value=\"\"/><param type=\"double\" value=\"4\"/><param type=\"double\" value=\"50\"/>"
          "<param type=\"double\" value=\"0\"/><param type=\"bool\" value=\"false\"/></mask>";
  ASSERT_EQ(Import("<component match=\"KV.NVLR Gaussian Blur 2\"><param type=\"double\" value=\"4\"/>"
                   "<param type=\"int32\" kind=\"7\" value=\"0\"/><param type=\"bool\" value=\"true\"/>" +
                   mask + "</component>"),
            0);
  ASSERT_EQ(Effects().size(), 1u);
  // The mask is attached to the blur by its id, while the effect count of one above shows that it
  // did not become an effect of its own.
  EXPECT_EQ(Effects()[0].maskIDs.size(), 1u);
}

// ---------------------------------------------------------------- volume

TEST_F(SpecialEffects, VolumeBecomesAStereoMixerUnlessItIsUnchangedEverywhere) {
  // A source level of 0.5 is the unchanged one and becomes 100 in the mixer, so levels are
  // multiplied by 200: 0.25 gives 50 and 1 gives 200. Plain volume at exactly 0.5 adds no mixer,
  // yet 0.5000001 does. Keys decide in place of the constant: a single key of 0.5 adds nothing
  // although the constant is 0.2. Channel volume gets a mixer even with both channels at 0.5.
  struct Case {
    std::string component;
    // One entry means a constant without keyframes, several mean one keyframe each.
    std::vector<double> left, right;  // the mixer's values or keys; none: no mixer
    // False for a disabled component, whose mixer is still added but switched off.
    bool on = true;
  } cases[] = {
      {"<component match=\"Internal Volume Mono\" media=\"audio\"><param type=\"bool\" value=\"false\"/>"
       "<param type=\"float\" value=\"0.5\"/></component>",
       {}, {}},
      {"<component match=\"Internal Volume Stereo\" media=\"audio\"><param type=\"bool\" value=\"false\"/>"
       "<param type=\"float\" value=\"0.5000001\"/></component>",
       {0.5000001f * 200.0}, {0.5000001f * 200.0}},
      {"<component match=\"Internal Volume Stereo\" media=\"audio\"><param type=\"bool\" value=\"false\"/>"
       "<param type=\"float\" value=\"0.9\" timeVarying=\"true\"><key time=\"1s\" value=\"0.5\"/>"
       "<key time=\"2s\" value=\"0.25\"/></param></component>",
       {100.0, 50.0}, {100.0, 50.0}},
      {"<component match=\"Internal Volume Mono\" media=\"audio\"><param type=\"bool\" value=\"false\"/>"
       "<param type=\"float\" value=\"0.2\" timeVarying=\"true\"><key time=\"1s\" value=\"0.5\"/></param></component>",
       {}, {}},
      {"<component match=\"Internal Channel Volume Stereo\" media=\"audio\"><param type=\"bool\" value=\"false\"/>"
       "<param type=\"float\" value=\"0.5\"/><param type=\"float\" value=\"0.5\"/></component>",
       {100.0}, {100.0}},
      {"<component match=\"Internal Channel Volume Stereo\" media=\"audio\"><param type=\"bool\" value=\"false\"/>"
       "<param type=\"float\" value=\"0.25\"/><param type=\"float\" value=\"1\"/></component>",
       {50.0}, {200.0}},
      {"<component match=\"Internal Volume Mono\" media=\"audio\" disabled=\"true\"><param type=\"bool\" value=\"false\"/>"
       "<param type=\"float\" value=\"0.75\"/></component>",
       {150.0}, {150.0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    SetUp();
    ASSERT_EQ(Import(c.component, true), 0);
    // No expected values means that no mixer may be added, so there is nothing further to compare
    // in this case.
    if (c.left.empty()) {
      EXPECT_TRUE(Effects().empty());
      continue;
    }
    ASSERT_EQ(Effects().size(), 1u);
    const EffectInstance& e = Effects()[0];
    EXPECT_EQ(MatchName(e), "NVLR Aud Stereo Mixer");
    EXPECT_EQ(e.flags & 1, c.on ? 1 : 0);
    // Mixer parameter 1 is the left level and 2 the right. Plain volume writes the same numbers to
    // both, channel volume a separate one to each.
    for (const auto& [param, expected] : {std::pair{1, c.left}, std::pair{2, c.right}}) {
      SCOPED_TRACE(param);
      const Stream& s = e.params.at(param);
      if (expected.size() == 1) {
        // The value alone would not tell a constant from a keyed stream, so the absence of keys is
        // checked as well.
        EXPECT_TRUE(s.keyframes.empty());
        EXPECT_NEAR(s.value.v[0], expected[0], 1e-9);
        continue;
      }
      ASSERT_EQ(s.keyframes.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(s.keyframes[i].value.v[0], expected[i], 1e-9);
    }
    EXPECT_DOUBLE_EQ(e.params.at(3).value.v[0], -100.0);  // the pans as applied
  }
}

}  // namespace
