// Graphic clips on import: shape, text and clip layers in a graphic
// composition with their transforms and masks, adjustment layers for the
// clip's effects, solid placeholders for titles, crops and mask components
// as masks, and damaged shape and text values that leave their fallback.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "ImportFixture.h"
#include "graphics/MaskPath.h"
#include "graphics/ShapePath.h"
#include "host/HostErrorCode.h"
#include "import/GraphicImporter.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectModel.h"
#include "qelcore/utility/TextConversion.h"

namespace {

using namespace kvhost::model;
using namespace BEE_VectorStream;

// A zero scale reads as 0 seconds instead of dividing by zero, so a time that was never set
// compares as 0.
double Seconds(const KVGP_Time& t) { return t.scale ? double(t.value) / double(t.scale) : 0.0; }

// Writes two lowercase digits a byte, high half first, so 0x4c becomes "4c". This is the form in
// which the tests put path blobs into a parameter's value attribute.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// A shape path blob of a w x h rectangle centred on 0, 0.
std::string RectanglePath(float w, float h) {
  // The corners run from (-w/2, -h/2) through (w/2, -h/2), so vertex 1 holds half the width as its
  // x. The tests use that to tell one keyed rectangle from another.
  KLX::ShapePath p;
  p.AddCornerVertex(-w / 2, -h / 2);
  p.AddCornerVertex(w / 2, -h / 2);
  p.AddCornerVertex(w / 2, h / 2);
  p.AddCornerVertex(-w / 2, h / 2);
  p.SetClosed(true);
  std::vector<uint8_t> blob;
  KLX::ShapePath::ToBlob(p, blob);
  return Hex(blob);
}

// Colours go in as decimal numbers holding red, green and blue from the high byte down: 0x0080ff
// is written as 33023 and must come back as 0, 0x80, 0xff. The fill is always visible; only the
// stroke can be hidden.
std::string Style(int fill, int stroke, double width, bool strokeVisible) {
  return "{\"mVersion\":1,\"mStyle\":{\"mFillColor\":" + std::to_string(fill) + ",\"mFillVisible\":true,\"mStrokeColor\":" +
         std::to_string(stroke) + ",\"mStrokeVisible\":" + (strokeVisible ? "true" : "false") +
         ",\"mStrokeWidth\":" + std::to_string(width) + "}}";
}

// The transform parameters of a shape (from index 2) or text (from index 1) component.
const std::string kTransform =
    "<param type=\"float\" value=\"0\"/><param type=\"point\" value=\"0.5,0.5\"/>"
    "<param type=\"float\" value=\"100\"/><param type=\"float\" value=\"100\"/><param type=\"bool\" value=\"true\"/>"
    "<param type=\"float\" value=\"0\"/><param type=\"float\" value=\"100\"/><param type=\"point\" value=\"0.5,0.5\"/>";

// The order of the parameters is the interface: path at index 0, style at 1, then the transform
// from index 2. Masks are child elements after them. The style is put in single quotes because its
// JSON is full of double quotes.
std::string Shape(const std::string& path, const std::string& style, const std::string& masks = "") {
  return "<component match=\"ML.Graphic.Shape\">" + path + "<param type=\"binary\" text='" + style + "'/>" +
         kTransform + masks + "</component>";
}

// Text has one parameter before the transform where a shape has two, so the same transform block
// starts at index 1 here.
std::string Text(const std::string& json) {
  return "<component match=\"ML.Graphic.Text\"><param type=\"binary\" text='" + json + "'/>" + kTransform +
         "</component>";
}

// The extra members are inserted right after a value, so they must begin with a comma. Alignment 2
// and leading 3 are fixed, and the text tests expect them back as justification 2 and as 3 added
// to each run's leading.
std::string TextJson(int w, int h, const std::string& runs, const std::string& extra = "") {
  return "{\"mVersion\":1,\"mTextParam\":{\"mWidth\":" + std::to_string(w) + ",\"mHeight\":" + std::to_string(h) +
         ",\"mAlignment\":2,\"mLeading\":3" + extra + ",\"mTextRuns\":[" + runs + "]}}";
}

// The text is inserted without escaping, so it must hold no double quote, backslash or apostrophe:
// the first two would change the JSON and the last would end the attribute around it.
std::string TextRunJson(const std::string& text, int size, int kerning) {
  return "{\"mText\":\"" + text + "\",\"mStyleParam\":{\"mFontName\":\"Serif\",\"mFontSize\":" + std::to_string(size) +
         ",\"mKerning\":" + std::to_string(kerning) + ",\"mFillRed\":1}}";
}

// Each test builds clip XML with the functions above, imports it into an open project and reads
// the resulting items, layers and streams back from the host's model.
class GraphicClips : public ImportFixture {
protected:
  // Tests with several rows call this again before each import. ItemNamed returns the first item
  // of a name, so a row must not find the "S" or "Graphic" of the row before it.
  void SetUp() override {
    ImportFixture::SetUp();
    OpenProject("Host");
  }

