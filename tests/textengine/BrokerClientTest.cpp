// The broker client's start, stop and forget, its procedure tables and its
// errors, against the stand-in broker.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "KNB/StandInBroker.h"
#include "textengine/knb/CKNBError.h"
#include "textengine/knb/BrokerRefs.h"
#include "textengine/knb/CoreInterfaces.h"
#include "textengine/knb/EngineInterfaces.h"
#include "textengine/knb/KNBClient.h"
#include "textengine/knb/StringAtomRef.h"
#include "BrokerFixture.h"

using namespace KNB_T_MT;
namespace sb = knbstandin;

namespace {

using BrokerClient = BrokerFixture;

TEST_F(BrokerClient, NullCallbackAnswersZeroAndKeepsNothing) {
  EXPECT_EQ(KNBClientInitialize(nullptr), 0);
  EXPECT_FALSE(KNBClientIsStarted());
  EXPECT_EQ(QueryProc("KNB", "KNBReportError", "KNBReportError"), nullptr);
}

// The lookup count is taken after the first start. It must not move during the second call, so the
// answer 1 can also mean that the client was already running and the broker was not asked for
// anything.
TEST_F(BrokerClient, SecondStartAnswersOneWithoutLookups) {
  Start();
  uint64_t lookups = sb::LookupCount();
  EXPECT_EQ(KNBClientInitialize(sb::Lookup()), 1);
  EXPECT_EQ(sb::LookupCount(), lookups);
}

TEST_F(BrokerClient, MissingCoreProcedureFailsTheStartAndLeavesItStopped) {
  sb::HidePair("KNB", "KNBIsMultiThreaded");
  EXPECT_EQ(KNBClientInitialize(sb::Lookup()), 0);
  EXPECT_FALSE(KNBClientIsStarted());
  // A failed start does not count as a start: the next one really starts.
  sb::ShowAll();
  EXPECT_EQ(KNBClientInitialize(sb::Lookup()), 1);
  EXPECT_TRUE(KNBClientIsStarted());
  // The answer 1 alone does not prove a real start, because an already started client gives the
  // same answer. A current string table shows that this call did load the procedures.
  EXPECT_TRUE(StringInterface().IsCurrent());
}

struct StartFailure {
  const char* hide;
  // True when the start must throw CKNBError, false when it must answer 0. Either way the client
  // has to end up stopped.
  bool throws;
};

class BrokerClientStartFailure : public BrokerFixture, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(BrokerClientStartFailure, MissingCoreInterface) {
  sb::HideInterface(GetParam().hide);
  if (GetParam().throws) {
    try {
      KNBClientInitialize(sb::Lookup());
      FAIL() << "expected the missing-interface error";
    } catch (const CKNBError& e) {
      // Read while the error still holds its broker texts.
      EXPECT_STREQ(e.what(), "Missing Interface");
    }
  } else {
    EXPECT_EQ(KNBClientInitialize(sb::Lookup()), 0);
  }
  // Both ways of failing must undo what the start had done so far: the strict flag is clear and
  // neither core error, 0 or 1, keeps a count in the broker. These lines run after the catch block
  // has ended, so the caught error has already given back its own handle when LiveErrors is read.
  EXPECT_FALSE(KNBClientIsStarted());
  EXPECT_FALSE(IsStrict());
  EXPECT_EQ(sb::CoreErrorRefs(0), 0);
  EXPECT_EQ(sb::CoreErrorRefs(1), 0);
  EXPECT_EQ(sb::LiveErrors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, BrokerClientStartFailure,
                         ::testing::Values(StartFailure{"KNBContainerInterface", true},
                                           StartFailure{"KNBErrorInterface", false},
                                           StartFailure{"KNBStringInterface", false},
                                           StartFailure{"KNBMemoryInterface", true}));

TEST_F(BrokerClient, MissingInterfaceBeforeTheErrorTableKeepsItsTexts) {
  // Without an error interface the error cannot be made by the broker, and is not lost.
  sb::HideInterface("KNBContainerInterface");
  sb::HideInterface("KNBErrorInterface");
  try {
    KNBClientInitialize(sb::Lookup());
    FAIL();
  } catch (const CKNBError& e) {
    // A null handle means there is no broker object to read the texts from, so both the message
    // and the component have to come out of the error object itself.
    EXPECT_EQ(e.Handle(), nullptr);
    EXPECT_STREQ(e.what(), "Missing Interface");
    EXPECT_EQ(e.KeptComponent(), "KNB");
  }
}

TEST_F(BrokerClient, MissingCoreErrorZeroFailsTheStart) {
  sb::HideCoreError(0);
  EXPECT_EQ(KNBClientInitialize(sb::Lookup()), 0);
  EXPECT_FALSE(KNBClientIsStarted());
  // Core error 0 was the hidden one, so a count left on core error 1 would mean that the failed
  // start had taken it and kept it.
  EXPECT_EQ(sb::CoreErrorRefs(1), 0);
}

// Records what the lazy elements did, in order.
std::vector<std::string> g_events;

// An element joins the client's list when it is constructed and leaves it when it is destroyed, so
// a local of this class takes part in the starts and stops made within its scope.
class RecordingElement : public LazyTerminate {
public:
  RecordingElement(std::string name, int failure) : name_(std::move(name)), failure_(failure) {}
  bool Init() override {
    g_events.push_back("init " + name_);
    if (failure_ == 1) throw std::runtime_error("no");
    return failure_ != 2;
  }
  void Terminate() override { g_events.push_back("terminate " + name_); }
  void Forget() override { g_events.push_back("forget " + name_); }

private:
  std::string name_;
  // 0 lets Init succeed, 1 makes it throw and 2 makes it return false.
  int failure_;
};

TEST_F(BrokerClient, LazyElementThatFailsStopsTheStart) {
  for (int failure : {1, 2}) {
    g_events.clear();
    RecordingElement c("c", 0);
    RecordingElement b("b", failure);
    RecordingElement a("a", 0);  // made last, so first in the list
    EXPECT_EQ(KNBClientInitialize(sb::Lookup()), 0);
    // The list runs a, b, c. Element a succeeds, then b fails by throwing in the first round and
    // by returning false in the second, so c is not reached. Only a, whose Init succeeded, is
    // terminated. An element whose Init fails gets no Terminate call and has to clean up after
    // itself.
    EXPECT_EQ(g_events, (std::vector<std::string>{"init a", "init b", "terminate a"}));
    EXPECT_FALSE(KNBClientIsStarted());
  }
}

TEST_F(BrokerClient, LazyElementsFollowStartStopAndForget) {
  g_events.clear();
  RecordingElement a("a", 0);
  Start();
  KNBClientTerminate();
  Start();
  KNBClientForget();
  // A forget takes the place of Terminate for the element and does not come on top of it: the
  // second run ends with "forget a" alone. The second start calls Init again, so Init must work
  // more than once on the same object.
  EXPECT_EQ(g_events, (std::vector<std::string>{"init a", "terminate a", "init a", "forget a"}));
}

TEST_F(BrokerClient, LazyListLinksTheClientStaticsAtLoad) {
  // The six method-table statics and the font engine's forget element are linked at load.
  EXPECT_EQ(LazyTerminateList().count, 7);
  {
    RecordingElement a("a", 0);
    EXPECT_EQ(LazyTerminateList().count, 8);
    EXPECT_EQ(LazyTerminateList().head, &a);
  }
  // Leaving the inner scope destroys the element, and the count falls from 8 back to 7. Without
  // that unlinking, the next start would walk into a dead local.
  EXPECT_EQ(LazyTerminateList().count, 7);
}

class CountingCache : public ClientCache {
public:
  void Purge() override { ++purges; }
  void Forget() override { ++forgets; }
  int purges = 0;
  int forgets = 0;
};

TEST_F(BrokerClient, ClientCachesRegisterThePurge) {
  // The cache has to exist before the start, because the purge is registered with the broker while
  // the client starts, and none is registered when there is no cache.
  CountingCache cache;
  Start();
  auto registrations = sb::PurgeRegistrations();
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].first, &PurgeClientCaches);
  EXPECT_EQ(registrations[0].second, 1);
  KNBClientTerminate();
  // Stopping adds a second entry to the broker's record and leaves the first in place. The cache
  // has been purged once by then. The forget that follows comes on a client that is already
  // stopped and must still reach the cache.
  EXPECT_EQ(sb::PurgeRegistrations().size(), 2u);
  EXPECT_EQ(cache.purges, 1);
  KNBClientForget();
  EXPECT_EQ(cache.forgets, 1);
}

