// The paste of exchange XML in process over the reference host: which
// sequence a layers paste takes, where its footage goes, the composition's
// length, the selection, footage shared within one paste, and texts that
// hold no project.
#include <gmock/gmock.h>

#include "ImportFixture.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"
#include "qelcore/utility/TextConversion.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace model = kvhost::model;

// Folder 1 "Bin" with footage 2; footage 3 at the root; composition 4
// "Target" (2 s, layers A, B, C from the top). `extra` is spliced into the
// items (selection marks are set by the tests).
std::string HostProject() {
  // The tests address these items by number: 4 is the paste target, 10 to 12 are its layers, and
  // whatever a paste makes is looked for from id 5 up. An item added here has to come with a
  // change to those searches.
  return R"({"format": "kvhost project", "version": 1, "name": "Host", "items": [
    {"id": 1, "type": "folder", "name": "Bin", "parent": null},
    {"id": 2, "type": "footage", "name": "old.mov", "parent": 1,
     "footage": {"kind": "placeholder", "path": "/footage/old.mov", "width": 64, "height": 48, "duration": [5, 1]}},
    {"id": 3, "type": "footage", "name": "loose.mov", "parent": null,
     "footage": {"kind": "placeholder", "path": "/footage/loose.mov", "width": 64, "height": 48, "duration": [5, 1]}},
    {"id": 4, "type": "composition", "name": "Target", "parent": null, "width": 640, "height": 480,
     "duration": [2, 1], "frameDuration": [1, 25],
     "layers": [
       {"id": 10, "name": "A", "source": 3, "flags": 1, "duration": [2, 1]},
       {"id": 11, "name": "B", "source": 3, "flags": 1, "duration": [2, 1]},
       {"id": 12, "name": "C", "source": 3, "flags": 1, "duration": [2, 1]}
     ]}
  ]})";
}

// Exchange XML of one media "/footage/<name>.mov" per name, a sequence per
// entry of `sequences` (its attributes and its video track's clips), and the
// project's properties.
std::string Exchange(const std::string& properties, const std::vector<std::string>& media,
                     const std::vector<std::pair<std::string, std::string>>& sequences) {
  std::string xml = "<tdexchange version=\"1\" exchange=\"TandrelKovaneExchange\" name=\"CopyPasteProject\">\n";
  xml += "<properties>" + properties + "</properties>\n";
  for (const std::string& name : media) {
    // The frameRate is in ticks a frame at 254016000000 ticks a second, so 10160640000 is 25
    // frames a second.
    xml += "<media id=\"" + name + "\" path=\"/footage/" + name + ".mov\" name=\"" + name +
           ".mov\" offline=\"true\" offlineKind=\"1\"><video frame=\"0 0 320 240\" frameRate=\"10160640000\" "
           "duration=\"10s\"/></media>\n";
    xml += "<masterclip id=\"c-" + name + "\" media=\"" + name + "\"/>\n";
  }
  std::string root;
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    // Sequences are numbered in the order given, s0, s1 and so on, and enter the root in that
    // order, which is what "the later" means in the tests. The master clips of the media are not
    // in the root; they are reached through the clips of the sequences.
    const std::string id = "s" + std::to_string(i);
    xml += "<masterclip id=\"c-" + id + "\" sequence=\"" + id + "\"/>\n";
    xml += "<sequence id=\"" + id + "\" " + sequences[i].first + "><video frameRate=\"10160640000\" frame=\"0 0 640 480\">"
           "<track>" + sequences[i].second + "</track></video></sequence>\n";
    root += "<item masterclip=\"c-" + id + "\"/>";
  }
  return xml + "<root>" + root + "</root></tdexchange>\n";
}

std::string Clip(const std::string& media, const std::string& start, const std::string& end) {
  return "<clip masterclip=\"c-" + media + "\" start=\"" + start + "\" end=\"" + end + "\" in=\"0s\" out=\"" + end + "\"/>";
}

const std::string kGuid = "11111111-2222-3333-4444-555555555555";
// Names the copied sequence by its GUID. A test that wants it found gives the same value to a
// sequence's guid attribute.
const std::string kGuidProperty = "<property key=\"CopyPasteSequenceGUID\" type=\"guid\" value=\"" + kGuid + "\"/>";

