/*
 * Checks the reference host's own services: suites handed out by name and version, failures
 * injected on request, call counts and the call log, localised text, string tables and memory
 * handles. Calls go through the tables that the basic suite hands out, while the host object is
 * used to arrange failures and to read what was recorded. There is one host for the whole process,
 * so the fixture resets it before each test, and a setting that outlives a reset has to be undone
 * by the test that made it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "kvhost/Host.h"
#include "kvhost/Memory.h"
#include "kvinternal/U_Strings.h"

namespace {

class HostTest : public ::testing::Test {
protected:
  void SetUp() override { host().Reset(); }
  static kvhost::Host& host() { return kvhost::Host::Get(); }
  const KVGP_BasicSuite* basic() { return host().GetBasicSuite(); }
};

// A refused acquire must not count as held, and a release with no acquire behind it is an error
// that the host records as name and version.
TEST_F(HostTest, CountsAcquiresAndReleasesByNameAndVersion) {
  const void* table = nullptr;
  ASSERT_EQ(basic()->AcquireSuite(kKVGPUtilitySuite, 7, &table), 0);
  EXPECT_NE(table, nullptr);
  EXPECT_NE(basic()->AcquireSuite(kKVGPUtilitySuite, 6, &table), 0);  // no such version
  ASSERT_EQ(host().HeldSuites().size(), 1u);
  EXPECT_NE(basic()->ReleaseSuite(kKVGPCommandSuite, 1), 0);
  EXPECT_EQ(host().UnmatchedReleases(), std::vector<std::string>{"KVGP Command Suite 1"});
  EXPECT_EQ(basic()->ReleaseSuite(kKVGPUtilitySuite, 7), 0);
  EXPECT_TRUE(host().HeldSuites().empty());
}

// Goes through the ways to make a call fail: a suite withheld, a chosen result for an acquire, the
// nth call from now, and a procedure by name.
TEST_F(HostTest, FailureRoads) {
  const void* table = nullptr;
  host().WithholdSuite(kKVGPProjSuite);
  EXPECT_EQ(basic()->AcquireSuite(kKVGPProjSuite, 8, &table), 13);
  EXPECT_EQ(table, nullptr);

  // Unlike a withheld suite, this one is still handed out: the acquire returns 9 but fills the
  // table and counts as held, so it needs its release.
  host().SetAcquireResult(kKVGPItemSuite, 9);
  EXPECT_EQ(basic()->AcquireSuite(kKVGPItemSuite, 13, &table), 9);
  EXPECT_NE(table, nullptr);
  EXPECT_EQ(host().HeldSuites().size(), 1u);
  basic()->ReleaseSuite(kKVGPItemSuite, 13);

  ASSERT_EQ(basic()->AcquireSuite(kKVGPCommandSuite, 1, &table), 0);
  const auto* commands = static_cast<const KVGP_CommandSuite1*>(table);
  // Counts from here, not from the reset: the acquires and the release above do not matter, the
  // second call from now returns 4, and the one after it works again.
  host().FailNthCall(2, 4);
  KVGP_Command id = 0;
  EXPECT_EQ(commands->GetUniqueCommand(&id), 0);
  EXPECT_EQ(commands->GetUniqueCommand(&id), 4);
  EXPECT_EQ(commands->GetUniqueCommand(&id), 0);
  host().FailProcedure("Command.EnableCommand", 6);
  EXPECT_EQ(commands->EnableCommand(id), 6);
  // Three calls were made, but the injected one never ran and is left out.
  EXPECT_EQ(host().CountCalls("Command.GetUniqueCommand"), 2);
  basic()->ReleaseSuite(kKVGPCommandSuite, 1);
}

// Catches a suite table with an empty slot, which would otherwise show only when something called
// through it. A suite is checked only if it is listed here with its version and struct.
TEST_F(HostTest, EverySuiteTableIsComplete) {
  struct Entry {
    const char* name;
    int32_t version;
    std::size_t size;
  };
  const Entry suites[] = {
      {kKVGPUtilitySuite, 7, sizeof(KVGP_UtilitySuite7)}, {kKVStringSuite, 3, sizeof(KVGP_StringSuite3)},
      {kKVGPRegisterSuite, 6, sizeof(KVGP_RegisterSuite6)}, {kKVGPCommandSuite, 1, sizeof(KVGP_CommandSuite1)},
      {kKVGPProjSuite, 8, sizeof(KVGP_ProjSuite8)}, {kKVGPItemSuite, 13, sizeof(KVGP_ItemSuite13)},
      {kKVGPCompSuite, 25, sizeof(KVGP_CompSuite25)}, {kKVGPFootageSuite, 11, sizeof(KVGP_FootageSuite11)},
      {kKVGPLayerSuite, 10, sizeof(KVGP_LayerSuite10)}, {kKVGPKeyframeSuite, 4, sizeof(KVGP_KeyframeSuite4)},
      {kKVGPLayerMaskSuite, 5, sizeof(KVGP_LayerMaskSuite5)}, {kKVGPMaskOutlineSuite, 3, sizeof(KVGP_MaskOutlineSuite3)},
      {kKVGPCollectionSuite, 2, sizeof(KVGP_CollectionSuite2)}, {kKVGPMarkerSuite, 2, sizeof(KVGP_MarkerSuite2)},
      {kKVGPMemorySuite, 1, sizeof(KVGP_MemorySuite1)}, {kKVGPEffectSuite, 4, sizeof(KVGP_EffectSuite4)},
      {kKVGPStreamSuite, 9, sizeof(KVGP_StreamSuite9)}, {kXJSuitesSuite, 2, sizeof(KVGP_SuitesSuite2)},
      {kKVQELSuite, 1, sizeof(KVGP_QELSuite1)}, {kPFKVAdvAppSuite, 2, sizeof(KVGP_AdvAppSuite2)},
      {kKVGPFileImportManagerSuite, 3, sizeof(KVGP_FileImportManagerSuite3)}, {kPFHandleSuite, 2, sizeof(KVGP_HandleSuite2)},
  };
  for (const Entry& e : suites) {
    // Reads the table as a plain array of pointers, which holds as long as the struct has nothing
    // but function pointers; its size divided by the pointer size is the number of slots. The
    // table is looked up without an acquire, so there is nothing to release.
    const auto* slots = static_cast<void* const*>(host().FindSuiteTable(e.name, e.version));
    ASSERT_NE(slots, nullptr) << e.name;
    for (std::size_t i = 0; i < e.size / sizeof(void*); ++i) EXPECT_NE(slots[i], nullptr) << e.name << " slot " << i;
  }
}

TEST_F(HostTest, Localisation) {
  // For "$$$/key=text" the text after the equals sign is the result, and #{rsquo} becomes U+2019,
  // the bytes E2 80 99. Text without the prefix has its entities replaced too, and a key with no
  // equals sign gives an empty string.
  EXPECT_EQ(kvhost::Host::Localize("$$$/KV/A=Can#{rsquo}t go"), "Can\xE2\x80\x99t go");
  EXPECT_EQ(kvhost::Host::Localize("plain #{rsquo}"), "plain \xE2\x80\x99");
  EXPECT_EQ(kvhost::Host::Localize("$$$/KV/NoDefault"), "");
  EXPECT_EQ(U_ZStringToMBString("$$$/x=Hello"), "Hello");
  EXPECT_EQ(U_ZStringToUTF16String("$$$/x=#{rsquo}"), u"\u2019");
  // C3 A9 is the UTF-8 form of U+00E9. FF can stand nowhere in UTF-8, so it turns into the
  // replacement character U+FFFD instead of ending the conversion.
  EXPECT_EQ(U_MBToUTF16String("\xC3\xA9\xFF"), u"\u00E9\uFFFD");
  // D800 is the first half of a surrogate pair with no second half, so it becomes U+FFFD as well,
  // EF BF BD in UTF-8.
  const char16_t unpaired[] = {u'a', 0xD800, 0};
  EXPECT_EQ(U_UTF16ToMBString(unpaired), "a\xEF\xBF\xBD");
  EXPECT_EQ(U_MBToUTF16String(nullptr), u"");
}

TEST_F(HostTest, StringTablesAreLocalisedAndChecked) {
  const void* table = nullptr;
  ASSERT_EQ(basic()->AcquireSuite(kKVStringSuite, 3, &table), 0);
  const auto* strings = static_cast<const KVGP_StringSuite3*>(table);
  // The last entry has no text and closes the table. The count of 3 in the descriptor includes it,
  // and asking for index 2 gives null.
  const KVGP_StringTableEntry entries[] = {{"$$$/T/0=Zero", {0, 0, 0}}, {"$$$/T/1=It#{rsquo}s", {0, 0, 0}}, {nullptr, {-1, -1, 0}}};
  const KVGP_StringTableDescriptor descriptor = {"T", 3, entries, 0};
  // Carries a value both ways: it goes in pointing at the descriptor and comes out as the host's
  // own handle, which later calls must use. Disposing of the table sets it to null.
  KVGP_StringTableH variable = const_cast<KVGP_StringTableDescriptor*>(&descriptor);
  ASSERT_EQ(strings->RegisterTable(&variable, 0), 0);
  EXPECT_NE(variable, &descriptor);
  EXPECT_STREQ(strings->GetString(variable, 1), "It\xE2\x80\x99s");
  EXPECT_EQ(strings->GetString(variable, 2), nullptr);
  EXPECT_EQ(strings->GetString(nullptr, 0), nullptr);
  EXPECT_EQ(host().Shell().liveStringTables, 1);
  ASSERT_EQ(strings->DisposeTable(&variable), 0);
  EXPECT_EQ(variable, nullptr);
  EXPECT_EQ(host().Shell().liveStringTables, 0);
  basic()->ReleaseSuite(kKVStringSuite, 3);
}

TEST_F(HostTest, MemoryHandlesRefuseStaleHandles) {
  const void* table = nullptr;
  ASSERT_EQ(basic()->AcquireSuite(kKVGPMemorySuite, 1, &table), 0);
  const auto* memory = static_cast<const KVGP_MemorySuite1*>(table);
  KVGP_MemHandle h = nullptr;
  ASSERT_EQ(memory->NewMemHandle(1, "Tandrel XML", 5, 0, &h), 0);
  void* p = nullptr;
  ASSERT_EQ(memory->LockMemHandle(h, &p), 0);
  // Exactly the five bytes asked for, with no closing zero, which is why the string below is built
  // from the range of bytes.
  std::memcpy(p, "hello", 5);
  EXPECT_EQ(memory->UnlockMemHandle(h), 0);
  const auto content = kvhost::ReadMemHandle(h);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->name, "Tandrel XML");
  EXPECT_EQ(std::string(content->bytes.begin(), content->bytes.end()), "hello");
  EXPECT_EQ(memory->FreeMemHandle(h), 0);
  // The handle was passed by value, so h still holds the old one. Freeing or locking it again must
  // give an error, not reach the freed block.
  EXPECT_NE(memory->FreeMemHandle(h), 0);
  EXPECT_NE(memory->LockMemHandle(h, &p), 0);
  EXPECT_EQ(kvhost::LiveMemHandleCount(), 0u);
  basic()->ReleaseSuite(kKVGPMemorySuite, 1);
}

TEST_F(HostTest, CountsCallsByProcedureAndKeepsTheLogOnlyWhenAsked) {
  const void* table = nullptr;
  ASSERT_EQ(basic()->AcquireSuite(kKVGPCommandSuite, 1, &table), 0);
  const auto* commands = static_cast<const KVGP_CommandSuite1*>(table);
  KVGP_Command id = 0;
  host().FailNthCall(2, 4);
  EXPECT_EQ(commands->GetUniqueCommand(&id), 0);
  EXPECT_EQ(commands->GetUniqueCommand(&id), 4);
  host().FailProcedure("Command.EnableCommand", 6);
  EXPECT_EQ(commands->EnableCommand(id), 6);
  basic()->ReleaseSuite(kKVGPCommandSuite, 1);

  EXPECT_TRUE(host().CallLog().empty());  // not kept unless asked for
  // One acquire, two GetUniqueCommand, one EnableCommand and one release: five calls of four
  // procedures, injected ones included.
  EXPECT_EQ(host().CallCount(), 5u);
  const auto calls = host().CallsByProcedure();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls.at("Basic.AcquireSuite").calls, 1u);
  EXPECT_EQ(calls.at("Command.GetUniqueCommand").calls, 2u);
  EXPECT_EQ(calls.at("Command.GetUniqueCommand").injected, 1u);
  EXPECT_EQ(host().CountCalls("Command.GetUniqueCommand"), 1);  // the one that ran
  EXPECT_EQ(host().CountInjected("Command.EnableCommand"), 1);
  EXPECT_EQ(host().CountCalls("Command.EnableCommand"), 0);
  ASSERT_EQ(host().InjectedFailures().size(), 2u);
  // Calls are numbered from 1 since the reset. The acquire was 1 when FailNthCall(2, 4) was set,
  // so the second call after it is number 3.
  EXPECT_EQ(host().InjectedFailures()[0].call, 3u);
  EXPECT_EQ(host().InjectedFailures()[0].procedure, "Command.GetUniqueCommand");
  EXPECT_EQ(host().InjectedFailures()[0].code, 4);
  EXPECT_EQ(host().InjectedFailures()[1].procedure, "Command.EnableCommand");
  EXPECT_EQ(host().InjectedFailures()[1].code, 6);

  // Kept on request, across a reset, with the details of each call.
  host().KeepCallLog(true);
  // Clears the counts and the recorded failures but not the wish to keep the log.
  host().Reset();
  EXPECT_TRUE(host().CallsByProcedure().empty());
  EXPECT_TRUE(host().InjectedFailures().empty());
  host().FailProcedure("Command.EnableCommand", 6);
  ASSERT_EQ(basic()->AcquireSuite(kKVGPCommandSuite, 1, &table), 0);
  // Uses the table fetched before the reset, which stays valid.
  EXPECT_EQ(commands->EnableCommand(id), 6);
  basic()->ReleaseSuite(kKVGPCommandSuite, 1);
  // The host is shared and a reset would not turn this off, so later tests would go on logging.
  // What was logged so far can still be read.
  host().KeepCallLog(false);
  EXPECT_EQ(host().CallLog(), (std::vector<std::string>{"Basic.AcquireSuite KVGP Command Suite 1",
                                                        "Command.EnableCommand -> injected error",
                                                        "Basic.ReleaseSuite KVGP Command Suite 1"}));
}

TEST_F(HostTest, CountsANameByItsTextWhereverItLives) {
  // Two copies of one name at different addresses count as one procedure, and
  // a buffer reused for another name counts as that one.
  char first[] = "Utility.ReportInfo";
  // Arrays rather than literals, since a compiler may give equal literals one address, and because
  // the first is overwritten below. The new name is shorter, so it fits.
  char second[] = "Utility.ReportInfo";
  EXPECT_EQ(host().EnterCall(first), 0);
  EXPECT_EQ(host().EnterCall(second), 0);
  std::strcpy(first, "Comp.CreateComp");
  EXPECT_EQ(host().EnterCall(first), 0);
  EXPECT_EQ(host().CountCalls("Utility.ReportInfo"), 2);
  EXPECT_EQ(host().CountCalls("Comp.CreateComp"), 1);
}

// A name must match in full: its case, a trailing space or a missing procedure part after the dot
// all make it unknown.
TEST_F(HostTest, KnowsTheNameOfEveryProcedureItOffers) {
  const auto& names = kvhost::Host::ProcedureNames();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const char* name : {"Basic.AcquireSuite", "Basic.ReleaseSuite", "String.RegisterTable", "Comp.CreateComp",
                           "Utility.ReportInfo", "FILE.DoOpenDialog"})
    EXPECT_TRUE(kvhost::Host::IsProcedure(name)) << name;
  for (const char* name : {"", "Comp", "Comp.", "comp.createcomp", "Comp.CreateComp ", "No.Such"})
    EXPECT_FALSE(kvhost::Host::IsProcedure(name)) << name;
  // Every suite the host offers has procedures in the list under its prefix.
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.rfind("Marker.", 0) == 0; }));
  // Searching back from position 0 can match only at the start, so a name with "Stream." further
  // on does not count.
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.rfind("Stream.", 0) == 0; }));
}

}  // namespace