// Elements and caches whose every step throws after recording it.
class ThrowingElement : public LazyTerminate {
public:
  explicit ThrowingElement(std::string name) : name_(std::move(name)) {}
  void Terminate() override {
    g_events.push_back("terminate " + name_);
    throw std::runtime_error("terminate");
  }
  void Forget() override {
    g_events.push_back("forget " + name_);
    // An int is no std::exception, so a guard around the list that caught only standard exceptions
    // would let this one escape.
    throw 7;
  }

private:
  std::string name_;
};

class ThrowingCache : public CountingCache {
public:
  void Purge() override {
    // The call is counted before the throw, so the test can tell a cache that was reached and
    // threw from one that was skipped.
    CountingCache::Purge();
    throw std::runtime_error("purge");
  }
  void Forget() override {
    CountingCache::Forget();
    throw 7;
  }
};

TEST_F(BrokerClient, AStepThatThrowsKeepsTheRestOfItsListRunning) {
  g_events.clear();
  RecordingElement c("c", 0);
  ThrowingElement b("b");
  RecordingElement a("a", 0);  // made last, so first in the list
  CountingCache later;
  ThrowingCache first;  // first in the list
  Start();
  KNBClientTerminate();
  EXPECT_EQ(first.purges, 1);
  EXPECT_EQ(later.purges, 1);
  Start();
  KNBClientForget();
  EXPECT_EQ(first.forgets, 1);
  EXPECT_EQ(later.forgets, 1);
  // Element b has no Init of its own and records none, and the start goes on past it to c. In the
  // stop and in the forget b throws between a and c, yet c still gets its call. Nothing escapes
  // from KNBClientTerminate or KNBClientForget either, or the test would end there.
  EXPECT_EQ(g_events, (std::vector<std::string>{"init a", "init c", "terminate a", "terminate b", "terminate c",
                                                "init a", "init c", "forget a", "forget b", "forget c"}));
}

