// What a clip's components, transitions, time remapping and frame hold become
// on its host layer: small projects imported in process over the reference
// host, and the converters' rules on their own.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "ImportFixture.h"
#include "host/HostErrorCode.h"
#include "import/KeyframeTransfer.h"
#include "import/OpacityRules.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectModel.h"
#include "qelcore/DebugDatabase.h"
#include "qelcore/utility/TextConversion.h"

namespace {

using namespace kvhost::model;

double Seconds(const KVGP_Time& t) { return t.scale ? double(t.value) / double(t.scale) : 0.0; }

// A keyframe as the tests read it: composition seconds, value(s), interpolation.
struct Key {
  double time;
  double value;
  int32_t in, out;
};

class ClipComponents : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    OpenProject("Host");
  }
  void TearDown() override {
    qelcore::DebugDatabase::Clear();
    ImportFixture::TearDown();
  }

  // Imports a project whose sequence "S" (25 fps, 1920x1080 unless frame says
  // otherwise) has one video track with the items given, over a 20 s movie
  // "m" of 1920x1080. The import's error, 0 when none.
  int Import(const std::string& items, const std::string& frame = "0 0 1920 1080") {
    std::ostringstream project;
    project << "<tdproj version=\"1\" name=\"P\">"
            << "<media id=\"m\" path=\"/m.mov\"><video frame=\"0 0 1920 1080\" frameRate=\"10160640000\" duration=\"20s\" par=\"1:1\"/></media>"
            << "<masterclip id=\"c\" media=\"m\"/><masterclip id=\"s\" sequence=\"seq\"/>"
            << "<sequence id=\"seq\" name=\"S\"><video frameRate=\"10160640000\" frame=\"" << frame
            << "\" par=\"1:1\"><track>" << items << "</track></video></sequence>"
            << "<root><item masterclip=\"c\"/><item masterclip=\"s\"/></root></tdproj>";
    return ImportProjectText("clip_components", project.str());
  }
  // The composition "S" and its layer at index (0 the top).
  const Comp& Composition() const {
    const Project& p = *Current();
    for (int32_t id = p.FirstItem(); id >= 0; id = p.NextItem(id))
      if (p.FindItem(id)->comp && p.FindItem(id)->name == u"S") return *p.FindItem(id)->comp;
    throw std::runtime_error("no composition S");
  }
  const Layer& LayerAt(std::size_t index) const {
    const Comp& c = Composition();
    return *Current()->FindLayer(c.layers.at(c.layers.size() - 1 - index));
  }
  // The keys of a stream in composition seconds, dimension d of their values.
  static std::vector<Key> Keys(const Layer& l, const Stream& s, std::size_t d = 0) {
    std::vector<Key> keys;
    for (const Keyframe& k : s.keyframes)
      keys.push_back({Seconds(*LayerToCompTime(l, k.time)), k.value.v[d], k.inInterpolation, k.outInterpolation});
    // In composition order (a reversed layer keeps its keys in the opposite order).
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    return keys;
  }
  static std::vector<Key> Keys(const Layer& l, int32_t kind, std::size_t d = 0) {
    return Keys(l, l.streams.at(kind), d);
  }
};

std::string Text(const std::vector<Key>& keys) {
  std::ostringstream s;
  for (const Key& k : keys) s << " " << k.time << ":" << k.value << "/" << k.in << k.out;
  return s.str();
}

void ExpectKeys(const std::vector<Key>& actual, const std::vector<Key>& expected) {
  SCOPED_TRACE("keys" + Text(actual));
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(actual[i].time, expected[i].time, 1e-9);
    EXPECT_NEAR(actual[i].value, expected[i].value, 1e-6);
    if (expected[i].in) {
      EXPECT_EQ(actual[i].in, expected[i].in);
    }
    if (expected[i].out) {
      EXPECT_EQ(actual[i].out, expected[i].out);
    }
  }
}

const std::string kClip = "<clip masterclip=\"c\" start=\"10s\" end=\"14s\" in=\"1s\" out=\"5s\"";

// ---------------------------------------------------------------- the rules on their own

TEST(ValueConverters, EachConverterMakesItsHostValue) {
  using Tandrel::ParamConverter;
  struct Row {
    const char* what;
    Tandrel::ValueConverter converter;
    double value;
    int32_t option;
    double expected0, expected1;
  };
  const Row rows[] = {
      {"float widened", {ParamConverter::kFloat}, 0.25, 0, 0.25, 0.0},
      {"float times 200", {ParamConverter::kFloatTimes200}, 0.25, 0, 50.0, 0.0},
      {"float times 200 at most 200", {ParamConverter::kFloatTimes200}, 1.5, 0, 200.0, 0.0},
      {"float pair", {ParamConverter::kFloatPair}, 3.5, 0, 3.5, 3.5},
      {"double", {ParamConverter::kDouble}, -7.125, 0, -7.125, 0.0},
      {"int", {ParamConverter::kInt}, 12, 0, 12.0, 0.0},
      {"divided int", {ParamConverter::kDividedInt, 100.0}, 150, 0, 1.5, 0.0},
      {"truncated int toward zero", {ParamConverter::kTruncatedInt}, -2.75, 0, -2.0, 0.0},
      {"truncated int held in 32 bits", {ParamConverter::kTruncatedInt}, 1e300, 0, 2147483647.0, 0.0},
      {"popup 0 without an option", {ParamConverter::kPopup}, 0, 0, 1.0, 0.0},
      {"popup with option 2 whatever the value", {ParamConverter::kPopup}, 5, 2, 3.0, 0.0},
  };
  const Tandrel::ConvertContext ctx;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Tandrel::ConvertedValue v = Tandrel::ConvertParamValue(r.converter, ctx, r.value, r.option);
    EXPECT_DOUBLE_EQ(v.value.GetRecord().val.two_d[0], r.expected0);
    EXPECT_DOUBLE_EQ(v.value.GetRecord().val.two_d[1], r.expected1);
    EXPECT_FALSE(v.value.IsOwned());
  }
  const Tandrel::ConvertedValue yes = Tandrel::ConvertParamValue({ParamConverter::kBool}, ctx, true, 0);
  EXPECT_DOUBLE_EQ(yes.value.GetRecord().val.one_d, 1.0);
  const Tandrel::ConvertedValue color = Tandrel::ConvertParamValue(
      {ParamConverter::kColor}, ctx, BE::ConvertValueToColorParameter(255, 255, 0, 51), 0);
  const KVGP_Color c = color.value.GetRecord().val.color;
  EXPECT_DOUBLE_EQ(c.alpha, 1.0);
  EXPECT_DOUBLE_EQ(c.red, 1.0);
  EXPECT_DOUBLE_EQ(c.green, 0.0);
  EXPECT_DOUBLE_EQ(c.blue, 0.2);
}

