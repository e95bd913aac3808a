// The copy-paste suite as the host calls it: copies finish into a "Tandrel
// XML" memory handle holding the exchange text without a terminating zero,
// each export keeps its own frame duration, a finish that cannot fill its
// handle frees it, and a paste runs inside its undo group whatever happens.
#include <gmock/gmock.h>

#include <array>
#include <climits>
#include <regex>

#include "BE/BE.h"
#include "Plugin/CopyPasteSuite.h"
#include "PluginFixture.h"
#include "host/Constants.h"
#include "kvhost/Memory.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"
#include "qelcore/utility/TextConversion.h"

namespace {

namespace model = kvhost::model;
using ::testing::ElementsAre;

// Folder 1 "Shots" holds footage 2 and composition 3 "Pre"; composition 4
// "Main" (25 fps) has four layers, one of "Pre" and one of a still (timed by
// the frame duration its layer is read with).
constexpr const char* kHostProject = R"({"format": "kvhost project", "version": 1, "name": "Host", "items": [
  {"id": 1, "type": "folder", "name": "Shots", "parent": null},
  {"id": 2, "type": "footage", "name": "clip.mov", "parent": 1,
   "footage": {"kind": "placeholder", "path": "/footage/clip.mov", "width": 640, "height": 480, "duration": [20, 1],
               "interpretation": {"nativeFps": 25.0, "conformFps": 25.0}}},
  {"id": 3, "type": "composition", "name": "Pre", "parent": 1, "width": 640, "height": 480,
   "duration": [5, 1], "frameDuration": [1, 25],
   "layers": [{"id": 10, "source": 2, "flags": 1, "duration": [5, 1]}]},
  {"id": 4, "type": "composition", "name": "Main", "parent": null, "width": 640, "height": 480,
   "duration": [10, 1], "frameDuration": [1, 25],
   "layers": [
     {"id": 20, "source": 2, "flags": 1, "inPoint": [1, 25], "duration": [4, 1], "offset": [1, 1], "stretch": [1, 2]},
     {"id": 21, "source": 3, "flags": 1, "duration": [5, 1], "offset": [2, 1]},
     {"id": 22, "source": 2, "flags": 1, "inPoint": [3, 25], "duration": [3, 1], "offset": [7, 3]},
     {"id": 23, "source": 5, "flags": 1, "inPoint": [1, 3], "duration": [3, 1], "offset": [7, 3]}
   ]},
  {"id": 5, "type": "footage", "name": "still", "parent": null,
   "footage": {"kind": "placeholder", "path": "/footage/still.png", "width": 64, "height": 48, "still": true,
               "interpretation": {"nativeFps": 0.0, "conformFps": 0.0}}}
]})";

// Rates are 16.16 fixed point, with whole frames per second in the upper 16 bits: 25 fps is 25 *
// 65536 = 1638400.
constexpr int32_t k25fps = 25 << 16;
constexpr int32_t k30fps = 30 << 16;

// Loads the host project above, starts the module and acquires version 3 of the suite. CopyLayers
// and CopyItems run a whole export (begin, add, finish) and answer its text; Parse turns such a
// text into a backend project, and Paths lists what that project holds.
class CopyPasteSuite : public PluginFixture {
protected:
  void SetUp() override {
    PluginFixture::SetUp();
    std::string error;
    ASSERT_TRUE(model::LoadProjectJson(kHostProject, &error)) << error;
    ASSERT_EQ(Start(), 0);
    const void* suite = nullptr;
    ASSERT_EQ(host().GetBasicSuite()->AcquireSuite(kTandrelCopyPasteSuite, 3, &suite), 0);
    copyPaste = static_cast<const TandrelCopyPasteSuite3*>(suite);
  }
  void TearDown() override {
    host().GetBasicSuite()->ReleaseSuite(kTandrelCopyPasteSuite, 3);
    PluginFixture::TearDown();
  }
  static KVGP_LayerH Layer(int32_t id) { return model::LayerHandle(id); }

