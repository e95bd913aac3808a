// Host project texts from the outside that are large, deep or hostile: they
// load in time and memory that grow with their size, ids keep room for the
// host's counters, and a refused text leaves the open project as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"

namespace {

using namespace kvhost::model;

class JsonInputTest : public ::testing::Test {
protected:
  void SetUp() override { kvhost::Host::Get().Reset(); }
};

std::string Comp(int id, const std::string& layers) {
  return R"({"id": )" + std::to_string(id) + R"(, "type": "composition", "name": "c", "parent": null, "width": 10,)"
         R"( "height": 10, "duration": [1, 1], "frameRate": 30, "layers": [)" + layers + "]}";
}

std::string ProjectText(const std::string& items) { return R"({"name": "p", "items": [)" + items + "]}"; }

// One composition holding one layer that holds the layers given.
std::string OneLayer(const std::string& layerMembers) {
  return ProjectText(Comp(1, R"({"id": 1, "kind": "shape")" + layerMembers + "}"));
}

std::string Load(const std::string& text) {
  std::string error;
  return LoadProjectJson(text, &error) ? std::string() : error;
}

// Each composition holds the next one: a chain longer than the stack allows
// a walk that calls itself for each composition (as many compositions as
// the project may have layers).
std::string CompChain(int n, bool closed) {
  std::string items;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) items += ",\n";
    const int next = i < n ? i + 1 : (closed ? 1 : 0);
    items += Comp(i, next ? R"({"id": )" + std::to_string(i) + R"(, "source": )" + std::to_string(next) + "}" : "");
  }
  return ProjectText(items);
}

TEST_F(JsonInputTest, LongChainsOfNestedCompositionsLoadAndAClosedOneIsRefused) {
  const int n = 65000;
  EXPECT_EQ(Load(CompChain(n, false)), "");
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->ItemCount(), static_cast<std::size_t>(n) + 1);
  EXPECT_NE(Load(CompChain(5000, true)).find("holds itself"), std::string::npos);
}

// Layer n's parent is layer n + 1: every chain of parents is walked once.
std::string ParentChain(int n, bool closed) {
  std::string layers;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) layers += ",";
    const int parent = i < n ? i + 1 : (closed ? 1 : 0);
    layers += R"({"id": )" + std::to_string(i) + R"(, "kind": "shape", "parent": )" +
              (parent ? std::to_string(parent) : std::string("null")) + "}";
  }
  return ProjectText(Comp(1, layers));
}

TEST_F(JsonInputTest, LongChainsOfParentLayersLoadAndAClosedOneIsRefused) {
  const int n = 50000;
  EXPECT_EQ(Load(ParentChain(n, false)), "");
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->FindLayer(1)->parentID, 2);
  EXPECT_NE(Load(ParentChain(n, true)).find("its own ancestor"), std::string::npos);
}

