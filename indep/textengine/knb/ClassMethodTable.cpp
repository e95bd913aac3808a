#include "textengine/knb/ClassMethodTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "textengine/knb/CKNBError.h"
#include "textengine/knb/CoreInterfaces.h"
#include "textengine/knb/SpinLock.h"
#include "textengine/knb/StringAtomRef.h"

namespace KNB_T_MT {
namespace {

constexpr NamePair kSimpleStreamNames[] = {
    {"Read", "KNBSimpleStreamReadProc"}, {"Write", "KNBSimpleStreamWriteProc"}, {"", ""}};
constexpr NamePair kRewindableStreamNames[] = {
    {"CreateIndependentlyRewindableStream", "KNBRewindableStreamCreateIndependentlyRewindableStreamProc"},
    {"Rewind", "KNBRewindableStreamRewindProc"},
    {"", ""}};
constexpr NamePair kPositionableStreamNames[] = {
    {"CreateIndependentlyPositionableStream", "KNBPositionableStreamCreateIndependentlyPositionableStreamProc"},
    {"Mark", "KNBPositionableStreamMarkProc"},
    {"Seek", "KNBPositionableStreamSeekProc"},
    {"", ""}};
constexpr NamePair kDataBlockStreamNames[] = {
    {"GetNextBlock", "KNBDataBlockStreamGetNextBlockProc"}, {"Rewind", "KNBDataBlockStreamRewindProc"}, {"", ""}};
constexpr NamePair kDataStoreNames[] = {{"GetBlock", "KNBDataStoreGetBlockProcV2"}, {"", ""}};
constexpr NamePair kSizedDataStoreNames[] = {{"GetSize", "KNBSizedDataStoreGetSizeProc"}, {"", ""}};

// The stream lists are plain lists; each is ended through its terminator.
KNBVTabListGeneric g_simpleStreams(2);
KNBVTabListGeneric g_rewindableStreams(2);
KNBVTabListGeneric g_positionableStreams(3);

class StreamTerminate : public LazyTerminate {
public:
  explicit StreamTerminate(KNBVTabListGeneric& list) noexcept : list_(list) {}
  void Terminate() override { list_.DestroyAll(); }
  void Forget() override { list_.ForgetAll(); }

private:
  KNBVTabListGeneric& list_;
};
class CKNBSimpleStreamTerminate : public StreamTerminate {
public:
  CKNBSimpleStreamTerminate() noexcept : StreamTerminate(g_simpleStreams) {}
};
class CKNBRewindableStreamTerminate : public StreamTerminate {
public:
  CKNBRewindableStreamTerminate() noexcept : StreamTerminate(g_rewindableStreams) {}
};
class CKNBPositionableStreamTerminate : public StreamTerminate {
public:
  CKNBPositionableStreamTerminate() noexcept : StreamTerminate(g_positionableStreams) {}
};

// Linked at load in this order, so the sized-data-store list ends up at the head.
CKNBSimpleStreamTerminate g_simpleStreamTerminate;
CKNBRewindableStreamTerminate g_rewindableStreamTerminate;
CKNBPositionableStreamTerminate g_positionableStreamTerminate;
TDelVTabList g_dataBlockStreams(2, &ResolveDataBlockStream);
TDelVTabList g_dataStores(1, &ResolveDataStore);
TDelVTabList g_sizedDataStores(1, &ResolveSizedDataStore);

bool SameClass(const KNBVTabGeneric& table, const char* signature) {
  // The broker interns its atoms, so the key is the signature pointer itself;
  // the text comparison keeps one table per class with a broker that does not.
  const char* key = table.ClassKey();
  return key == signature || (key && std::strcmp(key, signature) == 0);
}

}  // namespace

// Storage for procedures published after a table's first: the link to the
// block published before, then one procedure per method.
struct KNBVTabGeneric::ProcBlock {
  ProcBlock* next;
  KNBProc* Procs() noexcept { return reinterpret_cast<KNBProc*>(this + 1); }
};

KNBVTabGeneric::~KNBVTabGeneric() {
  DeleteStringAtom(classAtom_);
  while (ProcBlock* block = laterBlocks_) {
    laterBlocks_ = block->next;
    MemFree(block);
  }
}

void KNBVTabGeneric::Publish(const KNBProc* procs) {
  const size_t count = static_cast<size_t>(methodCount_);
  if (procs_ && std::equal(procs, procs + count, procs_)) return;
  KNBProc* target = nullptr;
  if (!procs_) {
    // Never published, so never given to anyone.
    target = FirstProcs();
  } else {
    // Holders of the published procedures may be reading them on other
    // threads: the new ones go to a block of their own, and the old block
    // stays until the table is destroyed.
    MemoryBlock block(1, sizeof(ProcBlock) + count * sizeof(KNBProc));
    auto* fresh = new (block.Data()) ProcBlock{laterBlocks_};
    block.Release();
    laterBlocks_ = fresh;
    target = fresh->Procs();
  }
  std::copy(procs, procs + count, target);
  procs_ = target;
}

void KNBVTabGeneric::Destroy(KNBVTabGeneric* table) noexcept {
  if (!table) return;
  table->~KNBVTabGeneric();  // unlinks it from its list
  MemFree(table);
}

void KNBVTabListGeneric::DestroyAll() noexcept {
  while (tables.head) KNBVTabGeneric::Destroy(tables.head);
}

void KNBVTabListGeneric::ForgetAll() noexcept {
  tables.head = nullptr;
  tables.count = 0;
}

const char* ObjectSignature(KNBObject object) noexcept {
  if (!object) return nullptr;
  const char* base = static_cast<const char*>(object) + PrimaryInstanceOffset() + sizeof(void*);
  const char* signature = nullptr;
  std::memcpy(&signature, base, sizeof signature);
  return signature;
}

KNBVTabGeneric* NewClassMethodTable(int64_t methodCount, KNBVTabListGeneric& list) {
  if (methodCount < 0 ||
      static_cast<uint64_t>(methodCount) > (SIZE_MAX - sizeof(KNBVTabGeneric)) / sizeof(KNBProc))
    throw QORException(kMathOverflowText);
  MemoryBlock block(1, sizeof(KNBVTabGeneric) + static_cast<size_t>(methodCount) * sizeof(KNBProc));
  auto* table = new (block.Data()) KNBVTabGeneric(methodCount);
  for (int64_t i = 0; i < methodCount; ++i) table->FirstProcs()[i] = nullptr;
  block.Release();
  table->LinkAtFront(&list.tables);
  return table;
}

void RefreshClassMethodTable(KNBVTabGeneric& table, KNBObject object, MethodResolver resolver) {
  uint32_t count = 0;
  if (!ReadUnregisterCount(count)) ThrowMissingInterface();
  const char* signature = ObjectSignature(object);
  if (!signature) ThrowCouldNotGetSignature();
  StringAtomRef atom(signature);
  DeleteStringAtom(table.classAtom_);
  table.classKey_ = atom.CString();
  table.classAtom_ = atom.Detach();
  std::vector<KNBProc> procs(static_cast<size_t>(table.methodCount_), nullptr);
  const bool resolved = resolver(object, 1, procs.data()) != 0;
  // A class that lacks a method keeps the procedures published before for
  // their holders; lookups answer null for it.
  if (resolved) table.Publish(procs.data());
  table.resolved_ = resolved ? 1 : 0;
  // The stamp comes last: a refresh that throws leaves the table stale, to be tried again.
  table.stamp_ = count;
}

const KNBProc* FindClassMethodTable(KNBVTabListGeneric& list, KNBObject object, MethodResolver resolver) {
  const char* signature = ObjectSignature(object);
  if (!signature) ThrowCouldNotGetSignature();
  SpinLockGuard guard(list.lock);
  uint32_t count = 0;
  bool started = ReadUnregisterCount(count);
  KNBVTabGeneric* table = list.tables.head;
  while (table && !SameClass(*table, signature)) table = table->Next();
  if (table) {
    if (!started || table->Stamp() != count) RefreshClassMethodTable(*table, object, resolver);
  } else {
    table = NewClassMethodTable(list.methodCount, list);
    try {
      RefreshClassMethodTable(*table, object, resolver);
    } catch (...) {
      KNBVTabGeneric::Destroy(table);  // a table that never resolved is not kept
      throw;
    }
  }
  return table->Resolved() ? table->Procs() : nullptr;
}

int32_t ResolveObjectMethods(const NamePair* table, int32_t count, KNBObject object, int32_t required,
                             KNBProc* out) {
  for (int32_t i = 0; i < count; ++i) {
    StringAtomRef proc(table[i].proc);
    StringAtomRef method(table[i].method);
    KNBProc address = nullptr;
    CheckKNB(CallProc<KNBGetMethodProcType>(ContainerInterface(), kContainerGetMethod, &address, object,
                                            method.Get(), proc.Get(), required ? 0 : 1));
    out[i] = address;
    if (required && !address) return 0;
  }
  return 1;
}

KNBVTabListGeneric& SimpleStreamMethods() noexcept { return g_simpleStreams; }
KNBVTabListGeneric& RewindableStreamMethods() noexcept { return g_rewindableStreams; }
KNBVTabListGeneric& PositionableStreamMethods() noexcept { return g_positionableStreams; }
TDelVTabList& DataBlockStreamMethods() noexcept { return g_dataBlockStreams; }
TDelVTabList& DataStoreMethods() noexcept { return g_dataStores; }
TDelVTabList& SizedDataStoreMethods() noexcept { return g_sizedDataStores; }

int32_t ResolveSimpleStream(KNBObject object, int32_t required, KNBProc* out) {
  return ResolveObjectMethods(kSimpleStreamNames, 2, object, required, out);
}
int32_t ResolveRewindableStream(KNBObject object, int32_t required, KNBProc* out) {
  return ResolveObjectMethods(kRewindableStreamNames, 2, object, required, out);
}
int32_t ResolvePositionableStream(KNBObject object, int32_t required, KNBProc* out) {
  return ResolveObjectMethods(kPositionableStreamNames, 3, object, required, out);
}
int32_t ResolveDataBlockStream(KNBObject object, int32_t required, KNBProc* out) {
  return ResolveObjectMethods(kDataBlockStreamNames, 2, object, required, out);
}
int32_t ResolveDataStore(KNBObject object, int32_t required, KNBProc* out) {
  return ResolveObjectMethods(kDataStoreNames, 1, object, required, out);
}
int32_t ResolveSizedDataStore(KNBObject object, int32_t required, KNBProc* out) {
  return ResolveObjectMethods(kSizedDataStoreNames, 1, object, required, out);
}

namespace {

// The table of the stream's class in `list`; a class without it throws "invalid container".
const KNBProc* RequireStreamTable(KNBVTabListGeneric& list, const StreamRef& stream, MethodResolver resolver) {
  const KNBProc* procs = FindClassMethodTable(list, stream.stream.Get(), resolver);
  if (!procs) ThrowInvalidContainer();
  return procs;
}

}  // namespace

void BindStreamMethods(StreamRef& stream, StreamLevel level) {
  switch (level) {
    case StreamLevel::Simple:
      stream.simple = RequireStreamTable(g_simpleStreams, stream, &ResolveSimpleStream);
      break;
    case StreamLevel::Rewindable:
      stream.rewindable = RequireStreamTable(g_rewindableStreams, stream, &ResolveRewindableStream);
      break;
    case StreamLevel::Positionable:
      stream.positionable = RequireStreamTable(g_positionableStreams, stream, &ResolvePositionableStream);
      break;
  }
}

}  // namespace KNB_T_MT
