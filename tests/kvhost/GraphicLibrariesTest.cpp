// The reference host's vector-shape and text libraries: the vector tree of a
// shape layer addressed by paths, keyframe batches that write its streams,
// text documents with style runs, and both kept in the project's JSON.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"
#include "kvinternal/BEE_Vectors.h"
#include "kvinternal/TXT_Text.h"

namespace {

using namespace kvhost::model;
using namespace BEE_VectorStream;

// Fetches a suite table through the basic suite and gives it back as its typed struct. The caller
// picks the struct that matches the name and version, since the cast checks nothing. The check is
// an EXPECT because an ASSERT returns void and cannot stand in a function that returns a value.
template <class Suite>
const Suite& Acquire(const char* name, int32_t version) {
  const void* table = nullptr;
  EXPECT_EQ(kvhost::Host::Get().GetBasicSuite()->AcquireSuite(name, version, &table), KVGP_Err_NONE);
  return *static_cast<const Suite*>(table);
}

// Gives each test a reset host with an open project and one composition of 640 by 360, 10 s long
// at 30 frames a second, and makes shape and text layers in it on demand.
class GraphicLibrariesTest : public ::testing::Test {
protected:
  // Reset comes first, because the project and the composition are built in the host's state. The
  // table in comps was fetched while the fixture was constructed, before this reset, so the tests
  // rely on a table outliving it.
  void SetUp() override {
    kvhost::Host::Get().Reset();
    OpenProject("Graphics");
    const KVGP_Ratio par{1, 1}, rate{30, 1};
    const KVGP_Time duration{10, 1};
    ASSERT_EQ(comps.CreateComp(nullptr, u"c", 640, 360, &par, &duration, &rate, &mComp), KVGP_Err_NONE);
  }
  KVGP_LayerH Shape() {
    KVGP_LayerH l = nullptr;
    EXPECT_EQ(comps.CreateVectorLayerInComp(mComp, &l), KVGP_Err_NONE);
    return l;
  }
  KVGP_LayerH Text() {
    KVGP_LayerH l = nullptr;
    EXPECT_EQ(comps.CreateTextLayerInComp(mComp, 0, &l), KVGP_Err_NONE);
    return l;
  }
  // The project saved and read back equals itself.
  void ExpectJsonRoundTrip() {
    // Compares text with text, so whatever the writer puts out must be read back and written again
    // in the same form. Loading goes through the current project, which is why tests call this
    // last, after their look at layers and streams.
    const std::string text = SaveProjectJson(*Current());
    std::string error;
    ASSERT_TRUE(LoadProjectJson(text, &error)) << error;
    EXPECT_EQ(SaveProjectJson(*Current()), text);
  }
  std::string Outline() {
    std::ostringstream out;
    PrintOutline(*Current(), out);
    return out.str();
  }
  // Initialised with the test object, so it is ready when SetUp creates the composition.
  const KVGP_CompSuite25& comps = Acquire<KVGP_CompSuite25>(kKVGPCompSuite, 25);
  KVGP_CompH mComp = nullptr;
  // A path of one step, the root group at index 0. Paths to groups further down start from it.
  const TDB_StreamIDPath kRoot{{{StreamName_ROOT_VECTORS_GROUP, 0}}};
};

// Two codes tell refusals apart: BAD_PARAMETER when the parent exists but cannot hold the name,
// BAD_HANDLE when the layer and path lead to no vector group.
TEST_F(GraphicLibrariesTest, VectorGroupTakesOnlyTheEntriesItsKindHolds) {
  const KVGP_LayerH l = Shape();
  TDB_StreamIDPath group, shapeGroup, unused;
  ASSERT_EQ(BEE_CmdAddVectorProperty(l, kRoot, StreamName_VECTOR_GROUP, 2, &group), KVGP_Err_NONE);
  // The new path ends in the added entry's name and its index, 0 for the first vector group. The
  // row with index 3 below therefore points at nothing.
  EXPECT_EQ(group.ids.back(), (TDB_StreamID{StreamName_VECTOR_GROUP, 0}));
  ASSERT_EQ(BEE_CmdAddVectorProperty(l, group, StreamName_SHAPE_GROUP, 0, &shapeGroup), KVGP_Err_NONE);
  struct Row {
    const char* what;
    KVGP_LayerH layer;
    TDB_StreamIDPath parent;
    // A plain number, so that a row can also carry 99.
    int32_t name;
    KVGP_Err expected;
  };
  const Row rows[] = {
      {"a stream under the root", l, kRoot, StreamName_SHAPE, KVGP_Err_BAD_PARAMETER},
      {"a fill group under a shape group", l, shapeGroup, StreamName_FILL_GROUP, KVGP_Err_BAD_PARAMETER},
      {"an unknown name", l, group, 99, KVGP_Err_BAD_PARAMETER},
      {"a parent that is not there", l, kRoot.Plus(StreamName_VECTOR_GROUP, 3), StreamName_FILL_GROUP, KVGP_Err_BAD_HANDLE},
      {"an empty parent", l, TDB_StreamIDPath{}, StreamName_VECTOR_GROUP, KVGP_Err_BAD_HANDLE},
      {"a text layer", Text(), kRoot, StreamName_VECTOR_GROUP, KVGP_Err_BAD_HANDLE},
  };
  // One output path serves all rows, since each call is expected to fail and nothing reads it.
  for (const Row& r : rows) EXPECT_EQ(BEE_CmdAddVectorProperty(r.layer, r.parent, r.name, 0, &unused), r.expected) << r.what;
}

// A batch is a start that hands out a working stream, values set on that stream, and an end that
// writes them to the layer. The checks read the layer's model directly once the batches are over.
TEST_F(GraphicLibrariesTest, BatchWritesConstantsAndKeysWhenItEnds) {
  const KVGP_LayerH l = Shape();
  TDB_StreamIDPath group, fill, shapeGroup;
  ASSERT_EQ(BEE_CmdAddVectorProperty(l, kRoot, StreamName_VECTOR_GROUP, 2, &group), KVGP_Err_NONE);
  ASSERT_EQ(BEE_CmdAddVectorProperty(l, group, StreamName_SHAPE_GROUP, 0, &shapeGroup), KVGP_Err_NONE);
  ASSERT_EQ(BEE_CmdAddVectorProperty(l, group, StreamName_FILL_GROUP, 0, &fill), KVGP_Err_NONE);

  BEE_AddKeyframesInfo color;
  ASSERT_EQ(BEE_StartAddKeyframes(l, fill.Plus(StreamName_FILL_COLOR), true, &color), KVGP_Err_NONE);
  ASSERT_EQ(color.stream->GetClass(), TDB_StreamClass::kFillColor);
  const double argb[] = {255.0, 0.0, 128.0, 255.0};
  // Set before the colour, so the value given at time 0 becomes the stream's constant; the checks
  // below find it in value, with no keyframes.
  ASSERT_EQ(TDB_SetConstant(color.stream, 0, 1), KVGP_Err_NONE);
  ASSERT_EQ(color.stream->SetColorValue(KVGP_Time{0, 1}, argb), KVGP_Err_NONE);
  // The refused number must leave the batch usable: it still ends without error and the colour set
  // before it is kept.
  EXPECT_NE(color.stream->SetFloatValue(KVGP_Time{0, 1}, 1.0), KVGP_Err_NONE) << "a colour stream takes no number";
  ASSERT_EQ(BEE_EndAddKeyframes(&color), KVGP_Err_NONE);

  // Later key first, each in a batch of its own. The second batch must keep the first one's key
  // and put its own before it, so the keys end up at 0 s and 2 s.
  for (int32_t second : {2, 0}) {
    std::unique_ptr<OM_Shape> shape(OM_Shape::MakeDefault(false));
    KVGP_MaskOutlineH o = shape->GetOutline();
    // Replaces the outline's vertices with a single one whose x is the key's time in seconds, so
    // each key can be recognised later: (2, 1) at 2 s and (0, 1) at 0 s. The shape is deleted at
    // the end of each pass, so the stored key must not depend on it.
    LiveHandles().FindOutline(o)->vertices = {KVGP_MaskVertex{double(second), 1, 0, 0, 0, 0}};
    BEE_AddKeyframesInfo path;
    ASSERT_EQ(BEE_StartAddKeyframes(l, shapeGroup.Plus(StreamName_SHAPE), false, &path), KVGP_Err_NONE);
    ASSERT_EQ(path.stream->SetShapeValue(KVGP_Time{second, 1}, *shape), KVGP_Err_NONE);
    ASSERT_EQ(BEE_EndAddKeyframes(&path), KVGP_Err_NONE);
  }
  // A batch whose working stream is deleted before it ends writes nothing.
  BEE_AddKeyframesInfo dropped;
  ASSERT_EQ(BEE_StartAddKeyframes(l, fill.Plus(StreamName_FILL_OPACITY), false, &dropped), KVGP_Err_NONE);
  ASSERT_EQ(dropped.stream->SetFloatValue(KVGP_Time{1, 1}, 50.0), KVGP_Err_NONE);
  // The info still holds the old pointer after this, so the end has to find out that the stream is
  // gone without reading through it.
  delete dropped.stream;
  EXPECT_EQ(BEE_EndAddKeyframes(&dropped), KVGP_Err_BAD_HANDLE);
  BEE_AddKeyframesInfo none;
  EXPECT_EQ(BEE_StartAddKeyframes(l, fill, false, &none), KVGP_Err_BAD_HANDLE) << "a group is no stream";
  // Clearing flag 1 on the fill group is what sets its on field to false and adds "(off)" to the
  // outline.
  ASSERT_EQ(BEE_CmdSetStreamBaseFlag(l, fill, 1, false), KVGP_Err_NONE);

  // Entries stand in the order they were added: the shape group at 0, the fill group at 1. Their
  // own streams came with the groups, colour at 0 and opacity at 1 in the fill group.
  const VectorProperty& g = LayerOf(l)->vectors.entries.at(0);
  const Stream& fillColor = g.entries.at(1).entries.at(0).stream;
  EXPECT_EQ(fillColor.value.v, (std::array<double, 4>{255.0, 0.0, 128.0, 255.0}));
  EXPECT_TRUE(fillColor.keyframes.empty());
  EXPECT_FALSE(g.entries.at(1).on);
  const Stream& pathStream = g.entries.at(0).entries.at(0).stream;
  ASSERT_EQ(pathStream.keyframes.size(), 2u);
  EXPECT_EQ(pathStream.keyframes[0].time.value, 0);
  EXPECT_EQ(pathStream.keyframes[1].value.Outline().vertices.at(0).x, 2.0);
  // Opacity still has its starting 100, not the 50 set on the deleted stream.
  EXPECT_EQ(g.entries.at(1).entries.at(1).stream.value.v[0], 100.0) << "the dropped batch wrote nothing";
  EXPECT_NE(Outline().find("fillGroup (off)"), std::string::npos) << Outline();
  EXPECT_NE(Outline().find("Path 2 keyframes: 0.000 s closed path of 1 vertices: (0, 1)"), std::string::npos)
      << Outline();
  ExpectJsonRoundTrip();
}

// Follows the runs through three pastes. "Hello " and "world" give runs 0+6 and 6+5; replacing
// units 2 to 4, the "ll", with three units cuts the first run in two around the new one and moves
// "world" from 6 to 7.
TEST_F(GraphicLibrariesTest, PasteKeepsStyleRunsInOrder) {
  TXT_Doc doc;
  doc.SetFocus(true);
  TXT_StyleSheet a = TXT_NewStyleSheet(doc, TXT_GetFontServer().FindFont(doc.GetFontResourceList(), "Serif", -3, 0x40000000, true),
                                       40, 0, 0, 48, 0, false, false, false, false, 0);
  // A copy that differs only in size, so it keeps the leading of 48 that the outline shows for the
  // pasted run.
  TXT_StyleSheet b = a;
  b.size = 20;
  EXPECT_EQ(a.font, "Serif");
  EXPECT_EQ(TXT_GetFontServer().FindFont(doc.GetFontResourceList(), "Nowhere", -3, 0, true).name, "Sans")
      << "an unknown font answers the host's default";
  ASSERT_EQ(doc.SetTextStyle(a, false, false, false), KVGP_Err_NONE);
  ASSERT_EQ(doc.PasteUnicodesAtSelection(u"Hello ", 6), KVGP_Err_NONE);
  ASSERT_EQ(doc.SetInsertion(6), KVGP_Err_NONE);
  ASSERT_EQ(doc.SetTextStyle(b, false, false, false), KVGP_Err_NONE);
  ASSERT_EQ(doc.PasteUnicodesAtSelection(u"world", 5), KVGP_Err_NONE);
  // Text pasted inside a run splits it.
  ASSERT_EQ(doc.SetSelection(2, 4), KVGP_Err_NONE);
  ASSERT_EQ(doc.PasteUnicodesAtSelection(u"xyz", 3), KVGP_Err_NONE);
  EXPECT_EQ(doc.Data().text, u"Hexyzo world");
  // Start and length of "He", "xyz", "o " and "world". Each run begins where the one before it
  // ends, and the lengths add up to the 12 units of the text.
  const std::vector<std::pair<int32_t, int32_t>> expected{{0, 2}, {2, 3}, {5, 2}, {7, 5}};
  ASSERT_EQ(doc.Data().runs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(doc.Data().runs[i].start, expected[i].first) << i;
    EXPECT_EQ(doc.Data().runs[i].length, expected[i].second) << i;
  }
  EXPECT_EQ(doc.Data().runs[1].style.size, 20.0) << "the pasted text takes the current style";
  // The end of the text is a valid place, as SetInsertion(6) after six units showed, so with 12
  // units 13 is the first one beyond it.
  EXPECT_EQ(doc.SetInsertion(13), KVGP_Err_BAD_PARAMETER);
  EXPECT_EQ(doc.SetOrientation(3), KVGP_Err_BAD_PARAMETER);

  const KVGP_LayerH l = Text();
  ASSERT_EQ(BEE_TextLayer::SetDoc(l, KVGP_Time{0, 1}, doc), KVGP_Err_NONE);
  TXT_Doc* back = nullptr;
  // The document comes back as a new object that the caller owns and deletes.
  ASSERT_EQ(BEE_TextLayer::GetStreamDoc(l, KVGP_Time{0, 1}, 1, &back), KVGP_Err_NONE);
  EXPECT_EQ(back->Data(), doc.Data());
  delete back;
  EXPECT_NE(Outline().find("run 2+3 \"xyz\": font \"Serif\" 20, leading 48"), std::string::npos) << Outline();
  ExpectJsonRoundTrip();
}

TEST_F(GraphicLibrariesTest, JsonRefusesDocumentsAndTreesThatBreakTheirRules) {
  // One run of two units shared by the text rows, so the length of the text decides whether the
  // runs fit: "ab" does, "abc" leaves a unit without style, "a" is too short.
  const std::string run = R"({"start": 0, "length": 2, "font": "Sans", "size": 10, "tracking": 0, "kerning": 0,)"
                          R"( "leading": 12, "baselineShift": 0, "tsume": 0, "fillFirst": true, "fill": true,)"
                          R"( "stroke": false, "fillColor": [1, 1, 1, 1], "strokeColor": [1, 0, 0, 0], "outlineWidth": 0})";
  // Wraps a text document in a project with one composition and one text layer, so that rows
  // differ only in the document.
  auto textLayer = [](const std::string& value) {
    return R"({"name": "p", "items": [{"id": 1, "type": "composition", "name": "c", "parent": null, "width": 10,)"
           R"( "height": 10, "duration": [1, 1], "frameRate": 30, "layers": [{"id": 1, "kind": "text", "streams":)"
           R"( [{"kind": 31, "value": )" + value + "}]}]}]}";
  };
  // The same for a shape layer and its vector tree.
  auto shapeLayer = [](const std::string& vectors) {
    return R"({"name": "p", "items": [{"id": 1, "type": "composition", "name": "c", "parent": null, "width": 10,)"
           R"( "height": 10, "duration": [1, 1], "frameRate": 30, "layers": [{"id": 1, "kind": "shape", "vectors": )" +
           vectors + "}]}]}";
  };
  struct Row {
    std::string what, text;
    bool loads;
  };
  // The tree rows fail for different reasons: "shape" is a known name but a stream, which the root
  // cannot hold, while "star" is no name at all.
  const Row rows[] = {
      {"runs that cover the text", textLayer(R"({"text": "ab", "orientation": 0, "justification": 0, "runs": [)" + run + "]}"), true},
      {"runs shorter than the text", textLayer(R"({"text": "abc", "orientation": 0, "justification": 0, "runs": [)" + run + "]}"), false},
      {"a run past the text", textLayer(R"({"text": "a", "orientation": 0, "justification": 0, "runs": [)" + run + "]}"), false},
      {"an orientation out of range", textLayer(R"({"text": "", "orientation": 5, "justification": 0, "runs": []})"), false},
      {"a vector group", shapeLayer(R"({"name": "rootVectors", "entries": [{"name": "vectorGroup", "entries": []}]})"), true},
      {"a stream in the root", shapeLayer(R"({"name": "rootVectors", "entries": [{"name": "shape"}]})"), false},
      {"an unknown name", shapeLayer(R"({"name": "rootVectors", "entries": [{"name": "star"}]})"), false},
  };
  for (const Row& r : rows) {
    std::string error;
    EXPECT_EQ(LoadProjectJson(r.text, &error), r.loads) << r.what << ": " << error;
  }
}

}  // namespace
