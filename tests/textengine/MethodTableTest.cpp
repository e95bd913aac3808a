// Per-class method tables of broker objects, their spin lock, and the
// counted references of the broker client, against the stand-in broker.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#include "BrokerFixture.h"
#include "KNB/StandInBroker.h"
#include "textengine/knb/BrokerRefs.h"
#include "textengine/knb/CKNBError.h"
#include "textengine/knb/ClassMethodTable.h"
#include "textengine/knb/SpinLock.h"

using namespace KNB_T_MT;
namespace sb = knbstandin;

namespace {

extern "C" void ReadA() {}
extern "C" void WriteA() {}
extern "C" void ReadB() {}
extern "C" void WriteB() {}
// Turns a procedure into a KNBProc, so that both sides of a comparison have the type that the
// tables store.
KNBProc P(void (*f)()) { return f; }

class MethodTables : public BrokerFixture {
protected:
  void SetUp() override {
    BrokerFixture::SetUp();
    Start();
    DefineStream("Stream.A", &ReadA, &WriteA);
  }
  // A null write skips the call and leaves the class without a Write. It does not take away one
  // that was set before; for that a test calls SetClassMethod with null itself.
  static void DefineStream(const std::string& cls, void (*read)(), void (*write)()) {
    sb::SetClassMethod(cls, "Read", "KNBSimpleStreamReadProc", read);
    if (write) sb::SetClassMethod(cls, "Write", "KNBSimpleStreamWriteProc", write);
  }
  // The result is indexed by kStreamRead and kStreamWrite. It is null when the class lacks a
  // required method, while a broker failure comes out as an exception.
  const KNBProc* Find(KNBObject object) {
    return FindClassMethodTable(SimpleStreamMethods(), object, &ResolveSimpleStream);
  }
};

TEST_F(MethodTables, ObjectsOfOneClassShareOneTable) {
  // Adopt takes over the count that NewObject gave, so the object goes away with the reference.
  ContainerRef first = ContainerRef::Adopt(sb::NewObject("Stream.A"));
  ContainerRef second = ContainerRef::Adopt(sb::NewObject("Stream.A"));
  const KNBProc* procs = Find(first.Get());
  ASSERT_NE(procs, nullptr);
  EXPECT_EQ(procs[kStreamRead], P(&ReadA));
  EXPECT_EQ(procs[kStreamWrite], P(&WriteA));
  // The second object has the same class, so its lookup must be answered from the table without a
  // single method call.
  uint64_t calls = sb::GetMethodCalls();
  EXPECT_EQ(Find(second.Get()), procs);
  EXPECT_EQ(sb::GetMethodCalls(), calls);
  EXPECT_EQ(SimpleStreamMethods().tables.count, 1);
}

// The table itself is refreshed (same table, new atom, new procedures); the
// procedures that an earlier lookup gave stay as they were for their holder.
TEST_F(MethodTables, CountChangeRefreshesTheSameTable) {
  ContainerRef object = ContainerRef::Adopt(sb::NewObject("Stream.A"));
  const KNBProc* procs = Find(object.Get());
  KNBVTabGeneric* table = SimpleStreamMethods().tables.head;
  // Taken after the first lookup, so the block of the first procedures is already counted in it.
  const int64_t blocks = sb::LiveBlocks();
  sb::BumpUnregisterCount();
  uint64_t calls = sb::GetMethodCalls();
  EXPECT_EQ(Find(object.Get()), procs);  // resolved again to the same procedures
  // The stale table asks once for Read and once for Write. Both answers equal what is published,
  // so no new block is made and the old pointer stays good.
  EXPECT_EQ(sb::GetMethodCalls(), calls + 2);
  EXPECT_EQ(sb::LiveBlocks(), blocks);

  // Changing the class alone is not noticed; the lookup resolves again because the count moves on
  // the next line.
  sb::SetClassMethod("Stream.A", "Read", "KNBSimpleStreamReadProc", &ReadB);
  sb::BumpUnregisterCount();
  const KNBProc* refreshed = Find(object.Get());
  ASSERT_NE(refreshed, nullptr);
  EXPECT_NE(refreshed, procs);
  EXPECT_EQ(refreshed[kStreamRead], P(&ReadB));
  EXPECT_EQ(refreshed[kStreamWrite], P(&WriteA));
  EXPECT_EQ(procs[kStreamRead], P(&ReadA));
  EXPECT_EQ(SimpleStreamMethods().tables.head, table);
  EXPECT_EQ(SimpleStreamMethods().tables.count, 1);
  EXPECT_EQ(table->Procs(), refreshed);
  EXPECT_EQ(table->Stamp(), sb::UnregisterCount());
  // One block more, not a swap: the new procedures get their own block and the old one is kept,
  // because an earlier caller may still be reading through it.
  EXPECT_EQ(sb::LiveBlocks(), blocks + 1);
  // A class that then lacks a method answers null; what was given stays.
  sb::SetClassMethod("Stream.A", "Write", "KNBSimpleStreamWriteProc", nullptr);
  sb::BumpUnregisterCount();
  EXPECT_EQ(Find(object.Get()), nullptr);
  EXPECT_EQ(refreshed[kStreamRead], P(&ReadB));
  EXPECT_EQ(refreshed[kStreamWrite], P(&WriteA));
  // The object goes first, then the client stops. Stopping must free the replaced block as well as
  // the current one, which is why zero is expected here.
  object = ContainerRef();
  KNBClientTerminate();
  EXPECT_EQ(sb::LiveBlocks(), 0);
}

// A failed search is cached too. The table is linked but unresolved, so repeated lookups of an
// unsuitable class cost no broker calls. The price is that a method added later is seen after the
// count moves, not before.
TEST_F(MethodTables, MissingRequiredMethodIsRememberedUntilTheCountMoves) {
  DefineStream("Stream.ReadOnly", &ReadA, nullptr);
  ContainerRef object = ContainerRef::Adopt(sb::NewObject("Stream.ReadOnly"));
  EXPECT_EQ(Find(object.Get()), nullptr);
  ASSERT_EQ(SimpleStreamMethods().tables.count, 1);
  EXPECT_FALSE(SimpleStreamMethods().tables.head->Resolved());
  uint64_t calls = sb::GetMethodCalls();
  EXPECT_EQ(Find(object.Get()), nullptr);
  EXPECT_EQ(sb::GetMethodCalls(), calls);
  sb::SetClassMethod("Stream.ReadOnly", "Write", "KNBSimpleStreamWriteProc", &WriteA);
  sb::BumpUnregisterCount();
  EXPECT_NE(Find(object.Get()), nullptr);
}

TEST_F(MethodTables, ObjectWithoutSignatureThrowsBeforeTheLock) {
  ContainerRef unsigned_ = ContainerRef::Adopt(sb::NewObjectWithoutSignature());
  // The signature names the class and is needed before any table can be searched, so both the
  // unsigned object and the null one must fail without touching the lock.
  SimpleStreamMethods().lock.store(1);  // a held lock would hang a lookup that took it
  for (KNBObject object : {unsigned_.Get(), KNBObject(nullptr)}) {
    try {
      Find(object);
      FAIL();
    } catch (const CKNBError& e) {
      EXPECT_STREQ(e.what(), "couldn't get signature");
    }
  }
  // The lock belongs to the global list; left at 1 it would hang the lookups of later tests.
  SimpleStreamMethods().lock.store(0);
}

TEST_F(MethodTables, FailedResolutionKeepsNoTableAndReleasesTheLock) {
  ContainerRef object = ContainerRef::Adopt(sb::NewObject("Stream.A"));
  // Fails a single method call, so the lookup at the end of the test meets a working broker again.
  sb::FailNextGetMethod("broker trouble");
  try {
    Find(object.Get());
    FAIL();
  } catch (const CKNBError& e) {
    EXPECT_STREQ(e.what(), "broker trouble");
  }
  // The exception passes through the locked part of the lookup. Were the lock still held, the next
  // Find would spin forever.
  EXPECT_EQ(SimpleStreamMethods().lock.load(), 0u);
  // A table that was being built when the call failed must not be linked, or a later lookup could
  // take it for a class without methods.
  EXPECT_EQ(SimpleStreamMethods().tables.count, 0);
  EXPECT_NE(Find(object.Get()), nullptr);
  EXPECT_EQ(SimpleStreamMethods().tables.count, 1);
}

TEST_F(MethodTables, FailedRefreshLeavesTheTableStale) {
  ContainerRef object = ContainerRef::Adopt(sb::NewObject("Stream.A"));
  Find(object.Get());
  sb::BumpUnregisterCount();
  sb::FailNextGetMethod("once");
  EXPECT_THROW(Find(object.Get()), CKNBError);
  // The stamp may move only after a refresh succeeds. If it moved first, the next lookup would
  // take the table as current and never repeat the failed work.
  EXPECT_NE(SimpleStreamMethods().tables.head->Stamp(), sb::UnregisterCount());
  EXPECT_NE(Find(object.Get()), nullptr);  // tried again, and now it works
  EXPECT_EQ(SimpleStreamMethods().tables.head->Stamp(), sb::UnregisterCount());
}

// A refresh whose new procedures find no memory for their block leaves the
// published ones as they were and the table stale, to be tried again.
TEST_F(MethodTables, RefreshWithoutMemoryForNewProceduresKeepsThePublishedOnes) {
  ContainerRef object = ContainerRef::Adopt(sb::NewObject("Stream.A"));
  const KNBProc* procs = Find(object.Get());
  sb::SetClassMethod("Stream.A", "Read", "KNBSimpleStreamReadProc", &ReadB);
  sb::BumpUnregisterCount();
  // Zero makes the very next allocation fail and -1 ends the failing. The methods themselves
  // resolve, and ReadB differs from the published ReadA, so the refresh gets as far as asking for
  // a new block.
  sb::FailAllocsAfter(0);
  EXPECT_THROW(Find(object.Get()), std::bad_alloc);
  sb::FailAllocsAfter(-1);
  EXPECT_EQ(procs[kStreamRead], P(&ReadA));
  // Publishing comes after the allocation, so the table still points at the old, whole block.
  EXPECT_EQ(SimpleStreamMethods().tables.head->Procs(), procs);
  EXPECT_NE(SimpleStreamMethods().tables.head->Stamp(), sb::UnregisterCount());
  const KNBProc* refreshed = Find(object.Get());
  ASSERT_NE(refreshed, nullptr);
  EXPECT_EQ(refreshed[kStreamRead], P(&ReadB));
}

TEST_F(MethodTables, StopDestroysTheTablesAndTheirBlocks) {
  ContainerRef object = ContainerRef::Adopt(sb::NewObject("Stream.A"));
  ContainerRef store = ContainerRef::Adopt(sb::NewObject("Store"));
  // The data store list is separate from the stream list and brings its own resolver. Using both
  // shows that stopping the client empties more than one list.
  sb::SetClassMethod("Store", "GetBlock", "KNBDataStoreGetBlockProcV2", &ReadA);
  Find(object.Get());
  EXPECT_NE(FindClassMethodTable(DataStoreMethods(), store.Get(), DataStoreMethods().Resolver()), nullptr);
  EXPECT_EQ(sb::LiveBlocks(), 2);
  // Both references are given up while the client still runs, so what is counted afterwards can
  // come only from the tables.
  object = ContainerRef();
  store = ContainerRef();
  KNBClientTerminate();
  EXPECT_EQ(SimpleStreamMethods().tables.count, 0);
  EXPECT_EQ(DataStoreMethods().tables.count, 0);
  EXPECT_EQ(sb::LiveBlocks(), 0);
  EXPECT_EQ(sb::LiveAtoms(), 0);
}

// Forgetting empties the list but makes no free call, in contrast to KNBClientTerminate, which
// gives the blocks back to the broker.
TEST_F(MethodTables, ForgetDropsTheTablesWithoutTheBroker) {
  ContainerRef object = ContainerRef::Adopt(sb::NewObject("Stream.A"));
  Find(object.Get());
  object = ContainerRef();
  // Read after the object's release, so that a free caused by the release could not be mistaken
  // for one made by forgetting.
  uint64_t frees = sb::CallCount("KNBMemFreeProc");
  KNBClientForget();
  EXPECT_EQ(SimpleStreamMethods().tables.head, nullptr);
  EXPECT_EQ(SimpleStreamMethods().tables.count, 0);
  EXPECT_EQ(sb::CallCount("KNBMemFreeProc"), frees);
}

TEST_F(MethodTables, NewTableSizeOverflowThrows) {
  // A table needs room for one pointer per method, and the largest int64_t times the size of a
  // pointer does not fit. The size must be refused before memory is asked for. The list is local,
  // so the global ones stay untouched.
  KNBVTabListGeneric huge(std::numeric_limits<int64_t>::max());
  try {
    NewClassMethodTable(huge.methodCount, huge);
    FAIL();
  } catch (const QORException& e) {
    EXPECT_STREQ(e.what(), "Math overflow exception");
  }
}

// Stream.A has just the simple Read and Write. Binding at the simple level therefore works, while
// the rewindable level needs methods the class lacks and turns the missing table into an
// exception.
TEST_F(MethodTables, BindStreamMethodsNeedsEveryLevel) {
  StreamRef stream;
  stream.stream = ContainerRef::Adopt(sb::NewObject("Stream.A"));
  BindStreamMethods(stream, StreamLevel::Simple);
  EXPECT_EQ(stream.simple[kStreamRead], P(&ReadA));
  try {
    BindStreamMethods(stream, StreamLevel::Rewindable);
    FAIL();
  } catch (const CKNBError& e) {
    EXPECT_STREQ(e.what(), "invalid container");
  }
}

// ---- the spin lock ----
std::atomic<uint32_t>* g_heldWord = nullptr;
// The hooks take no arguments, so they share their state with the test through globals.
std::atomic<int> g_pauses{0};
// Holds -1 until the first yield, then the number of pauses made by that time.
std::atomic<int> g_pausesAtFirstYield{-1};
void CountPause() { ++g_pauses; }
// The exchange succeeds only while the value is still -1, so later yields cannot overwrite the
// first reading.
void YieldAndFree() {
  int expected = -1;
  g_pausesAtFirstYield.compare_exchange_strong(expected, g_pauses.load());
  g_heldWord->store(0);  // the holder lets go
}

TEST(SpinLock, WaiterSpinsThirtyTwoRoundsBeforeItsFirstYield) {
  std::atomic<uint32_t> word{0};
  g_heldWord = &word;
  SpinLockAcquire(word);
  SpinHooks previous = SetSpinHooks({&CountPause, &YieldAndFree});
  // One thread plays both parts. The word is already 1, so this call can return only because the
  // yield hook stores 0; it then takes the lock itself, which leaves the word at 1.
  SpinLockAcquire(word);  // waits until the yield hook frees it
  // The hooks are put back before the test ends, since YieldAndFree writes through a pointer to
  // the local word.
  SetSpinHooks(previous);
  EXPECT_EQ(word.load(), 1u);
  // 32 busy rounds, then the round that also yields.
  EXPECT_EQ(g_pausesAtFirstYield.load(), kBusyRoundsBeforeYield + 1);
  SpinLockRelease(word);
  EXPECT_EQ(word.load(), 0u);
}

// The counter is a plain integer, so two threads inside the guard at once could lose an increment
// and the sum would fall short of 120000.
TEST(SpinLock, ExcludesOtherThreads) {
  std::atomic<uint32_t> word{0};
  int64_t counter = 0;  // guarded by the lock only
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        SpinLockGuard guard(word);
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 6 * 20000);
}

