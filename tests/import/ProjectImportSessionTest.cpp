// The import session in process over the reference host: the roads a host
// without the optional suites takes, the user's choices, and clips whose
// footage fails half-way.
#include <fstream>
#include <sstream>

#include "ImportFixture.h"
#include "host/HostErrorCode.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"
#include "qelcore/utility/TextConversion.h"
#include "qelui/ModalDriver.h"
#include "qelui/UI_Node.h"

namespace {

std::string Source() {
  const char* s = std::getenv("TANDREL_SOURCE");
  return s ? s : ".";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProjectImportSessionTest : public ImportFixture {
protected:
  void SetUp() override {
    ImportFixture::SetUp();
    Prepare();
  }
  /// Opens a host project and writes the road fixture with its media folder filled in.
  void Prepare() {
    kvhost::model::OpenProject("Host");
    path = ::testing::TempDir() + "session_road_" + std::to_string(::getpid()) + ".tdproj";
    std::string text = ReadFile(Source() + "/tests/import/fixtures/road.tdproj");
    const std::string media = Source() + "/tests/import/fixtures/media";
    for (auto at = text.find("@MEDIA@"); at != std::string::npos; at = text.find("@MEDIA@")) text.replace(at, 7, media);
    std::ofstream(path) << text;
  }
  /// A fresh host with a suite withheld, and the registry over it.
  void RestartWithout(const char* suite) {
    mRegistry.reset();
    host().Reset();
    host().WithholdSuite(suite);
    mRegistry = std::make_unique<SuiteRegistry>(host().GetBasicSuite(), kPluginID);
    Prepare();
  }
  void Import() {
    KVGP_ItemH root = nullptr;
    ASSERT_EQ(registry().ProjSuite()->GetProjectRootFolder(kvhost::model::ProjectByIndex(0), &root), 0);
    Tandrel::ProjectImportSession session(kPluginID, &registry(), root, nullptr);
    session.LoadProject(qelcore::utility::UTF8ToUTF16(path));
  }
  /// The error code an import ends with, 0 when it ends without one.
  HostErrorCode ImportThrown() {
    try {
      Import();
    } catch (HostErrorCode code) {
      return code;
    }
    return 0;
  }
  std::string Outline() const {
    std::ostringstream out;
    kvhost::model::PrintOutline(*kvhost::model::Current(), out);
    return out.str();
  }
  std::string path;
};

TEST_F(ProjectImportSessionTest, WithoutTheFamilyUISuiteTheImportTakesTheRoadWithoutDialogs) {
  RestartWithout("KV QEL Suite");
  host().Shell().suppressUI = false;
  const uint64_t dialogs = qelui::ModalRunCount();
  ASSERT_NO_THROW(Import());
  EXPECT_EQ(qelui::ModalRunCount(), dialogs);
  EXPECT_NE(Outline().find("composition \"Edit\""), std::string::npos);
  EXPECT_NE(Outline().find("composition \"Inner\""), std::string::npos);
}

// Markers that cannot be made without the host's marker suite end the
// import with the missing-suite error instead of being left out unseen;
// what was built before them stays.
TEST_F(ProjectImportSessionTest, WithoutTheMarkerSuiteMarkersToMakeEndTheImportWithAnError) {
  RestartWithout("KVGP Marker Suite");
  const HostErrorCode thrown = ImportThrown();
  EXPECT_EQ(thrown, kErrorMissingSuite);
  const std::string outline = Outline();
  EXPECT_NE(outline.find("composition \"Edit\" (id 9): 1920x1080, 25 fps"), std::string::npos) << outline;
  EXPECT_EQ(outline.find("Marker"), std::string::npos) << outline;
}

// The host holds so many layers, effects and masks and refuses one more: an
// import past its limit ends with the host's refusal instead of leaving clips
// out unseen, and what the host holds then is saved and read back.
TEST_F(ProjectImportSessionTest, AnImportPastTheHostsObjectLimitEndsWithItsRefusalAndWhatIsHeldReadsBack) {
  for (const std::size_t limit : {std::size_t(0), std::size_t(1), std::size_t(4)}) {
    SCOPED_TRACE(limit);
    Prepare();
    kvhost::model::Current()->LimitObjects(limit);
    const HostErrorCode thrown = ImportThrown();
    EXPECT_EQ(thrown, KVGP_Err_OUT_OF_MEMORY);
    EXPECT_EQ(kvhost::model::Current()->ObjectCount(), limit);
    EXPECT_EQ(host().Shell().quietDepth, 0);
    const std::string saved = kvhost::model::SaveProjectJson(*kvhost::model::Current());
    std::string error;
    ASSERT_TRUE(kvhost::model::LoadProjectJson(saved, &error)) << error;
    EXPECT_EQ(kvhost::model::SaveProjectJson(*kvhost::model::Current()), saved);
  }
}

TEST_F(ProjectImportSessionTest, AHostThatCannotSayWhetherItSuppressesDialogsShowsThem) {
  host().Shell().suppressUI = true;
  host().FailProcedure("Utility.GetSuppressInteractiveUI", 5);
  int shown = 0;
  qelui::SetModalDriver([&shown](qelui::UI_Dialog&) {
    ++shown;
    return qelui::UI_Dialog::kResultCancel;
  });
  ASSERT_NO_THROW(Import());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Outline(), "project \"Host\", 0 items\n");
}

TEST_F(ProjectImportSessionTest, ADialogWithNothingSelectedEndsTheLoadWithError10) {
  host().Shell().suppressUI = false;
  qelui::SetModalDriver([](qelui::UI_Dialog& d) {
    qelui::NodeCast<qelui::UI_Popup>(d.FindNode("sequencePopup"))->SetValue(-1);
    return qelui::UI_Dialog::kResultOK;
  });
  try {
    Import();
    FAIL() << "no error";
  } catch (int32_t code) {
    EXPECT_EQ(code, 10);
  }
  EXPECT_EQ(host().Shell().quietDepth, 0);
}

TEST_F(ProjectImportSessionTest, FootageThatFailsAfterItWasAddedStillSourcesItsLayers) {
  // Every interpretation write fails: each footage item is made, then its clip fails.
  host().FailProcedure("Footage.SetFootageInterpretation", 5);
  ASSERT_NO_THROW(Import());
  const std::string outline = Outline();
  EXPECT_NE(outline.find("composition \"Edit\" (id 9): 1920x1080, 25 fps, 10.000 s, 7 layers, 2 markers"),
            std::string::npos)
      << outline;
}

// Media values that a project file may hold but the host refuses end only
// that clip: it gets no item and no layers, quietly, and the other clips and
// the sequence are imported as they are.
TEST_F(ProjectImportSessionTest, MediaTheHostRefusesGetsNoItemAndTheRestIsImported) {
  const struct {
    const char* what;
    const char* video;
  } rows[] = {
      {"a frame of a million by a million", R"(frame="0 0 1000000 1000000" frameRate="8475667200" duration="4s")"},
      {"a duration of the largest tick count", R"(frame="0 0 640 480" frameRate="8475667200" duration="9223372036854775807")"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    mRegistry.reset();
    host().Reset();
    mRegistry = std::make_unique<SuiteRegistry>(host().GetBasicSuite(), kPluginID);
    kvhost::model::OpenProject("Host");
    path = ::testing::TempDir() + "session_refused_" + std::to_string(::getpid()) + ".tdproj";
    std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<tdproj version="1" name="Refused">
  <media id="odd" path="/footage/odd.mov"><video )" << row.video << R"( par="1:1"/></media>
  <media id="fine" path="/footage/fine.mov"><video frame="0 0 640 480" frameRate="8475667200" duration="4s" par="1:1"/></media>
  <masterclip id="odd-clip" media="odd"/>
  <masterclip id="fine-clip" media="fine"/>
  <masterclip id="main-clip" sequence="main"/>
  <sequence id="main" name="Main">
    <video frameRate="8475667200" frame="0 0 640 480" par="1:1">
      <track>
        <clip masterclip="odd-clip" start="0s" end="2s" in="0s" out="2s"/>
        <clip masterclip="fine-clip" start="2s" end="4s" in="0s" out="2s"/>
      </track>
    </video>
  </sequence>
  <root><item masterclip="odd-clip"/><item masterclip="fine-clip"/><item masterclip="main-clip"/></root>
</tdproj>
)";
    ASSERT_NO_THROW(Import());
    const std::string outline = Outline();
    EXPECT_EQ(outline.find("odd.mov"), std::string::npos) << outline;
    EXPECT_NE(outline.find("fine.mov"), std::string::npos) << outline;
    EXPECT_NE(outline.find("composition \"Main\""), std::string::npos) << outline;
    EXPECT_NE(outline.find("1 layer"), std::string::npos) << outline;
    EXPECT_TRUE(host().Shell().reports.empty());
    EXPECT_EQ(host().Shell().quietDepth, 0);
    EXPECT_EQ(kvhost::model::Current()->LooseFootageCount(), 0u);
  }
}

TEST_F(ProjectImportSessionTest, TheFolderMadeForTheProjectIsNamedAfterItAndHoldsTheBins) {
  ASSERT_NO_THROW(Import());
  const std::string outline = Outline();
  EXPECT_EQ(outline.rfind("project \"Host\", 9 items\n  folder \"Road\" (id 1)\n    folder \"Footage\" (id 2)\n"
                          "      folder \"Stills\" (id 3)\n",
                          0),
            0u)
      << outline;
  const std::string json = kvhost::model::SaveProjectJson(*kvhost::model::Current(), 2);
  EXPECT_NE(json.find("\"comment\": \"Take 3\""), std::string::npos);
  EXPECT_NE(json.find("\"dropFrame\": true"), std::string::npos);
}

}  // namespace