TEST_F(BrokerClient, NoPurgeRegistrationWithoutCaches) {
  Start();
  EXPECT_TRUE(sb::PurgeRegistrations().empty());
}

TEST_F(BrokerClient, StrictResolutionThrowsTheEmptyError) {
  Start();
  // The first name is known to the broker and the second is not. The closing empty pair lies
  // outside the count of 2 that is passed below.
  static const NamePair pairs[] = {{"NewStringAtom", "KNBNewStringAtomProc"}, {"Gone", "KNBGoneProc"}, {"", ""}};
  std::atomic<KNBProc> out[2] = {};
  try {
    ResolveInterfaceProcs(pairs, 2, "KNBStringInterface", out);
    FAIL();
  } catch (const CKNBError& e) {
    // On a started client the strict flag is set, so a missing procedure is thrown instead of
    // being answered with 0. The message is empty, and only the component tells where the error
    // came from.
    EXPECT_STREQ(e.what(), "");
    EXPECT_STREQ(GetErrorComponent(e).CString(), "KNB");
  }
}

// Runs a probe in the middle of a start, while the strict flag is still clear.
std::function<void()> g_probe;
KNBProc ProbingLookup(const char* i, const char* m, const char* p) {
  if (g_probe && std::strcmp(i, "KNBMemoryInterface") == 0) {
    auto probe = std::move(g_probe);
    g_probe = nullptr;
    probe();
  }
  return sb::Lookup()(i, m, p);
}