// Twelve objects of four classes are looked up by six threads, each starting one object further
// on. Two threads may meet a new class together; the search and the insertion must happen under
// one lock, or the list would hold more than four tables.
TEST_F(MethodTables, LookupsFromSeveralThreadsMakeOneTablePerClass) {
  const int kClasses = 4;
  std::vector<ContainerRef> objects;
  for (int c = 0; c < kClasses; ++c) {
    std::string cls = "Stream.T" + std::to_string(c);
    DefineStream(cls, &ReadA, &WriteA);
    for (int k = 0; k < 3; ++k) objects.push_back(ContainerRef::Adopt(sb::NewObject(cls)));
  }
  std::atomic<int> failures{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const KNBProc* procs = Find(objects[(t + i) % objects.size()].Get());
        if (!procs || procs[kStreamRead] != P(&ReadA)) ++failures;
      }
    });
  // Makes tables stale in the middle of the lookups. The procedures do not change, so a refreshed
  // table must still answer ReadA.
  std::thread bumper([&] {
    for (int i = 0; i < 20 && !done; ++i) {
      sb::BumpUnregisterCount();
      std::this_thread::yield();
    }
  });
  for (auto& t : threads) t.join();
  done = true;
  bumper.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(SimpleStreamMethods().tables.count, kClasses);
}