TEST(KeyframeRules, InterpolationsFollowTheStreamsValidInterpolations) {
  struct Row {
    uint32_t source;
    int32_t valid;
    int32_t in, out, mask;
  };
  const int32_t all = KVGP_InterpMask_LINEAR | KVGP_InterpMask_BEZIER | KVGP_InterpMask_HOLD;
  const Row rows[] = {
      {0, all, KVGP_Interp_LINEAR, KVGP_Interp_LINEAR, KVGP_InterpMask_LINEAR},
      {5, all, KVGP_Interp_BEZIER, KVGP_Interp_BEZIER, KVGP_InterpMask_BEZIER},
      // Hold: linear into the key when the stream allows linear, hold out of it.
      {4, all, KVGP_Interp_LINEAR, KVGP_Interp_HOLD, KVGP_InterpMask_HOLD},
      {4, KVGP_InterpMask_HOLD, KVGP_Interp_HOLD, KVGP_Interp_HOLD, KVGP_InterpMask_HOLD},
      {3, all, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.source);
    EXPECT_EQ(Tandrel::KeyframeInterpolationToHost(r.valid, r.source, true), r.in);
    EXPECT_EQ(Tandrel::KeyframeInterpolationToHost(r.valid, r.source, false), r.out);
    EXPECT_EQ(Tandrel::InterpolationToHostMask(r.source), r.mask);
  }
}

TEST(KeyframeRules, EasesAreHeldInsideWhatTheHostTakes) {
  struct Row {
    const char* what;
    double speed;
    bool point;
    int32_t flags;
    double expectedSpeed;
  };
  const Row rows[] = {
      {"a scalar keeps its speed", 2.5, false, 0, 2.5},
      {"a point on a spatial stream scales by the height", 2.0, true, KVGP_StreamFlag_SPATIAL, 2160.0},
      {"a point on another stream keeps it", 2.0, true, 0, 2.0},
      {"a speed that overflows becomes 0", 1e308, true, KVGP_StreamFlag_SPATIAL, 0.0},
      {"a speed that is not a number becomes 0", std::nan(""), false, 0, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TVM::AnyKeyframe k;
    k.value = r.point ? TVM::AnyValue(TVM::Point{0.5, 0.5}) : TVM::AnyValue(1.0f);
    k.outEase = TVM::TemporalEase(0.0, 0.75);
    k.outEase.SetSpeed(r.speed);
    const KVGP_KeyframeEase e = Tandrel::KeyframeEaseToHost(1080, r.flags, k, TVM::kfDirection_Outgoing);
    EXPECT_DOUBLE_EQ(e.speed, r.expectedSpeed);
    EXPECT_DOUBLE_EQ(e.influence, 0.75);
  }
}

TEST(OpacityRules, BlendModesMapThroughTheTable) {
  // The whole table, code by code, then codes above it.
  const int32_t table[27] = {15, 28, 27, 10, 36, 26, 3,  25, 9,  34, 13, 11, 35, 30,
                             29, 31, 16, 5,  2,  7,  33, 14, 6,  8,  32, 37, 38};
  for (uint32_t code = 0; code < 27; ++code) EXPECT_EQ(Tandrel::BlendModeToTransferMode(code), table[code]) << code;
  for (const uint32_t code : {27u, 28u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    EXPECT_EQ(Tandrel::BlendModeToTransferMode(code), 2) << code;
}

TEST(OpacityRules, KeysInsideATransitionLieBetweenItsOwnKeys) {
  EXPECT_DOUBLE_EQ(Tandrel::OpacityInsideTransition(80.0, 5.0, 0.0, 10.0, 0.0, 1.0), 40.0);
  EXPECT_DOUBLE_EQ(Tandrel::OpacityInsideTransition(80.0, 5.0, 0.0, 10.0, 1.0, 0.0), 40.0);
  EXPECT_DOUBLE_EQ(Tandrel::OpacityInsideTransition(100.0, 2.5, 0.0, 10.0, 0.0, 0.5), 12.5);
  EXPECT_DOUBLE_EQ(Tandrel::OpacityInsideTransition(100.0, 3.0, 4.0, 4.0, 0.2, 1.0), 20.0);  // no span
}

// ---------------------------------------------------------------- keyframe transfer

TEST_F(ClipComponents, KeyTimesFollowTheClipsInPointSpeedAndDirection) {
  // Keys at 2 s and 4 s of media time; in point 1 s at speed 2, start 10 s: 10 s and 11 s.
  const std::string opacity =
      "<component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"100\" timeVarying=\"true\">"
      "<key time=\"2s\" value=\"0\"/><key time=\"4s\" value=\"100\"/></param></component>";
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"10s\" end=\"20s\" in=\"1s\" out=\"6s\" speed=\"2\">" + opacity +
                   "</clip>"),
                0);
  ExpectKeys(Keys(LayerAt(0), KVGP_LayerStream_OPACITY), {{10.0, 0.0, 1, 1}, {11.0, 100.0, 1, 1}});
}

TEST_F(ClipComponents, AReversedClipKeepsItsAnimationsDirection) {
  // Reversed, end 20 s: the key at 2 s lands at 20 s and the one at 4 s at 19 s;
  // each host key takes the value of its own source key.
  const std::string opacity =
      "<component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"100\" timeVarying=\"true\">"
      "<key time=\"2s\" value=\"0\"/><key time=\"4s\" value=\"100\" interp=\"hold\"/></param></component>";
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"10s\" end=\"20s\" in=\"1s\" out=\"6s\" speed=\"2\" reverse=\"true\">" +
                   opacity + "</clip>"),
            0);
  ExpectKeys(Keys(LayerAt(0), KVGP_LayerStream_OPACITY),
             {{19.0, 100.0, KVGP_Interp_LINEAR, KVGP_Interp_HOLD}, {20.0, 0.0, KVGP_Interp_LINEAR, KVGP_Interp_LINEAR}});
}