class PasteTest : public ImportFixture {
protected:
  // The tests also call this themselves to start each table row from the same project; without it,
  // pasted items and layers would pile up from row to row. The base class goes first because it
  // resets the host that the project is loaded into. A failed ASSERT here ends this function
  // alone, not a test that called it directly.
  void SetUp() override {
    ImportFixture::SetUp();
    std::string error;
    ASSERT_TRUE(model::LoadProjectJson(HostProject(), &error)) << error;
  }
  model::Project& Project() { return *model::Current(); }
  // Uses EXPECT because an ASSERT can only stand in a function that returns void.
  KVGP_ItemH Root() {
    KVGP_ItemH root = nullptr;
    EXPECT_EQ(registry().ProjSuite()->GetProjectRootFolder(model::ProjectByIndex(0), &root), 0);
    return root;
  }
  // Each paste gets a session of its own, which ends with the call, so nothing a session remembers
  // reaches the next paste.
  void PasteLayers(const std::string& xml) {
    Tandrel::ProjectImportSession session(kPluginID, &registry(), Root(), nullptr);
    session.PasteLayersIntoComposition(xml, model::CompHandle(4));
  }
  void PasteItems(const std::string& xml) {
    Tandrel::ProjectImportSession session(kPluginID, &registry(), Root(), nullptr);
    session.PasteProjectItems(xml);
  }
  // The layers of the target from the top: their names and whether they are selected.
  std::vector<std::string> TargetLayers() {
    std::vector<std::string> names;
    const std::vector<int32_t>& layers = Project().FindItem(4)->comp->layers;
    // The model stores layers from the bottom up; reading them in reverse gives the order seen in
    // the composition. A star after the name marks a selected layer.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      const model::Layer& layer = *Project().FindLayer(*it);
      names.push_back(qelcore::utility::UTF16ToUTF8(layer.name) + (layer.selected ? "*" : ""));
    }
    return names;
  }
  // "name in folder" for every footage item made by the paste (ids above 4).
  std::vector<std::string> NewFootage() {
    std::vector<std::string> made;
    // Ids run on across all item types and may have gaps, so each one is looked up and checked for
    // being footage. The parent is used without a check: footage at the top level has the root as
    // its parent, which is why tests that compare these texts first name the root "Root".
    for (int32_t id = 5; id < Project().NextItemID(); ++id)
      if (const model::Item* item = Project().FindItem(id); item && item->type == KVGP_ItemType_FOOTAGE)
        made.push_back(qelcore::utility::UTF16ToUTF8(item->name) + " in " +
                       qelcore::utility::UTF16ToUTF8(Project().FindItem(item->parent)->name));
    return made;
  }
  std::string Outline() {
    std::ostringstream out;
    model::PrintOutline(Project(), out);
    return out.str();
  }
};

struct SequenceChoice {
  const char* what;
  std::string properties;
  std::vector<std::pair<std::string, std::string>> sequences;
  std::vector<std::string> footage;  // what the paste makes
};

// Every sequence uses a different media, so the footage made tells which sequence was taken. The
// GUID key counts first, then the numeric id key, and 1 stands in when that key is absent. In the
// second row the GUID on the last sequence plays no part, as no key asks for it: the sequence wins
// as the later of two with id 1. In the third row the GUID key matches nothing, so id 9 decides.
TEST_F(PasteTest, TheCopyPasteSequenceIsTheLastWithTheGuidElseTheLastWithTheNumericID) {
  const std::string a = Clip("a", "0s", "1s"), b = Clip("b", "0s", "1s"), c = Clip("c", "0s", "1s");
  const std::vector<SequenceChoice> cases = {
      {"two with the GUID: the later", kGuidProperty,
       {{"guid=\"" + kGuid + "\"", a}, {"guid=\"" + kGuid + "\"", b}, {"numericId=\"1\"", c}},
       {"b.mov in Root"}},
      {"no GUID key: numeric id 1, the later", "",
       {{"numericId=\"1\"", a}, {"numericId=\"2\"", b}, {"numericId=\"1\" guid=\"" + kGuid + "\"", c}},
       {"c.mov in Root"}},
      {"the numeric id key", kGuidProperty + "<property key=\"CopyPasteSequenceID\" type=\"uint32\" value=\"9\"/>",
       {{"numericId=\"9\"", a}, {"numericId=\"1\"", b}},
       {"a.mov in Root"}},
      {"none matches: no layers", "<property key=\"CopyPasteSequenceID\" type=\"uint32\" value=\"9\"/>",
       {{"numericId=\"3\"", a}}, {}},
  };
  for (const SequenceChoice& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // SetUp has just loaded the project anew, so the root's name has to be set again for each row.
    Project().Root().name = u"Root";
    ASSERT_NO_THROW(PasteLayers(Exchange(c.properties, {"a", "b", "c"}, c.sequences)));
    EXPECT_EQ(NewFootage(), c.footage);
    // Each sequence holds one clip, so one new footage item means one layer on top of the three
    // already there; no match leaves three.
    EXPECT_EQ(TargetLayers().size(), 3 + c.footage.size());
  }
}

