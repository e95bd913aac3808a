// Typed property writes with the read-only warning, and the stamp and save
// that end an export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "BE/BE.h"
#include "export/ProjectStamp.h"
#include "export/PropertyWrites.h"
#include "host/Constants.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

// Collects the read-only warnings posted on a station.
class WarningCollector : public VRT::Listener {
public:
  // Discarding what is already queued, before the listener is added, means that only warnings
  // posted during the collector's lifetime are recorded. The station holds a raw pointer to this
  // object from here until the destructor, so the collector must outlive every message pump in its
  // scope.
  explicit WarningCollector(VRT::StationID station) : mStation(station) {
    VRT::DiscardPendingMessages();
    VRT::StationUtils::AddListener(mStation, this);
  }
  ~WarningCollector() override { VRT::StationUtils::RemoveListener(mStation, this); }
  // Warnings are posted to a queue, so the queue has to be pumped before the keys are read. The
  // exchange hands over what was gathered and leaves an empty list, so a second call returns only
  // later warnings.
  std::vector<std::u16string> Drain() {
    VRT::ProcessPendingMessages();
    return std::exchange(mKeys, {});
  }

protected:
  // The cast below is valid only because messages with another ID have already returned. Keys are
  // kept in arrival order with duplicates, which lets a test tell one warning from two.
  void OnMessage(const VRT::Message& message) override {
    if (message.GetType() != BE::OverrideReadOnlyPropertyWarningMessage::GetMessageID()) return;
    mKeys.push_back(static_cast<const BE::OverrideReadOnlyPropertyWarningMessage&>(message).GetKey().Get());
  }

private:
  VRT::StationID mStation;
  std::vector<std::u16string> mKeys;
};

class PropertyWrites : public testing::Test {
protected:
  // Members are initialised in declaration order, and the set is taken from the project, so the
  // project must stay first. GoogleTest builds a new fixture for each test, so no property carries
  // over.
  BE::IProjectRef project = BE::GetBackend()->CreateProject(u"P", BE::IProjectSettingsRef());
  BE::IPropertySetRef set = RequirePropertySet(project);
  qelcore::ImmutableString key{"Test.Key"};
};

TEST_F(PropertyWrites, WritesEachType) {
  // The three writes share one key, so each also shows that a value of one type can replace
  // another. The UTF-16 unit U+00E9 reads back as the two UTF-8 bytes C3 A9.
  EXPECT_TRUE(SetPropertyValueOrWarn(set, key, std::u16string(u"t\u00e9xt"), true));
  EXPECT_EQ(BE::GetStringProperty(set, key, ""), "t\xc3\xa9xt");
  EXPECT_TRUE(SetPropertyValueOrWarn(set, key, int64_t{-5}, true));
  EXPECT_EQ(BE::GetInt64Property(set, key, 0), -5);
  const qelcore::Guid g = qelcore::Guid::FromString("0AE2B9B7-6EFC-424f-AADF-1A2DEDD5E8FF");
  EXPECT_TRUE(SetPropertyValueOrWarn(set, key, g, true));
  EXPECT_EQ(BE::GetGuidProperty(set, key, {}), g);
}

TEST_F(PropertyWrites, ReadOnlyKeyIsLeftAndWarned) {
  WarningCollector warnings(set->GetStationName());
  // The value 1 goes in before the key is locked, so the later read can tell a refused write from
  // one that went through as 2.
  ASSERT_EQ(set->SetValue(key, BE::PropertyValue::Int64(1), true), BE::kSuccess);
  set->SetReadOnly(key, true);
  EXPECT_FALSE(SetPropertyValueOrWarn(set, key, int64_t{2}, true));
  EXPECT_EQ(BE::GetInt64Property(set, key, 0), 1);
  // Comparing the whole list checks both the key and the count: one refused write posts exactly
  // one warning.
  EXPECT_EQ(warnings.Drain(), std::vector<std::u16string>{u"Test.Key"});
}

// An empty reference is reported by an exception, not by the false that a read-only key gives, so
// callers can tell the two apart.
TEST_F(PropertyWrites, EmptySetRaisesTheNullInterfaceException) {
  EXPECT_THROW(SetPropertyValueOrWarn(BE::IPropertySetRef(), key, int64_t{1}, true), VRT::NullInterfaceException);
}

