#pragma once
// The interface broker's client: its start, stop and forget, the lookup of
// single procedures, and the lists of statics that follow the client's life.
#include <cstdint>

#include "KNB/KNBProcs.h"
#include "textengine/knb/DoubleLinkedList.h"

namespace KNB_T_MT {

struct KNBDLLEParent {};

/// A static of the client that is started, stopped and forgotten with it.
/// Each element links itself at the front of the lazy-termination list when
/// it is made and unlinks itself when it dies.
class LazyTerminate : public double_linked_list_element<LazyTerminate, KNBDLLEParent> {
public:
  LazyTerminate() noexcept;
  virtual ~LazyTerminate();
  /// Runs when the client starts; false (or a throw) fails the start.
  virtual bool Init() { return true; }
  /// Runs when the client stops: releases what the element holds of the broker.
  virtual void Terminate() {}
  /// Runs when the broker has gone: drops what the element holds without calling it.
  virtual void Forget() {}
};

/// The lazy-termination list (head and count).
double_linked_list_head<LazyTerminate>& LazyTerminateList() noexcept;

struct KNBClientCacheParent {};

/// A cache of the client that the broker may ask to purge.
class ClientCache : public double_linked_list_element<ClientCache, KNBClientCacheParent> {
public:
  ClientCache() noexcept;
  virtual ~ClientCache();
  virtual void Purge() = 0;
  virtual void Forget() = 0;
};

double_linked_list_head<ClientCache>& ClientCacheList() noexcept;

/// Purges every client cache, from the head; the broker calls it.
extern "C" void PurgeClientCaches();

/// Starts the client with the broker's lookup callback: 1 when the client
/// is started, 0 when the start failed. A failed start (0 or a throw) leaves
/// the client stopped, so that a later call tries again.
int32_t KNBClientInitialize(KNBLookupProc lookup);
/// Stops a started client: the purge registration, the caches, the lazy
/// elements and the cached errors are released; the callback is forgotten.
void KNBClientTerminate();
/// Lets go of everything without calling the broker, which has gone away:
/// forgets the caches and lazy elements, points the release procedures at
/// ones that do nothing, and leaves the client stopped.
void KNBClientForget();

/// True between a successful start and the stop or forget.
bool KNBClientIsStarted() noexcept;

/// One lookup through the callback; null when the client is stopped. With
/// the strict flag set a null answer throws CKNBError (empty message, "KNB").
KNBProc QueryProc(const char* interfaceName, const char* methodName, const char* procName);

/// A procedure of the client's own, for the broker.
struct ProcTriple {
  const char* method;
  const char* proc;
  KNBProc address;
};
/// Registers each triple in order; 0 at the first one the broker refuses.
int32_t RegisterProcs(const ProcTriple* table, int32_t count, const char* interfaceName);

/// Passes a text to the broker's error report when the client knows it.
void ReportClientError(const char* text);

/// The broker's count of unregistrations now; false when the client is stopped.
bool ReadUnregisterCount(uint32_t& count) noexcept;
/// The lookup callback, null when stopped.
KNBLookupProc CurrentLookup() noexcept;
/// Whether a missing procedure throws.
bool IsStrict() noexcept;
/// The byte offset of an object's primary instance.
int32_t PrimaryInstanceOffset() noexcept;

class CKNBError;
/// The broker's core error 0 and core error 1 as fetched at the start (empty when stopped).
const CKNBError& CachedCoreError(uint32_t code) noexcept;

}  // namespace KNB_T_MT