TEST_F(PasteTest, NewFootageGoesToTheFolderOfTheOneSelectedItem) {
  struct Case {
    const char* what;
    std::vector<int32_t> selected;
    const char* folder;
  };
  // A selected folder takes the footage itself, while selected footage hands it to the folder it
  // lies in. Two selected items name no single place, so the root is used although one of them is
  // the folder.
  const std::vector<Case> cases = {
      {"a folder", {1}, "Bin"}, {"footage in a folder", {2}, "Bin"}, {"footage at the root", {3}, "Root"},
      {"two items", {1, 3}, "Root"}, {"nothing", {}, "Root"}};
  const std::string xml = Exchange(kGuidProperty, {"a"}, {{"guid=\"" + kGuid + "\"", Clip("a", "0s", "1s")}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Project().Root().name = u"Root";
    for (const int32_t id : c.selected) Project().FindItem(id)->selected = true;
    ASSERT_NO_THROW(PasteLayers(xml));
    EXPECT_EQ(NewFootage(), std::vector<std::string>{std::string("a.mov in ") + c.folder});
  }
}

TEST_F(PasteTest, PastedLayersLengthenTheCompositionAndTakeThePlaceOfTheSelectionBeforeThePaste) {
  // The paste has to remember this position before it changes the selection: the new layers go in
  // at index 1, push B down and end up as the only selected ones.
  Project().FindLayer(11)->selected = true;  // B, index 1
  const std::string clips = Clip("a", "0s", "8s") + Clip("b", "8s", "9s");
  ASSERT_NO_THROW(PasteLayers(Exchange(kGuidProperty, {"a", "b"}, {{"guid=\"" + kGuid + "\"", clips}})));
  EXPECT_EQ(TargetLayers(), (std::vector<std::string>{"A", "a.mov*", "b.mov*", "B", "C"}));
  const KVGP_Time duration = Project().FindItem(4)->comp->duration;
  // Times are fractions, so the division is done in floating point. The last clip ends at 9 s,
  // past the composition's 2 s, and the composition grows to exactly that.
  EXPECT_EQ(duration.value / static_cast<double>(duration.scale), 9.0);

  SetUp();  // nothing selected: the new layers go to the top
  ASSERT_NO_THROW(PasteLayers(Exchange(kGuidProperty, {"a"}, {{"guid=\"" + kGuid + "\"", Clip("a", "0s", "1s")}})));
  EXPECT_EQ(TargetLayers(), (std::vector<std::string>{"a.mov*", "A", "B", "C"}));
  // A paste that ends at 1 s must not shorten the composition. Comparing the value with 2 x scale
  // checks for 2 s without a division.
  EXPECT_EQ(Project().FindItem(4)->comp->duration.value, 2 * static_cast<int32_t>(Project().FindItem(4)->comp->duration.scale));
}

// A second media and master clip "c-twin" for a.mov's file, spliced into the
// exchange text; `video` holds its video's attributes.
std::string WithTwin(std::string xml, const std::string& path, const std::string& video) {
  // The twin has the same name, frame size and duration as a.mov, so just the path and the
  // attributes passed in can set the two apart.
  const std::string twin = "<media id=\"twin\" path=\"" + path + "\" name=\"a.mov\" offline=\"true\" offlineKind=\"1\">"
                           "<video frame=\"0 0 320 240\" duration=\"10s\" " + video + "/></media>"
                           "<masterclip id=\"c-twin\" media=\"twin\"/>";
  // The insertion point is the master clip of the first sequence, so the twin stands before the
  // sequence that refers to it. The text must hold at least one sequence: otherwise find returns
  // npos and insert throws.
  xml.insert(xml.find("<masterclip id=\"c-s0\""), twin);
  return xml;
}

TEST_F(PasteTest, EqualClipsShareTheirFootageWithinOnePasteButNotAcrossTwo) {
  const std::string xml = WithTwin(
      Exchange(kGuidProperty, {"a", "b"},
               {{"guid=\"" + kGuid + "\"", Clip("a", "0s", "1s") + Clip("b", "1s", "2s") +
                                               "<clip masterclip=\"c-twin\" start=\"2s\" end=\"3s\"/>"}}),
      "/footage/a.mov", "frameRate=\"10160640000\"");
  Project().Root().name = u"Root";
  ASSERT_NO_THROW(PasteLayers(xml));
  EXPECT_EQ(NewFootage(), (std::vector<std::string>{"a.mov in Root", "b.mov in Root"}));
  // The same text again makes two more items, although equal footage is already in the project:
  // sharing is limited to a single paste. Three clips per paste give 3 + 2 x 3 = 9 layers.
  ASSERT_NO_THROW(PasteLayers(xml));
  EXPECT_EQ(NewFootage(), (std::vector<std::string>{"a.mov in Root", "b.mov in Root", "a.mov in Root", "b.mov in Root"}));
  EXPECT_EQ(TargetLayers().size(), 3u + 6u);
}

TEST_F(PasteTest, ClipsThatDifferInPathOrOneVideoPropertyGetFootageOfTheirOwn) {
  // Each row departs from a.mov in one respect. The first path differs just in the case of a
  // letter, so paths are compared exactly. The rate of 8475667200 ticks a frame is 30000/1001
  // frames a second against 25.
  const std::vector<std::pair<std::string, std::string>> twins = {
      {"/footage/A.mov", "frameRate=\"10160640000\""},
      {"/footage/a.mov", "frameRate=\"10160640000\" ignoreAlpha=\"true\""},
      {"/footage/a.mov", "frameRate=\"10160640000\" invertAlpha=\"true\""},
      {"/footage/a.mov", "frameRate=\"10160640000\" par=\"10:11\""},
      {"/footage/a.mov", "frameRate=\"10160640000\" sourcePar=\"10:11\""},
      {"/footage/a.mov", "frameRate=\"8475667200\""},
      {"/footage/a.mov", "frameRate=\"10160640000\" frameLayout=\"3\""},
  };
  for (const auto& [path, video] : twins) {
    SCOPED_TRACE(path + " " + video);
    SetUp();
    const std::string xml = WithTwin(
        Exchange(kGuidProperty, {"a"},
                 {{"guid=\"" + kGuid + "\"", Clip("a", "0s", "1s") + "<clip masterclip=\"c-twin\" start=\"2s\" end=\"3s\"/>"}}),
        path, video);
    ASSERT_NO_THROW(PasteLayers(xml));
    EXPECT_EQ(NewFootage().size(), 2u);
  }
}

// The clipboard is outside input: a text that is no exchange XML of a
// project is refused as a whole with code 3, and the host project, the
// selection included, stays as it was.
TEST_F(PasteTest, TextsThatHoldNoProjectAreRefusedWithCode3AndChangeNothing) {
  const std::string good = Exchange(kGuidProperty, {"a"}, {{"guid=\"" + kGuid + "\"", Clip("a", "0s", "1s")}});
  // The rows fail at different depths: some are not well-formed, some have the wrong root,
  // exchange name or version, and the last is sound XML whose master clip points to a media that
  // does not exist. All of them have to end in the same code.
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"empty", ""},
      {"not XML", "Hello from the clipboard"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"a project file's root", "<tdproj version=\"1\" name=\"P\"/>"},
      {"a foreign exchange", "<tdexchange version=\"1\" exchange=\"OtherExchange\" name=\"P\"/>"},
      {"a newer version", "<tdexchange version=\"99\" exchange=\"TandrelKovaneExchange\" name=\"P\"/>"},
      {"entities", "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                   "<tdexchange version=\"1\" exchange=\"TandrelKovaneExchange\" name=\"&b;\"/>"},
      {"deep nesting", "<tdexchange version=\"1\" exchange=\"TandrelKovaneExchange\">" + std::string(10000, '<') + ">"},
      {"an unknown reference", "<tdexchange version=\"1\" exchange=\"TandrelKovaneExchange\"><masterclip id=\"c\" "
                               "media=\"nowhere\"/></tdexchange>"},
  };
  // The selection is made before the snapshot, so a paste that cleared it before finding the text
  // unusable would show up in the comparison.
  Project().FindLayer(11)->selected = true;
  const std::string before = model::SaveProjectJson(Project());
  for (const auto& [what, text] : texts) {
    SCOPED_TRACE(what);
    // A plain try block is used because the value of the thrown code matters and not just its
    // type. ADD_FAILURE lets the loop go on, so one bad row does not hide the others.
    try {
      PasteLayers(text);
      ADD_FAILURE() << "the paste went through";
    } catch (HostErrorCode code) {
      EXPECT_EQ(code, 3);
    }
    try {
      PasteItems(text);
      ADD_FAILURE() << "the paste went through";
    } catch (HostErrorCode code) {
      EXPECT_EQ(code, 3);
    }
    EXPECT_EQ(model::SaveProjectJson(Project()), before);
  }
}

