#include "textengine/knb/KNBClient.h"

#include <atomic>

#include "textengine/knb/CKNBError.h"
#include "textengine/knb/CoreInterfaces.h"
#include "textengine/knb/EngineInterfaces.h"

namespace KNB_T_MT {
namespace {

enum CoreProc { kRegisterProcAddress, kReportError, kUnregisterInterface, kGetUnregisterCountAddr, kIsMultiThreaded };
constexpr const char* kCoreProcNames[] = {"KNBRegisterProcAddress", "KNBReportError", "KNBUnregisterInterface",
                                          "KNBGetUnregisterCountAddr", "KNBIsMultiThreaded"};

struct ClientState {
  std::atomic<KNBLookupProc> lookup{nullptr};
  std::atomic<uint32_t*> unregisterCount{nullptr};
  std::atomic<bool> strict{false};
  KNBProc core[5] = {};
  int32_t primaryOffset = 0;
  bool purgeRegistered = false;
};

// Constant-initialised, so that statics of other files may use them at load.
ClientState g_state;
double_linked_list_head<LazyTerminate> g_lazyList;
double_linked_list_head<ClientCache> g_cacheList;
CKNBError g_cachedErrors[2];

extern "C" void IgnoreObject(KNBObject) {}
extern "C" void IgnoreError(KNBError) {}
extern "C" void IgnoreAtom(KNBStringAtom) {}
extern "C" void IgnoreBlock(void*) {}

KNBProc P(void (*f)(KNBObject)) { return reinterpret_cast<KNBProc>(f); }
KNBProc P(void (*f)(KNBError)) { return reinterpret_cast<KNBProc>(f); }
KNBProc P(void (*f)(KNBStringAtom)) { return reinterpret_cast<KNBProc>(f); }

// Until the client first starts, releasing an empty static releases nothing.
struct LoadTimeStubs {
  LoadTimeStubs() {
    ContainerInterface().SetProc(kContainerRelease, P(IgnoreObject));
    ErrorInterface().SetProc(kErrorAddRef, P(IgnoreError));
    ErrorInterface().SetProc(kErrorRelease, P(IgnoreError));
  }
} g_loadTimeStubs;

// Every global table, the broker's own and the engines', marked never loaded,
// so that the next start loads each of them from the broker it then finds,
// whatever count that broker answers. Their stored procedures stay as they are.
void InvalidateEveryTable() noexcept {
  int32_t count = 0;
  GlobalInterface* const* tables = BrokerInterfaces(count);
  for (int32_t i = 0; i < count; ++i) tables[i]->Invalidate();
  InvalidateEngineInterfaces();
}

// Calls `step` on every element from the head up to `end` (left out), keeping
// each failure inside so that the others still run. The next element is taken
// before the call, so that an element may unlink itself.
template <class T>
void EachKeepingFailures(double_linked_list_head<T>& list, void (T::*step)(), T* end = nullptr) noexcept {
  for (T* e = list.head; e && e != end;) {
    T* next = e->Next();
    try {
      (e->*step)();
    } catch (...) {
    }
    e = next;
  }
}

void TerminateLazyUpTo(LazyTerminate* end) noexcept { EachKeepingFailures(g_lazyList, &LazyTerminate::Terminate, end); }

// Undoes a start that did not complete, so that the client is plainly stopped.
class StartRollback {
public:
  ~StartRollback() {
    if (done_) return;
    if (lazyStarted_) TerminateLazyUpTo(nullptr);
    g_cachedErrors[0].Clear();
    g_cachedErrors[1].Clear();
    g_state.lookup.store(nullptr);
    g_state.unregisterCount.store(nullptr);
    g_state.strict.store(false);
    for (KNBProc& p : g_state.core) p = nullptr;
    g_state.primaryOffset = 0;
    g_state.purgeRegistered = false;
    InvalidateEveryTable();
  }
  void LazyStarted() { lazyStarted_ = true; }
  void Done() { done_ = true; }

private:
  bool lazyStarted_ = false;
  bool done_ = false;
};

}  // namespace

LazyTerminate::LazyTerminate() noexcept { LinkAtFront(&g_lazyList); }
LazyTerminate::~LazyTerminate() = default;
double_linked_list_head<LazyTerminate>& LazyTerminateList() noexcept { return g_lazyList; }

ClientCache::ClientCache() noexcept { LinkAtFront(&g_cacheList); }
ClientCache::~ClientCache() = default;
double_linked_list_head<ClientCache>& ClientCacheList() noexcept { return g_cacheList; }

extern "C" void PurgeClientCaches() { EachKeepingFailures(g_cacheList, &ClientCache::Purge); }

int32_t KNBClientInitialize(KNBLookupProc lookup) {
  if (g_state.lookup.load()) return 1;
  if (!lookup) return 0;
  StartRollback rollback;
  g_state.lookup.store(lookup);
  for (int i = 0; i < 5; ++i) {
    g_state.core[i] = lookup("KNB", kCoreProcNames[i], kCoreProcNames[i]);
    if (!g_state.core[i]) return 0;
  }
  uint32_t* count = reinterpret_cast<KNBGetUnregisterCountAddrProc>(g_state.core[kGetUnregisterCountAddr])();
  if (!count) return 0;
  g_state.unregisterCount.store(count);
  g_state.strict.store(false);

  GlobalInterface* container = ContainerInterface().EnsureProcTable();
  auto offset = container->Proc<KNBGetOffsetToPrimaryInstProcType>(kContainerGetOffsetToPrimaryInstance);
  g_state.primaryOffset = offset();

  if (!ErrorInterface().TryLoad()) return 0;
  g_cachedErrors[0] = CKNBError::Core(0);
  g_cachedErrors[1] = CKNBError::Core(1);
  if (!g_cachedErrors[0].Handle()) return 0;

  if (!StringInterface().TryLoad()) return 0;
  MemoryInterface().EnsureProcTable();
  g_state.strict.store(true);

  for (LazyTerminate* e = g_lazyList.head; e; e = e->Next()) {
    bool ok = false;
    try {
      ok = e->Init();
    } catch (...) {
    }
    if (!ok) {
      // Only the elements in front of the failing one were started.
      TerminateLazyUpTo(e);
      return 0;
    }
  }
  rollback.LazyStarted();

  if (g_cacheList.head)
    CheckKNB(CallProc<KNBCacheAddRemoveClientPurgeProcType>(CacheInterface(), kCacheAddClientPurge,
                                                             &PurgeClientCaches, 1));
  g_state.purgeRegistered = true;
  rollback.Done();
  return 1;
}

void KNBClientTerminate() {
  if (!g_state.lookup.load()) return;
  // The stop always completes: a failure of one step does not keep the others from running.
  g_state.purgeRegistered = false;
  if (g_cacheList.head) {
    try {
      CheckKNB(CallProc<KNBCacheAddRemoveClientPurgeProcType>(CacheInterface(), kCacheRemoveClientPurge,
                                                               &PurgeClientCaches, 1));
    } catch (...) {
    }
  }
  PurgeClientCaches();
  TerminateLazyUpTo(nullptr);
  g_cachedErrors[0].Clear();
  g_cachedErrors[1].Clear();
  g_state.lookup.store(nullptr);
}

void KNBClientForget() {
  EachKeepingFailures(g_cacheList, &ClientCache::Forget);
  EachKeepingFailures(g_lazyList, &LazyTerminate::Forget);
  ContainerInterface().SetProc(kContainerRelease, P(IgnoreObject));
  StringInterface().SetProc(kStringDeleteStringAtom, P(IgnoreAtom));
  ErrorInterface().SetProc(kErrorAddRef, P(IgnoreError));
  ErrorInterface().SetProc(kErrorRelease, P(IgnoreError));
  SharedBuffInterface().SetProc(kSharedBuffRelease, reinterpret_cast<KNBProc>(&IgnoreBlock));
  MemoryInterface().SetProc(kMemoryFree, reinterpret_cast<KNBProc>(&IgnoreBlock));
  // The broker and its count are gone: nothing may read or reload through
  // them, and a broker met at a later start is loaded afresh.
  InvalidateEveryTable();
  g_state.lookup.store(nullptr);
  g_state.unregisterCount.store(nullptr);
  g_state.strict.store(false);
  for (KNBProc& p : g_state.core) p = nullptr;
  g_state.purgeRegistered = false;
  g_cachedErrors[0].Clear();  // released through the procedures that do nothing
  g_cachedErrors[1].Clear();
}

bool KNBClientIsStarted() noexcept { return g_state.lookup.load() != nullptr; }

KNBProc QueryProc(const char* interfaceName, const char* methodName, const char* procName) {
  KNBLookupProc lookup = g_state.lookup.load();
  if (!lookup) return nullptr;
  KNBProc address = lookup(interfaceName, methodName, procName);
  if (!address && g_state.strict.load()) throw CKNBError("", "KNB");
  return address;
}

int32_t RegisterProcs(const ProcTriple* table, int32_t count, const char* interfaceName) {
  auto registerProc = reinterpret_cast<KNBRegisterProcAddressProc>(g_state.core[kRegisterProcAddress]);
  if (!g_state.lookup.load() || !registerProc) return 0;
  for (int32_t i = 0; i < count; ++i)
    if (!registerProc(interfaceName, table[i].method, table[i].proc, table[i].address)) return 0;
  return 1;
}

void ReportClientError(const char* text) {
  auto report = reinterpret_cast<KNBReportErrorProc>(g_state.core[kReportError]);
  if (report) report(text);
}

bool ReadUnregisterCount(uint32_t& count) noexcept {
  uint32_t* address = g_state.unregisterCount.load(std::memory_order_acquire);
  if (!address) return false;
  count = __atomic_load_n(address, __ATOMIC_ACQUIRE);
  return true;
}

KNBLookupProc CurrentLookup() noexcept { return g_state.lookup.load(); }
bool IsStrict() noexcept { return g_state.strict.load(); }
int32_t PrimaryInstanceOffset() noexcept { return g_state.primaryOffset; }
const CKNBError& CachedCoreError(uint32_t code) noexcept { return g_cachedErrors[code ? 1 : 0]; }

}  // namespace KNB_T_MT