extern "C" void Marker() {}

TEST_F(BrokerClient, LenientResolutionResolvesTheLastPairFirst) {
  static const NamePair pairs[] = {{"M0", "P0"}, {"M1", "P1"}, {"M2", "P2"}, {"M3", "P3"}, {"M4", "P4"}, {"", ""}};
  for (int i = 0; i < 5; ++i) sb::Register("Probe", pairs[i].method, pairs[i].proc, &Marker);
  sb::HidePair("Probe", "M2");
  // Each slot starts with an address that is neither null nor Marker. That keeps three outcomes
  // apart: resolved, looked up but missing, and not touched.
  KNBProc old = reinterpret_cast<KNBProc>(&ProbingLookup);
  std::atomic<KNBProc> out[5];
  for (auto& o : out) o = old;
  int32_t answer = -1;
  g_probe = [&] { answer = ResolveInterfaceProcs(pairs, 5, "Probe", out); };
  ASSERT_EQ(KNBClientInitialize(&ProbingLookup), 1);
  EXPECT_EQ(answer, 0);
  // Resolution goes from index 4 downwards. M4 and M3 are found, M2 is hidden and stores null, and
  // the work stops there, so slots 1 and 0 keep their old value. After an answer of 0 a table can
  // therefore be a mix of new, null and old entries.
  EXPECT_EQ(out[4].load(), &Marker);
  EXPECT_EQ(out[3].load(), &Marker);
  EXPECT_EQ(out[2].load(), nullptr);
  EXPECT_EQ(out[1].load(), old);
  EXPECT_EQ(out[0].load(), old);
}

TEST_F(BrokerClient, TablesReloadWhenTheUnregisterCountMoves) {
  Start();
  { StringAtomRef a("a"); }
  // An atom is made before the count is taken, so any loading that a first use causes is already
  // part of the baseline.
  uint64_t lookups = sb::LookupCount("KNBStringInterface");
  { StringAtomRef b("b"); }
  EXPECT_EQ(sb::LookupCount("KNBStringInterface"), lookups);
  sb::BumpUnregisterCount();
  EXPECT_FALSE(StringInterface().IsCurrent());
  { StringAtomRef c("c"); }
  // Moving the count only makes the table stale. The reload waits for the next use, here atom c,
  // and costs one lookup for each of the kStringProcCount procedures.
  EXPECT_EQ(sb::LookupCount("KNBStringInterface"), lookups + kStringProcCount);
  EXPECT_TRUE(StringInterface().IsCurrent());
}

TEST_F(BrokerClient, CountOfZeroStillLoadsTheTables) {
  // A table that was never loaded must not pass for current when the count is 0.
  int32_t count = 0;
  GlobalInterface* const* tables = BrokerInterfaces(count);
  // The tables are statics that outlive a test, so they are invalidated first to bring back the
  // state before any load.
  for (int32_t i = 0; i < count; ++i) tables[i]->Invalidate();
  sb::SetUnregisterCount(0);
  Start();
  EXPECT_TRUE(ContainerInterface().IsCurrent());
  StringAtomRef atom("zero");
  EXPECT_STREQ(atom.CString(), "zero");
}

TEST_F(BrokerClient, StoppedClientIsNotCurrent) {
  EXPECT_FALSE(StringInterface().IsCurrent());
  EXPECT_THROW(StringAtomRef("x"), CKNBError);
  // After a forget the broker's count is not read at all.
  Start();
  KNBClientForget();
  uint32_t count = 0;
  // A stop leaves loaded tables usable while the count stands still. After a forget the count
  // cannot even be read, so no table can be compared with it and pass for current.
  EXPECT_FALSE(ReadUnregisterCount(count));
  EXPECT_FALSE(StringInterface().IsCurrent());
}