TEST_F(PasteTest, AnItemsPasteCopiesCommentsAndALayersPasteFindsNoneWithoutFailing) {
  const std::string xml =
      "<tdexchange version=\"1\" exchange=\"TandrelKovaneExchange\">"
      "<properties>" + kGuidProperty + "</properties>"
      "<media id=\"a\" path=\"/footage/a.mov\" offline=\"true\" offlineKind=\"1\"><video frame=\"0 0 32 24\" "
      "frameRate=\"10160640000\" duration=\"2s\"/></media><masterclip id=\"ca\" media=\"a\"/>"
      "<masterclip id=\"cs\" sequence=\"s\"/>"
      "<sequence id=\"s\" name=\"Cut\" guid=\"" + kGuid + "\"><video frameRate=\"10160640000\"><track>"
      "<clip masterclip=\"ca\" start=\"0s\" end=\"1s\"/></track></video></sequence>"
      "<root><bin name=\"Shots\"><item masterclip=\"ca\"><properties><property key=\"Column.PropertyText.Comment\" "
      "type=\"string\" value=\"take two\"/></properties></item></bin><item masterclip=\"cs\"/></root></tdexchange>";
  ASSERT_NO_THROW(PasteLayers(xml));
  // Id 5 is the first free one after the fixture's four items, so this is the footage the paste
  // made. The comment belongs to the item in the bin and not to the clip in the sequence, and a
  // layers paste leaves it out.
  EXPECT_EQ(Project().FindItem(5)->comment, "");
  SetUp();
  ASSERT_NO_THROW(PasteItems(xml));
  const std::string outline = Outline();
  EXPECT_THAT(outline, HasSubstr("folder \"Shots\""));
  EXPECT_THAT(outline, HasSubstr("composition \"Cut\""));
  EXPECT_THAT(outline, Not(HasSubstr("CopyPasteProject")));
  bool commented = false;
  for (int32_t id = 5; id < Project().NextItemID(); ++id)
    if (const model::Item* item = Project().FindItem(id); item && item->type == KVGP_ItemType_FOOTAGE)
      commented = item->comment == "take two";
  EXPECT_TRUE(commented);
}