TEST_F(ClipComponents, TwoKeysInOneFrameMakeOneKeyWithoutShiftingTheOthers) {
  // 25 fps: 1.00 s and 1.01 s fall in frame 25 (the later key's value stays), 2 s is frame 50.
  const std::string opacity =
      "<component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"100\" timeVarying=\"true\">"
      "<key time=\"1s\" value=\"10\"/><key time=\"1.01s\" value=\"20\"/><key time=\"2s\" value=\"30\"/>"
      "<key time=\"3s\" value=\"40\" interp=\"bezier\" easeIn=\"5,0.5\"/></param></component>";
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\">" + opacity + "</clip>"), 0);
  const Layer& l = LayerAt(0);
  ExpectKeys(Keys(l, KVGP_LayerStream_OPACITY),
             {{1.0, 20.0, 1, 1}, {2.0, 30.0, 1, 1}, {3.0, 40.0, KVGP_Interp_BEZIER, KVGP_Interp_BEZIER}});
  EXPECT_DOUBLE_EQ(l.streams.at(KVGP_LayerStream_OPACITY).keyframes[2].easeIn[0].speed, 5.0);
  EXPECT_DOUBLE_EQ(l.streams.at(KVGP_LayerStream_OPACITY).keyframes[2].easeIn[0].influence, 0.5);
}

TEST_F(ClipComponents, KeysOntoAStreamThatHasKeysAlreadyKeepTheirOwnValues) {
  // Two opacity components of one clip: the later one (converted first) keys
  // 1 s and 3 s, the earlier one 2 s and 3 s, its key at 3 s replacing the other's.
  auto opacity = [](const char* keys) {
    return std::string("<component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"100\" "
                       "timeVarying=\"true\">") + keys + "</param></component>";
  };
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\">" +
                   opacity("<key time=\"2s\" value=\"20\"/><key time=\"3s\" value=\"30\"/>") +
                   opacity("<key time=\"1s\" value=\"10\"/><key time=\"3s\" value=\"99\"/>") + "</clip>"),
            0);
  ExpectKeys(Keys(LayerAt(0), KVGP_LayerStream_OPACITY), {{1.0, 10.0, 1, 1}, {2.0, 20.0, 1, 1}, {3.0, 30.0, 1, 1}});
}

TEST_F(ClipComponents, ATimeVaryingParameterWithoutKeysIsWrittenAsAConstant) {
  ASSERT_EQ(Import(kClip + "><component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"40\" "
                           "timeVarying=\"true\"/></component></clip>"),
            0);
  const Stream& s = LayerAt(0).streams.at(KVGP_LayerStream_OPACITY);
  EXPECT_TRUE(s.keyframes.empty());
  EXPECT_DOUBLE_EQ(s.value.v[0], 40.0);
}

// ---------------------------------------------------------------- generic effects

TEST_F(ClipComponents, AHostEffectComesBackWithItsParametersKeysAndSwitch) {
  // "NVLR Tint": 1 map black to (colour), 2 map white to (colour), 3 amount (float).
  ASSERT_EQ(Import(kClip + "><component match=\"KV.NVLR Tint\" disabled=\"true\">"
                           "<param type=\"color\" value=\"#FF0033\"/><param type=\"color\" value=\"#FFFFFF\"/>"
                           "<param type=\"float\" value=\"0\" timeVarying=\"true\"><key time=\"1s\" value=\"0\"/>"
                           "<key time=\"3s\" value=\"75\" interp=\"hold\"/></param></component></clip>"),
            0);
  const Layer& l = LayerAt(0);
  ASSERT_EQ(l.effects.size(), 1u);
  const EffectInstance& e = l.effects[0];
  EXPECT_EQ(FindInstalledEffectByKey(e.key)->matchName, "NVLR Tint");
  EXPECT_EQ(e.flags & 1, 0);  // switched off, its parameters set
  EXPECT_DOUBLE_EQ(e.params[1].value.v[1], 1.0);
  EXPECT_DOUBLE_EQ(e.params[1].value.v[2], 0.0);
  EXPECT_DOUBLE_EQ(e.params[1].value.v[3], 0.2);
  ExpectKeys(Keys(l, e.params[3]), {{10.0, 0.0, 1, 1}, {12.0, 75.0, KVGP_Interp_LINEAR, KVGP_Interp_HOLD}});
}

TEST_F(ClipComponents, SourceParameterKGoesToHostParameterKPlusOneAndUnknownKindsAreSkipped) {
  // "NVLR Echo": 1 echo time, 2 number of echoes, 3 starting intensity, 4 decay,
  // 5 echo operator. Kind 10 has no transfer; parameters beyond the effect's are skipped.
  ASSERT_EQ(Import(kClip + "><component match=\"KV.NVLR Echo\"><param type=\"float\" value=\"0.5\"/>"
                           "<param type=\"int32\" kind=\"10\" value=\"9\"/><param type=\"float\" value=\"0.25\"/>"
                           "<param type=\"float\" value=\"0.5\"/><param type=\"int32\" kind=\"7\" value=\"2\"/>"
                           "<param type=\"float\" value=\"7\"/><param type=\"float\" value=\"8\"/>"
                           "</component></clip>"),
            0);
  const EffectInstance& e = LayerAt(0).effects.at(0);
  EXPECT_DOUBLE_EQ(e.params[1].value.v[0], 0.5);
  EXPECT_DOUBLE_EQ(e.params[2].value.v[0], 1.0);  // the effect's default
  EXPECT_DOUBLE_EQ(e.params[3].value.v[0], 0.25);
  EXPECT_DOUBLE_EQ(e.params[5].value.v[0], 3.0);  // a popup choice counts from 1
  EXPECT_EQ(e.params.size(), 6u);
}