TEST_F(BrokerClient, TerminateKeepsCurrentTablesButStaleOnesAreMissing) {
  Start();
  KNBClientTerminate();
  EXPECT_FALSE(KNBClientIsStarted());
  EXPECT_TRUE(IsStrict());
  EXPECT_TRUE(StringInterface().IsCurrent());
  { StringAtomRef stillThere("x"); }
  // Once the count moves, the string table would have to be loaded again, which a stopped client
  // does not do. The constructor that worked just above therefore throws now.
  sb::BumpUnregisterCount();
  try {
    StringAtomRef gone("y");
    FAIL();
  } catch (const CKNBError& e) {
    EXPECT_STREQ(e.what(), "Missing Interface");
  }
  EXPECT_EQ(sb::LiveAtoms(), 0);
}

TEST_F(BrokerClient, ForgetCallsNothingOfTheBrokerAfterwards) {
  Start();
  CKNBError held("kept", "Test");
  KNBError handle = held.Handle();
  ASSERT_NE(handle, nullptr);
  StringAtomRef atom("forgotten");
  KNBClientForget();
  uint64_t releases = sb::CallCount("KNBErrorReleaseProc");
  uint64_t deletes = sb::CallCount("KNBDeleteStringAtomProc");
  uint64_t lookups = sb::LookupCount();
  {
    // These objects still refer to things of the forgotten broker. Copying, overwriting, moving
    // and destroying them must work on the client side alone, which is why the release and delete
    // counts were taken after the forget.
    CKNBError copy = held;
    held = CKNBError();
    copy = CKNBError();
    StringAtomRef dropped = std::move(atom);
  }
  EXPECT_EQ(sb::CallCount("KNBErrorReleaseProc"), releases);
  EXPECT_EQ(sb::CallCount("KNBDeleteStringAtomProc"), deletes);
  sb::BumpUnregisterCount();
  EXPECT_THROW(StringAtomRef("after"), CKNBError);
  // A moved count makes a started client look its procedures up again. After a forget the
  // constructor has to throw without a single lookup.
  EXPECT_EQ(sb::LookupCount(), lookups);
  // A later start works again, with a broker that is there.
  sb::Reset();
  Start();
  StringAtomRef back("back");
  EXPECT_STREQ(back.CString(), "back");
}

// A broker that comes back after a forget may answer the same unregister
// count as the one that went: the tables are loaded again all the same, so
// what the client makes after the restart is released through the new broker.
TEST_F(BrokerClient, RestartAfterForgetReloadsEveryTable) {
  Start();
  GlobalInterface* engine = EngineInterface("FRBaseInterface");
  ASSERT_NE(engine, nullptr);
  sb::AnswerUnknownPairs("FRBaseInterface");
  ASSERT_TRUE(engine->TryLoad());
  { MemoryBlock block(1, 8); }
  const uint32_t count = sb::UnregisterCount();
  KNBClientForget();
  sb::Reset();
  sb::SetUnregisterCount(count);
  Start();
  // The restart loads the core tables but not this engine table. It must read as stale although
  // the broker's count equals the one it was loaded under, so an equal count is not enough to
  // prove a table current.
  EXPECT_FALSE(engine->IsCurrent());
  {
    StringAtomRef atom("after the restart");
    CKNBError error("made after the restart", "Test");
    MemoryBlock block(1, 8);
    EXPECT_GE(sb::LiveAtoms(), 1);
    EXPECT_EQ(sb::LiveErrors(), 1);
    EXPECT_EQ(sb::LiveBlocks(), 1);
  }
  EXPECT_EQ(sb::LiveAtoms(), 0);
  EXPECT_EQ(sb::LiveErrors(), 0);
  EXPECT_EQ(sb::LiveBlocks(), 0);
  KNBClientTerminate();
  // A running client holds counts on the core errors it caches, so these can reach 0 only after
  // the stop.
  EXPECT_EQ(sb::CoreErrorRefs(0), 0);
  EXPECT_EQ(sb::CoreErrorRefs(1), 0);
}