// One thread calls through the table that it bound to its stream while another
// resolves the same class again and again as the broker's count moves and the
// class's procedures change: what the first one reads is never rewritten under
// it, and every table it is given is whole.
TEST_F(MethodTables, BoundTablesStayWholeWhileAnotherThreadRefreshesTheClass) {
  DefineStream("Stream.Shared", &ReadA, &WriteA);
  StreamRef stream;
  stream.stream = ContainerRef::Adopt(sb::NewObject("Stream.Shared"));
  BindStreamMethods(stream, StreamLevel::Simple);
  ContainerRef other = ContainerRef::Adopt(sb::NewObject("Stream.Shared"));
  std::atomic<int> wrong{0};
  std::atomic<bool> resolving{true};
  std::thread caller([&] {
    // Runs on until the resolver has finished, and for at least 2000 rounds even if the resolver
    // was quicker.
    for (int i = 0; resolving || i < 2000; ++i) {
      // Binding just every 64th round leaves the stream with procedures that have been replaced
      // many times since, which is the case that needs the old blocks kept.
      if (i % 64 == 0) BindStreamMethods(stream, StreamLevel::Simple);
      const KNBProc read = stream.simple[kStreamRead];
      const KNBProc write = stream.simple[kStreamWrite];
      if (read != P(&ReadA) && read != P(&ReadB)) ++wrong;
      if (write != P(&WriteA) && write != P(&WriteB)) ++wrong;
      read();
    }
  });
  std::thread resolver([&] {
    for (int i = 0; i < 400; ++i) {
      const bool b = i % 2 != 0;
      // Even rounds set the A pair and odd rounds the B pair, each in two calls. A binding made
      // between those calls may see one of each, so the caller checks Read and Write separately.
      DefineStream("Stream.Shared", b ? &ReadB : &ReadA, b ? &WriteB : &WriteA);
      sb::BumpUnregisterCount();
      // Every round leaves the class with both methods, so a null here would mean a lost or
      // half-made table.
      if (!Find(other.Get())) ++wrong;
    }
    resolving = false;
  });
  resolver.join();
  caller.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(SimpleStreamMethods().tables.count, 1);
}