  // Finishes an export and answers its text, checking the handle on the way.
  std::string Finish(TandrelExportH exportH, bool layers) {
    KVGP_MemHandle memH = nullptr;
    // The flag must match the procedure that began the export, since layers and items have
    // separate finish procedures.
    EXPECT_EQ(layers ? copyPaste->FinishLayersExport(exportH, &memH) : copyPaste->FinishItemsExport(exportH, &memH), 0);
    const std::optional<kvhost::MemHandleContent> content = kvhost::ReadMemHandle(memH);
    // Records the failure and answers an empty text, so the calling test goes on instead of
    // reading a missing value.
    if (!content) {
      ADD_FAILURE() << "no memory handle";
      return std::string();
    }
    EXPECT_EQ(content->name, "Tandrel XML");
    const std::string text(content->bytes.begin(), content->bytes.end());
    // The text was built from the full byte range, so a zero at its end would be found here too.
    EXPECT_EQ(text.find('\0'), std::string::npos);
    const auto* memory = static_cast<const KVGP_MemorySuite1*>(host().FindSuiteTable(kKVGPMemorySuite, 1));
    // The finished handle belongs to the caller. Freeing it here is what lets tests expect no live
    // handles after a copy.
    EXPECT_EQ(memory->FreeMemHandle(memH), 0);
    return text;
  }
  // Copies the layers with these ids, in the order given, in a 640 by 480 frame at a 16.16 rate.
  std::string CopyLayers(int32_t rate, const std::vector<int32_t>& layers) {
    TandrelExportH exportH = nullptr;
    EXPECT_EQ(copyPaste->NewLayersExport(&exportH, 640, 480, rate), 0);
    for (const int32_t id : layers) EXPECT_EQ(copyPaste->AddLayerToExport(exportH, Layer(id)), 0);
    return Finish(exportH, true);
  }
  std::string CopyItems(const std::vector<int32_t>& items) {
    TandrelExportH exportH = nullptr;
    EXPECT_EQ(copyPaste->NewItemsExport(&exportH), 0);
    for (const int32_t id : items) {
      // The id must exist in the current project, as the found item is used unchecked. Parent 0
      // means the top level and is passed as a null handle.
      const int32_t parent = model::Current()->FindItem(id)->parent;
      EXPECT_EQ(copyPaste->AddItemToExport(exportH, parent == 0 ? nullptr : model::ItemHandle(parent),
                                           model::ItemHandle(id)),
                0);
    }
    return Finish(exportH, false);
  }
  // A failed load marks the test, but the reference is returned all the same, so a test that goes
  // on to use the project has to check it first.
  static BE::IProjectRef Parse(const std::string& xml) {
    BE::IProjectRef project;
    EXPECT_EQ(BE::GetBackend()->CreateProjectFromExchangeXml(xml, project, Constants::kExchangeNameImmutable),
              BE::kSuccess)
        << BE::LastLoadDiagnostic();
    return project;
  }
  // "bin/name" for every item under the bin, depth first.
  static void Paths(const BE::IProjectItemRef& bin, const std::string& prefix, std::vector<std::string>& out) {
    for (const BE::IProjectItemRef& item : BE::IBinRef(bin)->GetItems()) {
      // A bin is listed before its contents, with a slash at the end: folder 1 with footage 2 in
      // it gives "Shots/" and then "Shots/clip.mov". Items that are neither bin nor clip are left
      // out.
      if (BE::IBinRef inner{item}) {
        const std::string name = qelcore::utility::UTF16ToUTF8(inner->GetName());
        out.push_back(prefix + name + "/");
        Paths(item, prefix + name + "/", out);
      } else if (BE::IClipProjectItemRef clip{item}) {
        out.push_back(prefix + qelcore::utility::UTF16ToUTF8(clip->GetMasterClip()->GetName()));
      }
    }
  }
  // Starts at the root with an empty prefix, so the root's own name does not appear in the paths.
  static std::vector<std::string> Paths(const BE::IProjectRef& project) {
    std::vector<std::string> out;
    Paths(project->GetRootItem(), "", out);
    return out;
  }
  const TandrelCopyPasteSuite3* copyPaste = nullptr;
};

TEST_F(CopyPasteSuite, ALayersCopyIsOneSequenceNamedInTheProjectsProperties) {
  const std::string xml = CopyLayers(k25fps, {20, 21, 22});
  const BE::IProjectRef project = Parse(xml);
  ASSERT_TRUE(project);
  EXPECT_EQ(xml.back(), '\n');  // the text's own end, no terminating zero after it
  EXPECT_EQ(project->GetName(), u"CopyPasteProject");
  EXPECT_THAT(Paths(project), ElementsAre("CopyPasteSequence", "Pre"));  // with the nested composition
  // Item 0 is the copied sequence, as the list just checked puts it ahead of "Pre".
  const BE::ISequenceRef sequence = BE::MasterClipUtils::GetSequence(
      BE::IClipProjectItemRef(BE::IBinRef(project->GetRootItem())->GetItems().at(0))->GetMasterClip());
  ASSERT_TRUE(sequence);
  const BE::IPropertySetRef properties{project};
  // The project's properties name the copied sequence twice, by GUID and by number. The last
  // argument of each getter is the value for a property that is absent.
  EXPECT_EQ(BE::GetGuidProperty(properties, Constants::kKey_CopyPasteSequenceGUID, qelcore::Guid()), sequence->GetGuid());
  EXPECT_EQ(BE::GetUInt32Property(properties, Constants::kKey_CopyPasteSequenceID, 0), sequence->GetNumericID());
  // Counted over all the video tracks, so the three layers give 3 wherever they were placed.
  std::size_t items = 0;
  for (const BE::ITrackRef& track : sequence->GetTrackGroup(BE::kMediaType_Video)->GetTracks())
    items += track->GetTrackItems(BE::kTrackItemType_Clip, true).size();
  EXPECT_EQ(items, 3u);
  // CopyLayers has freed the finished handle, so one still alive would be left over from the
  // export itself.
  EXPECT_EQ(kvhost::LiveMemHandleCount(), 0u);
}