TEST_F(BrokerClient, StartStopAndForgetInEveryOrder) {
  // S starts, T terminates and F forgets. The orders cover stopping or forgetting a client that
  // was not started, doing either twice in a row, mixing the two, and starting again after each.
  const std::vector<std::vector<char>> orders = {
      {'T'}, {'F'}, {'S', 'T', 'T'}, {'S', 'F', 'F'}, {'S', 'T', 'F'}, {'S', 'F', 'T'},
      {'S', 'T', 'S', 'T'}, {'S', 'F', 'S', 'F'}, {'F', 'S', 'T'}, {'T', 'S', 'F', 'S'}};
  for (const auto& order : orders) {
    // The previous order may have ended with the client running, as the last one in the table
    // does, so each round begins with a stop.
    KNBClientTerminate();
    sb::Reset();
    bool started = false;
    for (char step : order) {
      if (step == 'S') {
        if (!started) sb::Reset();
        ASSERT_EQ(KNBClientInitialize(sb::Lookup()), 1);
        started = true;
        StringAtomRef atom("use");
        EXPECT_STREQ(atom.CString(), "use");
      } else if (step == 'T') {
        KNBClientTerminate();
        if (started) {
          // Only a stop from the running state has to leave the broker without live errors. In S,
          // F, T the stop comes after a forget, which may have left objects behind, so nothing is
          // checked there.
          EXPECT_EQ(sb::LiveErrors(), 0);
        }
        started = false;
      } else {
        KNBClientForget();
        started = false;
      }
      EXPECT_EQ(KNBClientIsStarted(), started);
    }
  }
}

TEST_F(BrokerClient, ThrowKNBErrorTellsMemoryErrorsApart) {
  Start();
  // Component and code must both match to give std::bad_alloc. QOR with 1 does, while QOR with 2
  // and KNB with 1 both stay CKNBError.
  EXPECT_THROW(ThrowKNBError(sb::MakeError("no memory", "QOR", 1)), std::bad_alloc);
  KNBError other = sb::MakeError("other", "QOR", 2);
  try {
    ThrowKNBError(other);
    FAIL();
  } catch (const CKNBError& e) {
    EXPECT_EQ(e.Handle(), other);
    // The exception takes over the reference that was passed in and adds none: the count is 1
    // inside the handler, and no error is alive once the handler has ended.
    EXPECT_EQ(sb::ErrorRefs(other), 1);
    EXPECT_STREQ(e.what(), "other");
  }
  EXPECT_EQ(sb::LiveErrors(), 0);
  EXPECT_THROW(ThrowKNBError(sb::MakeError("no memory", "KNB", 1)), CKNBError);
}

TEST_F(BrokerClient, EmptyErrorReadsInvalid) {
  CKNBError empty;
  EXPECT_STREQ(empty.what(), "Invalid CKNBError");
  // Reading what() of an empty error works on a stopped client. The two calls below answer string
  // atoms, which need a running one.
  Start();
  EXPECT_STREQ(GetErrorMessageAtom(empty).CString(), "Invalid CKNBError");
  EXPECT_STREQ(GetErrorComponent(empty).CString(), "");
}

TEST_F(BrokerClient, ErrorsOfCaughtExceptions) {
  Start();
  CKNBError broker("from broker", "Test");
  KNBError handle = ExceptionToKNBError(broker);
  EXPECT_EQ(handle, broker.Handle());
  // The same handle comes back with a reference of its own for the caller: one for the exception,
  // one for the answer. The caller has to release it.
  EXPECT_EQ(sb::ErrorRefs(handle), 2);
  ReleaseErrorHandle(handle);

  KNBError memory = ExceptionToKNBError(std::bad_alloc());
  EXPECT_EQ(sb::CoreErrorRefs(1), 2);  // the cached one and this one
  ReleaseErrorHandle(memory);

  CKNBError converted{std::runtime_error("plain")};
  EXPECT_STREQ(converted.what(), "plain");
  EXPECT_STREQ(GetErrorComponent(converted).CString(), "QOR");
}

