// Host projects read from JSON: the short hand-written form with defaults,
// and texts that break the format, which leave the open project as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"

namespace {

using namespace kvhost::model;

// Checks the JSON project reader from both sides: texts it must accept, with the defaults it fills
// in, and texts it must refuse without disturbing the open project. Each test starts from a reset
// host, loads a text or file and looks at the result through Current(), the project the host has
// open. Accepted texts are mostly also saved and loaded again, so a value that reads well but is
// written differently shows up. Because the open project is shared state, a test takes what it
// needs from one load before it starts the next.
class JsonProjectTest : public ::testing::Test {
protected:
  void SetUp() override { kvhost::Host::Get().Reset(); }
};

// Shared by the tests of defaults, of refused texts and of the outline, so an edit here reaches
// all three. It leaves out on purpose what the reader must supply: the footage's sound and picture
// flags, the kind and streams of layer 8, the next mask id. The "truncated" row cuts it after 300
// characters, so it must stay longer than that.
constexpr const char* kSmall = R"({
  "name": "Small",
  "items": [
    {"id": 1, "type": "folder", "name": "Media", "parent": null},
    {"id": 2, "type": "footage", "name": "tone.wav", "parent": 1,
     "footage": {"kind": "file", "path": "/media/tone.wav"}},
    {"id": 3, "type": "composition", "name": "Edit", "parent": null,
     "width": 1920, "height": 1080, "duration": [10, 1], "frameRate": 25,
     "markers": [{"time": [1, 1], "value": {"comment": "start"}}],
     "layers": [
       {"id": 7, "name": "Title", "kind": "text", "source": null,
        "streams": [{"kind": 4, "value": 50,
                     "keyframes": [{"time": [0, 1], "value": 0}, {"time": [1, 1], "value": 100,
                                    "easeIn": [[0, 0.5]], "interpolation": [2, 2]}]}]},
       {"id": 8, "name": "tone.wav", "source": 2, "offset": [1, 2],
        "effects": [{"matchName": "NVLR Aud Stereo Mixer", "params": [{"index": 1, "value": 80}]}],
        "masks": [{"id": 1, "streams": [{"kind": 400, "value": {"open": false, "vertices": [[0,0,0,0,0,0]]}}]}]}
     ]}
  ]
})";

TEST_F(JsonProjectTest, ReadsTheShortFormWithDefaults) {
  std::string error;
  ASSERT_TRUE(LoadProjectJson(kSmall, &error)) << error;
  const Project& p = *Current();
  EXPECT_EQ(p.name, "Small");
  const Item& tone = *p.FindItem(2);
  EXPECT_EQ(tone.parent, 1);
  // The footage entry gives only a kind and a path, so both flags are worked out by the reader and
  // not read from the text.
  EXPECT_TRUE(tone.main->hasAudio);
  EXPECT_FALSE(tone.main->hasVideo);
  const Comp& edit = *p.FindItem(3)->comp;
  // A frameRate of 25 is kept as the duration of one frame, the fraction 1/25.
  EXPECT_EQ(edit.frameDuration.value, 1);
  EXPECT_EQ(edit.frameDuration.scale, 25u);
  // The vector runs opposite to the text: layers listed as 7, 8 are held as 8, 7.
  ASSERT_EQ(edit.layers.size(), 2u);
  EXPECT_EQ(edit.layers.back(), 7);  // listed first: the top layer
  const Layer& title = *p.FindLayer(7);
  // The stream's own value, 50, is kept beside its keyframes, which hold 0 and 100; neither
  // replaces the other.
  EXPECT_EQ(title.streams.at(4).value.v[0], 50.0);
  // An ease is a pair whose second number is the influence, so [0, 0.5] on the second keyframe
  // gives 0.5.
  EXPECT_EQ(title.streams.at(4).keyframes[1].easeIn[0].influence, 0.5);
  EXPECT_TRUE(title.streams.count(31));  // a text layer has source text
  const Layer& audio = *p.FindLayer(8);
  // Layer 8 lists no streams in the text; which ones it gets follows from its source, which has
  // sound and no picture.
  EXPECT_TRUE(audio.streams.count(5));
  EXPECT_FALSE(audio.streams.count(1));  // no video, no transform
  // The text names only the parameter with index 1, yet it lands at position 1 of the vector: the
  // list is filled for the whole effect, and entries in the text overwrite their own slot.
  EXPECT_EQ(audio.effects[0].params[1].value.v[0], 80.0);
  // The text gives no next mask id, so it becomes one past the largest id read: mask 1 gives 2.
  EXPECT_EQ(audio.nextMaskID, 2);
  EXPECT_EQ(edit.markers.keyframes[0].value.Marker().strings.at(1), u"start");
  // Written out and read again, nothing changes.
  const std::string text = SaveProjectJson(p);
  ASSERT_TRUE(LoadProjectJson(text, &error)) << error;
  EXPECT_EQ(SaveProjectJson(*Current()), text);
}

