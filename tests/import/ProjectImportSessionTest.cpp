// The import session in process over the reference host: the roads a host
// without the optional suites takes, the user's choices, and clips whose
// footage fails half-way.
#include <fstream>
#include <sstream>

#include "ImportFixture.h"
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

TEST_F(ProjectImportSessionTest, WithoutTheMarkerSuiteMarkersAreLeftOutAndTheImportGoesOn) {
  RestartWithout("KVGP Marker Suite");
  ASSERT_NO_THROW(Import());
  const std::string outline = Outline();
  EXPECT_NE(outline.find("composition \"Edit\" (id 9): 1920x1080, 25 fps, 10.000 s, 7 layers\n"), std::string::npos)
      << outline;
  EXPECT_EQ(outline.find("Marker"), std::string::npos) << outline;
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

TEST_F(ProjectImportSessionTest, TheFolderMadeForTheProjectIsNamedAfterItAndHoldsTheBins) {
  ASSERT_NO_THROW(Import());
  const std::string outline = Outline();
  EXPECT_EQ(outline.rfind("project \"Host\", 9 items\n  folder \"Road\" (id 1)\n    folder \"Footage\" (id 2)\n"
                          "      folder \"Stills\" (id 3)\n",
                          0),
            0u)
      << outline;
  const std::string json = kvhost::model::SaveProjectJson(*kvhost::model::Current());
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
  Placed Time(std::size_t itemIndex) {
    BE::IProjectRef project;
    EXPECT_EQ(BE::GetBackend()->LoadProject(qelcore::utility::UTF8ToUTF16(path), {}, project), 0);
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
    session.ImportClipTiming(layer, clip, edit, track, item);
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
  const Placed p = Time(1);  // 4 s to 8 s, reversed at half speed, in point -1 s of layer time
  EXPECT_EQ(p.stretchNum, -2000000);
  EXPECT_DOUBLE_EQ(p.in, -1.0);
  EXPECT_DOUBLE_EQ(p.duration, 2.0);
  EXPECT_DOUBLE_EQ(p.offset, -1.0 / 0.5 + 4.0 + 2.0 / 0.5);
}

}  // namespace