TEST_F(JsonInputTest, AnEffectCanReferToEachOfManyMasks) {
  const int n = 60000;
  std::string masks, refs;
  for (int i = 1; i <= n; ++i) {
    masks += (i > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(i) + "}";
    refs += (i > 1 ? "," : "") + std::to_string(n + 1 - i);
  }
  ASSERT_EQ(Load(OneLayer(R"(, "masks": [)" + masks + R"(], "effects": [{"matchName": "NVLR Fill", "masks": [)" + refs +
                          "]}]")),
            "");
  EXPECT_EQ(Current()->FindLayer(1)->effects[0].maskIDs.size(), static_cast<std::size_t>(n));
}

// Ids at the top of their ranges: the host numbers the layers, effects and
// masks it makes later from one past the largest id read, which must not
// overflow, and whatever loads must load again once written.
TEST_F(JsonInputTest, IdsLeaveRoomForTheNumbersTheHostGivesLater) {
  struct Row {
    const char* what;
    std::string text;
    bool loads;
  };
  const std::string fill = R"("matchName": "NVLR Fill")";
  const std::vector<Row> rows = {
      {"largest layer id", ProjectText(Comp(1, R"({"id": 1073741824, "kind": "shape"})")), true},
      {"layer id past the range", ProjectText(Comp(1, R"({"id": 2147483647, "kind": "shape"})")), false},
      {"largest effect id", OneLayer(R"(, "effects": [{)" + fill + R"(, "id": 1073741824}])"), true},
      {"effect id past the range", OneLayer(R"(, "effects": [{)" + fill + R"(, "id": 2147483646}])"), false},
      {"no effect id left after the largest",
       OneLayer(R"(, "effects": [{)" + fill + R"(, "id": 1073741824}, {)" + fill + "}]"), false},
      {"an effect without id after a large one",
       OneLayer(R"(, "effects": [{)" + fill + R"(, "id": 1073741823}, {)" + fill + "}]"), true},
      {"largest mask id", OneLayer(R"(, "masks": [{"id": 1073741824}])"), true},
      {"mask id past the range", OneLayer(R"(, "masks": [{"id": 2147483646}])"), false},
      {"largest next mask id", OneLayer(R"(, "nextMaskId": 1073741825)"), true},
      {"next mask id past the range", OneLayer(R"(, "nextMaskId": 2147483647)"), false},
  };
  for (const Row& r : rows) {
    const std::string error = Load(r.text);
    EXPECT_EQ(error.empty(), r.loads) << r.what << ": " << error;
    if (!r.loads || !error.empty()) continue;
    const std::string written = SaveProjectJson(*Current());
    EXPECT_EQ(Load(written), "") << r.what;
    EXPECT_EQ(SaveProjectJson(*Current()), written) << r.what;
  }
}

// Values at the edges of their ranges, and values the reader derives or
// normalises: what loads is written as a text that loads again and is written
// the same; what would not load again is refused the first time.
TEST_F(JsonInputTest, WhatLoadsIsWrittenAsTextThatLoadsTheSame) {
  const std::string comp = R"({"id": 1, "type": "composition", "name": "c", "parent": null, "width": 10, "height": 10,)"
                           R"( "duration": [1, 1], )";
  struct Row {
    const char* what;
    std::string text;
    bool loads;
  };
  const std::vector<Row> rows = {
      {"shortest frame", ProjectText(comp + R"("frameDuration": [1, 999]})"), true},
      {"frame shorter than the highest rate allows", ProjectText(comp + R"("frameDuration": [1, 4294967295]})"), false},
      {"longest frame", ProjectText(comp + R"("frameDuration": [2147483647, 1]})"), true},
      {"rate too low for a frame duration", ProjectText(comp + R"("frameRate": 1e-300})"), false},
      {"low rate", ProjectText(comp + R"("frameRate": 0.0001})"), true},
      {"times at the ends of their ranges",
       ProjectText(comp + R"("frameRate": 30, "workArea": {"start": [-5, 1], "duration": [-3, 7]},)"
                          R"( "displayStartTime": [-2147483648, 4294967295]})"),
       true},
      {"markers in the stream entry and in the layer's list",
       OneLayer(R"(, "streams": [{"kind": 6, "value": {"comment": "x"}, "keyframes": [{"time": [5, 1], "value": {}}]}],)"
                R"( "markers": [{"time": [6, 1], "value": {"flags": [3, 1]}}])"),
       true},
      {"codes that are not printable, a key name with a NUL",
       ProjectText(R"({"id": 1, "type": "footage", "name": "f", "parent": null, "footage": {"kind": "file",)"
                   R"( "path": "/a/b.wav", "signature": "\u0001abc", "fileType": "\u00e9\u00e9", "layerKey": {"name": "a\u0000b"}}})"),
       true},
  };
  for (const Row& r : rows) {
    const std::string error = Load(r.text);
    EXPECT_EQ(error.empty(), r.loads) << r.what << ": " << error;
    if (!error.empty()) continue;
    const std::string written = SaveProjectJson(*Current());
    EXPECT_EQ(Load(written), "") << r.what;
    EXPECT_EQ(SaveProjectJson(*Current()), written) << r.what;
  }
}

TEST_F(JsonInputTest, TextsThatWouldTakeTooMuchMemoryAreRefused) {
  // One more layer than the host holds.
  constexpr int kPast = static_cast<int>(kMaxProjectObjects) + 1;
  std::string layers;
  for (int i = 1; i <= kPast; ++i) layers += (i > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(i) + "}";
  EXPECT_NE(Load(ProjectText(Comp(1, layers))).find("layers, effects and masks"), std::string::npos);
  // Spread over many compositions the count is the same.
  std::string items;
  for (int c = 1; c <= kPast / 10000 + 1; ++c) {
    std::string some;
    for (int i = 1; i <= 10000; ++i) some += (i > 1 ? "," : "") + std::string(R"({"id": )") + std::to_string(c * 10000 + i) + "}";
    items += (c > 1 ? "," : "") + Comp(c, some);
  }
  EXPECT_NE(Load(ProjectText(items)).find("layers, effects and masks"), std::string::npos);
  const std::string huge = R"({"items": [], "padding": ")" + std::string(kMaxProjectJsonText, 'x') + "\"}";
  EXPECT_NE(Load(huge).find("too large"), std::string::npos);
}

// A project at the host's limits: as many layers, effects and masks as it holds
// (sound layers, every sixteenth with an effect and a mask, so that the text
// stays small), saved and read back the same.
TEST_F(JsonInputTest, AProjectAtTheHostsLimitsIsSavedAndReadBack) {
  const std::string extras =
      R"(,"masks":[{"id":1,"streams":[{"kind":400,"value":{"open":true,"vertices":[[1,2,3,4,5,6]]}}]}],)"
      R"("effects":[{"matchName":"NVLR Aud Stereo Mixer","params":[{"index":1,"value":80}]}])";
  constexpr std::size_t kObjects = kMaxProjectObjects;
  constexpr int kComps = 64;
  std::vector<std::string> layers(kComps);
  std::size_t objects = 0;
  for (int id = 1; objects < kObjects; ++id) {
    const bool full = id % 16 == 0 && objects + 3 <= kObjects;
    std::string& list = layers[static_cast<std::size_t>(id % kComps)];
    list += (list.empty() ? "" : ",") + std::string(R"({"id":)") + std::to_string(id) + R"(,"source":1)" +
            (full ? extras : "") + "}";
    objects += full ? 3 : 1;
  }
  const std::string tone =
      R"({"id":1,"type":"footage","name":"tone.wav","parent":null,"footage":{"kind":"file","path":"/media/tone.wav"}})";
  std::string items = tone;
  for (int c = 0; c < kComps; ++c) items += "," + Comp(c + 2, layers[static_cast<std::size_t>(c)]);
  ASSERT_EQ(Load(ProjectText(items)), "");
  const std::string written = SaveProjectJson(*Current());
  ASSERT_EQ(Load(written), "");
  EXPECT_EQ(SaveProjectJson(*Current()), written);
  // One more is refused (TextsThatWouldTakeTooMuchMemoryAreRefused).
}

// The reader takes what the writer makes of as many of the longest ordinary
// objects: layers of footage with sound and all their streams, every number
// and time at its longest, every sixteenth with an effect and a mask.
TEST_F(JsonInputTest, TheLongestTextTakenHoldsAProjectAtTheLimitsWrittenAtItsLongest) {
  const std::string n = "-1.2345678901234567e+299";
  const std::string t = "[-2147483648,4294967295]";
  const std::string v3 = "[" + n + "," + n + "," + n + "]";
  std::string streams;
  for (int kind : {0, 1, 2, 3, 4, 5, 7}) {
    const std::string value = kind <= 2 ? v3 : kind == 5 ? "[" + n + "," + n + "]" : n;
    streams += std::string(kind ? "," : "") + R"({"kind":)" + std::to_string(kind) + R"(,"value":)" + value + "}";
  }
  const std::string name(64, 'n');
  const std::string layer = R"(,"name":")" + name + R"(","source":1,"flags":-2147483648,"inPoint":)" + t +
                            R"(,"duration":[2147483647,4294967295],"offset":)" + t +
                            R"(,"stretch":[-2147483648,4294967295],"streams":[)" + streams + "]";
  std::string vertices;
  for (int i = 0; i < 4; ++i) vertices += std::string(i ? "," : "") + "[" + n + "," + n + "," + n + "," + n + "," + n + "," + n + "]";
  const std::string extras =
      R"(,"masks":[{"id":1,"mode":6,"inverted":true,"streams":[{"kind":400,"value":{"open":true,"vertices":[)" + vertices +
      R"(]}},{"kind":402,"value":[)" + n + "," + n + R"(]}]}],"effects":[{"matchName":"NVLR Geometry2","params":[{"index":1,"value":[)" +
      n + "," + n + R"(]},{"index":4,"value":)" + n + "}]}]";
  const std::string footage = R"({"id":1,"type":"footage","name":")" + name +
                              R"(","parent":null,"footage":{"kind":"file","path":"/media/clip.mov","hasAudio":true}})";
  // Sixteen layers, one with the effect and the mask: eighteen objects.
  std::string list;
  for (int id = 1; id <= 16; ++id) list += (id > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(1000000000 + id) + layer + (id == 16 ? extras : "") + "}";
  ASSERT_EQ(Load(ProjectText(footage + "," + Comp(2, list))), "");
  const std::size_t sixteen = SaveProjectJson(*Current()).size();
  ASSERT_EQ(Load(ProjectText(footage + "," + Comp(2, ""))), "");
  const std::size_t none = SaveProjectJson(*Current()).size();
  const std::size_t perObject = (sixteen - none) / 18 + 1;
  EXPECT_LE(perObject * kMaxProjectObjects + none, kMaxProjectJsonText);
}