// ---- counted references ----
TEST_F(MethodTables, ContainerReferencesCountAndRefuseDeadObjects) {
  // The test keeps this first count as a raw pointer, so the object can be inspected after the
  // references are gone.
  KNBObject raw = sb::NewObject("Thing");
  {
    ContainerRef held = ContainerRef::FromLive(raw);
    EXPECT_EQ(sb::ObjectRefs(raw), 2);
    ContainerRef copy = held;
    EXPECT_EQ(sb::ObjectRefs(raw), 3);
    // A dead object keeps its memory and counts but refuses new ones, so both copying a reference
    // and FromLive must throw instead of holding it.
    sb::KillObject(raw);
    try {
      ContainerRef another = held;
      FAIL();
    } catch (const CKNBError& e) {
      EXPECT_STREQ(e.what(), "invalid container");
    }
    EXPECT_THROW(ContainerRef::FromLive(raw), CKNBError);
    EXPECT_THROW(ContainerRef::FromLive(nullptr), CKNBError);
  }
  // The two references gave back their counts although the object was dead, and the failed copies
  // added none.
  EXPECT_EQ(sb::ObjectRefs(raw), 1);
  ContainerRef::Adopt(raw);  // releases the last count
  EXPECT_EQ(sb::LiveObjects(), 0);
}

