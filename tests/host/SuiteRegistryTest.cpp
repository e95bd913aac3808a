/*
 * Builds suite registries on the one process-wide host and checks, from that host's own records,
 * which suites are acquired, in what order they go back and what is thrown when one cannot be had.
 * The constructor does the acquiring, so a test sets up refusals and errors before it builds a
 * registry. Most registries live in an inner scope, because the checks on held and unmatched
 * suites only mean something once the destructor has run.
 */
#include <gtest/gtest.h>

#include "host/SuiteRegistry.h"
#include "kvhost/Host.h"

namespace {

class SuiteRegistryTest : public ::testing::Test {
protected:
  // The host outlives each test, so suites withheld and calls logged by one test would otherwise
  // leak into the next.
  void SetUp() override {
    host().Reset();
    host().KeepCallLog(true);
  }
  void TearDown() override { host().KeepCallLog(false); }
  static kvhost::Host& host() { return kvhost::Host::Get(); }
  static int Releases() {
    int n = 0;
    // rfind with position 0 matches only at the start of the call, and the resulting bool adds 0
    // or 1.
    for (const auto& call : host().CallLog()) n += call.rfind("Basic.ReleaseSuite", 0) == 0;
    return n;
  }
};

TEST_F(SuiteRegistryTest, AcquiresEverySuiteAndReleasesThemOnce) {
  {
    SuiteRegistry registry(host().GetBasicSuite(), 3);
    // Get hands out the live registry itself, compared here by address, not a copy.
    EXPECT_EQ(&SuiteRegistry::Get(), &registry);
    EXPECT_EQ(SuiteRegistry::GetPluginID(), 3);
    EXPECT_NE(registry.MemorySuite(), nullptr);
    EXPECT_NE(registry.StreamSuite(), nullptr);
    EXPECT_NE(registry.QELSuite(), nullptr);
    EXPECT_NE(registry.MarkerSuite(), nullptr);
    EXPECT_EQ(host().HeldSuites().size(), 21u);
  }
  EXPECT_TRUE(host().HeldSuites().empty());
  EXPECT_TRUE(host().UnmatchedReleases().empty());
  EXPECT_EQ(Releases(), 21);
  // Once the registry is gone Get throws, so a late caller never receives a dangling reference.
  EXPECT_THROW(SuiteRegistry::Get(), HostErrorCode);
}

TEST_F(SuiteRegistryTest, AcquiresInOrderAndReleasesInItsOwnOrder) {
  { SuiteRegistry registry(host().GetBasicSuite(), 3); }
  std::vector<std::string> acquired, released;
  for (const auto& [name, version] : host().AcquireLog()) acquired.push_back(name);
  // The prefix with its space is 19 characters and the last space ends the name, which may itself
  // contain spaces. For "KV QEL Suite" that space is at index 31, and 31 - 19 = 12 characters are
  // kept.
  for (const auto& call : host().CallLog())
    if (call.rfind("Basic.ReleaseSuite ", 0) == 0) released.push_back(call.substr(19, call.rfind(' ') - 19));
  const std::vector<std::string> acquireOrder = {
      "KVGP Memory Suite", "KVGP Effect Suite", "KVGP Stream Suite", "KVGP Utility Suite", "KV String Suite",
      "KVGP Register Suite", "KVGP File Import Manager Suite", "KVGP Comp Suite", "KVGP Item Suite",
      "KVGP Footage Suite", "KVGP Layer Suite", "KVGP Keyframe Suite", "KVGP Layer Mask Suite",
      "KVGP Mask Outline Suite", "KVGP Proj Suite", "KVGP Collection Suite", "XJ Suites Suite", "KVGP Command Suite",
      "KV QEL Suite", "PF KV Adv App Suite", "KVGP Marker Suite"};
  EXPECT_EQ(acquired, acquireOrder);
  // Releases follow the order of acquisition, not its reverse, with one exception: "XJ Suites
  // Suite" is acquired seventeenth but given back last.
  const std::vector<std::string> releaseOrder = {
      "KVGP Memory Suite", "KVGP Effect Suite", "KVGP Stream Suite", "KVGP Utility Suite", "KV String Suite",
      "KVGP Register Suite", "KVGP File Import Manager Suite", "KVGP Comp Suite", "KVGP Item Suite",
      "KVGP Footage Suite", "KVGP Layer Suite", "KVGP Keyframe Suite", "KVGP Layer Mask Suite",
      "KVGP Mask Outline Suite", "KVGP Proj Suite", "KVGP Collection Suite", "KVGP Command Suite", "KV QEL Suite",
      "PF KV Adv App Suite", "KVGP Marker Suite", "XJ Suites Suite"};
  EXPECT_EQ(released, releaseOrder);
}

TEST_F(SuiteRegistryTest, OptionalSuitesStayNull) {
  // Refusing these two does not stop construction. Their accessors return null, which callers have
  // to check, and the destructor must not release what was never acquired.
  host().WithholdSuite("KV QEL Suite");
  host().WithholdSuite("KVGP Marker Suite");
  {
    SuiteRegistry registry(host().GetBasicSuite(), 3);
    EXPECT_EQ(registry.QELSuite(), nullptr);
    EXPECT_EQ(registry.MarkerSuite(), nullptr);
  }
  EXPECT_TRUE(host().HeldSuites().empty());
  EXPECT_TRUE(host().UnmatchedReleases().empty());
}

// A required suite that the host refuses: 13, the message once the Utility
// suite is held, and nothing stays acquired.
TEST_F(SuiteRegistryTest, MissingRequiredSuites) {
  struct Case {
    const char* suite;
    // Whether a report is expected. Utility is acquired fourth, so a refusal of Memory, Stream or
    // Utility itself comes too early for one, while String, the fifth, already gets it.
    bool message;
  };
  for (const Case& c : {Case{"KVGP Memory Suite", false}, Case{"KVGP Stream Suite", false}, Case{"KVGP Utility Suite", false},
                        Case{"KV String Suite", true}, Case{"KVGP Command Suite", true}, Case{"PF KV Adv App Suite", true},
                        Case{"XJ Suites Suite", true}}) {
    SCOPED_TRACE(c.suite);
    // Each pass needs the previous refusal lifted and the old reports dropped, or the count of 1
    // would not hold.
    host().Reset();
    host().WithholdSuite(c.suite);
    try {
      // A constructor that throws never gets its destructor run, so suites acquired before the
      // refusal have to be given back on the way out.
      SuiteRegistry registry(host().GetBasicSuite(), 3);
      ADD_FAILURE() << "no error";
    } catch (HostErrorCode code) {
      EXPECT_EQ(code, 13);
    }
    EXPECT_EQ(host().Shell().reports.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(host().Shell().reports[0], "Cannot acquire a required suite.");
    }
    EXPECT_TRUE(host().HeldSuites().empty());
    EXPECT_TRUE(host().UnmatchedReleases().empty());
    EXPECT_THROW(SuiteRegistry::Get(), HostErrorCode);
  }
}

TEST_F(SuiteRegistryTest, NamedSuiteHandedOverWithAnErrorIsHeld) {
  // Here the error does not count as a refusal: the registry keeps the table it was handed and
  // owes a release for it.
  host().SetAcquireResult("KVGP Comp Suite", 8);
  {
    SuiteRegistry registry(host().GetBasicSuite(), 3);
    EXPECT_NE(registry.CompSuite(), nullptr);
  }
  EXPECT_TRUE(host().HeldSuites().empty());
}

// A holder's acquire that answers an error is a missing suite; the table it
// was handed is given back.
TEST_F(SuiteRegistryTest, HolderHandedOverWithAnErrorFailsAndGivesItBack) {
  host().SetAcquireResult("KVGP Effect Suite", 8);
  EXPECT_THROW(SuiteRegistry(host().GetBasicSuite(), 3), HostErrorCode);
  EXPECT_TRUE(host().HeldSuites().empty());
  EXPECT_TRUE(host().UnmatchedReleases().empty());
}

TEST_F(SuiteRegistryTest, NullBasicSuiteThrows13) {
  try {
    SuiteRegistry registry(nullptr, 3);
    ADD_FAILURE();
  } catch (HostErrorCode code) {
    EXPECT_EQ(code, 13);
  }
}

// The holder is shared, so a copy taken outside keeps one suite alive past the registry. The other
// 20 go back with the registry, and the last goes when the copy is reset.
TEST_F(SuiteRegistryTest, SharedMemoryHolderDelaysOnlyItsOwnRelease) {
  boost::shared_ptr<SuiteRegistry::MemorySuiteHolder> memory;
  {
    SuiteRegistry registry(host().GetBasicSuite(), 3);
    memory = registry.MemorySuiteHolderRef();
  }
  ASSERT_EQ(host().HeldSuites().size(), 1u);
  EXPECT_EQ(host().HeldSuites()[0].name, "KVGP Memory Suite");
  memory.reset();
  EXPECT_TRUE(host().HeldSuites().empty());
}

TEST_F(SuiteRegistryTest, UtilityValueThrowsTheHostsError) {
  SuiteRegistry registry(host().GetBasicSuite(), 3);
  EXPECT_NO_THROW(registry.GetUtilityValue());
  // Set after construction, so only the later call fails; its code 6 must arrive unchanged.
  host().FailProcedure("Utility.GetMainWindowToken", 6);
  try {
    registry.GetUtilityValue();
    ADD_FAILURE();
  } catch (HostErrorCode code) {
    EXPECT_EQ(code, 6);
  }
}

}  // namespace