TEST_F(ClipComponents, OnlyAnInstalledHostEffectNamedFromTheStartIsApplied) {
  // Also a host effect's name on an audio component: only video components carry host effects.
  const char* components[] = {"match=\"xKV.NVLR Tint\"", "match=\"KV.NVLR Nothing Like It\"",
                              "match=\"KV.nvlr tint\"", "match=\"NVLR Tint\"", "match=\"KV.NVLR Tint\" media=\"audio\""};
  for (const char* component : components) {
    SCOPED_TRACE(component);
    SetUp();
    ASSERT_EQ(Import(kClip + "><component " + component + "><param type=\"float\" value=\"1\"/></component></clip>"), 0);
    EXPECT_TRUE(LayerAt(0).effects.empty());
  }
}

TEST_F(ClipComponents, ArbitraryDataIsCopiedOnlyWhenTheDebugFlagAllowsIt) {
  static const int32_t key = [] {
    InstalledEffect e;
    e.matchName = "Test Data Effect";
    e.name = "Data";
    EffectParamInfo input;
    input.paramType = kParamLayer;
    input.stream.type = StreamType::kLayerID;
    input.stream.canVary = false;
    EffectParamInfo data;
    data.paramType = kParamArbitrary;
    data.stream.kind = 1;
    data.stream.name = "Data";
    data.stream.type = StreamType::kArbitrary;
    e.params = {input, data};
    return AddInstalledEffect(e);
  }();
  const std::string clip = kClip + "><component match=\"KV.Test Data Effect\">"
                                   "<param type=\"binary\" kind=\"9\" value=\"0102ff\"/></component></clip>";
  ASSERT_EQ(Import(clip), 0);
  EXPECT_EQ(LayerAt(0).effects.at(0).key, key);
  EXPECT_TRUE(LayerAt(0).effects.at(0).params[1].value.Bytes().empty());

  SetUp();
  qelcore::DebugDatabase::SetFlag("AllowArbDataInEfectImporter", true);
  ASSERT_EQ(Import(clip), 0);
  EXPECT_EQ(LayerAt(0).effects.at(0).params[1].value.Bytes(), (std::vector<uint8_t>{1, 2, 0xff}));
  EXPECT_EQ(LiveDataHandles(), 0u);  // the module's handle went back to the host
}

TEST_F(ClipComponents, AParameterTheHostRefusesEndsTheImportWithError6) {
  host().FailProcedure("Stream.SetStreamValue", 5);
  EXPECT_EQ(Import(kClip + "><component match=\"KV.NVLR Tint\"><param type=\"color\" value=\"#FF0033\"/>"
                           "</component></clip>"),
            kErrorEffectParameter);
}

// ---------------------------------------------------------------- opacity, blend modes, transitions

TEST_F(ClipComponents, ABezierKeyIsTemporalContinuousWhenItsModeIsContinuousOrAuto) {
  struct Row {
    const char* interp;
    int temporalMode;
    bool continuous;
  };
  const Row rows[] = {{"bezier", 0, false}, {"bezier", 2, true}, {"bezier", 4, true}, {"bezier", 6, true},
                      {"bezier", 1, false}, {"linear", 2, false}, {"linear", 4, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.interp) + " " + std::to_string(r.temporalMode));
    SetUp();
    ASSERT_EQ(Import(kClip + "><component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"60\" timeVarying=\"true\">"
                             "<key time=\"1s\" value=\"20\" interp=\"" + r.interp + "\" temporalMode=\"" +
                     std::to_string(r.temporalMode) + "\"/><key time=\"2s\" value=\"80\"/></param></component></clip>"),
              0);
    const Stream& opacity = LayerAt(0).streams.at(KVGP_LayerStream_OPACITY);
    ASSERT_EQ(opacity.keyframes.size(), 2u);
    EXPECT_EQ((opacity.keyframes[0].flags & KVGP_KeyframeFlag_TEMPORAL_CONTINUOUS) != 0, r.continuous);
  }
}

TEST_F(ClipComponents, OpacityAndBlendModeWithoutTransitions) {
  ASSERT_EQ(Import(kClip + "><component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"60\"/>"
                           "<param type=\"int32\" value=\"6\"/></component></clip>"),
            0);
  const Layer& l = LayerAt(0);
  EXPECT_DOUBLE_EQ(l.streams.at(KVGP_LayerStream_OPACITY).value.v[0], 60.0);
  EXPECT_EQ(l.transferMode.mode, 3);
  EXPECT_EQ(l.transferMode.flags, 0);
  EXPECT_EQ(l.transferMode.track_matte, 0);
}

