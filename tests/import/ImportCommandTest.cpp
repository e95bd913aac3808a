// The import command's hook in the reference host: the undo group around the
// open dialog and the load, the dialog's filter and title, and the folder the
// import goes into.
#include <gtest/gtest.h>

#include <fstream>

#include "Plugin/Plugin.h"
#include "VRT/Messaging.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectModel.h"
#include "kvinternal/FILE_OpenDialog.h"
#include "qelcore/utility/TextConversion.h"

namespace {

// Runs the import command through the host's command dispatch and checks what it leaves behind. A
// test may first script the open dialog's answer, then calls RunImport, then reads the host's undo
// log, reports and project items. The host object is shared by the tests, so SetUp resets it,
// starts the plugin and opens a new project before each one, and TearDown runs the death hooks.
// Scripted answers must be in place before RunImport, because the dialog opens inside that call.
class ImportCommandTest : public ::testing::Test {
protected:
  static constexpr KVGP_PluginID kPluginID = 9;
  void SetUp() override {
    host().Reset();
    VRT::DiscardPendingMessages();
    ASSERT_EQ(GPMain_TandrelImport(host().GetBasicSuite(), 1, 0, kPluginID, &mGlobal), 0);
    // The entry point only fills mGlobal; the fixture itself files it under the same plugin ID
    // that it passed in.
    host().Shell().globals[kPluginID] = mGlobal;
    kvhost::model::OpenProject("Host");
    // Without TANDREL_SOURCE the example path is relative, so the tests must then run from the
    // directory that holds examples.
    const char* source = std::getenv("TANDREL_SOURCE");
    example = std::string(source ? source : ".") + "/examples/two-clips.tdproj";
  }
  void TearDown() override {
    host().RunDeathHooks();
    VRT::DiscardPendingMessages();
  }
  static kvhost::Host& host() { return kvhost::Host::Get(); }
  std::pair<KVGP_Err, bool> RunImport() { return host().RunCommand(Tandrel::GetImportCommandID()); }
  // Returns the first match in the project's item order, or null, so it cannot tell two items of
  // the same name apart.
  kvhost::model::Item* Find(const std::u16string& name) {
    kvhost::model::Project* p = kvhost::model::Current();
    for (int32_t id = p->FirstItem(); id >= 0; id = p->NextItem(id))
      if (kvhost::model::Item* item = p->FindItem(id); item && item->name == name) return item;
    return nullptr;
  }

  KVGP_GlobalRefcon mGlobal = nullptr;
  std::string example;
};

TEST_F(ImportCommandTest, CancellingTheOpenDialogStillOpensAndClosesTheUndoGroup) {
  // No answer is scripted here, which stands for a cancel; the command still counts as handled and
  // returns 0.
  const auto [err, handled] = RunImport();
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(handled);
  EXPECT_EQ(host().Shell().undoLog, (std::vector<std::string>{"begin Import Tandrel Project", "end"}));
  ASSERT_EQ(kvhost::internal::OpenDialogCalls().size(), 1u);
  const auto& call = kvhost::internal::OpenDialogCalls()[0];
  EXPECT_EQ(call.title, u"Import Nuvlar Tandrel Project");
  ASSERT_EQ(call.filters.size(), 1u);
  EXPECT_EQ(call.filters[0].description, u"Nuvlar Tandrel Project");
  EXPECT_EQ(call.filters[0].extension, u"tdproj");
  EXPECT_EQ(call.filters[0].macExtension, u"tdproj");
  EXPECT_EQ(kvhost::model::Current()->ItemCount(), 1u);  // the root folder only
}

TEST_F(ImportCommandTest, AFileThatDoesNotExistImportsNothing) {
  kvhost::internal::ScriptOpenDialogAnswer(std::vector<std::u16string>{u"/no/such/project.tdproj"});
  const auto [err, handled] = RunImport();
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(host().Shell().reports.empty());
  EXPECT_EQ(kvhost::model::Current()->ItemCount(), 1u);
}

TEST_F(ImportCommandTest, AnActiveFolderReceivesTheImportAndAnActiveCompositionDoesNot) {
  kvhost::model::Project* p = kvhost::model::Current();
  kvhost::model::Item& folder = p->NewItem(KVGP_ItemType_FOLDER, u"Incoming", kvhost::model::Project::kRootID);
  p->activeItem = folder.id;
  kvhost::internal::ScriptOpenDialogAnswer(std::vector<std::u16string>{qelcore::utility::UTF8ToUTF16(example)});
  ASSERT_EQ(RunImport().first, 0);
  ASSERT_NE(Find(u"Two Clips"), nullptr);
  EXPECT_EQ(Find(u"Two Clips")->parent, folder.id);

  // The composition the first import made is now the active item: the next import goes to the root.
  p->activeItem = Find(u"Main")->id;
  kvhost::internal::ScriptOpenDialogAnswer(std::vector<std::u16string>{qelcore::utility::UTF8ToUTF16(example)});
  ASSERT_EQ(RunImport().first, 0);
  // Both imports create a "Two Clips" folder, so Find is not enough here. The first has folder.id
  // as parent and the second 0, giving a count of 1; a second import into "Incoming" would give 0.
  int atRoot = 0;
  for (int32_t id = p->FirstItem(); id >= 0; id = p->NextItem(id))
    if (kvhost::model::Item* item = p->FindItem(id); item && item->name == u"Two Clips" && item->parent == 0) ++atRoot;
  EXPECT_EQ(atRoot, 1);
  EXPECT_EQ(host().Shell().undoDepth, 0);
}

TEST_F(ImportCommandTest, AFailedLoadIsReportedOnceAndTheUndoGroupClosed) {
  const std::string bad = ::testing::TempDir() + "import_command_bad_" + std::to_string(::getpid()) + ".tdproj";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // import reads it. It breaks off inside the sequence tag, which makes the XML malformed.
  std::ofstream(bad) << "<tdproj version=\"1\"><sequence";
  kvhost::internal::ScriptOpenDialogAnswer(std::vector<std::u16string>{qelcore::utility::UTF8ToUTF16(bad)});
  const auto [err, handled] = RunImport();
  EXPECT_EQ(err, 10);
  EXPECT_TRUE(handled);
  // Comparing the whole vector also catches a duplicate report.
  EXPECT_EQ(host().Shell().reports,
            (std::vector<std::string>{"Can\u2019t load Tandrel project, the version number is wrong or the file is corrupt."}));
  EXPECT_EQ(host().Shell().undoLog, (std::vector<std::string>{"begin Import Tandrel Project", "end"}));
  EXPECT_EQ(host().Shell().quietDepth, 0);
  std::remove(bad.c_str());
}

}  // namespace