TEST_F(CopyPasteSuite, CopiedItemsGoToTheBinOfTheirFolderWhenItWasCopiedBeforeElseToTheRoot) {
  // Folder 1 is added first, so its bin exists when clip 2 arrives. In the next check the clip is
  // passed with the same parent, but that folder was not copied and the clip lands in the root.
  EXPECT_THAT(Paths(Parse(CopyItems({1, 2}))), ElementsAre("Shots/", "Shots/clip.mov"));
  EXPECT_THAT(Paths(Parse(CopyItems({2}))), ElementsAre("clip.mov"));
  // A composition comes with its nested compositions.
  EXPECT_THAT(Paths(Parse(CopyItems({4}))), ElementsAre("Main", "Pre"));
}

// Strips what differs between two copies of the same layers: ids the library hands out.
std::string WithoutIdentities(const std::string& xml) {
  static const std::regex guid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  // The group keeps the attribute text and only the digits are replaced: numericId="57" becomes
  // numericId="N". This masks the value of each uint32 property, not just ids.
  static const std::regex numeric("(numericId=\"|type=\"uint32\" value=\")[0-9]+");
  return std::regex_replace(std::regex_replace(xml, guid, "G"), numeric, "$1N");
}

TEST_F(CopyPasteSuite, AnExportBegunWhileAnotherIsUnderWayLeavesTheFirstsTimingAlone) {
  // The reference text: the same layers at the same rate with no other export open.
  const std::string alone = CopyLayers(k25fps, {20, 23});
  TandrelExportH first = nullptr, second = nullptr;
  ASSERT_EQ(copyPaste->NewLayersExport(&first, 640, 480, k25fps), 0);
  ASSERT_EQ(copyPaste->AddLayerToExport(first, Layer(20)), 0);
  // Begun between the first export's two layers and at another rate. Were the frame duration
  // shared, layer 23, whose still is timed by it, would be read at 1/30 instead of 1/25 of a
  // second.
  ASSERT_EQ(copyPaste->NewLayersExport(&second, 640, 480, k30fps), 0);
  ASSERT_EQ(copyPaste->AddLayerToExport(first, Layer(23)), 0);
  EXPECT_EQ(WithoutIdentities(Finish(first, true)), WithoutIdentities(alone));
  // The counter-check: at 30 fps the same layers give a different text, so the equality above does
  // depend on the rate.
  EXPECT_NE(WithoutIdentities(CopyLayers(k30fps, {20, 23})), WithoutIdentities(alone));
  // No layer was added to the second export, yet it finishes with a text.
  EXPECT_FALSE(Finish(second, true).empty());
}

TEST_F(CopyPasteSuite, AFinishThatCannotFillItsHandleFreesItAndAnswersTheHostsCode) {
  // The steps of filling the handle fail in turn. When locking or unlocking fails, the handle
  // already exists and has to be freed again.
  for (const char* procedure : {"Memory.NewMemHandle", "Memory.LockMemHandle", "Memory.UnlockMemHandle"}) {
    SCOPED_TRACE(procedure);
    host().Shell().reports.clear();
    TandrelExportH exportH = nullptr;
    ASSERT_EQ(copyPaste->NewItemsExport(&exportH), 0);
    ASSERT_EQ(copyPaste->AddItemToExport(exportH, nullptr, model::ItemHandle(2)), 0);
    // Set only once the item is in, so that the failure hits the finish and not the steps before
    // it; code 0 below turns it off for the next round.
    host().FailProcedure(procedure, 7);
    KVGP_MemHandle memH = reinterpret_cast<KVGP_MemHandle>(uintptr_t(0x10));
    EXPECT_EQ(copyPaste->FinishItemsExport(exportH, &memH), 7);
    host().FailProcedure(procedure, 0);
    EXPECT_EQ(memH, nullptr);
    EXPECT_EQ(kvhost::LiveMemHandleCount(), 0u);
    // The report is entry 7 of the string table, the same number as the code that came back.
    EXPECT_THAT(Reports(), ElementsAre("No footage items found. No layers will be added to the comp."));
  }
}