// Clips of 4 s at 25 fps with cross dissolves of 1 s at their ends: the keys
// the opacity stream gets, in composition time (the layer of the second clip
// of each track is the top one).
TEST_F(ClipComponents, CrossDissolvesBecomeOpacityKeys) {
  struct Row {
    const char* what;
    std::string items;
    std::size_t layer;
    std::vector<Key> keys;
  };
  const std::string dissolve = "<transition match=\"NVLR Cross Dissolve\" name=\"Cross Dissolve\" ";
  const std::string opacity80 = "<component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"80\"/></component>";
  const Row rows[] = {
      {"a head dissolve from 0 to 1 without an opacity component: nothing after the fade",
       dissolve + "start=\"2s\" end=\"3s\"/><clip masterclip=\"c\" start=\"2s\" end=\"6s\" in=\"2s\" out=\"6s\"/>", 0,
       {{2.0, 0.0, 1, 1}, {3.0, 100.0, 1, 1}}},
      {"a head dissolve to one half comes back to the clip's opacity one frame later",
       dissolve + "start=\"2s\" end=\"3s\" endFraction=\"0.5\"/>"
                  "<clip masterclip=\"c\" start=\"2s\" end=\"6s\" in=\"2s\" out=\"6s\"/>",
       0, {{2.0, 0.0, 1, 1}, {3.0, 50.0, 1, 1}, {3.04, 100.0, 1, 1}}},
      {"a tail dissolve on a clip at 80",
       "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\">" + opacity80 + "</clip>" + dissolve +
           "start=\"3s\" end=\"4s\"/>",
       0, {{3.0, 80.0, 1, 1}, {4.0, 0.0, 1, 1}}},
      {"a dissolve shared by two clips is the earlier clip's tail only",
       "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"5s\"/>" + dissolve +
           "start=\"3.6s\" end=\"4.4s\"/><clip masterclip=\"c\" start=\"4s\" end=\"8s\" in=\"4s\" out=\"8s\"/>",
       0, {{3.6, 100.0, 1, 1}, {4.4, 0.0, 1, 1}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    ASSERT_EQ(Import(r.items), 0);
    ExpectKeys(Keys(LayerAt(r.layer), KVGP_LayerStream_OPACITY), r.keys);
  }
  // The later clip of the shared dissolve keeps its opacity unkeyed.
  EXPECT_TRUE(LayerAt(1).streams.at(KVGP_LayerStream_OPACITY).keyframes.empty());
}

TEST_F(ClipComponents, ADissolveIsConvertedOnceOnTheClipThatOwnsIt) {
  // Clip A 0..4 s (its media reaches on), a dissolve and clip B 4..8 s: where
  // the dissolve lies around the cut decides the owner. A dissolve that ends
  // or starts at the cut, or spans it, is A's tail: A's layer runs on to the
  // dissolve's end and fades out over B, which keeps its opacity. One that
  // follows no clip is B's head.
  struct Row {
    const char* what;
    const char* dissolve;
    bool withA;
    std::vector<Key> a, b;
    double aEnd;  // where A's layer ends on the composition
  };
  const Row rows[] = {
      {"starting at the cut", "start=\"4s\" end=\"5s\"", true, {{4.0, 100.0, 1, 1}, {5.0, 0.0, 1, 1}}, {}, 5.0},
      {"across the cut", "start=\"3.6s\" end=\"4.4s\"", true, {{3.6, 100.0, 1, 1}, {4.4, 0.0, 1, 1}}, {}, 4.4},
      {"ending at the cut", "start=\"3s\" end=\"4s\"", true, {{3.0, 100.0, 1, 1}, {4.0, 0.0, 1, 1}}, {}, 4.0},
      {"after no clip", "start=\"4s\" end=\"5s\"", false, {}, {{4.0, 0.0, 1, 1}, {5.0, 100.0, 1, 1}}, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    const std::string a = r.withA ? "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\"/>" : "";
    ASSERT_EQ(Import(a + "<transition match=\"NVLR Cross Dissolve\" name=\"D\" " + r.dissolve +
                     "/><clip masterclip=\"c\" start=\"4s\" end=\"8s\" in=\"4s\" out=\"8s\"/>"),
              0);
    const Layer& b = LayerAt(r.withA ? 1 : 0);
    ExpectKeys(Keys(b, KVGP_LayerStream_OPACITY), r.b);
    if (!r.withA) continue;
    const Layer& la = LayerAt(0);
    ExpectKeys(Keys(la, KVGP_LayerStream_OPACITY), r.a);
    EXPECT_NEAR(Seconds(*LayerToCompTime(la, la.inPoint)) + Seconds(la.duration), r.aEnd, 1e-9);
  }
}

// A has a dissolve of its own ending at the cut; a second one starting at the
// cut is then B's head, not A's tail: B fades in with it and A keeps its own.
TEST_F(ClipComponents, ADissolveAtTheCutAfterTheEarlierClipsOwnTailIsTheLaterClipsHead) {
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\"/>"
                   "<transition match=\"NVLR Cross Dissolve\" name=\"D\" start=\"3s\" end=\"4s\"/>"
                   "<transition match=\"NVLR Cross Dissolve\" name=\"E\" start=\"4s\" end=\"5s\"/>"
                   "<clip masterclip=\"c\" start=\"4s\" end=\"8s\" in=\"4s\" out=\"8s\"/>"),
            0);
  ExpectKeys(Keys(LayerAt(0), KVGP_LayerStream_OPACITY), {{3.0, 100.0, 1, 1}, {4.0, 0.0, 1, 1}});
  ExpectKeys(Keys(LayerAt(1), KVGP_LayerStream_OPACITY), {{4.0, 0.0, 1, 1}, {5.0, 100.0, 1, 1}});
}

TEST_F(ClipComponents, ADisabledOpacityComponentKeepsFullOpacityAndTheBlendModeAlone) {
  ASSERT_EQ(Import("<transition match=\"NVLR Cross Dissolve\" name=\"D\" start=\"2s\" end=\"3s\"/>"
                   "<clip masterclip=\"c\" start=\"2s\" end=\"6s\" in=\"2s\" out=\"6s\">"
                   "<component match=\"KV.NVLR Opacity\" disabled=\"true\"><param type=\"float\" value=\"30\"/>"
                   "<param type=\"int32\" value=\"6\"/></component></clip>"),
            0);
  ExpectKeys(Keys(LayerAt(0), KVGP_LayerStream_OPACITY), {{2.0, 0.0, 1, 1}, {3.0, 100.0, 1, 1}});
  EXPECT_EQ(LayerAt(0).transferMode.mode, 2);  // the host's normal mode, as a new layer has it
}

TEST_F(ClipComponents, SourceOpacityKeysMeetTheDissolvesKeys) {
  // A clip from 2 s at in point 2 s (source time = sequence time) with a head
  // dissolve over 2..3 s and keys at 2 s (on the bound: the dissolve's key
  // stands), 2.01 s (inside, but in the bound's frame: the dissolve's key
  // stands), 2.4 s (inside: between the dissolve's keys), 4 s and 5 s (after:
  // their own values).
  ASSERT_EQ(Import("<transition match=\"NVLR Cross Dissolve\" name=\"D\" start=\"2s\" end=\"3s\"/>"
                   "<clip masterclip=\"c\" start=\"2s\" end=\"6s\" in=\"2s\" out=\"6s\">"
                   "<component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"100\" timeVarying=\"true\">"
                   "<key time=\"2s\" value=\"40\"/><key time=\"2.01s\" value=\"40\"/><key time=\"2.4s\" value=\"40\"/><key time=\"4s\" value=\"40\"/>"
                   "<key time=\"5s\" value=\"90\"/></param></component></clip>"),
            0);
  ExpectKeys(Keys(LayerAt(0), KVGP_LayerStream_OPACITY),
             {{2.0, 0.0, 1, 1}, {2.4, 16.0, 1, 1}, {3.0, 40.0, 1, 1}, {4.0, 40.0, 1, 1}, {5.0, 90.0, 1, 1}});
}

TEST_F(ClipComponents, OfTwoSourceOpacityKeysInOneFrameTheLaterWins) {
  // Keys at 4 s and 4.01 s (one 25 fps frame) on a clip whose source time is
  // its sequence time: the later value stands, with a dissolve elsewhere on
  // the clip as without one; a dissolve's own key in the frame keeps its value.
  const std::string keys = "<component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"100\" timeVarying=\"true\">"
                           "<key time=\"2s\" value=\"50\"/><key time=\"2.01s\" value=\"70\"/>"
                           "<key time=\"4s\" value=\"20\"/><key time=\"4.01s\" value=\"30\"/></param></component>";
  const std::string clip = "<clip masterclip=\"c\" start=\"2s\" end=\"6s\" in=\"2s\" out=\"6s\">" + keys + "</clip>";
  for (const bool dissolve : {false, true}) {
    SCOPED_TRACE(dissolve ? "beside a dissolve" : "without a dissolve");
    SetUp();
    ASSERT_EQ(Import((dissolve ? "<transition match=\"NVLR Cross Dissolve\" name=\"D\" start=\"2s\" end=\"3s\"/>" : "") +
                     clip),
              0);
    const std::vector<Key> keys = Keys(LayerAt(0), KVGP_LayerStream_OPACITY);
    const auto at4 = std::find_if(keys.begin(), keys.end(), [](const Key& k) { return std::abs(k.time - 4.0) < 1e-9; });
    ASSERT_NE(at4, keys.end()) << Text(keys);
    EXPECT_DOUBLE_EQ(at4->value, 30.0) << Text(keys);
    if (dissolve) {
      ASSERT_FALSE(keys.empty());
      EXPECT_DOUBLE_EQ(keys.front().time, 2.0);
      EXPECT_DOUBLE_EQ(keys.front().value, 0.0) << "the dissolve's key at its start stands";
    }
  }
}

TEST_F(ClipComponents, AReversedClipsDissolvesKeepTheirPlaceOnTheSequence) {
  // A reversed clip from 10 s to 20 s (in 0, speed 1) with a head dissolve over
  // 10..11 s. The dissolve's source times are counted in the clip's own
  // direction (9..10 s of its source), so an opacity key at source 9.6 s lies
  // inside it and lands at 10.4 s, between the dissolve's own keys. The
  // fractions are the sequence's, on a reversed clip too: the clip fades in,
  // from 0 at the head's start to its own opacity at the head's end, and stays.
  ASSERT_EQ(Import("<transition match=\"NVLR Cross Dissolve\" name=\"D\" start=\"10s\" end=\"11s\"/>"
                   "<clip masterclip=\"c\" start=\"10s\" end=\"20s\" in=\"0s\" out=\"10s\" reverse=\"true\">"
                   "<component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"100\" timeVarying=\"true\">"
                   "<key time=\"9.6s\" value=\"60\"/><key time=\"5s\" value=\"60\"/></param></component></clip>"),
            0);
  ExpectKeys(Keys(LayerAt(0), KVGP_LayerStream_OPACITY),
             {{10.0, 0.0, 1, 1}, {10.4, 24.0, 1, 1}, {11.0, 60.0, 1, 1}, {15.0, 60.0, 1, 1}});
  // A tail dissolve over 19..20 s fades it out.
  SetUp();
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"10s\" end=\"20s\" in=\"0s\" out=\"10s\" reverse=\"true\"/>"
                   "<transition match=\"NVLR Cross Dissolve\" name=\"D\" start=\"19s\" end=\"20s\"/>"),
            0);
  ExpectKeys(Keys(LayerAt(0), KVGP_LayerStream_OPACITY), {{19.0, 100.0, 1, 1}, {20.0, 0.0, 1, 1}});
}

