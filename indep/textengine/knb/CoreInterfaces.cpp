/*
 * Holds the nine procedure tables through which the client calls the broker, and a few shorthand
 * calls on them. Each table joins a list of names, storage for as many procedures, and a
 * GlobalInterface that is given both. A procedure is picked by position: an enum value from the
 * header serves as the index, so the names and the enum must keep the same order. Ordinary calls
 * go through CallProc, which makes the table current and throws when the interface or procedure is
 * absent; calls that give something back go through CallReleaseProc, which does not throw.
 */
#include "textengine/knb/CoreInterfaces.h"

namespace KNB_T_MT {
namespace {

// Name tables: (method, procedure) pairs in table order, closed by two empty names.
constexpr NamePair kContainerNames[] = {
    {"NewFullContainer", "KNBNewFullContainerV5Proc"},
    {"NewContainer", "KNBNewContainerV2Proc"},
    {"CloneContainer", "KNBCloneContainerProc"},
    {"AddRef", "KNBAddRefContainerV2Proc"},
    {"Release", "KNBReleaseContainerProc"},
    {"DecrementWithoutDelete", "KNBDecrementWithoutDeleteProc"},
    {"DeleteUnownedContainer", "KNBDeleteUnownedContainerProc"},
    {"RegisterInterface", "KNBRegisterInterfaceV2Proc"},
    {"RegisterInstance", "KNBRegisterInstanceV2Proc"},
    {"GetMethod", "KNBGetMethodV3Proc"},
    {"GetParentMethod", "KNBGetParentMethodV2Proc"},
    {"GetInstance", "KNBGetInstanceProc"},
    {"NGetInstance", "KNBNGetInstanceProc"},
    {"GetSignature", "KNBGetSignatureProc"},
    {"DebugGetRefCountAddr", "KNBGetRefCountAddrProc"},
    {"GetOffsetToPrimaryInstance", "KNBGetOffsetToPrimaryInstProc"},
    {"", ""}};
// Rows follow ErrorProcs one for one. Release is the fourth row and kErrorRelease is 3, so
// ReleaseErrorHandle finds its procedure at index 3; moving the row without the enum value would
// make that call reach a different procedure.
constexpr NamePair kErrorNames[] = {
    {"NewError", "KNBNewErrorProc"},
    {"GetCoreError", "KNBGetCoreErrorProc"},
    {"AddRef", "KNBErrorAddRefProcV2"},
    {"Release", "KNBErrorReleaseProc"},
    {"GetErrorMessage", "KNBErrorGetMessageProc"},
    {"GetComponent", "KNBErrorGetComponentProc"},
    {"GetID", "KNBErrorGetIDProc"},
    {"GetErrorInfo", "KNBGetErrorInfoProc"},
    {"", ""}};
constexpr NamePair kStringNames[] = {
    {"NewStringAtom", "KNBNewStringAtomProc"},
    {"DeleteStringAtom", "KNBDeleteStringAtomProc"},
    {"GetCString", "KNBGetCStringProc"},
    {"AddRef", "KNBAddRefStringAtomProc"},
    {"", ""}};
constexpr NamePair kMemoryNames[] = {
    {"Alloc", "KNBMemAllocProc"},
    {"Realloc", "KNBMemReallocProc"},
    {"Free", "KNBMemFreeProc"},
    {"GetBlockSize", "KNBMemGetBlockSizeProc"},
    {"", ""}};
// AddClientPurge and RemoveClientPurge share one procedure name but are separate methods, so each
// keeps its own row, at positions 16 and 17.
constexpr NamePair kCacheNames[] = {
    {"NewCacheID", "KNBCacheNewCacheIDProc"},
    {"AddRef", "KNBCacheAddRefProc"},
    {"Release", "KNBCacheReleaseProc"},
    {"Attach", "KNBCacheAttachProcV2"},
    {"Add", "KNBCacheAddProc"},
    {"UpdateCost", "KNBCacheUpdateCostProc"},
    {"ReturnCost", "KNBCacheReturnCostProc"},
    {"MarkNoPurge", "KNBCacheMarkNoPurgeProcV2"},
    {"MarkPurge", "KNBCacheMarkPurgeProc"},
    {"GetCacheTime", "KNBCacheGetCacheTimeProc"},
    {"CurrentCacheSize", "KNBCurrentCacheSizeProc"},
    {"NewCachePurge", "KNBCacheNewCachePurgeProc"},
    {"PurgeNextBlock", "KNBCachePurgeNextBlockProc"},
    {"DeleteCachePurge", "KNBCacheDeleteCachePurgeProc"},
    {"PurgeAll", "KNBCachePurgeAllProc"},
    {"PurgeAllStaticCaches", "KNBCachePurgeAllStaticCachesProc"},
    {"AddClientPurge", "KNBCacheAddRemoveClientPurgeProcV2"},
    {"RemoveClientPurge", "KNBCacheAddRemoveClientPurgeProcV2"},
    {"NewCacheSet", "KNBCacheNewCacheSetProc"},
    {"AddRefCacheSet", "KNBCacheAddRefCacheSetProc"},
    {"DeleteCacheSet", "KNBCacheDeleteCacheSetProc"},
    {"SearchForID", "KNBCacheSearchForIDProc"},
    {"RemoveID", "KNBCacheRemoveIDProc"},
    {"RemoveIDs", "KNBCacheRemoveIDsProc"},
    {"", ""}};
constexpr NamePair kSharedBuffNames[] = {
    {"NewBuffer", "KNBSharedBuffNewBufferV3Proc"},
    {"DeleteUnowned", "KNBSharedBuffDelUnownedProc"},
    {"AddRef", "KNBSharedBuffAddRefProc"},
    {"Release", "KNBSharedBuffReleaseProc"},
    {"GetBuffer", "KNBSharedBuffGetBufferProc"},
    {"GetSize", "KNBSharedBuffGetSizeProc"},
    {"", ""}};
constexpr NamePair kFilterNames[] = {
    {"NewNullDataSink", "KNBFilterNewNullDataSinkV2Proc"},
    {"NewClientDataSink", "KNBFilterNewClientDataSinkV2Proc"},
    {"NewIdentityFilter", "KNBFilterNewIdentityFilterV2Proc"},
    {"NewClientFilter", "KNBFilterNewClientFilterV2Proc"},
    {"NewFilterJPEG", "KNBFilterNewFilterJPEGV2Proc"},
    {"AddRef", "KNBFilterAddRefV2Proc"},
    {"Release", "KNBFilterReleaseProc"},
    {"Write", "KNBFilterWriteV2Proc"},
    {"IsFilter", "KNBFilterIsFilterProc"},
    {"Close", "KNBFilterCloseProc"},
    {"GetPostScriptFilter", "KNBFilterGetPostScriptFilterProc"},
    {"SetDataSink", "KNBFilterSetDataSinkV2Proc"},
    {"PeekTarget", "KNBFilterPeekTargetProc"},
    {"SetImageParameters", "KNBFilterJPEGSetImageParametersProc"},
    {"SetCompressionParameters", "KNBFilterJPEGSetCompressionParametersProc"},
    {"GetChainState", "KNBFilterGetChainStateV2Proc"},
    {"ResetChainState", "KNBFilterResetChainStateProc"},
    {"", ""}};
constexpr NamePair kProgressNames[] = {
    {"NewNullProgress", "KNBProgressNewNullProgressProc"},
    {"NewClientProgress", "KNBProgressNewClientProgressProc"},
    {"AddRef", "KNBProgressAddRefProc"},
    {"Release", "KNBProgressReleaseProc"},
    {"Update", "KNBProgressUpdateProc"},
    {"", ""}};
// The client factories stand at 3, 4 and 5. Their callers choose the procedure type themselves, so
// a changed order would still compile but pass one factory's arguments to another.
constexpr NamePair kStreamFactoryNames[] = {
    {"NewPositionableMemoryStream", "KNBNewPositionableMemoryStreamProc"},
    {"NewPositionableBufferStream", "KNBNewPositionableBufferStreamProc"},
    {"NewPositionableFileStream", "KNBNewPositionableFileStreamProc"},
    {"NewClientSimpleStream", "KNBNewClientSimpleStreamProc"},
    {"NewClientRewindableStream", "KNBNewClientRewindableStreamProc"},
    {"NewClientPositionableStream", "KNBNewClientPositionableStreamProc"},
    {"", ""}};

template <size_t N>
constexpr int32_t PairCount(const NamePair (&)[N]) {
  // The closing pair of empty names is not a procedure: kStringNames has 5 elements, so the answer
  // is 4, which equals kStringProcCount.
  return static_cast<int32_t>(N - 1);
}

// These checks catch a row or an enum value added on one side only. They compare counts and not
// order, so two swapped rows pass unnoticed.
static_assert(PairCount(kContainerNames) == kContainerProcCount);
static_assert(PairCount(kErrorNames) == kErrorProcCount);
static_assert(PairCount(kStringNames) == kStringProcCount);
static_assert(PairCount(kMemoryNames) == kMemoryProcCount);
static_assert(PairCount(kCacheNames) == kCacheProcCount);
static_assert(PairCount(kSharedBuffNames) == kSharedBuffProcCount);
static_assert(PairCount(kFilterNames) == kFilterProcCount);
static_assert(PairCount(kProgressNames) == kProgressProcCount);
static_assert(PairCount(kStreamFactoryNames) == kStreamFactoryProcCount);

// One slot for each enum value, and separate storage for each table, because positions start at 0
// in every one of them.
ProcStorage<kContainerProcCount> g_containerProcs;
ProcStorage<kErrorProcCount> g_errorProcs;
ProcStorage<kStringProcCount> g_stringProcs;
ProcStorage<kMemoryProcCount> g_memoryProcs;
ProcStorage<kCacheProcCount> g_cacheProcs;
ProcStorage<kSharedBuffProcCount> g_sharedBuffProcs;
ProcStorage<kFilterProcCount> g_filterProcs;
ProcStorage<kProgressProcCount> g_progressProcs;
ProcStorage<kStreamFactoryProcCount> g_streamFactoryProcs;

// Names, count and storage must come from the same set. The count leaves out the closing pair, so
// it equals the number of slots in the storage.
GlobalInterface g_container("KNBContainerInterface", kContainerNames, kContainerProcCount, g_containerProcs.procs,
                            TableKind::Core);
GlobalInterface g_error("KNBErrorInterface", kErrorNames, kErrorProcCount, g_errorProcs.procs, TableKind::Core);
GlobalInterface g_string("KNBStringInterface", kStringNames, kStringProcCount, g_stringProcs.procs,
                         TableKind::Core);
GlobalInterface g_memory("KNBMemoryInterface", kMemoryNames, kMemoryProcCount, g_memoryProcs.procs,
                         TableKind::Core);
GlobalInterface g_cache("KNBCacheInterface", kCacheNames, kCacheProcCount, g_cacheProcs.procs, TableKind::Core);
GlobalInterface g_sharedBuff("KNBSharedBuffInterface", kSharedBuffNames, kSharedBuffProcCount,
                             g_sharedBuffProcs.procs, TableKind::Core);
// From here on the tables are Optional. The factories in ClientObjects.cpp ask EnsureProcTable
// before they call through them, and answer null when it gives no table.
GlobalInterface g_filter("KNBFilterInterface", kFilterNames, kFilterProcCount, g_filterProcs.procs,
                         TableKind::Optional);
GlobalInterface g_progress("KNBProgressInterface", kProgressNames, kProgressProcCount, g_progressProcs.procs,
                           TableKind::Optional);
GlobalInterface g_streamFactory("KNBStreamFactoryInterface", kStreamFactoryNames, kStreamFactoryProcCount,
                                g_streamFactoryProcs.procs, TableKind::Optional);

// Core tables come before optional ones, the order that BrokerInterfaces promises. A new table has
// to be entered here too, or a walk over the list passes it by.
GlobalInterface* const g_all[] = {&g_container, &g_error, &g_string, &g_memory, &g_cache,
                                  &g_sharedBuff, &g_filter, &g_progress, &g_streamFactory};

}  // namespace

GlobalInterface& ContainerInterface() noexcept { return g_container; }
GlobalInterface& ErrorInterface() noexcept { return g_error; }
GlobalInterface& StringInterface() noexcept { return g_string; }
GlobalInterface& MemoryInterface() noexcept { return g_memory; }
GlobalInterface& CacheInterface() noexcept { return g_cache; }
GlobalInterface& SharedBuffInterface() noexcept { return g_sharedBuff; }
GlobalInterface& FilterInterface() noexcept { return g_filter; }
GlobalInterface& ProgressInterface() noexcept { return g_progress; }
GlobalInterface& StreamFactoryInterface() noexcept { return g_streamFactory; }

GlobalInterface* const* BrokerInterfaces(int32_t& count) noexcept {
  // Computed from the array, so the count follows g_all when a table is added; at present it is 9.
  count = static_cast<int32_t>(sizeof(g_all) / sizeof(g_all[0]));
  return g_all;
}

KNBStringAtom NewStringAtom(const char* text) {
  // Exhausted memory shows as a null answer while a missing interface throws, so callers have two
  // kinds of failure to handle.
  return CallProc<KNBNewStringAtomProcType>(g_string, kStringNewStringAtom, text);
}
void DeleteStringAtom(KNBStringAtom atom) noexcept {
  // Null is dropped before the table is touched, so cleanup code may pass an atom that was never
  // made. CallReleaseProc keeps the noexcept promise: it swallows a failed load and then uses the
  // stored procedure, if there is one.
  if (atom) CallReleaseProc<KNBDeleteStringAtomProcType>(g_string, kStringDeleteStringAtom, atom);
}
const char* GetCString(KNBStringAtom atom) {
  return CallProc<KNBGetCStringProcType>(g_string, kStringGetCString, atom);
}
void* MemAlloc(size_t size) { return CallProc<KNBMemAllocProcType>(g_memory, kMemoryAlloc, size); }
void MemFree(void* block) noexcept {
  // A block from MemAlloc has to come back through the broker's memory table; the C++ heap does
  // not know it.
  if (block) CallReleaseProc<KNBMemFreeProcType>(g_memory, kMemoryFree, block);
}
void ReleaseErrorHandle(KNBError handle) noexcept {
  // Takes the non-throwing way, so that releasing one error cannot raise another, even while an
  // exception is being handled.
  if (handle) CallReleaseProc<KNBErrorReleaseProcType>(g_error, kErrorRelease, handle);
}
void ReleaseContainer(KNBObject object) noexcept {
  // Gives back one count, such as the one that the factories in ClientObjects.cpp leave with their
  // caller.
  if (object) CallReleaseProc<KNBReleaseContainerProcType>(g_container, kContainerRelease, object);
}

}  // namespace KNB_T_MT