namespace {

// The timing of graphic clips' layers, on a solid in a composition of the sequence's size.
class ClipTimingOfGraphicLayers : public ProjectImportSessionTest {
protected:
  struct Placed {
    double in, duration, offset;
    int32_t stretchNum;
  };
  /// Item itemIndex of the first video track of sequence "Edit" of the project at file (the road
  /// fixture when empty), timed onto a solid.
  Placed Time(std::size_t itemIndex, const std::string& file = {}) {
    BE::IProjectRef project;
    EXPECT_EQ(BE::GetBackend()->LoadProject(qelcore::utility::UTF8ToUTF16(file.empty() ? path : file), {}, project), 0);
    BE::ISequenceRef edit;
    BE::ForEachProjectItem(project->GetRootItem(), [&](const BE::IProjectItemRef& item) {
      if (BE::IClipProjectItemRef clip{item})
        if (BE::ISequenceRef s = BE::MasterClipUtils::GetSequence(clip->GetMasterClip()))
          if (s->GetName() == u"Edit") edit = s;
      return true;
    });
    BE::ITrackRef track = edit->GetTrackGroup(BE::kMediaType_Video)->GetTrack(0);
    BE::ITrackItemRef item = track->GetTrackItems(BE::kTrackItemType_Clip, true).at(itemIndex);
    BE::IClipRef clip = BE::IClipTrackItemRef(item)->GetChildClip()->GetClip();

    KVGP_ItemH root = nullptr;
    registry().ProjSuite()->GetProjectRootFolder(kvhost::model::ProjectByIndex(0), &root);
    const KVGP_Ratio par{1, 1}, rate{25, 1};
    const KVGP_Time duration{10, 1}, frame{1, 25};
    KVGP_CompH comp = nullptr;
    EXPECT_EQ(registry().CompSuite()->CreateComp(root, u"C", 1920, 1080, &par, &duration, &rate, &comp), 0);
    const KVGP_Rect rect{0, 0, 100, 100};
    const KVGP_Color color{1, 1, 1, 1};
    KVGP_LayerH layer = nullptr;
    EXPECT_EQ(registry().CompSuite()->CreateSolidInComp(comp, u"S", &rect, &color, &frame, &duration, &layer), 0);

    Tandrel::ProjectImportSession session(kPluginID, &registry(), root, nullptr);
    session.ImportClipTiming(layer, edit, track, item);
    KVGP_Time in{}, dur{}, offset{};
    KVGP_Ratio stretch{};
    registry().LayerSuite()->GetLayerInPoint(layer, KVGP_TimeMode_LAYER, &in);
    registry().LayerSuite()->GetLayerDuration(layer, KVGP_TimeMode_LAYER, &dur);
    registry().LayerSuite()->GetLayerOffset(layer, &offset);
    registry().LayerSuite()->GetLayerStretch(layer, &stretch);
    auto sec = [](const KVGP_Time& t) { return double(t.value) / double(t.scale); };
    return {sec(in), sec(dur), sec(offset), stretch.num};
  }
};

TEST_F(ClipTimingOfGraphicLayers, NormalSpeedKeepsTheOffsetOfTheTiming) {
  const Placed p = Time(0);  // 0 s to 4 s, in point 1 s
  EXPECT_DOUBLE_EQ(p.in, 1.0);
  EXPECT_DOUBLE_EQ(p.duration, 4.0);
  EXPECT_DOUBLE_EQ(p.offset, -1.0);
}

TEST_F(ClipTimingOfGraphicLayers, AReversedClipIsPlacedFromItsStart) {
  // 4 s to 8 s, in 2 s, out 6 s, reversed at half speed, of a 20 s source: the in point is
  // counted back from the source's end in media time, 20 s - 6 s x 0.5 = 17 s of layer time.
  const Placed p = Time(1);
  EXPECT_EQ(p.stretchNum, -2);  // over 1: half speed, reversed
  EXPECT_DOUBLE_EQ(p.in, 17.0);
  EXPECT_DOUBLE_EQ(p.duration, 2.0);
  EXPECT_DOUBLE_EQ(p.offset, 17.0 / 0.5 + 4.0 + 2.0 / 0.5);
}

// A clip from 0 s to 4 s of a source of some length, with a cross dissolve from 3.6 s to 4.4 s
// after it (ten frames past the clip's end at 25 fps) or none. An unstretched layer keeps 1/1.
TEST_F(ClipTimingOfGraphicLayers, TheSourcesLengthDecidesTailTransitionsAndReversedInPoints) {
  struct Row {
    const char* what;
    const char* source;
    bool reversed, tail;
    const char *in, *out;
    Placed expected;
  };
  const Row rows[] = {
      {"a tail transition covered by the source lengthens the layer", "10s", false, true, "0s", "4s", {0.0, 4.4, 0.0, 1}},
      {"a source that just covers it", "4.4s", false, true, "0s", "4s", {0.0, 4.4, 0.0, 1}},
      {"a source one frame short of it", "4.36s", false, true, "0s", "4s", {0.0, 4.0, 0.0, 1}},
      {"a source as long as the clip", "4s", false, true, "0s", "4s", {0.0, 4.0, 0.0, 1}},
      // Reversed: in point (source - out), offset in + start + duration (speed 1).
      {"reversed, counted back from the source's end", "10s", true, false, "1s", "5s", {5.0, 4.0, 9.0, -1}},
      {"reversed under a covered tail transition", "10s", true, true, "0s", "4s", {6.0, 4.4, 10.4, -1}},
      {"reversed over the whole source", "4s", true, false, "0s", "4s", {0.0, 4.0, 4.0, -1}},
  };
  const std::string file = ::testing::TempDir() + "session_tail_" + std::to_string(::getpid()) + ".tdproj";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::ofstream(file, std::ios::trunc)
        << "<tdproj version=\"1\" name=\"T\">"
        << "<media id=\"m\" path=\"/m.mov\"><video frame=\"0 0 1920 1080\" frameRate=\"10160640000\" duration=\""
        << r.source << "\" par=\"1:1\"/></media>"
        << "<masterclip id=\"c\" media=\"m\"/><masterclip id=\"e\" sequence=\"edit\"/>"
        << "<sequence id=\"edit\" name=\"Edit\"><video frameRate=\"10160640000\" frame=\"0 0 1920 1080\" par=\"1:1\"><track>"
        << "<clip masterclip=\"c\" start=\"0s\" end=\"4s\" in=\"" << r.in << "\" out=\"" << r.out << "\""
        << (r.reversed ? " reverse=\"true\"" : "") << "/>"
        << (r.tail ? "<transition match=\"AE.ADBE Cross Dissolve New\" name=\"Cross Dissolve\" start=\"3.6s\" end=\"4.4s\"/>" : "")
        << "</track></video></sequence><root><item masterclip=\"e\"/></root></tdproj>";
    const Placed p = Time(0, file);
    EXPECT_DOUBLE_EQ(p.in, r.expected.in);
    EXPECT_DOUBLE_EQ(p.duration, r.expected.duration);
    EXPECT_DOUBLE_EQ(p.offset, r.expected.offset);
    EXPECT_EQ(p.stretchNum, r.expected.stretchNum);
  }
  std::remove(file.c_str());
}

}  // namespace