TEST_F(ClipComponents, ATransitionOfAnotherKindBecomesASolidOverItsSpan) {
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\"/>"
                   "<transition match=\"NVLR Dip To Black\" name=\"Dip\" start=\"3s\" end=\"4.6s\"/>"),
            0);
  const Layer& solid = LayerAt(1);
  EXPECT_EQ(solid.name, u"Dip");
  EXPECT_DOUBLE_EQ(Seconds(solid.inPoint), 3.0);
  EXPECT_DOUBLE_EQ(Seconds(solid.duration), 1.6);
  EXPECT_EQ(solid.flags & KVGP_LayerFlag_AUDIO_ACTIVE, 0);
  EXPECT_NE(solid.flags & KVGP_LayerFlag_VIDEO_ACTIVE, 0);

  // One that starts with a clip lies below it: on top it would hide the clip's first second.
  SetUp();
  ASSERT_EQ(Import("<transition match=\"NVLR Wipe\" name=\"Wipe\" start=\"0s\" end=\"1s\"/>"
                   "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\"/>"),
            0);
  EXPECT_EQ(LayerAt(0).name, u"m.mov");
  EXPECT_EQ(LayerAt(1).name, u"Wipe");
}

// ---------------------------------------------------------------- motion

std::string Motion(const std::string& scale, const std::string& width, bool uniform,
                   const std::string& position = "<param type=\"point\" value=\"0.5,0.5\"/>") {
  return "<component match=\"KV.NVLR Motion\">" + position + scale + width +
         "<param type=\"bool\" value=\"" + (uniform ? "true" : "false") +
         "\"/><param type=\"float\" value=\"30\"/><param type=\"point\" value=\"0.5,0.5\"/></component>";
}