TEST_F(BrokerClient, ErrorCopiesShareOneCount) {
  Start();
  CKNBError first("shared", "Test");
  KNBError handle = first.Handle();
  uint64_t addRefs = sb::CallCount("KNBErrorAddRefProcV2");
  {
    CKNBError second = first;
    CKNBError third;
    third = second;
    EXPECT_EQ(third.Handle(), handle);
    // Three client objects hold the handle here, but the broker counts one reference, because the
    // copies share it among themselves. When second and third go, the broker's count stays 1 for
    // first.
    EXPECT_EQ(sb::ErrorRefs(handle), 1);
  }
  EXPECT_EQ(sb::CallCount("KNBErrorAddRefProcV2"), addRefs);
  EXPECT_EQ(sb::ErrorRefs(handle), 1);
}

TEST_F(BrokerClient, StringAtoms) {
  Start();
  // The number is padded to sixteen hex digits, so 255 becomes fourteen zeros followed by ff.
  EXPECT_STREQ(StringAtomRef::FromU64(255).CString(), "0x00000000000000ff");
  EXPECT_STREQ(StringAtomRef::FromU64(~uint64_t{0}).CString(), "0xffffffffffffffff");
  StringAtomRef joined = StringAtomRef("ab") + StringAtomRef("cd");
  EXPECT_STREQ(joined.CString(), "abcd");
  EXPECT_EQ(sb::LiveBlocks(), 0);
  StringAtomRef copy = joined;
  // Copying an atom adds a reference in the broker, unlike copying an error: joined and copy
  // together give 2.
  EXPECT_EQ(sb::AtomRefs("abcd"), 2);
  sb::FailAtomsAfter(0);
  EXPECT_THROW(StringAtomRef("none"), std::bad_alloc);
  sb::FailAtomsAfter(-1);
  // Joining can fail at two points, first when the block for the joined text is allocated and then
  // when the atom is made from it. Each is made to fail alone, with the other switched back to
  // normal.
  sb::FailAllocsAfter(0);
  EXPECT_THROW(joined + copy, std::bad_alloc);
  sb::FailAllocsAfter(-1);
  sb::FailAtomsAfter(0);
  EXPECT_THROW(joined + copy, std::bad_alloc);  // the joined block is freed on the way out
  sb::FailAtomsAfter(-1);
  EXPECT_EQ(sb::LiveBlocks(), 0);
}

TEST_F(BrokerClient, QueryRegisterAndReport) {
  EXPECT_EQ(RegisterProcs(nullptr, 0, "Mine"), 0);  // stopped
  Start();
  EXPECT_NE(QueryProc("KNBStringInterface", "GetCString", "KNBGetCStringProc"), nullptr);
  EXPECT_THROW(QueryProc("KNBStringInterface", "Nothing", "Nothing"), CKNBError);
  const ProcTriple mine[] = {{"Marker", "MineMarkerProc", &Marker}, {"Bad", "", nullptr}};
  EXPECT_EQ(RegisterProcs(mine, 1, "Mine"), 1);
  EXPECT_EQ(QueryProc("Mine", "Marker", "MineMarkerProc"), &Marker);
  // With a count of 2 the second triple, with its empty name and null procedure, is passed too,
  // and the call answers 0. The count of 1 above left it out.
  EXPECT_EQ(RegisterProcs(mine, 2, "Mine"), 0);
  ReportClientError("it broke");
  EXPECT_EQ(sb::ReportedErrors(), std::vector<std::string>{"it broke"});
}

TEST_F(BrokerClient, StopReleasesEverythingItTook) {
  Start();
  { StringAtomRef a("a"); }
  KNBClientTerminate();
  EXPECT_EQ(sb::LiveErrors(), 0);
  EXPECT_EQ(sb::CoreErrorRefs(0), 0);
  EXPECT_EQ(sb::CoreErrorRefs(1), 0);
  EXPECT_EQ(sb::LiveAtoms(), 0);
  EXPECT_EQ(sb::LiveBlocks(), 0);
}

}  // namespace
