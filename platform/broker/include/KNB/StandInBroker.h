#pragma once
// The stand-in interface broker: an in-process registry of named procedures
// with the broker's own interfaces (errors, interned string atoms, memory,
// containers, caches, shared buffers, stream, filter and progress factories),
// and the controls that tests use to count calls and inject faults.
// Thread-safe: every procedure takes the broker's lock.
#include <cstdint>
#include <string>
#include <vector>

#include "KNB/KNBProcs.h"

namespace knbstandin {

/// The broker's lookup callback, to hand to a client's start.
KNBLookupProc Lookup();

/// Makes the broker new: its own interfaces registered again, every object,
/// error, atom and block forgotten, counters and faults cleared. The
/// unregister count moves on to a value it never had (it starts at 1), so a
/// client's tables loaded from the earlier broker are seen as stale.
void Reset();

// ---- Registry ----
/// Registers a procedure under a name triple (replacing an earlier one).
void Register(const std::string& interfaceName, const std::string& method, const std::string& proc,
              KNBProc address);
/// Answers every pair of the interface that has no procedure of its own
/// with a procedure that must never be called (it aborts).
void AnswerUnknownPairs(const std::string& interfaceName);
/// Hides one pair from lookups (as if the broker lacked it).
void HidePair(const std::string& interfaceName, const std::string& method);
/// Hides a whole interface from lookups, without counting an unregistration.
void HideInterface(const std::string& interfaceName);
/// Shows everything that HidePair / HideInterface hid.
void ShowAll();
/// Counts one more unregistration, as when the broker drops an interface.
void BumpUnregisterCount();
/// Sets the unregister count itself.
void SetUnregisterCount(uint32_t count);
uint32_t UnregisterCount();
/// Lookups answered so far (for one interface, or all when empty).
uint64_t LookupCount(const std::string& interfaceName = std::string());
/// Calls of the "KNB" procedures and others, by procedure name.
uint64_t CallCount(const std::string& procName);
/// Error texts that clients reported through "KNBReportError".
std::vector<std::string> ReportedErrors();

// ---- Errors ----
/// A new error with the given identifier (counted).
KNBError MakeError(const std::string& message, const std::string& component, uint32_t id);
int32_t ErrorRefs(KNBError error);
std::string ErrorMessage(KNBError error);
/// Live errors, the two core errors not counted.
int32_t LiveErrors();
/// Makes "GetCoreError" answer null for a code.
void HideCoreError(uint32_t code);
/// Counts held on a core error (the broker's own count not included).
int32_t CoreErrorRefs(uint32_t code);

// ---- Atoms ----
int32_t LiveAtoms();
/// Counts on the atom of a text (0 when there is none).
int32_t AtomRefs(const std::string& text);
/// "NewStringAtom" answers null after the given number of further successes (-1: never).
void FailAtomsAfter(int32_t successes);

// ---- Memory ----
int64_t LiveBlocks();
/// "Alloc" answers null after the given number of further successes (-1: never).
void FailAllocsAfter(int32_t successes);

// ---- Containers ----
/// A new object of a class (counted). Objects of one class share one signature text.
KNBObject NewObject(const std::string& className);
/// An object whose signature pointer is null.
KNBObject NewObjectWithoutSignature();
/// The procedure that "GetMethod" answers for a class's method.
void SetClassMethod(const std::string& className, const std::string& method, const std::string& proc,
                    KNBProc address);
int32_t ObjectRefs(KNBObject object);
/// Live objects of the broker.
int32_t LiveObjects();
/// From now on "AddRef" of the object answers 0.
void KillObject(KNBObject object);
/// Calls of "GetMethod" so far.
uint64_t GetMethodCalls();
/// The next "GetMethod" answers this error instead (then it works again).
void FailNextGetMethod(const std::string& message);
/// Calls "GetMethod" made with the given thread-blocking hook: the hook runs
/// inside every "GetMethod" (null: none). Lets tests hold a lock open.
void SetGetMethodHook(void (*hook)());

// ---- Client objects made by the factories ----
/// What a factory was given: the client object and its callbacks in order.
struct ClientRecord {
  std::string factory;
  void* client = nullptr;
  std::vector<KNBProc> callbacks;
  KNBObject target = nullptr;
};
/// The record of a client-made object, or null when it is not one.
const ClientRecord* FindClientRecord(KNBObject object);
/// The factory procedure of that name answers an error instead (until cleared with an empty name).
void FailFactory(const std::string& procName);
/// The client objects destroyed through their "destroy" callback so far.
int32_t DestroyedClients();

// ---- Caches ----
/// The (procedure, value) pairs handed to "KNBCacheAddRemoveClientPurgeProcV2".
std::vector<std::pair<KNBClientPurgeProc, int32_t>> PurgeRegistrations();
/// "NewCacheID" answers null while set.
void FailNewCacheID(bool fail);
/// Counts on a cache identifier.
int32_t CacheIDRefs(void* cacheID);
int32_t MarkNoPurgeCalls();

// ---- Shared buffers ----
/// Releases one count of a shared buffer (as a broker-side user would).
void ReleaseBuffer(void* buffer);
void AddRefBuffer(void* buffer);

}  // namespace knbstandin