// The layers' effects switch: a file from before the switch (no key) reads
// with it on, whatever its flags say; only a switch that is off is written,
// and it reads back off; the flags keep their other bits either way.
TEST_F(JsonProjectTest, TheEffectsSwitchOfLayersIsOnUnlessTheFileSaysOff) {
  struct Row {
    const char* what;
    // Spliced in directly after the layer's "kind" member, so a text that isn't empty has to begin
    // with a comma.
    std::string members;
    // Decides two checks: the flag's bit must equal it, and the saved text must hold the
    // "effectsOn" key exactly when it is false.
    bool on;
  };
  // Flags 3 lack the switch's bit and flags 7 have it, yet both read as on, since only "effectsOn"
  // decides. The row with the key before the flags guards the order of members: flags read later
  // must not turn the switch back on.
  const std::vector<Row> rows = {
      {"no flags", "", true},
      {"older flags", R"(, "flags": 3)", true},
      {"flags with the switch's bit", R"(, "flags": 7)", true},
      {"switched off", R"(, "flags": 3, "effectsOn": false)", false},
      {"switched off before the flags", R"(, "effectsOn": false, "flags": 7)", false},
      {"switched on", R"(, "flags": 1, "effectsOn": true)", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string error;
    const std::string text = R"({"name": "p", "items": [{"id": 1, "type": "composition", "name": "c", "parent": null,)"
                             R"( "width": 10, "height": 10, "duration": [1, 1], "frameRate": 30,)"
                             R"( "layers": [{"id": 1, "kind": "shape")" + r.members + "}]}]}";
    ASSERT_TRUE(LoadProjectJson(text, &error)) << error;
    // Copied as a number before the next load, then compared whole, so a lost or added bit other
    // than the switch fails too.
    const int32_t flags = Current()->FindLayer(1)->flags;
    EXPECT_EQ((flags & KVGP_LayerFlag_EFFECTS_ACTIVE) != 0, r.on);
    const std::string saved = SaveProjectJson(*Current());
    EXPECT_EQ(saved.find("\"effectsOn\"") != std::string::npos, !r.on);
    ASSERT_TRUE(LoadProjectJson(saved, &error)) << error;
    EXPECT_EQ(Current()->FindLayer(1)->flags, flags);
  }
}

TEST_F(JsonProjectTest, RefusesTextsThatBreakTheFormatAndKeepsTheOpenProject) {
  // Loaded once, before all the rows, so the same project has to survive every refusal. It also
  // shows that an empty item list is accepted and that the error pointer may be null.
  ASSERT_TRUE(LoadProjectJson(R"({"name": "Kept", "items": []})", nullptr));
  // The brackets balance, so this is well-formed JSON and only its depth can be the reason to
  // refuse it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Row {
    const char* what;
    std::string text;
  };
  // The loop asks only for some error, not a particular one, so each row should break a single
  // rule and be valid otherwise; a second mistake would hide that the intended check no longer
  // works. For example, the keyframes out of order stand at 1/1 and then 1/2, one second before
  // half a second, and the unknown effect differs from a known one only in its letter case.
  const std::vector<Row> rows = {
      {"not JSON", "{items: []}"},
      {"truncated", std::string(kSmall).substr(0, 300)},
      {"nested too deep", deep},
      {"no items", R"({"name": "x"})"},
      {"items not an array", R"({"items": {}})"},
      {"id out of range", R"({"items": [{"id": 99999999999, "type": "folder", "name": "a", "parent": null}]})"},
      {"id as text", R"({"items": [{"id": "1", "type": "folder", "name": "a", "parent": null}]})"},
      {"id twice", R"({"items": [{"id": 1, "type": "folder", "name": "a", "parent": null},
                                 {"id": 1, "type": "folder", "name": "b", "parent": null}]})"},
      {"parent not yet listed", R"({"items": [{"id": 1, "type": "folder", "name": "a", "parent": 2},
                                              {"id": 2, "type": "folder", "name": "b", "parent": null}]})"},
      {"parent not a folder", R"({"items": [{"id": 1, "type": "composition", "name": "c", "parent": null,
                                             "width": 10, "height": 10, "duration": [1, 1], "frameRate": 30},
                                            {"id": 2, "type": "folder", "name": "b", "parent": 1}]})"},
      {"unknown type", R"({"items": [{"id": 1, "type": "bin", "name": "a", "parent": null}]})"},
      {"scale zero", R"({"items": [{"id": 1, "type": "composition", "name": "c", "parent": null,
                                    "width": 10, "height": 10, "duration": [1, 0], "frameRate": 30}]})"},
      {"rate zero", R"({"items": [{"id": 1, "type": "composition", "name": "c", "parent": null,
                                   "width": 10, "height": 10, "duration": [1, 1], "frameRate": 0}]})"},
      {"holds itself", R"({"items": [{"id": 1, "type": "composition", "name": "c", "parent": null,
                                      "width": 10, "height": 10, "duration": [1, 1], "frameRate": 30,
                                      "layers": [{"id": 1, "name": "me", "source": 1}]}]})"},
      {"unknown effect", R"({"items": [{"id": 1, "type": "composition", "name": "c", "parent": null,
                                        "width": 10, "height": 10, "duration": [1, 1], "frameRate": 30,
                                        "layers": [{"id": 1, "name": "l", "kind": "shape",
                                                    "effects": [{"matchName": "nvlr fill"}]}]}]})"},
      {"influence above one", R"({"items": [{"id": 1, "type": "composition", "name": "c", "parent": null,
                                             "width": 10, "height": 10, "duration": [1, 1], "frameRate": 30,
                                             "layers": [{"id": 1, "name": "l", "kind": "shape",
                                                         "streams": [{"kind": 4, "keyframes": [
                                                           {"time": [0, 1], "value": 1, "easeIn": [[0, 1.5]]}]}]}]}]})"},
      {"keyframes out of order", R"({"items": [{"id": 1, "type": "composition", "name": "c", "parent": null,
                                                "width": 10, "height": 10, "duration": [1, 1], "frameRate": 30,
                                                "layers": [{"id": 1, "name": "l", "kind": "shape",
                                                            "streams": [{"kind": 4, "keyframes": [
                                                              {"time": [1, 1], "value": 1}, {"time": [1, 2], "value": 2}]}]}]}]})"},
      {"stream the layer lacks", R"({"items": [{"id": 1, "type": "composition", "name": "c", "parent": null,
                                                "width": 10, "height": 10, "duration": [1, 1], "frameRate": 30,
                                                "layers": [{"id": 1, "name": "l", "kind": "shape",
                                                            "streams": [{"kind": 31, "value": "x"}]}]}]})"},
      {"value of the wrong shape", R"({"items": [{"id": 1, "type": "composition", "name": "c", "parent": null,
                                                  "width": 10, "height": 10, "duration": [1, 1], "frameRate": 30,
                                                  "layers": [{"id": 1, "name": "l", "kind": "shape",
                                                              "streams": [{"kind": 1, "value": [1, 2]}]}]}]})"},
      {"mask the layer lacks", R"({"items": [{"id": 1, "type": "composition", "name": "c", "parent": null,
                                              "width": 10, "height": 10, "duration": [1, 1], "frameRate": 30,
                                              "layers": [{"id": 1, "name": "l", "kind": "shape",
                                                          "effects": [{"matchName": "NVLR Fill", "masks": [3]}]}]}]})"},
  };
  for (const Row& r : rows) {
    std::string error;
    EXPECT_FALSE(LoadProjectJson(r.text, &error)) << r.what;
    EXPECT_FALSE(error.empty()) << r.what;
    // Stops the test here, because the next line reads through the pointer.
    ASSERT_NE(Current(), nullptr) << r.what;
    EXPECT_EQ(Current()->name, "Kept") << r.what;
  }
}