// An items paste drops the errors the host held back, a layers paste shows
// them; neither writes info texts (a load announces each sequence).
TEST_F(PasteTest, APasteWritesNoInfoTextsAndOnlyALayersPasteShowsHeldBackErrors) {
  const std::string xml = Exchange(kGuidProperty, {"a"}, {{"name=\"Cut\" guid=\"" + kGuid + "\"", Clip("a", "0s", "1s")}});
  for (const bool layers : {false, true}) {
    SCOPED_TRACE(layers ? "layers" : "items");
    SetUp();
    // Cleared after SetUp, so that both logs hold what the paste itself causes and nothing from
    // preparing the host.
    host().Shell().quietLog.clear();
    host().Shell().infoTexts.clear();
    ASSERT_NO_THROW(layers ? PasteLayers(xml) : PasteItems(xml));
    // Exactly one quiet section per paste, and the number at its end tells whether the held-back
    // errors are shown (1) or dropped (0).
    EXPECT_EQ(host().Shell().quietLog, (std::vector<std::string>{"start", layers ? "end 1" : "end 0"}));
    EXPECT_EQ(host().Shell().infoTexts, std::vector<std::string>());
  }
}

TEST_F(PasteTest, PasteModeEndsWithTheOperationAlsoWhenItFails) {
  // One session serves both pastes here, unlike in the helpers, so that state left behind by the
  // failed one would be seen by the next.
  Tandrel::ProjectImportSession session(kPluginID, &registry(), Root(), nullptr);
  EXPECT_THROW(session.PasteLayersIntoComposition("not xml", model::CompHandle(4)), HostErrorCode);
  EXPECT_FALSE(session.IsPasteMode());
  // A depth of 0 means that the quiet section was closed on the way out of the exception too; left
  // open, the host would go on holding back its errors.
  EXPECT_EQ(host().Shell().quietDepth, 0);
  ASSERT_NO_THROW(session.PasteLayersIntoComposition(
      Exchange(kGuidProperty, {"a"}, {{"guid=\"" + kGuid + "\"", Clip("a", "0s", "1s")}}), model::CompHandle(4)));
  EXPECT_FALSE(session.IsPasteMode());
}

}  // namespace