TEST_F(ClipComponents, ScaleAndScaleWidthMergeIntoTheHostsScale) {
  const std::string s50 = "<param type=\"float\" value=\"50\"/>", w80 = "<param type=\"float\" value=\"80\"/>";
  const std::string wKeyed = "<param type=\"float\" value=\"80\" timeVarying=\"true\"><key time=\"0s\" value=\"80\"/>"
                             "<key time=\"1s\" value=\"90\"/></param>";
  struct Row {
    const char* what;
    std::string motion;
    double x, y;
  };
  const Row rows[] = {
      {"constants, uniform off", Motion(s50, w80, false), 80.0, 50.0},
      {"constants, uniform on", Motion(s50, w80, true), 50.0, 50.0},
      {"only the width keyed, uniform on: the constant scale stays", Motion(s50, wKeyed, true), 50.0, 50.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\">" + r.motion + "</clip>"), 0);
    const Stream& scale = LayerAt(0).streams.at(KVGP_LayerStream_SCALE);
    EXPECT_TRUE(scale.keyframes.empty());
    EXPECT_DOUBLE_EQ(scale.value.v[0], r.x);
    EXPECT_DOUBLE_EQ(scale.value.v[1], r.y);
    EXPECT_DOUBLE_EQ(LayerAt(0).streams.at(KVGP_LayerStream_ROTATION).value.v[0], 30.0);
  }
}

TEST_F(ClipComponents, KeyedScaleAndWidthMeetOnTheFrameGrid) {
  // Scale keyed at frames 0 and 10, width at frames 5 and 10: three keys; the
  // key at 10 takes the scale key's timing and the width there.
  const std::string s = "<param type=\"float\" value=\"100\" timeVarying=\"true\"><key time=\"0s\" value=\"100\"/>"
                        "<key time=\"0.4s\" value=\"200\" interp=\"hold\"/></param>";
  const std::string w = "<param type=\"float\" value=\"100\" timeVarying=\"true\"><key time=\"0.2s\" value=\"50\"/>"
                        "<key time=\"0.4s\" value=\"70\" interp=\"bezier\"/></param>";
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\">" + Motion(s, w, false) +
                   "</clip>"),
            0);
  const Layer& l = LayerAt(0);
  ExpectKeys(Keys(l, KVGP_LayerStream_SCALE, 1), {{0.0, 100.0, 1, 1}, {0.2, 150.0, 1, 1}, {0.4, 200.0, 1, 3}});
  ExpectKeys(Keys(l, KVGP_LayerStream_SCALE, 0), {{0.0, 50.0, 0, 0}, {0.2, 50.0, 0, 0}, {0.4, 70.0, 0, 0}});
}

TEST_F(ClipComponents, AnchorPointsFollowTheSourcePositionsTheSequenceAndPathsTheirTangents) {
  // A 1280x720 sequence over a 1920x1080 source: the anchor (0.5, 0.5) is the
  // source's centre, the position a fraction of the sequence's frame; a bezier
  // path's tangents are scaled by the frame too.
  const std::string position =
      "<param type=\"point\" value=\"0.5,0.5\" timeVarying=\"true\">"
      "<key time=\"0s\" value=\"0.25,0.5\" interp=\"bezier\" spatialInterp=\"5\" spatialMode=\"4\" "
      "tangentOut=\"0.1,0\"/><key time=\"2s\" value=\"0.75,0.5\" spatialInterp=\"5\" tangentIn=\"-0.1,0.05\"/></param>";
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\">" +
                       Motion("<param type=\"float\" value=\"100\"/>", "<param type=\"float\" value=\"100\"/>", true,
                              position) +
                       "</clip>",
                   "0 0 1280 720"),
            0);
  const Layer& l = LayerAt(0);
  EXPECT_DOUBLE_EQ(l.streams.at(KVGP_LayerStream_ANCHORPOINT).value.v[0], 960.0);
  EXPECT_DOUBLE_EQ(l.streams.at(KVGP_LayerStream_ANCHORPOINT).value.v[1], 540.0);
  const Stream& p = l.streams.at(KVGP_LayerStream_POSITION);
  ASSERT_EQ(p.keyframes.size(), 2u);
  EXPECT_DOUBLE_EQ(p.keyframes[0].value.v[0], 320.0);
  EXPECT_DOUBLE_EQ(p.keyframes[1].value.v[0], 960.0);
  EXPECT_DOUBLE_EQ(p.keyframes[0].tangentOut[0], 128.0);
  EXPECT_DOUBLE_EQ(p.keyframes[1].tangentIn[0], -128.0);
  EXPECT_DOUBLE_EQ(p.keyframes[1].tangentIn[1], 36.0);
  EXPECT_EQ(p.keyframes[0].flags, KVGP_KeyframeFlag_SPATIAL_AUTOBEZIER);
  EXPECT_EQ(p.keyframes[1].flags, 0);
}