TEST_F(MethodTables, NewContainerAndInstances) {
  ContainerRef made = NewContainerRef("Made");
  EXPECT_EQ(sb::ObjectRefs(made.Get()), 1);
  // The instance asked for is the container itself, so the same object comes back with a count of
  // its own: 1 becomes 2.
  ContainerRef instance = GetInstanceRef(made.Get(), "Made", 0);
  EXPECT_EQ(instance.Get(), made.Get());
  EXPECT_EQ(sb::ObjectRefs(made.Get()), 2);
  sb::FailFactory("KNBNewContainerV2Proc");
  EXPECT_THROW(NewContainerRef("Refused"), CKNBError);
}

TEST_F(MethodTables, CacheReferences) {
  CacheIDRef id = CacheIDRef::New();
  EXPECT_EQ(sb::CacheIDRefs(id.Get()), 1);
  {
    // The counts run from 1 for id to 2 with entry, 3 with copy and 4 once assigned is filled. The
    // three entries also account for the three no-purge calls.
    CacheEntryRef entry(id.Get(), &id);
    CacheEntryRef copy = entry;
    CacheEntryRef assigned;
    assigned = copy;
    EXPECT_EQ(sb::CacheIDRefs(id.Get()), 4);
    EXPECT_EQ(sb::MarkNoPurgeCalls(), 3);
  }
  EXPECT_EQ(sb::CacheIDRefs(id.Get()), 1);
  sb::FailNewCacheID(true);
  try {
    CacheIDRef::New();
    FAIL();
  } catch (const CKNBError& e) {
    EXPECT_STREQ(e.what(), "couldn't create cacheID");
  }
}

