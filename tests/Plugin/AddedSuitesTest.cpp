/*
 * Calls the copy-paste and playback suites through the function tables that the basic suite hands
 * out. The fixture starts the module, acquires both tables for the tests and releases them before
 * the base fixture tears down. The tests cover the edges of the two suites: buffer sizes, null
 * handles, a procedure that fails, and calls made after shutdown. Between them they check the
 * returned codes, the values handed back and the reports shown.
 */
#include <cstring>

#include "PB/AudioRenderer.h"
#include "Plugin/CopyPasteSuite.h"
#include "Plugin/PlaybackSuite.h"
#include "PluginFixture.h"

namespace {

// A non-null value with nothing usable behind it. As an out parameter it shows that the call
// really wrote null; as a handle it shows that the call returned without following it.
template <class T>
T Fake() {
  return reinterpret_cast<T>(uintptr_t(0x10));
}

// The two suites as a caller that acquired them through the basic suite sees them.
class AddedSuites : public PluginFixture {
protected:
  void SetUp() override {
    PluginFixture::SetUp();
    ASSERT_EQ(Start(), 0);
    const KVGP_BasicSuite* basic = host().GetBasicSuite();
    ASSERT_EQ(basic->AcquireSuite(kTandrelCopyPasteSuite, 3, reinterpret_cast<const void**>(&copyPaste)), 0);
    ASSERT_EQ(basic->AcquireSuite(kCorvixPlaybackSuite, 2, reinterpret_cast<const void**>(&playback)), 0);
  }
  void TearDown() override {
    // Each release matches one acquire in SetUp, with the same name and version.
    host().GetBasicSuite()->ReleaseSuite(kTandrelCopyPasteSuite, 3);
    host().GetBasicSuite()->ReleaseSuite(kCorvixPlaybackSuite, 2);
    PluginFixture::TearDown();
  }
  const TandrelCopyPasteSuite3* copyPaste = nullptr;
  const CorvixPlaybackSuite2* playback = nullptr;
};

TEST_F(AddedSuites, VersionTextIsBoundedByTheBuffer) {
  char buffer[300];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(copyPaste->GetVersionString(10, buffer), 0);
  // Ten bytes hold nine characters and the terminating zero, so index 10 keeps its fill.
  EXPECT_STREQ(buffer, "Nuvlar Ta");
  EXPECT_EQ(buffer[10], 'x');
  EXPECT_EQ(copyPaste->GetVersionString(sizeof buffer, buffer), 0);
  // Entry 13 of the string table, followed by the version and build.
  EXPECT_STREQ(buffer, "Nuvlar Tandrel Importer Version: 1.0.0 (build 1)");
  std::memset(buffer, 'x', sizeof buffer);
  // One byte has room for the terminating zero alone.
  EXPECT_EQ(copyPaste->GetVersionString(1, buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'x');
  std::memset(buffer, 'x', sizeof buffer);
  // With a size of zero or less not even the terminating zero is written, yet the answer is still
  // 0.
  EXPECT_EQ(copyPaste->GetVersionString(0, buffer), 0);
  EXPECT_EQ(copyPaste->GetVersionString(-5, buffer), 0);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(copyPaste->GetVersionString(10, nullptr), 0);
}

TEST_F(AddedSuites, ProceduresWithoutTheirWorkAnswerANonZeroCodeAndReportIt) {
  TandrelPlaybackH playbackH = reinterpret_cast<TandrelPlaybackH>(0x10);
  EXPECT_NE(playback->NewPlayback(nullptr, &playbackH), 0);
  // The handle started non-null, so this shows that the failing call cleared it.
  EXPECT_EQ(playbackH, nullptr);
  EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(AddedSuites, NullHandlesDoNothing) {
  KVGP_MemHandle memH = reinterpret_cast<KVGP_MemHandle>(0x10);
  EXPECT_EQ(copyPaste->AddLayerToExport(nullptr, nullptr), 0);
  EXPECT_EQ(copyPaste->AddItemToExport(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(copyPaste->FinishLayersExport(nullptr, &memH), 0);
  // Cleared even though there was no export to finish.
  EXPECT_EQ(memH, nullptr);
  EXPECT_EQ(playback->PreparePlayback(nullptr), 0);
  EXPECT_EQ(playback->StartPlayback(nullptr, KVGP_Time{1, 30}), 0);
  EXPECT_EQ(playback->DisposePlayback(nullptr), 0);
  // A null handle is not an error here: code 0 and no report, unlike the failing NewPlayback
  // above.
  EXPECT_TRUE(Reports().empty());
}

// After the death hook the suites stay registered; every procedure answers 0,
// does nothing, and clears what it would have handed back.
TEST_F(AddedSuites, AfterDeathEveryProcedureAnswersZeroAndClearsItsOuts) {
  ASSERT_EQ(Shutdown(), 0);
  char buffer[16] = "untouched";
  EXPECT_EQ(copyPaste->GetVersionString(sizeof buffer, buffer), 0);
  // The text buffer keeps its content and is not emptied, while the handles below are set to null.
  EXPECT_STREQ(buffer, "untouched");
  TandrelExportH exportH = Fake<TandrelExportH>();
  KVGP_MemHandle memH = Fake<KVGP_MemHandle>();
  EXPECT_EQ(copyPaste->PasteLayers("<xml/>", nullptr), 0);
  EXPECT_EQ(copyPaste->NewLayersExport(&exportH, 1, 1, 1), 0);
  EXPECT_EQ(exportH, nullptr);
  // Made non-null again because the last call cleared it; the next two calls would otherwise only
  // repeat the null-handle case.
  exportH = Fake<TandrelExportH>();
  EXPECT_EQ(copyPaste->AddLayerToExport(exportH, nullptr), 0);
  EXPECT_EQ(copyPaste->FinishLayersExport(exportH, &memH), 0);
  EXPECT_EQ(memH, nullptr);
  EXPECT_EQ(copyPaste->PasteItems("<xml/>", nullptr), 0);
  EXPECT_EQ(copyPaste->NewItemsExport(&exportH), 0);
  EXPECT_EQ(exportH, nullptr);
  exportH = Fake<TandrelExportH>();
  memH = Fake<KVGP_MemHandle>();
  EXPECT_EQ(copyPaste->AddItemToExport(exportH, nullptr, nullptr), 0);
  EXPECT_EQ(copyPaste->FinishItemsExport(exportH, &memH), 0);
  EXPECT_EQ(memH, nullptr);

  TandrelPlaybackH playbackH = Fake<TandrelPlaybackH>();
  EXPECT_EQ(playback->NewPlayback(nullptr, &playbackH), 0);
  EXPECT_EQ(playbackH, nullptr);
  playbackH = Fake<TandrelPlaybackH>();
  EXPECT_EQ(playback->NewPlaybackAt(nullptr, &playbackH), 0);
  EXPECT_EQ(playbackH, nullptr);
  playbackH = Fake<TandrelPlaybackH>();
  double levels[3] = {1, 2, 3};
  EXPECT_EQ(playback->PreparePlayback(playbackH), 0);
  EXPECT_EQ(playback->StartPlayback(playbackH, KVGP_Time{0, 1}), 0);
  EXPECT_EQ(playback->PlaybackProcedure4(playbackH, 1, 2), 0);
  EXPECT_EQ(playback->PlaybackProcedure5(playbackH, 1, 2), 0);
  EXPECT_EQ(playback->SetPlaybackTime(playbackH, KVGP_Time{0, 1}), 0);
  EXPECT_EQ(playback->GetPlaybackLevels(playbackH, 0, &levels[0], &levels[1], &levels[2]), 0);
  // The starting levels 1, 2 and 3 would add up to 6, so the sum shows that they were overwritten.
  EXPECT_EQ(levels[0] + levels[1] + levels[2], 3 * PB::kSilenceDb) << "silence, in dB";
  EXPECT_EQ(playback->DisposePlayback(playbackH), 0);
  EXPECT_EQ(playback->PlaybackProcedure9(playbackH, 1, 2), 0);
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