TEST_F(JsonInputTest, AFileThatNeverEndsIsRefusedWithoutReadingItWhole) {
  std::string error;
  EXPECT_FALSE(LoadProjectFile("/dev/zero", &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST_F(JsonInputTest, TheOutlineOfDeeplyNestedFoldersGrowsWithTheNumberOfItems) {
  const int n = 20000;
  std::string items;
  for (int i = 1; i <= n; ++i)
    items += (i > 1 ? ",\n" : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "type": "folder", "name": "f", "parent": )" +
             (i > 1 ? std::to_string(i - 1) : std::string("null")) + "}";
  ASSERT_EQ(Load(ProjectText(items)), "");
  std::ostringstream out;
  PrintOutline(*Current(), out);
  const std::string outline = out.str();
  EXPECT_LT(outline.size(), static_cast<std::size_t>(n) * 120);
  EXPECT_NE(outline.find("folder \"f\" (id 20000)"), std::string::npos);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A refused text does not touch the open project: the same object stays open,
// its handles stay valid, and it writes the same text as before.
TEST_F(JsonInputTest, ARefusedTextLeavesTheOpenProjectUntouched) {
  const char* source = std::getenv("TANDREL_SOURCE");
  ASSERT_NE(source, nullptr);
  const std::string imported = ReadFile(std::string(source) + "/fuzz/kvhost/corpus/nested-sequences.json");
  ASSERT_FALSE(imported.empty());
  ASSERT_EQ(Load(imported), "");
  const Project* open = Current();
  const KVGP_ProjectH handle = ProjectHandle();
  const KVGP_LayerH layer = LayerHandle(Current()->Layers().begin()->first);
  const std::string before = SaveProjectJson(*open);

  // Texts that fail at each stage of the reading: before parsing, while
  // parsing, on the items, on the layers read after all items, and on the
  // checks made once everything is read.
  const std::string bad = imported.substr(0, imported.size() / 2);
  const std::vector<std::string> texts = {
      std::string(100, '['),
      bad,
      ProjectText(R"({"id": 1, "type": "folder", "name": "a", "parent": null}, {"id": 1, "type": "folder", "name": "b", "parent": null})"),
      ProjectText(Comp(1, R"({"id": 5}, {"id": 5})")),
      ParentChain(3, true),
      CompChain(3, true),
      OneLayer(R"(, "effects": [{"matchName": "NVLR Fill", "id": 1073741824}, {"matchName": "NVLR Fill"}])"),
      ProjectText(Comp(1, "")).insert(1, R"("activeItem": 9, )"),
  };
  for (const std::string& text : texts) {
    EXPECT_NE(Load(text), "") << text.substr(0, 200);
    EXPECT_EQ(Current(), open);
    EXPECT_TRUE(IsProjectHandle(handle));
    EXPECT_NE(LayerOf(layer), nullptr);
    EXPECT_EQ(SaveProjectJson(*Current()), before);
  }
}

// A member given twice counts with its last value, wherever it stands: the
// items, a composition's layers, a layer's members.
TEST_F(JsonInputTest, AMemberGivenTwiceCountsWithItsLastValue) {
  const std::string layers = Comp(1, R"({"id": 1, "kind": "shape"})");
  std::string twoLayers = layers;
  twoLayers.insert(twoLayers.size() - 1, R"(, "layers": [{"id": 2, "kind": "shape"}, {"id": 3, "kind": "shape", "parent": 9, "parent": 2}])");
  ASSERT_EQ(Load(ProjectText(twoLayers)), "");
  EXPECT_EQ(Current()->FindLayer(1), nullptr);
  ASSERT_NE(Current()->FindLayer(3), nullptr);
  EXPECT_EQ(Current()->FindLayer(3)->parentID, 2);
  EXPECT_EQ(Current()->FindItem(1)->comp->layers, (std::vector<int32_t>{3, 2}));

  const std::string twoLists = R"({"name": "p", "items": [)" + Comp(1, R"({"id": 1, "kind": "shape"})") +
                               R"(], "items": [)" + Comp(2, R"({"id": 7, "kind": "shape"})") + "]}";
  ASSERT_EQ(Load(twoLists), "");
  EXPECT_EQ(Current()->FindItem(1), nullptr);
  ASSERT_NE(Current()->FindItem(2), nullptr);
  EXPECT_EQ(Current()->FindLayer(1), nullptr);
  EXPECT_NE(Current()->FindLayer(7), nullptr);
}

// The messages name the place of what is wrong; a text that is not JSON is
// reported as such even where its items are wrong before the fault.
TEST_F(JsonInputTest, MessagesNameThePlaceAndMalformedTextComesFirst) {
  const std::string badLayer = ProjectText(R"({"id": 1, "type": "folder", "name": "a", "parent": null}, )" +
                                           Comp(2, R"({"id": 4, "kind": "shape"}, {"id": "x"})"));
  EXPECT_EQ(Load(badLayer), "project.items[1].layers[1].id: expected an integer");
  const std::string badParent = ProjectText(Comp(1, R"({"id": 4, "kind": "shape", "parent": 8}, {"id": 5, "kind": "shape"})"));
  EXPECT_EQ(Load(badParent), "project.items[0].layers[0].parent: the parent must be another layer of the same composition");
  const std::string badItemThenSyntax = ProjectText(R"({"id": "1"}, {"id": 2 ])");
  EXPECT_EQ(Load(badItemThenSyntax).rfind("malformed JSON: ", 0), 0u);
  const std::string notAnObject = ProjectText(Comp(1, "7"));
  EXPECT_EQ(Load(notAnObject), "project.items[0].layers[0]: expected an object");
}

}  // namespace