TEST_F(JsonProjectTest, FilesThatCannotBeReadAreReported) {
  std::string error;
  EXPECT_FALSE(LoadProjectFile("/nonexistent/dir/project.json", &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST_F(JsonProjectTest, ArbitraryDataTravelsAsHexAndComesBackTheSame) {
  // A static initialiser runs once per process, so repeating the test doesn't add the effect a
  // second time.
  static const bool installed = [] {
    InstalledEffect e;
    e.matchName = "Test Data Holder";
    EffectParamInfo input, data;
    input.paramType = kParamLayer;
    input.stream.type = StreamType::kLayerID;
    input.stream.canVary = false;
    data.paramType = kParamArbitrary;
    data.stream.kind = 1;
    data.stream.name = "Data";
    data.stream.type = StreamType::kArbitrary;
    // The order sets the indices: the layer input takes 0, so the data parameter is the one the
    // text addresses with "index": 1.
    e.params = {input, data};
    AddInstalledEffect(e);
    return true;
  }();
  ASSERT_TRUE(installed);
  const std::string text = R"({"items": [{"id": 1, "type": "composition", "name": "C", "parent": null,
    "width": 10, "height": 10, "duration": [1, 1], "frameRate": 25,
    "layers": [{"id": 1, "name": "L", "source": null,
      "effects": [{"matchName": "Test Data Holder", "params": [{"index": 1, "value": "00ff7A"}]}]}]}]})";
  std::string error;
  ASSERT_TRUE(LoadProjectJson(text, &error)) << error;
  const Value& v = Current()->FindLayer(1)->effects.at(0).params.at(1).value;
  // Two digits make a byte and either letter case is read: "00ff7A" gives 00, ff, 7a. The leading
  // zero byte must survive as well.
  EXPECT_EQ(v.Bytes(), (std::vector<uint8_t>{0x00, 0xff, 0x7a}));
  const std::string saved = SaveProjectJson(*Current(), 0);
  // The writer uses lower-case digits, so the text changes from "00ff7A" while the bytes stay the
  // same.
  EXPECT_NE(saved.find("\"00ff7a\""), std::string::npos);
  ASSERT_TRUE(LoadProjectJson(saved, &error)) << error;
  EXPECT_EQ(Current()->FindLayer(1)->effects.at(0).params.at(1).value.Bytes(), (std::vector<uint8_t>{0x00, 0xff, 0x7a}));
  // Each value replaces the quoted one, so the quotes belong to it: an odd number of digits,
  // characters that are not hex digits, and a number where text is expected. The second member is
  // a word the message must contain.
  const std::pair<const char*, const char*> bad[] = {{"\"0\"", "hex"}, {"\"zz\"", "hex"}, {"12", "text"}};
  for (const auto& [value, why] : bad) {
    std::string t = text;
    // Eight characters are the six digits and their two quotes. Each round starts from a fresh
    // copy, since the search needs the original value to be there.
    t.replace(t.find("\"00ff7A\""), 8, value);
    EXPECT_FALSE(LoadProjectJson(t, &error)) << value;
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }
}

TEST_F(JsonProjectTest, TheOutlineShowsKeyedStreamsAndEffectsWithTheirParameters) {
  std::string error;
  ASSERT_TRUE(LoadProjectJson(kSmall, &error)) << error;
  std::ostringstream out;
  PrintOutline(*Current(), out);
  const std::string outline = out.str();
  // Only the second keyframe carries an "interpolation" member, [2, 2], and only it is marked as
  // bezier; the first prints just its time and value.
  EXPECT_NE(outline.find("Opacity 2 keyframes: 0.000 s 0, 1.000 s 100 bezier\n"), std::string::npos) << outline;
  EXPECT_NE(outline.find("effect \"NVLR Aud Stereo Mixer\"\n"), std::string::npos) << outline;
  EXPECT_NE(outline.find("  Left Level 80\n"), std::string::npos) << outline;
}

}  // namespace