class ProjectStampTest : public PropertyWrites {
protected:
  void SetUp() override {
    // The process ID keeps test processes running at the same time out of each other's folder.
    // Tests within one process reuse the same path, which is why TearDown removes the whole tree.
    folder = std::filesystem::temp_directory_path() / ("export-stamp-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // The name may include a subfolder, as in "locked/old.tdproj"; nothing is created here.
  std::u16string PathOf(const std::string& name) const {
    return qelcore::utility::UTF8ToUTF16((folder / name).string());
  }
  std::filesystem::path folder;
};

TEST_F(ProjectStampTest, StampTextHasTheVersionAndTheTime) {
  const std::u16string stamp = BuildVersionStamp(0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // next check needs at least one character after the prefix, without fixing the wording of the
  // time.
  EXPECT_EQ(stamp.rfind(u"KV 1.0.0.1 - ", 0), 0u) << qelcore::utility::UTF16ToUTF8(stamp);
  EXPECT_GT(stamp.size(), std::u16string(u"KV 1.0.0.1 - ").size());
  EXPECT_EQ(FormatTimeStamp(0, std::locale::classic()).empty(), false);
}

TEST_F(ProjectStampTest, NewProjectGetsAllThreeKeysAndIsSaved) {
  const std::u16string path = PathOf("new.tdproj");
  StampAndSaveProject(project, path, 86400);
  const std::string created = BE::GetStringProperty(set, Constants::kKey_BuildVersionCreated, "");
  EXPECT_FALSE(created.empty());
  // Both stamps come from the same call with the same time, so on a new project they must be
  // identical.
  EXPECT_EQ(BE::GetStringProperty(set, Constants::kKey_BuildVersionModified, ""), created);
  EXPECT_EQ(BE::GetStringProperty(set, Constants::kKey_ProjectApplicationID, ""), "Ondo");
  BE::IProjectRef loaded;
  // Loading the file again shows that the application ID was set before the save and reached the
  // disk, not just the project in memory.
  ASSERT_EQ(BE::GetBackend()->LoadProject(path, BE::IProgressRef(), loaded), BE::kSuccess);
  EXPECT_EQ(BE::GetStringProperty(RequirePropertySet(loaded), Constants::kKey_ProjectApplicationID, ""), "Ondo");
}

TEST_F(ProjectStampTest, AnExistingCreatedStampIsKept) {
  set->SetValue(Constants::kKey_BuildVersionCreated, BE::PropertyValue::String(std::string("KV 0.9 - then")), true);
  StampAndSaveProject(project, PathOf("kept.tdproj"), 0);
  EXPECT_EQ(BE::GetStringProperty(set, Constants::kKey_BuildVersionCreated, ""), "KV 0.9 - then");
  // The modified stamp is written even when the created one is kept, so it must differ from the
  // seeded text.
  EXPECT_NE(BE::GetStringProperty(set, Constants::kKey_BuildVersionModified, ""), "KV 0.9 - then");
}

TEST_F(ProjectStampTest, ReadOnlyCreatedIsWarnedOnceAndTheRestWritten) {
  WarningCollector warnings(set->GetStationName());
  // The key is locked while it has no value, so the "absent" default read below proves that
  // nothing was written to it.
  set->SetReadOnly(Constants::kKey_BuildVersionCreated, true);
  StampAndSaveProject(project, PathOf("ro.tdproj"), 0);
  // A refused created stamp does not stop the export: one warning is posted, and the modified
  // stamp and application ID are still set.
  EXPECT_EQ(warnings.Drain(), std::vector<std::u16string>{u"WQ.BuildVersion.Created"});
  EXPECT_EQ(BE::GetStringProperty(set, Constants::kKey_BuildVersionCreated, "absent"), "absent");
  EXPECT_FALSE(BE::GetStringProperty(set, Constants::kKey_BuildVersionModified, "").empty());
  EXPECT_EQ(BE::GetStringProperty(set, Constants::kKey_ProjectApplicationID, ""), "Ondo");
}

TEST_F(ProjectStampTest, AFailedSaveIsThrownAndLeavesTheOldFile) {
  // A folder that does not exist.
  EXPECT_THROW(StampAndSaveProject(project, PathOf("missing/x.tdproj"), 0), ProjectSaveError);
  // A target that cannot be replaced: a folder stands where the file would go.
  std::filesystem::create_directories(folder / "taken.tdproj");
  EXPECT_THROW(StampAndSaveProject(project, PathOf("taken.tdproj"), 0), ProjectSaveError);
  // The failed save must not have removed or replaced the folder that occupies the target path.
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.tdproj"));
  // A file in a folder that cannot be written keeps its bytes.
  if (::geteuid() != 0) {
    // This part is skipped for root, because root is not bound by permission bits and the save
    // would succeed.
    std::filesystem::create_directories(folder / "locked");
    { std::ofstream(folder / "locked" / "old.tdproj") << "old bytes"; }
    // Read and execute let the folder be listed and entered, but no entry can be created, renamed
    // or deleted in it. The old file keeps its own write permission, so the expected failure
    // depends on the save needing such a change in the folder.
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(StampAndSaveProject(project, PathOf("locked/old.tdproj"), 0), ProjectSaveError);
    // Access is restored before TearDown, which could not delete the file from a locked folder.
    // EXPECT_THROW does not leave the test when it fails, so this line is still reached.
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
    std::ifstream in(folder / "locked" / "old.tdproj");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old bytes");
  }
}

}  // namespace
}  // namespace Tandrel