TEST_F(CopyPasteSuite, APasteRunsInItsUndoGroupAndAFailedOneClosesItAndIsShownOnce) {
  // One paste that must fail: a label for the trace, the call, and the first line expected in the
  // undo log. The call is a lambda so that it runs inside the loop, after the logs have been
  // cleared.
  struct Case {
    const char* what;
    std::function<KVGP_Err()> paste;
    const char* undo;
  };
  const std::vector<Case> cases = {
      {"layers", [&] { return copyPaste->PasteLayers("no exchange here", model::CompHandle(4)); }, "begin Paste Tandrel Layers"},
      {"items", [&] { return copyPaste->PasteItems("no exchange here", model::ProjectByIndex(0)); }, "begin Paste Tandrel Items"},
      {"no text", [&] { return copyPaste->PasteItems(nullptr, model::ProjectByIndex(0)); }, "begin Paste Tandrel Items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host().Shell().reports.clear();
    host().Shell().undoLog.clear();
    // Code 3 goes with entry 3 of the string table, the text expected in the report below.
    EXPECT_EQ(c.paste(), 3);
    EXPECT_THAT(host().Shell().undoLog, ElementsAre(c.undo, "end"));
    // Both depths back at 0 show that nothing opened by the failed paste stays open into the next
    // case.
    EXPECT_EQ(host().Shell().undoDepth, 0);
    EXPECT_EQ(host().Shell().quietDepth, 0);
    EXPECT_THAT(Reports(), ElementsAre("Error reading project file."));
  }
  // A copy pasted back: its own undo group, nothing shown.
  host().Shell().reports.clear();
  host().Shell().undoLog.clear();
  const std::string xml = CopyLayers(k25fps, {20});
  EXPECT_EQ(copyPaste->PasteLayers(xml.c_str(), model::CompHandle(3)), 0);
  EXPECT_THAT(host().Shell().undoLog, ElementsAre("begin Paste Tandrel Layers", "end"));
  EXPECT_TRUE(Reports().empty());
  // Composition 3 began with layer 10 alone, so one pasted layer makes 2.
  EXPECT_EQ(model::Current()->FindItem(3)->comp->layers.size(), 2u);
}

// Whoever acquires the suite may pass any frame: a rate or size that is no
// rate or size ends in an answer (a text or a reported code), never a crash,
// and the export is finished and freed either way.
TEST_F(CopyPasteSuite, LayersExportsOfOddFramesEndInAnAnswer) {
  // A zero and a negative rate, an empty and a negative size, then the extremes: rate 1 is 1/65536
  // of a frame per second, and INT32_MAX is just under 32768.
  const std::vector<std::array<int32_t, 3>> frames = {{640, 480, 0}, {640, 480, -k25fps}, {0, 0, k25fps},
                                                      {-5, -5, k25fps}, {640, 480, 1}, {640, 480, INT32_MAX}};
  for (const auto& [width, height, rate] : frames) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(rate));
    host().Shell().reports.clear();
    TandrelExportH exportH = nullptr;
    const KVGP_Err begun = copyPaste->NewLayersExport(&exportH, width, height, rate);
    // A frame may be refused at the start. Then there is no handle, exactly one report, and
    // nothing to finish.
    if (begun != 0) {
      EXPECT_EQ(exportH, nullptr);
      EXPECT_EQ(Reports().size(), 1u);
      continue;
    }
    // Layer 23 shows the still that is timed by the frame duration, so the odd rate takes part in
    // its timing.
    const KVGP_Err added = copyPaste->AddLayerToExport(exportH, Layer(23));
    KVGP_MemHandle memH = nullptr;
    // Called even when adding the layer failed, because finishing is what frees the export.
    const KVGP_Err finished = copyPaste->FinishLayersExport(exportH, &memH);
    // Each failing call reports once: 0 when both succeed, 1 when one fails, 2 when both do.
    EXPECT_EQ(Reports().size(), std::size_t(added != 0) + std::size_t(finished != 0));
    // A handle comes back exactly when the finish succeeded.
    EXPECT_EQ(memH == nullptr, finished != 0);
    if (memH) {
      const auto* memory = static_cast<const KVGP_MemorySuite1*>(host().FindSuiteTable(kKVGPMemorySuite, 1));
      EXPECT_EQ(memory->FreeMemHandle(memH), 0);
    }
  }
  EXPECT_EQ(kvhost::LiveMemHandleCount(), 0u);
}

TEST_F(CopyPasteSuite, ALayersPasteWithNoProjectOpenOpensAndClosesItsUndoGroupAndPastesNothing) {
  // Copied while the project is still open, since the layer comes from it.
  const std::string xml = CopyLayers(k25fps, {20});
  model::CloseProjects();
  host().Shell().undoLog.clear();
  // With the projects closed there is no composition to paste into, so the target is null. That is
  // answered with 0 and no report, unlike a text that cannot be read.
  EXPECT_EQ(copyPaste->PasteLayers(xml.c_str(), nullptr), 0);
  EXPECT_THAT(host().Shell().undoLog, ElementsAre("begin Paste Tandrel Layers", "end"));
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