  // Imports a sequence "S" (25 fps, 1920x1080) whose one video track holds
  // the items given; the clip "g" is a graphic clip, "t" a title, "m" a
  // 1000x500 movie. The import's error, 0 when none.
  int Import(const std::string& items, const std::string& titleData = "") {
    // The items go straight into the track, so they must be whole clip or transition elements. The
    // title data lands inside the title's media, ahead of its video element. The sequence is
    // placed in the root through a master clip of its own, "s".
    std::ostringstream text;
    text << "<tdproj version=\"1\" name=\"P\">"
        << "<media id=\"gm\" path=\"1196574294\" name=\"Graphic\" importer=\"42008e7a-de6f-4270-96de-7e287abb9b4b\">"
        << "<video frame=\"0 0 1920 1080\" frameRate=\"10160640000\" duration=\"0\"/></media>"
        << "<media id=\"tm\" path=\"/titles/a.tdgx\" name=\"Title\">" << titleData
        << "<video frame=\"0 0 1920 1080\" frameRate=\"10160640000\" duration=\"0\"/></media>"
        << "<media id=\"mm\" path=\"/m.mov\"><video frame=\"0 0 1000 500\" frameRate=\"10160640000\" duration=\"20s\" par=\"1:1\"/></media>"
        << "<masterclip id=\"g\" media=\"gm\" name=\"G\"/><masterclip id=\"t\" media=\"tm\" name=\"Title\"/>"
        << "<masterclip id=\"m\" media=\"mm\"/><masterclip id=\"s\" sequence=\"seq\"/>"
        << "<sequence id=\"seq\" name=\"S\"><video frameRate=\"10160640000\" frame=\"0 0 1920 1080\" par=\"1:1\"><track>"
        << items << "</track></video></sequence>"
        << "<root><item masterclip=\"g\"/><item masterclip=\"t\"/><item masterclip=\"m\"/><item masterclip=\"s\"/></root></tdproj>";
    return ImportProjectText("graphic_clips", text.str());
  }
  // Walks the items by id until the host gives a negative one and returns the first match. A name
  // that is absent gives null, and the helpers below dereference the result without a check, so
  // they may only be asked for items the import makes.
  static const Item* ItemNamed(const std::u16string& name) {
    const Project& p = *Current();
    for (int32_t id = p.FirstItem(); id >= 0; id = p.NextItem(id))
      if (p.FindItem(id)->name == name) return p.FindItem(id);
    return nullptr;
  }
  // The layers of a composition, top first.
  static std::vector<const Layer*> LayersOf(const Item& comp) {
    // The model stores layers from the bottom up, so the list is walked backwards. Index 0 in the
    // tests is therefore the topmost layer.
    std::vector<const Layer*> out;
    for (auto it = comp.comp->layers.rbegin(); it != comp.comp->layers.rend(); ++it)
      out.push_back(Current()->FindLayer(*it));
    return out;
  }
  // Throws through at() when the composition has no layers. The reference points into the current
  // project, so take it anew after another import.
  static const Layer& TopOf(const std::u16string& comp) { return *LayersOf(*ItemNamed(comp)).at(0); }
  // The graphic composition the graphic layer at index of "S" shows.
  static const Item& GraphicOf(std::size_t index = 0) {
    // Follows the sequence layer's source id to the composition it shows. The index counts from
    // the top of "S", and the layer there must be a graphic clip for the result to be a graphic
    // composition.
    return *Current()->FindItem(LayersOf(*ItemNamed(u"S")).at(index)->sourceID);
  }
  // Searches inside the shape layer's first vector group only. The streams within the group found
  // are then read by position: in a stroke, entry 0 is the colour and entry 2 the width; in a
  // fill, entry 0 is the colour and entry 1 the opacity.
  static const VectorProperty& Group(const Layer& l, int32_t name) {
    for (const VectorProperty& e : l.vectors.entries.at(0).entries)
      if (e.name == name) return e;
    throw std::runtime_error("no such group");
  }
};

// Left open on purpose: each test appends its components and the closing tag. Start and in point
// are both 0, so source times and sequence times are equal and key times can be compared directly.
const std::string kGraphic = "<clip masterclip=\"g\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\">";

TEST_F(GraphicClips, ShapeCarriesItsPathStrokeAndFill) {
  // The three widths differ so that each key can be recognised; the value without keys is empty
  // and must not be needed.
  const std::string path = "<param type=\"binary\" timeVarying=\"true\" value=\"\"><key time=\"0s\" value=\"" +
                           RectanglePath(100, 50) + "\"/><key time=\"1s\" value=\"" + RectanglePath(200, 50) +
                           "\"/><key time=\"2s\" value=\"" + RectanglePath(300, 50) + "\"/></param>";
  ASSERT_EQ(Import(kGraphic + Shape(path, Style(0x0080ff, 0x102030, 6, false)) + "</clip>"), 0);
  const Item& graphic = GraphicOf();
  EXPECT_EQ(graphic.name, u"Graphic");
  const Layer& shape = *LayersOf(graphic).at(0);
  ASSERT_EQ(shape.kind, LayerKind::kShape);
  const Stream& outline = Group(shape, StreamName_SHAPE_GROUP).entries.at(0).stream;
  ASSERT_EQ(outline.keyframes.size(), 3u) << "a keyed path keys the path stream";
  // The third key is the rectangle 300 wide, whose second corner lies at 300 / 2 = 150.
  EXPECT_EQ(outline.keyframes[2].value.Outline().vertices.at(1).x, 150.0);
  EXPECT_FALSE(outline.keyframes[0].value.Outline().open);
  const VectorProperty& stroke = Group(shape, StreamName_STROKE_GROUP);
  // Colour streams hold alpha, red, green and blue on a scale of 0 to 255, so 0x102030 becomes
  // 255, 0x10, 0x20, 0x30.
  EXPECT_EQ(stroke.entries.at(0).stream.value.v, (std::array<double, 4>{255, 0x10, 0x20, 0x30}));
  EXPECT_EQ(stroke.entries.at(2).stream.value.v[0], 6.0);
  EXPECT_FALSE(stroke.on) << "a hidden stroke switches its group off after its colour switched it on";
  const VectorProperty& fill = Group(shape, StreamName_FILL_GROUP);
  EXPECT_EQ(fill.entries.at(0).stream.value.v, (std::array<double, 4>{255, 0, 0x80, 0xff}));
  // The style names no opacity, so the fill must end up fully opaque.
  EXPECT_EQ(fill.entries.at(1).stream.value.v[0], 100.0);
  EXPECT_TRUE(fill.on);
}

TEST_F(GraphicClips, CornerVerticesHaveNoTangentsAndBezierOnesRelativeOnes) {
  // A corner whose tangent points lie off its anchor, and a bezier vertex.
  KLX::ShapePath p;
  for (int i = 0; i < 3; ++i) p.AddCornerVertex(0, 0);
  // The first argument is the kind of vertex, 0 for a corner and 1 for a bezier, and the last is
  // the index it replaces. Between them stand the anchor, the incoming point and the outgoing
  // point, all as absolute positions.
  p.SetVertex(0, -50, -25, -60, -25, -40, -25, 0);
  p.SetVertex(1, 50, -25, 40, -30, 60, -20, 1);
  p.SetVertex(0, 0, 25, 0, 25, 0, 25, 2);
  p.SetClosed(true);
  std::vector<uint8_t> blob;
  KLX::ShapePath::ToBlob(p, blob);
  ASSERT_EQ(Import(kGraphic + Shape("<param type=\"binary\" value=\"" + Hex(blob) + "\"/>", Style(1, 2, 1, true)) + "</clip>"), 0);
  const Layer& shape = *LayersOf(GraphicOf()).at(0);
  const std::vector<KVGP_MaskVertex>& v = Group(shape, StreamName_SHAPE_GROUP).entries.at(0).stream.value.Outline().vertices;
  ASSERT_EQ(v.size(), 3u);
  // The corner's tangent points were stored 10 to either side of its anchor and must be ignored.
  // The bezier's are turned into differences from its anchor: incoming 40 - 50 = -10 and -30 + 25
  // = -5, outgoing 60 - 50 = 10 and -20 + 25 = 5.
  EXPECT_EQ(v[0].x, -50.0);
  EXPECT_EQ(v[0].tan_in_x, 0.0);
  EXPECT_EQ(v[0].tan_out_x, 0.0);
  EXPECT_EQ(v[1].tan_in_x, -10.0);
  EXPECT_EQ(v[1].tan_in_y, -5.0);
  EXPECT_EQ(v[1].tan_out_x, 10.0);
  EXPECT_EQ(v[1].tan_out_y, 5.0);
}

TEST_F(GraphicClips, ADisabledShapeOrTextComponentLeavesItsLayerVideoOff) {
  const std::string path = "<param type=\"binary\" value=\"" + RectanglePath(10, 10) + "\"/>";
  const std::string shape = Shape(path, Style(1, 2, 1, true));
  const std::string text = Text(TextJson(0, 0, TextRunJson("a", 10, 0)));
  for (const std::string& component : {shape, text}) {
    for (const bool disabled : {false, true}) {
      SCOPED_TRACE(component.substr(0, 40) + (disabled ? " disabled" : ""));
      SetUp();
      std::string c = component;
      // The first closing bracket ends the component's own opening tag, so the attribute lands on
      // the component and not on one of its parameters.
      if (disabled) c.insert(c.find('>'), " disabled=\"true\"");
      ASSERT_EQ(Import(kGraphic + c + "</clip>"), 0);
      const std::vector<const Layer*> layers = LayersOf(GraphicOf());
      ASSERT_EQ(layers.size(), 1u);
      // A disabled component still gives its layer, with only the video switch cleared. Dropping
      // the layer instead would already fail the size check above.
      EXPECT_EQ((layers[0]->flags & KVGP_LayerFlag_VIDEO_ACTIVE) != 0, !disabled);
    }
  }
}

TEST_F(GraphicClips, DamagedShapeAndTextValuesGiveTheirFallbackAndTheImportGoesOn) {
  struct Row {
    const char* what;
    std::string component;
    LayerKind kind;   // of the layer made
    bool layer;       // whether one is made
  };
  const std::string goodPath = "<param type=\"binary\" value=\"" + RectanglePath(10, 10) + "\"/>";
  // A damaged shape keeps its layer, because an empty path or a fallback style still makes one. A
  // damaged text leaves none, since no document can be read from it. In both cases the import
  // itself must succeed.
  const Row rows[] = {
      {"a path blob cut short", Shape("<param type=\"binary\" value=\"0200000004000000000000\"/>", Style(1, 2, 1, true)),
       LayerKind::kShape, true},
      {"an empty style", Shape(goodPath, ""), LayerKind::kShape, true},
      {"a style that is not JSON", Shape(goodPath, "{\"mVersion\":1,\"mStyle\":"), LayerKind::kShape, true},
      {"a style of the wrong types", Shape(goodPath, "{\"mVersion\":1,\"mStyle\":{\"mFillColor\":\"red\"}}"),
       LayerKind::kShape, true},
      {"a text that is not JSON", Text("{\"mVersion\":1,\"mTextParam\":{"), LayerKind::kText, false},
      {"an empty text", Text(""), LayerKind::kText, false},
      {"a text whose runs are of the wrong type", Text("{\"mVersion\":1,\"mTextParam\":{\"mTextRuns\":7}}"),
       LayerKind::kText, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    ASSERT_EQ(Import(kGraphic + r.component + "</clip>"), 0);
    const std::vector<const Layer*> layers = LayersOf(GraphicOf());
    ASSERT_EQ(layers.size(), r.layer ? 1u : 0u);
    // With no layer there is nothing to compare, and the kind in such a row only says what the
    // component would have made.
    if (!r.layer) continue;
    EXPECT_EQ(layers[0]->kind, r.kind);
  }
  // A shape without its style parameter is refused before its layer is made.
  SetUp();
  // A missing parameter, unlike a damaged one, is an error. The graphic composition has already
  // been made by then, so it can still be looked up and must be empty.
  EXPECT_EQ(Import(kGraphic + "<component match=\"ML.Graphic.Shape\">" + goodPath + "</component></clip>"),
            kErrorEffectParameter);
  EXPECT_TRUE(LayersOf(GraphicOf()).empty());
  // A cut path is an empty path; a bad style is the style reader's fallback: red fill, hidden white stroke.
  SetUp();
  ASSERT_EQ(Import(kGraphic + Shape("<param type=\"binary\" value=\"02000000ff\"/>", "nonsense") + "</clip>"), 0);
  const Layer& shape = *LayersOf(GraphicOf()).at(0);
  EXPECT_TRUE(Group(shape, StreamName_SHAPE_GROUP).entries.at(0).stream.value.Outline().vertices.empty());
  // The fallback fill in alpha, red, green, blue order: opaque red.
  EXPECT_EQ(Group(shape, StreamName_FILL_GROUP).entries.at(0).stream.value.v, (std::array<double, 4>{255, 255, 0, 0}));
  EXPECT_FALSE(Group(shape, StreamName_STROKE_GROUP).on);
}

TEST_F(GraphicClips, TextRunsTakeTheirStylesAndTheLayoutItsBox) {
  std::string hello = TextRunJson("Hello ", 40, 5);
  // Only the first run gets channels outside 0 to 1. The 12 replaced characters are exactly the
  // member \"mFillRed\":1, so the JSON around it stays whole.
  hello.replace(hello.find("\"mFillRed\":1"), 12, "\"mFillRed\":1.5,\"mFillBlue\":-0.25");
  const std::string runs = hello + "," + TextRunJson("world", 20, 0);
  // The box sides are odd so that halving them shows whether the result is rounded down. Both
  // direction switches are set to show which of them wins.
  ASSERT_EQ(Import(kGraphic + Text(TextJson(301, 101, runs, ",\"mIsVerticalText\":true,\"mRTL\":true")) + "</clip>"), 0);
  const Item& graphic = GraphicOf();
  const Layer& text = *LayersOf(graphic).at(0);
  ASSERT_EQ(text.kind, LayerKind::kBoxText);
  EXPECT_EQ(text.boxWidth, 301.0);
  const TXT_DocData& doc = text.streams.at(KVGP_LayerStream_SOURCE_TEXT).value.Doc();
  EXPECT_EQ(doc.text, u"Hello world");
  EXPECT_EQ(doc.orientation, 1) << "vertical wins over right to left";
  EXPECT_EQ(doc.justification, 2);
  ASSERT_EQ(doc.runs.size(), 2u);
  // The texts of the runs are joined into one document, and "Hello " has six characters, so the
  // second run starts at character 6.
  EXPECT_EQ(doc.runs[1].start, 6);
  EXPECT_EQ(doc.runs[0].style.kerning, 0.0) << "each run takes the kerning of the run before it";
  EXPECT_EQ(doc.runs[1].style.kerning, 5.0);
  // A run's leading is 1.2 times its font size plus the paragraph's leading of 3: 40 gives 48 + 3
  // = 51 and 20 gives 24 + 3 = 27.
  EXPECT_DOUBLE_EQ(doc.runs[0].style.leading, 48.0 + 3.0);
  EXPECT_DOUBLE_EQ(doc.runs[1].style.leading, 24.0 + 3.0);
  EXPECT_EQ(doc.runs[0].style.font, "Serif");
  EXPECT_EQ(doc.runs[0].style.fillColor, (TXT_Color{1.0f, 1.0f, 0.0f, 0.0f})) << "channels held inside 0..1";
  EXPECT_EQ(doc.runs[1].style.fillColor, (TXT_Color{1.0f, 1.0f, 0.0f, 0.0f}));
  // The anchor point is the frame's centre moved by half the box (halved in whole numbers).
  const auto& anchor = text.streams.at(KVGP_LayerStream_ANCHORPOINT).value.v;
  // 301 / 2 is 150 in whole numbers, so x is 960 - 150 = 810, and 101 / 2 is 50, so y is 540 - 50
  // = 490. Halving as a fraction would give 809.5 and 489.5.
  EXPECT_EQ(anchor[0], 960.0 - 150.0);
  EXPECT_EQ(anchor[1], 540.0 - 50.0);
  EXPECT_EQ(graphic.name, u"Hello world") << "the composition is named after its text layer";
  EXPECT_EQ(LayersOf(*ItemNamed(u"S")).at(0)->name, u"Hello world");
}

TEST_F(GraphicClips, PointTextAndKeyedText) {
  struct Row {
    const char* what;
    int w, h;
    LayerKind kind;
  };
  // A box needs both sides above zero. One side of 0 or below is enough to make point text, even
  // when the other is large.
  for (const Row& r : {Row{"no width", 0, 200, LayerKind::kText}, Row{"a negative height", 300, -5, LayerKind::kText},
                       Row{"a box", 300, 200, LayerKind::kBoxText}}) {
    SCOPED_TRACE(r.what);
    SetUp();
    ASSERT_EQ(Import(kGraphic + Text(TextJson(r.w, r.h, TextRunJson("a", 10, 0))) + "</clip>"), 0);
    const Layer& text = *LayersOf(GraphicOf()).at(0);
    EXPECT_EQ(text.kind, r.kind);
    if (r.kind == LayerKind::kText) {
      // Point text has no box to allow for, so its anchor stays at the centre of the 1920 wide
      // frame.
      EXPECT_EQ(text.streams.at(KVGP_LayerStream_ANCHORPOINT).value.v[0], 960.0);
    }
  }
  // Three keys give three documents; the value without keys is empty, and the layer is made all the same.
  SetUp();
  std::string keys;
  // Each key carries a whole document of its own in a text attribute, and its number is part of
  // the text, so a key that took a neighbour's document would show.
  for (int i = 0; i < 3; ++i)
    keys += "<key time=\"" + std::to_string(i) + "s\" text='" + TextJson(0, 0, TextRunJson("v" + std::to_string(i), 10, 0)) + "'/>";
  const std::string keyed = "<component match=\"ML.Graphic.Text\"><param type=\"binary\" timeVarying=\"true\" value=\"\">" +
                            keys + "</param>" + kTransform + "</component>";
  ASSERT_EQ(Import(kGraphic + keyed + "</clip>"), 0);
  const Layer& text = *LayersOf(GraphicOf()).at(0);
  const Stream& docs = text.streams.at(KVGP_LayerStream_SOURCE_TEXT);
  ASSERT_EQ(docs.keyframes.size(), 3u);
  EXPECT_EQ(docs.keyframes[2].value.Doc().text, u"v2");
  EXPECT_EQ(Seconds(docs.keyframes[2].time), 2.0);
  EXPECT_EQ(docs.keyframes[1].value.Doc().runs.size(), 1u);
  // Contrast this with unkeyed text, where the composition takes the text itself as its name.
  EXPECT_EQ(GraphicOf().name, u"Text") << "a keyed text keeps the host's name for text layers";
}

TEST_F(GraphicClips, AKeyedTextThatStartsEmptyKeepsEveryKey) {
  // A type-on title: its first key holds no text. The layer is made from the
  // first value that makes one, and every key is applied, the empty one too.
  struct Row {
    const char* what;
    std::string valueWithoutKeys;  // a text attribute, or an empty value
    std::vector<std::string> keys;  // texts; "" is an empty text
  };
  // The rows differ in where the first usable document comes from: the second key, the value
  // without keys, or the third key. In each row the layer must be made and the leading empty keys
  // must survive.
  const Row rows[] = {
      {"an empty value without keys", "value=\"\"", {"", "T", "Ty"}},
      {"a value without keys that holds text", "text='" + TextJson(0, 0, TextRunJson("base", 10, 0)) + "'", {"", "T"}},
      {"two empty keys first", "value=\"\"", {"", "", "Typ"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    std::string keys;
    for (std::size_t i = 0; i < r.keys.size(); ++i) {
      // An empty text is written as an empty value attribute, with no JSON at all, so the importer
      // meets a key that has no document to parse.
      const std::string t = r.keys[i].empty() ? "value=\"\"" : "text='" + TextJson(0, 0, TextRunJson(r.keys[i], 10, 0)) + "'";
      keys += "<key time=\"" + std::to_string(i) + "s\" " + t + "/>";
    }
    ASSERT_EQ(Import(kGraphic + "<component match=\"ML.Graphic.Text\"><param type=\"binary\" timeVarying=\"true\" " +
                     r.valueWithoutKeys + ">" + keys + "</param>" + kTransform + "</component></clip>"),
              0);
    const std::vector<const Layer*> layers = LayersOf(GraphicOf());
    ASSERT_EQ(layers.size(), 1u);
    const Stream& docs = layers[0]->streams.at(KVGP_LayerStream_SOURCE_TEXT);
    // The count is checked before the loop because the loop indexes the keyframes by the row's own
    // keys. A skipped empty key would leave one too few and shift the rest.
    ASSERT_EQ(docs.keyframes.size(), r.keys.size());
    for (std::size_t i = 0; i < r.keys.size(); ++i) {
      EXPECT_EQ(Seconds(docs.keyframes[i].time), double(i));
      EXPECT_EQ(qelcore::utility::UTF16ToUTF8(docs.keyframes[i].value.Doc().text), r.keys[i]) << i;
    }
  }
}

TEST_F(GraphicClips, ComponentsBecomeLayersFromTheLastToTheFirst) {
  const std::string blur = "<component match=\"KV.NVLR Posterize\"><param type=\"float\" value=\"6\"/></component>";
  const std::string unknown = "<component match=\"Some.Other\"><param type=\"float\" value=\"1\"/></component>";
  const std::string motion =
      "<component match=\"KV.NVLR Motion\"><param type=\"point\" value=\"0.5,0.5\"><key time=\"0s\" value=\"0.5,0.5\"/>"
      "<key time=\"1s\" value=\"0.25,0.5\"/></param><param type=\"float\" value=\"100\"/><param type=\"float\" value=\"100\"/>"
      "<param type=\"bool\" value=\"true\"/><param type=\"float\" value=\"0\"/><param type=\"point\" value=\"0.5,0.5\"/></component>";
  const std::string path = "<param type=\"binary\" value=\"" + RectanglePath(10, 10) + "\"/>";
  // The components stand in the clip as text, shape, blur, unknown and motion. Working from the
  // last to the first and putting each new layer on top gives the same order in the composition,
  // with the text above the shape and the shape above the blur's adjustment layer.
  ASSERT_EQ(Import(kGraphic + Text(TextJson(0, 0, TextRunJson("Top", 10, 0))) + Shape(path, Style(1, 2, 1, true)) + blur +
                   unknown + motion + "</clip>"),
            0);
  const Item& graphic = GraphicOf();
  const std::vector<const Layer*> layers = LayersOf(graphic);
  ASSERT_EQ(layers.size(), 3u) << "motion and a component no converter takes leave no layer";
  EXPECT_EQ(layers[0]->kind, LayerKind::kText);
  EXPECT_EQ(layers[1]->kind, LayerKind::kShape);
  EXPECT_EQ(layers[2]->name, u"Posterize") << "the adjustment layer is named after its effect";
  EXPECT_TRUE(layers[2]->flags & KVGP_LayerFlag_ADJUSTMENT_LAYER);
  // The effect sits on the adjustment layer and thus acts on what lies below it in the
  // composition.
  EXPECT_EQ(layers[2]->effects.size(), 1u);
  EXPECT_EQ(graphic.name, u"Top");
  // No solid is left for the components that made no layer: the one left is the blur's.
  int solids = 0;
  // Items that are not footage have no main, so it is tested before its kind is read. Each match
  // adds 1 to the count.
  for (int32_t id = Current()->FirstItem(); id >= 0; id = Current()->NextItem(id))
    solids += Current()->FindItem(id)->main && Current()->FindItem(id)->main->kind == FootageKind::kSolid;
  EXPECT_EQ(solids, 1);
  // Motion moves the graphic layer in the sequence; the clip's components are applied once.
  const Layer& graphicLayer = *LayersOf(*ItemNamed(u"S")).at(0);
  // Motion leaves no layer in the graphic composition but is not lost: its two position keys go to
  // the layer that shows this composition in the sequence.
  EXPECT_EQ(graphicLayer.streams.at(KVGP_LayerStream_POSITION).keyframes.size(), 2u);
  EXPECT_TRUE(graphicLayer.effects.empty()) << "the blur is on the adjustment layer only";
}

TEST_F(GraphicClips, AnEffectThatFailsLeavesNoAdjustmentLayer) {
  // The host refuses the parameter's value: the effect cannot be imported.
  host().FailProcedure("Stream.SetStreamValue", KVGP_Err_BAD_PARAMETER);
  // The import reports the error to its caller, unlike a component that no converter takes, which
  // is passed over silently.
  ASSERT_EQ(Import(kGraphic + "<component match=\"KV.NVLR Posterize\"><param type=\"float\" value=\"6\"/></component></clip>"),
            kErrorEffectParameter);
  // The sequence and the graphic composition were made before the effect failed and remain; only
  // the layer meant to carry the effect must be gone.
  EXPECT_TRUE(LayersOf(GraphicOf()).empty());
  // Removing the layer is not enough, because the footage it was made from is a project item of
  // its own. All items are searched so that none is left behind unused.
  for (int32_t id = Current()->FirstItem(); id >= 0; id = Current()->NextItem(id))
    EXPECT_NE(Current()->FindItem(id)->name, u"Adjust");
}

// The graphic composition runs in the clip's source time: a clip at 10 s
// whose source starts at 0 shows a key at source time 1 s at 11 s.
TEST_F(GraphicClips, KeysSitWhereTheClipShowsThem) {
  const std::string path = "<param type=\"binary\" timeVarying=\"true\" value=\"\"><key time=\"0s\" value=\"" +
                           RectanglePath(100, 50) + "\"/><key time=\"1s\" value=\"" + RectanglePath(200, 50) + "\"/></param>";
  // Start and in point differ by 10 s here, unlike in kGraphic, so a key placed in sequence time
  // instead of source time would be noticed.
  ASSERT_EQ(Import("<clip masterclip=\"g\" start=\"10s\" end=\"14s\" in=\"0s\" out=\"4s\">" +
                   Shape(path, Style(1, 2, 1, true)) + "</clip>"),
            0);
  const Layer& graphicLayer = *LayersOf(*ItemNamed(u"S")).at(0);
  const Layer& shape = *LayersOf(GraphicOf()).at(0);
  // The key's time is in the shape layer's own time. It takes two conversions to reach the
  // sequence: through the shape layer to the graphic composition, then through the graphic layer
  // to "S".
  const Keyframe& second = Group(shape, StreamName_SHAPE_GROUP).entries.at(0).stream.keyframes.at(1);
  const KVGP_Time inGraphic = *LayerToCompTime(shape, second.time);
  EXPECT_EQ(Seconds(inGraphic), 1.0);
  // The graphic layer shows composition time t at sequence time t + its offset.
  const KVGP_Time inSequence = *LayerToCompTime(graphicLayer, inGraphic);
  EXPECT_EQ(Seconds(inSequence), 11.0);
  EXPECT_EQ(Seconds(graphicLayer.inPoint), 0.0);
  // The offset is start less in point, 10 - 0. It alone carries the 10 s, which is why the in
  // point above stays at 0 and the key at source time 1 s appears at 1 + 10 = 11 s.
  EXPECT_EQ(Seconds(graphicLayer.offset), 10.0);
}

TEST_F(GraphicClips, MotionKeysOfAGraphicLayerLandWhereAFootageClipsLand) {
  // Position keys at source times on a clip at start s with in point i land at s - i + t.
  struct Row {
    const char* what;
    const char* clip;
    double first, second;  // key times on the clip's source
    double at1, at2;       // where they land in the sequence
  };
  // The second row has an in point other than 0, so adding only the start would fail: its keys
  // land at 20 - 2 + 3 = 21 and 20 - 2 + 4 = 22. The first row gives 10 - 0 + 1 = 11 and 10 - 0 +
  // 2 = 12.
  const Row rows[] = {
      {"at 10 s from 0", "start=\"10s\" end=\"14s\" in=\"0s\" out=\"4s\"", 1.0, 2.0, 11.0, 12.0},
      {"at 20 s from 2 s", "start=\"20s\" end=\"24s\" in=\"2s\" out=\"6s\"", 3.0, 4.0, 21.0, 22.0},
  };
  const std::string path = "<param type=\"binary\" value=\"" + RectanglePath(10, 10) + "\"/>";
  for (const Row& r : rows) {
    // The same times are expected for a graphic clip and for the movie, so a change to the timing
    // of one kind must keep the other in step.
    for (const char* master : {"g", "m"}) {
      SCOPED_TRACE(std::string(r.what) + (*master == 'g' ? ", graphic" : ", footage"));
      SetUp();
      const std::string motion =
          "<component match=\"KV.NVLR Motion\"><param type=\"point\" value=\"0.5,0.5\" timeVarying=\"true\">"
          "<key time=\"" + std::to_string(r.first) + "s\" value=\"0.5,0.5\"/><key time=\"" + std::to_string(r.second) +
          "s\" value=\"0.25,0.5\"/></param><param type=\"float\" value=\"100\"/><param type=\"float\" value=\"100\"/>"
          "<param type=\"bool\" value=\"true\"/><param type=\"float\" value=\"0\"/><param type=\"point\" value=\"0.5,0.5\"/></component>";
      // Only the graphic clip gets a shape; the movie has a picture of its own, and a graphic
      // component has no place on it.
      const std::string shape = *master == 'g' ? Shape(path, Style(1, 2, 1, true)) : "";
      ASSERT_EQ(Import(std::string("<clip masterclip=\"") + master + "\" " + r.clip + ">" + shape + motion + "</clip>"), 0);
      const Layer& l = TopOf(u"S");
      const Stream& position = l.streams.at(KVGP_LayerStream_POSITION);
      ASSERT_EQ(position.keyframes.size(), 2u);
      // Key times are stored relative to the layer, so they are converted to the sequence before
      // comparing. The small tolerance allows for the division from ticks to seconds.
      EXPECT_NEAR(Seconds(*LayerToCompTime(l, position.keyframes[0].time)), r.at1, 1e-9);
      EXPECT_NEAR(Seconds(*LayerToCompTime(l, position.keyframes[1].time)), r.at2, 1e-9);
    }
  }
}

TEST_F(GraphicClips, TheGraphicLayerTakesTheClipsOpacityBlendModeAndDissolves) {
  // A graphic clip at 10 s (in 0) with keyed opacity (40 at source 1 s, 80 at
  // 2 s) and blend mode 6, and one with a head dissolve over 10..11 s.
  const std::string path = "<param type=\"binary\" value=\"" + RectanglePath(10, 10) + "\"/>";
  const std::string shape = Shape(path, Style(1, 2, 1, true));
  const std::string clip = "<clip masterclip=\"g\" start=\"10s\" end=\"14s\" in=\"0s\" out=\"4s\">";
  ASSERT_EQ(Import(clip + shape +
                   "<component match=\"KV.NVLR Opacity\"><param type=\"float\" value=\"100\" timeVarying=\"true\">"
                   "<key time=\"1s\" value=\"40\"/><key time=\"2s\" value=\"80\"/></param>"
                   "<param type=\"int32\" value=\"6\"/></component></clip>"),
            0);
  {
    // These references live in a block of their own because the project is set up again below; the
    // second half looks its layer up anew.
    const Layer& l = TopOf(u"S");
    const Stream& opacity = l.streams.at(KVGP_LayerStream_OPACITY);
    ASSERT_EQ(opacity.keyframes.size(), 2u);
    // Source time 1 s on a clip at 10 s with in point 0 is 10 - 0 + 1 = 11 s in the sequence, the
    // same rule as for motion keys.
    EXPECT_NEAR(Seconds(*LayerToCompTime(l, opacity.keyframes[0].time)), 11.0, 1e-9);
    EXPECT_EQ(opacity.keyframes[0].value.v[0], 40.0);
    EXPECT_EQ(opacity.keyframes[1].value.v[0], 80.0);
    // The clip's blend mode number is translated and not copied: its 6 becomes the host's 3.
    EXPECT_EQ(l.transferMode.mode, 3);
    EXPECT_TRUE(LayersOf(GraphicOf()).at(0)->streams.at(KVGP_LayerStream_OPACITY).keyframes.empty())
        << "the shape inside keeps its own opacity";
  }
  SetUp();
  // The transition stands ahead of the clip in the track and starts where the clip does, so it is
  // a dissolve at the clip's head.
  ASSERT_EQ(Import("<transition match=\"NVLR Cross Dissolve\" name=\"D\" start=\"10s\" end=\"11s\"/>" + clip + shape + "</clip>"), 0);
  const Layer& l = TopOf(u"S");
  const Stream& opacity = l.streams.at(KVGP_LayerStream_OPACITY);
  ASSERT_EQ(opacity.keyframes.size(), 2u);
  EXPECT_NEAR(Seconds(*LayerToCompTime(l, opacity.keyframes[0].time)), 10.0, 1e-9);
  // The dissolve becomes two opacity keys on the graphic layer, from 0 at its start to 100 at its
  // end, without any keyed opacity on the clip itself.
  EXPECT_EQ(opacity.keyframes[0].value.v[0], 0.0);
  EXPECT_NEAR(Seconds(*LayerToCompTime(l, opacity.keyframes[1].time)), 11.0, 1e-9);
  EXPECT_EQ(opacity.keyframes[1].value.v[0], 100.0);
}

TEST_F(GraphicClips, TitlesBecomeSolidsOfTheirColour) {
  struct Row {
    const char* what;
    std::string data;
    std::array<double, 4> color;
  };
  // The colour lists alpha first, so entries 1 and 2 are red and green. The first data byte is the
  // red and the second the green: ff gives 1 and 80 gives 128 / 255. The second and third rows
  // differ only in the byte after the first four, and without the tag value 01 the solid is black.
  const Row rows[] = {
      {"no importer data", "", {1, 0, 0, 0}},
      {"a tagged colour", "<importerData>ff80000001000000</importerData>", {1, 1, 128 / 255.0, 0}},
      {"eight bytes not tagged", "<importerData>ff80000002000000</importerData>", {1, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    // The clip has no components: all that sets the colour is the importer data on the media,
    // passed as the second argument.
    ASSERT_EQ(Import("<clip masterclip=\"t\" start=\"0s\" end=\"4s\" in=\"0s\" out=\"4s\"/>", r.data), 0);
    const Layer& solid = *LayersOf(*ItemNamed(u"S")).at(0);
    EXPECT_EQ(solid.name, u"Title");
    // The solid's colour belongs to the footage the layer shows, so it is reached through the
    // layer's source item.
    const Footage& f = *Current()->FindItem(solid.sourceID)->main;
    EXPECT_EQ(f.kind, FootageKind::kSolid);
    EXPECT_NEAR(f.color.red, r.color[1], 1e-9);
    EXPECT_NEAR(f.color.green, r.color[2], 1e-9);
  }
}

// ---------------------------------------------------------------- crops and masks

std::string Crop(double l, double t, double r, double b, const std::string& extra = "", const std::string& sw = "false") {
  // The edges go in the order left, top, right, bottom, in percent of the source, followed by the
  // component's switch. Any extra attribute needs a leading space because it is joined directly to
  // the match attribute.
  auto f = [](double x) { return "<param type=\"float\" value=\"" + std::to_string(x) + "\"/>"; };
  return "<component match=\"KV.NVLR KVCrop\"" + extra + ">" + f(l) + f(t) + f(r) + f(b) + "<param type=\"bool\" value=\"" +
         sw + "\"/></component>";
}

// A mask path blob with one corner vertex at fractions (x, y).
std::string MaskBlob(float x, float y) {
  // The position is a fraction of the picture and not pixels, so the same blob gives different
  // pixel positions on a 1920 and on a 1000 wide source. The tests rely on this to tell which size
  // was used.
  MaskVertex v;
  v.x = x;
  v.y = y;
  std::vector<uint8_t> blob;
  MaskPath::ToBlob(MaskPath(MaskPath::kClosed, {v}), blob);
  return Hex(blob);
}

// A mask component: the path (keyed at the times given, else constant), feather, opacity, expansion, inverted.
std::string Mask(const std::vector<int>& keyTimes, double feather, double opacity, bool inverted, int params = 10) {
  // The unkeyed vertex lies at (0.25, 0.5). In a keyed path the y of each key is a tenth of its
  // time in seconds, so the key at 2 s has y 0.2 and can be told from the one at 0.
  std::string path = "<param type=\"binary\" value=\"" + MaskBlob(0.25f, 0.5f) + "\"";
  if (keyTimes.empty()) {
    path += "/>";
  } else {
    path += " timeVarying=\"true\">";
    for (int t : keyTimes) path += "<key time=\"" + std::to_string(t) + "s\" value=\"" + MaskBlob(0.25f, 0.1f * t) + "\"/>";
    path += "</param>";
  }
  std::string m = "<mask match=\"KV.NVLR KVMask\">";
  // Five parameters fill the places before the path, which must be at index 5. Feather, opacity,
  // expansion and inverted then follow at 6 to 9, ten in all.
  for (int i = 0; i < 5; ++i) m += "<param type=\"float\" value=\"0\"/>";
  m += path + "<param type=\"double\" value=\"" + std::to_string(feather) + "\"/><param type=\"double\" value=\"" +
       std::to_string(opacity) + "\"/><param type=\"double\" value=\"2.5\"/><param type=\"bool\" value=\"" +
       (inverted ? "true" : "false") + "\"/>";
  // A shorter component: its last parameters cut off.
  for (int i = params; i < 10; ++i) m = m.substr(0, m.rfind("<param"));
  // The closing tag is added last because cutting a parameter drops everything from its opening
  // tag to the end of the text. With params at 9 only the inverted switch is lost.
  return m + "</mask>";
}

// In point 1 s and start 10 s put source time t at 9 + t in the sequence. Like kGraphic it is left
// open for components and the closing tag.
const std::string kMovie = "<clip masterclip=\"m\" start=\"10s\" end=\"14s\" in=\"1s\" out=\"5s\">";

TEST_F(GraphicClips, CropEdgesBecomeARectangularMask) {
  struct Row {
    const char* what;
    std::string crop;
    bool mask;
    int32_t mode;
  };
  // A disabled crop and one whose switch is on are treated differently: the first keeps its mask
  // with the mode set to none, so it can be turned on again in the host, while the second makes no
  // mask at all.
  const Row rows[] = {
      {"no crop at all", Crop(0, 0, 0, 0), false, 0},
      {"left and bottom", Crop(10, 0, 0, 20), true, KVGP_MaskMode_ADD},
      {"a disabled crop", Crop(10, 0, 0, 20, " disabled=\"true\""), true, KVGP_MaskMode_NONE},
      {"the crop's switch on", Crop(10, 0, 0, 20, "", "true"), false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    ASSERT_EQ(Import(kMovie + r.crop + "</clip>"), 0);
    const Layer& layer = TopOf(u"S");
    ASSERT_EQ(layer.masks.size(), r.mask ? 1u : 0u);
    if (!r.mask) continue;
    EXPECT_EQ(layer.masks[0].mode, r.mode);
    const OutlineData& o = layer.masks[0].streams.at(KVGP_MaskStream_OUTLINE).value.Outline();
    EXPECT_FALSE(o.open);
    // Pixels of the 1000 x 500 source: left 10 percent moves x to 100, and bottom 20 percent takes
    // 100 off the height and leaves 400. The vertices run from the top left corner to the right
    // and then down.
    const std::vector<std::pair<double, double>> expected{{100, 0}, {1000, 0}, {1000, 400}, {100, 400}};
    ASSERT_EQ(o.vertices.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(o.vertices[i].x, expected[i].first) << i;
      EXPECT_EQ(o.vertices[i].y, expected[i].second) << i;
    }
  }
}

TEST_F(GraphicClips, KeyedCropKeysTheOutlineAtEveryEdgesKeys) {
  const std::string crop =
      "<component match=\"KV.NVLR KVCrop\"><param type=\"float\" value=\"0\" timeVarying=\"true\">"
      "<key time=\"1s\" value=\"0\"/><key time=\"3s\" value=\"20\" interp=\"hold\"/></param>"
      "<param type=\"float\" value=\"0\" timeVarying=\"true\"><key time=\"2s\" value=\"10\"/></param>"
      "<param type=\"float\" value=\"0\"/><param type=\"float\" value=\"0\"/><param type=\"bool\" value=\"false\"/>"
      "</component>";
  ASSERT_EQ(Import(kMovie + crop + "</clip>"), 0);
  // Left is keyed at 1 and 3 s and top at 2 s only. A mask has one outline stream for all four
  // edges, so each edge must also be evaluated at the times where only another one has a key.
  const Layer& layer = TopOf(u"S");
  ASSERT_EQ(layer.masks.size(), 1u);
  const Stream& outline = layer.masks[0].streams.at(KVGP_MaskStream_OUTLINE);
  ASSERT_EQ(outline.keyframes.size(), 3u) << "one key at each time any edge is keyed";
  // Source times 1, 2 and 3 s of a clip at 10 s whose source starts at 1 s.
  const double times[] = {10, 11, 12};
  // In pixels of the 1000 wide source: 0, 10 and 20 percent are 0, 100 and 200. The key at 2 s
  // exists only because the top is keyed there, and the left edge is interpolated for it. The
  // top's 10 percent of 500 gives the 50 checked below.
  const double left[] = {0, 100, 200};  // left at 2 s lies halfway between 0 and 20 percent
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(Seconds(*LayerToCompTime(layer, outline.keyframes[i].time)), times[i]);
    const OutlineData& o = outline.keyframes[i].value.Outline();
    EXPECT_DOUBLE_EQ(o.vertices.at(0).x, left[i]);
    EXPECT_DOUBLE_EQ(o.vertices.at(0).y, 50.0) << "top holds its one key's 10 percent before and after it";
  }
  // The hold comes from the left edge's key at 3 s, the only edge keyed at that time.
  EXPECT_EQ(outline.keyframes[2].outInterpolation, KVGP_Interp_HOLD) << "a key takes the interpolation of the edge keyed there";
}

TEST_F(GraphicClips, MaskComponentsBecomeMasks) {
  // Two masks of a shape of a graphic clip: one "Mask Layer" above the shape carries both and mattes it.
  const std::string path = "<param type=\"binary\" value=\"" + RectanglePath(10, 10) + "\"/>";
  // The first mask is keyed at 0 and 2 s and has a feather, a fractional opacity and the inverted
  // switch; the second is constant and plain. Values that leaked from one to the other would show.
  ASSERT_EQ(Import(kGraphic + Shape(path, Style(1, 2, 1, true), Mask({0, 2}, 5, 50.5, true) + Mask({}, 0, 100, false)) +
                   "</clip>"),
            0);
  const std::vector<const Layer*> layers = LayersOf(GraphicOf());
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0]->name, u"Mask Layer");
  EXPECT_EQ(layers[1]->kind, LayerKind::kShape);
  // The matte switch is on the shape below, not on the mask layer, so the order of the two layers
  // matters: the shape takes its matte from the layer directly above it.
  EXPECT_EQ(layers[1]->transferMode.mode, 2);
  EXPECT_EQ(layers[1]->transferMode.track_matte, 1);
  ASSERT_EQ(layers[0]->masks.size(), 2u);
  // The full name is needed because Mask alone is also the function above that writes a mask
  // component.
  const kvhost::model::Mask& keyed = layers[0]->masks[0];
  EXPECT_TRUE(keyed.inverted);
  EXPECT_EQ(keyed.streams.at(KVGP_MaskStream_OPACITY).value.v[0], 50.5) << "opacity keeps its fraction";
  // The component has one feather value, and the host's stream has two, so the value must be
  // written to both axes.
  EXPECT_EQ(keyed.streams.at(KVGP_MaskStream_FEATHER).value.v[0], 5.0);
  EXPECT_EQ(keyed.streams.at(KVGP_MaskStream_FEATHER).value.v[1], 5.0);
  EXPECT_EQ(keyed.streams.at(KVGP_MaskStream_EXPANSION).value.v[0], 2.5);
  EXPECT_GT(Seconds(layers[0]->duration), 0.0) << "the mask layer spans the shape it mattes";
  EXPECT_EQ(Seconds(layers[0]->duration), Seconds(layers[1]->duration));
  EXPECT_EQ(Seconds(layers[0]->inPoint), Seconds(layers[1]->inPoint));
  const Stream& outline = keyed.streams.at(KVGP_MaskStream_OUTLINE);
  ASSERT_EQ(outline.keyframes.size(), 2u);
  // The key at 2 s has y 0.1 x 2 = 0.2, which on the 1080 high frame is 216. The blob stores
  // single precision, hence the float comparison.
  EXPECT_FLOAT_EQ(outline.keyframes[1].value.Outline().vertices.at(0).y, 0.2f * 1080);
  const OutlineData& still = layers[0]->masks[1].streams.at(KVGP_MaskStream_OUTLINE).value.Outline();
  // The constant path is scaled by the frame of the graphic composition: 0.25 x 1920 = 480 and 0.5
  // x 1080 = 540.
  EXPECT_EQ(still.vertices.at(0).x, 480.0);
  EXPECT_EQ(still.vertices.at(0).y, 540.0);

  // A mask of an effect limits the effect and does not cut the layer.
  SetUp();
  ASSERT_EQ(Import(kMovie + "<component match=\"KV.NVLR Posterize\"><param type=\"float\" value=\"6\"/>" +
                   Mask({}, 0, 100, false) + "</component></clip>"),
            0);
  const Layer& layer = TopOf(u"S");
  ASSERT_EQ(layer.masks.size(), 1u);
  // With the mode none the mask leaves the layer's picture whole. The effect refers to it by id
  // below, and that link is what makes it limit the effect.
  EXPECT_EQ(layer.masks[0].mode, KVGP_MaskMode_NONE);
  ASSERT_EQ(layer.effects.size(), 1u);
  EXPECT_EQ(layer.effects[0].maskIDs, std::vector<int32_t>{layer.masks[0].id});
  // 0.25 x 1000 = 250. Scaling by the sequence's frame would give 480.
  EXPECT_EQ(layer.masks[0].streams.at(KVGP_MaskStream_OUTLINE).value.Outline().vertices.at(0).x, 250.0)
      << "measured against the layer's source";

  // A mask component too short is refused before any mask is made.
  SetUp();
  // Nine parameters leave the inverted switch out. The error code is the same as for a shape
  // without its style.
  EXPECT_EQ(Import(kMovie + "<component match=\"KV.NVLR Posterize\"><param type=\"float\" value=\"6\"/>" +
                   Mask({}, 0, 100, false, 9) + "</component></clip>"),
            kErrorEffectParameter);
  // The clip's layer must exist for this lookup, so the refusal leaves the layer in place and only
  // the mask is absent.
  EXPECT_TRUE(TopOf(u"S").masks.empty());
}

TEST_F(GraphicClips, StreamSetterRefusesAStreamOfAnotherClass) {
  const std::string path = "<param type=\"binary\" value=\"" + RectanglePath(10, 10) + "\"/>";
  ASSERT_EQ(Import(kGraphic + Shape(path, Style(1, 2, 1, true)) + "</clip>"), 0);
  const Layer& shape = *LayersOf(GraphicOf()).at(0);
  const KVGP_LayerH handle = LayerHandle(shape.id);
  // The path leads from the root group down to the fill's opacity, which holds a single number. It
  // is a valid stream of the wrong kind, so the setter can find it and must refuse it by its
  // class.
  const TDB_StreamIDPath fillOpacity{{{StreamName_ROOT_VECTORS_GROUP, 0}, {StreamName_VECTOR_GROUP, 0},
                                      {StreamName_FILL_GROUP, 0}, {StreamName_FILL_OPACITY, 0}}};
  // Taken before the call so that the check below counts only the report this call makes, whatever
  // the import reported earlier.
  const std::size_t reports = host().Shell().reports.size();
  const double argb[4] = {255, 1, 2, 3};
  try {
    // The setter must throw. Reaching the next line is itself a failure, since without it a call
    // that returned normally would only be noticed through the report count.
    Tandrel::SetFillColorStream(handle, fillOpacity, KVGP_Time{0, 1}, 1, argb);
    ADD_FAILURE() << "no error";
  } catch (HostErrorCode e) {
    EXPECT_EQ(e, kErrorWrongStreamClass);
  }
  ASSERT_EQ(host().Shell().reports.size(), reports + 1);
  EXPECT_EQ(host().Shell().reports.back(), "invalid stream type.");
  // The layer is looked up again and its opacity must still be 100: the class is checked before
  // anything is written, so a refused call changes nothing.
  EXPECT_EQ(Group(*Current()->FindLayer(shape.id), StreamName_FILL_GROUP).entries.at(1).stream.value.v[0], 100.0);
}

}  // namespace