TEST_F(MethodTables, MemoryBlocks) {
  {
    MemoryBlock block(4, 8);
    EXPECT_EQ(block.Size(), 32u);
    EXPECT_EQ(sb::LiveBlocks(), 1);
  }
  EXPECT_EQ(sb::LiveBlocks(), 0);
  // The product of count and size is checked first, so an overflow is told apart from a lack of
  // memory by its exception.
  EXPECT_THROW(MemoryBlock(std::numeric_limits<size_t>::max(), 2), QORException);
  sb::FailAllocsAfter(0);
  EXPECT_THROW(MemoryBlock(1, 1), std::bad_alloc);
}

int g_deletes = 0;
// The test passes one pointer as both context and data, so the comparison shows that both arrive
// unchanged.
void CountDelete(void* context, void* data) {
  ++g_deletes;
  EXPECT_EQ(context, data);
}

TEST_F(MethodTables, ClientDataOfSharedBuffersIsDeletedOnceAtTheLastRelease) {
  g_deletes = 0;
  static char data[8];
  void* buffer = nullptr;
  {
    SharedBufferRef ref = NewClientSharedBuffer(data, sizeof data, data, &CountDelete);
    buffer = ref.Get();
    // Two holders now. The end of the scope takes the count from 2 to 1, which must not delete the
    // data; the release below takes it to 0.
    sb::AddRefBuffer(buffer);  // the broker shares it
  }
  EXPECT_EQ(g_deletes, 0);
  sb::ReleaseBuffer(buffer);
  EXPECT_EQ(g_deletes, 1);
  EXPECT_EQ(sb::LiveBlocks(), 0);
}

TEST_F(MethodTables, ClientDataRefProcIgnoresAReleaseBeyondTheLast) {
  g_deletes = 0;
  // The count is already 0. Another release must leave it there and not wrap it round to the
  // largest value, and must not call the delete procedure a second time.
  ClientDataBlock released{nullptr, nullptr, &CountDelete, 0};
  ClientDataRefProc(&released, 0);
  EXPECT_EQ(released.refs, 0u);
  EXPECT_EQ(g_deletes, 0);
  // Without a delete procedure the last release only frees the block.
  MemoryBlock block(1, sizeof(ClientDataBlock));
  // Built in broker memory, because the last release frees the block through the broker. The count
  // then goes 1, 2, 1: a second argument of 1 adds and 0 releases.
  auto* clientData = new (block.Data()) ClientDataBlock{nullptr, nullptr, nullptr, 1};
  ClientDataRefProc(clientData, 1);
  ClientDataRefProc(clientData, 0);
  EXPECT_EQ(clientData->refs, 1u);
  // Hands the block over to the reference count; otherwise the MemoryBlock would free it again at
  // the end of the test.
  block.Release();
  ClientDataRefProc(clientData, 0);
  EXPECT_EQ(sb::LiveBlocks(), 0);
}

}  // namespace