TEST_F(ClipComponents, AMotionComponentThatIsDisabledOrShortLeavesTheTransformAlone) {
  for (const std::string& motion :
       {std::string("<component match=\"KV.NVLR Motion\" disabled=\"true\"><param type=\"point\" value=\"0,0\"/>"
                    "<param type=\"float\" value=\"10\"/><param type=\"float\" value=\"10\"/>"
                    "<param type=\"bool\" value=\"true\"/><param type=\"float\" value=\"10\"/>"
                    "<param type=\"point\" value=\"0,0\"/></component>"),
        std::string("<component match=\"KV.NVLR Motion\"><param type=\"point\" value=\"0,0\"/>"
                    "<param type=\"float\" value=\"10\"/></component>")}) {
    SetUp();
    ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\">" + motion + "</clip>"), 0);
    EXPECT_DOUBLE_EQ(LayerAt(0).streams.at(KVGP_LayerStream_SCALE).value.v[0], 100.0);
    EXPECT_DOUBLE_EQ(LayerAt(0).streams.at(KVGP_LayerStream_POSITION).value.v[0], 960.0);
  }
}

TEST_F(ClipComponents, ClipMarkersLaterThanThreeHoursAreLeftOut) {
  // At 25 fps: a marker at exactly 10800 s is kept, one a frame later is not.
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\">"
                   "<marker start=\"10799.96s\" name=\"a\"/><marker start=\"10800s\" name=\"b\"/>"
                   "<marker start=\"10800.04s\" name=\"c\"/></clip>"),
            0);
  const Stream& markers = LayerAt(0).streams.at(KVGP_LayerStream_MARKER);
  ASSERT_EQ(markers.keyframes.size(), 2u);
  EXPECT_DOUBLE_EQ(Seconds(markers.keyframes[1].time), 10800.0);
}

// ---------------------------------------------------------------- time remapping and frame hold

TEST_F(ClipComponents, TimeRemappingKeysReplaceTheKeysTheHostStartsWith) {
  // The first source key after the layer's start: the host's own first and last keys go, by time.
  ASSERT_EQ(Import("<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\"><remap value=\"0\">"
                   "<key time=\"0.6s\" value=\"3\"/><key time=\"1s\" value=\"2\" interp=\"bezier\"/>"
                   "<key time=\"3s\" value=\"7\" interp=\"hold\"/></remap></clip>"),
            0);
  const Layer& l = LayerAt(0);
  std::vector<Key> keys;
  for (const Keyframe& k : l.streams.at(KVGP_LayerStream_TIME_REMAP).keyframes)
    keys.push_back({Seconds(k.time), k.value.v[0], k.inInterpolation, k.outInterpolation});
  ExpectKeys(keys, {{0.6, 3.0, 1, 1}, {1.0, 2.0, 1, 1}, {3.0, 7.0, 1, 1}});
}

TEST_F(ClipComponents, AConstantTimeRemappingHoldsItsSourceTime) {
  struct Row {
    const char* what;
    std::string clip;
    std::vector<double> values;  // of the keys left, empty for none
  };
  const std::string clip = "<clip masterclip=\"c\" start=\"4s\" end=\"5s\" in=\"0s\" out=\"1s\"";
  const Row rows[] = {
      {"as the attribute", clip + " remap=\"6.5\"/>", {6.5}},
      {"as an element without keys", clip + "><remap value=\"3\"/></clip>", {3.0}},
      {"as an element with keys that is not time-varying: its value",
       clip + "><remap value=\"2\" timeVarying=\"false\"><key time=\"0s\" value=\"5\"/><key time=\"1s\" value=\"6\"/></remap></clip>",
       {2.0}},
      {"switched off", clip + "><remap value=\"3\" inactive=\"true\"/></clip>", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    ASSERT_EQ(Import(r.clip), 0);
    const Stream& remap = LayerAt(0).streams.at(KVGP_LayerStream_TIME_REMAP);
    ASSERT_EQ(remap.keyframes.size(), r.values.size());
    if (r.values.empty()) continue;
    EXPECT_DOUBLE_EQ(Seconds(remap.keyframes[0].time), 0.0);
    EXPECT_DOUBLE_EQ(remap.keyframes[0].value.v[0], r.values[0]);
  }
}

TEST_F(ClipComponents, AFrameHoldShowsOneSourceFrame) {
  struct Row {
    const char* what;
    std::string clip;
    double value;
  };
  const Row rows[] = {
      {"held on its in point", "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"2s\" out=\"6s\" hold=\"1\"/>", 2.0},
      {"held on its in point at half speed",
       "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"4s\" out=\"12s\" speed=\"0.5\" hold=\"1\"/>", 2.0},
      {"held on its out point", "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"2s\" out=\"6s\" hold=\"2\"/>", 6.0},
      {"held on its out point at half speed",
       "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"4s\" out=\"12s\" speed=\"0.5\" hold=\"2\"/>", 6.0},
      {"held on its marker named 0",
       "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"2s\" out=\"6s\" hold=\"3\"><marker start=\"1s\" name=\"1\"/>"
       "<marker start=\"3.6s\" name=\"0\"/></clip>",
       3.6},
      {"held while remapped: the hold wins",
       "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"2s\" out=\"6s\" hold=\"1\"><remap value=\"0\">"
       "<key time=\"0s\" value=\"5\"/><key time=\"1s\" value=\"6\"/></remap></clip>",
       2.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    ASSERT_EQ(Import(r.clip), 0);
    const Stream& remap = LayerAt(0).streams.at(KVGP_LayerStream_TIME_REMAP);
    ASSERT_EQ(remap.keyframes.size(), 1u);
    EXPECT_DOUBLE_EQ(Seconds(remap.keyframes[0].time), 0.0);
    EXPECT_DOUBLE_EQ(remap.keyframes[0].value.v[0], r.value);
    EXPECT_EQ(remap.keyframes[0].inInterpolation, KVGP_Interp_LINEAR);
  }
  // A hold mode the importer does not know, or a marker hold without the marker, holds nothing.
  for (const char* clip : {"<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"2s\" out=\"6s\" hold=\"7\"/>",
                           "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"2s\" out=\"6s\" hold=\"3\"/>"}) {
    SetUp();
    ASSERT_EQ(Import(clip), 0);
    EXPECT_TRUE(LayerAt(0).streams.at(KVGP_LayerStream_TIME_REMAP).keyframes.empty());
  }
}

}  // namespace
