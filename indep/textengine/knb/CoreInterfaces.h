#pragma once
// The broker's own interfaces: their tables, the positions of their
// procedures, and calls through them that make the table current first.
#include <utility>

#include "textengine/knb/CKNBError.h"
#include "textengine/knb/ProcTable.h"

namespace KNB_T_MT {

GlobalInterface& ContainerInterface() noexcept;
GlobalInterface& ErrorInterface() noexcept;
GlobalInterface& StringInterface() noexcept;
GlobalInterface& MemoryInterface() noexcept;
GlobalInterface& CacheInterface() noexcept;
GlobalInterface& SharedBuffInterface() noexcept;
GlobalInterface& FilterInterface() noexcept;
GlobalInterface& ProgressInterface() noexcept;
GlobalInterface& StreamFactoryInterface() noexcept;

/// The nine tables of the broker's own interfaces, core ones first.
GlobalInterface* const* BrokerInterfaces(int32_t& count) noexcept;

enum ContainerProcs {
  kContainerNewFullContainer, kContainerNewContainer, kContainerCloneContainer, kContainerAddRef,
  kContainerRelease, kContainerDecrementWithoutDelete, kContainerDeleteUnownedContainer,
  kContainerRegisterInterface, kContainerRegisterInstance, kContainerGetMethod, kContainerGetParentMethod,
  kContainerGetInstance, kContainerNGetInstance, kContainerGetSignature, kContainerDebugGetRefCountAddr,
  kContainerGetOffsetToPrimaryInstance, kContainerProcCount
};
enum ErrorProcs {
  kErrorNewError, kErrorGetCoreError, kErrorAddRef, kErrorRelease, kErrorGetErrorMessage, kErrorGetComponent,
  kErrorGetID, kErrorGetErrorInfo, kErrorProcCount
};
enum StringProcs { kStringNewStringAtom, kStringDeleteStringAtom, kStringGetCString, kStringAddRef, kStringProcCount };
enum MemoryProcs { kMemoryAlloc, kMemoryRealloc, kMemoryFree, kMemoryGetBlockSize, kMemoryProcCount };
enum CacheProcs {
  kCacheNewCacheID, kCacheAddRef, kCacheRelease, kCacheAttach, kCacheAdd, kCacheUpdateCost, kCacheReturnCost,
  kCacheMarkNoPurge, kCacheMarkPurge, kCacheGetCacheTime, kCacheCurrentCacheSize, kCacheNewCachePurge,
  kCachePurgeNextBlock, kCacheDeleteCachePurge, kCachePurgeAll, kCachePurgeAllStaticCaches, kCacheAddClientPurge,
  kCacheRemoveClientPurge, kCacheNewCacheSet, kCacheAddRefCacheSet, kCacheDeleteCacheSet, kCacheSearchForID,
  kCacheRemoveID, kCacheRemoveIDs, kCacheProcCount
};
enum SharedBuffProcs {
  kSharedBuffNewBuffer, kSharedBuffDeleteUnowned, kSharedBuffAddRef, kSharedBuffRelease, kSharedBuffGetBuffer,
  kSharedBuffGetSize, kSharedBuffProcCount
};
enum FilterProcs {
  kFilterNewNullDataSink, kFilterNewClientDataSink, kFilterNewIdentityFilter, kFilterNewClientFilter,
  kFilterNewFilterJPEG, kFilterAddRef, kFilterRelease, kFilterWrite, kFilterIsFilter, kFilterClose,
  kFilterGetPostScriptFilter, kFilterSetDataSink, kFilterPeekTarget, kFilterSetImageParameters,
  kFilterSetCompressionParameters, kFilterGetChainState, kFilterResetChainState, kFilterProcCount
};
enum ProgressProcs {
  kProgressNewNullProgress, kProgressNewClientProgress, kProgressAddRef, kProgressRelease, kProgressUpdate,
  kProgressProcCount
};
enum StreamFactoryProcs {
  kStreamNewPositionableMemoryStream, kStreamNewPositionableBufferStream, kStreamNewPositionableFileStream,
  kStreamNewClientSimpleStream, kStreamNewClientRewindableStream, kStreamNewClientPositionableStream,
  kStreamFactoryProcCount
};

/// Calls procedure i of a table after making it current; a table or
/// procedure that is not there throws the missing-interface error.
template <class F, class... A>
auto CallProc(GlobalInterface& table, int32_t i, A&&... args) {
  GlobalInterface* current = table.EnsureProcTable();
  if (!current) ThrowMissingInterface();
  F proc = current->Proc<F>(i);
  if (!proc) ThrowMissingInterface();
  return proc(std::forward<A>(args)...);
}

/// Calls a release procedure and never throws: the table is made current
/// when the client is started; otherwise (stopped, or the broker gone) the
/// stored procedure is called as it is, which after a forget does nothing.
template <class F, class... A>
void CallReleaseProc(GlobalInterface& table, int32_t i, A... args) noexcept {
  try {
    table.TryLoad();
  } catch (...) {
  }
  if (F proc = table.Proc<F>(i)) proc(args...);
}

// Shorthands of the calls that the client makes often.
KNBStringAtom NewStringAtom(const char* text);   ///< null when memory is exhausted
void DeleteStringAtom(KNBStringAtom atom) noexcept;
const char* GetCString(KNBStringAtom atom);
void* MemAlloc(size_t size);                     ///< null when memory is exhausted
void MemFree(void* block) noexcept;
void ReleaseErrorHandle(KNBError handle) noexcept;
void ReleaseContainer(KNBObject object) noexcept;

}  // namespace KNB_T_MT
