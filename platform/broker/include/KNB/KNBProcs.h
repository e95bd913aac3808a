#pragma once
// The interface broker's procedure types. The broker hands out procedures by
// (interface, method, procedure) name; these are the C signatures behind the
// names, shared by the broker and every client that calls it.
//
// Counting rules: every handle, atom or object that a procedure answers (as
// its result or through an out argument) carries one count owned by the
// caller, unless its comment says "borrowed".
#include <stddef.h>
#include <stdint.h>

extern "C" {

/// A procedure address as the broker hands it out; cast to its own type.
typedef void (*KNBProc)(void);
/// An error handle of the broker; null means success.
typedef struct KNBOpaqueError* KNBError;
/// A counted 8-bit string of the broker.
typedef struct KNBOpaqueStringAtom* KNBStringAtom;
/// A broker object (container). The pointer at the primary-instance offset
/// plus one pointer width is the text of the object's class signature.
typedef void* KNBObject;

/// The lookup callback: the procedure for a name triple, or null.
typedef KNBProc (*KNBLookupProc)(const char* interfaceName, const char* methodName, const char* procName);

// ---- "KNB": the broker's own procedures (method name = procedure name) ----
/// Registers one procedure of a client under its name triple; non-zero on success.
typedef int32_t (*KNBRegisterProcAddressProc)(const char* interfaceName, const char* methodName,
                                              const char* procName, KNBProc address);
/// Reports a client's error text to the broker's log.
typedef void (*KNBReportErrorProc)(const char* text);
/// Removes every procedure of an interface; non-zero when it was registered.
typedef int32_t (*KNBUnregisterInterfaceProc)(const char* interfaceName);
/// The address of the broker's count of interface unregistrations (borrowed, lives with the broker).
typedef uint32_t* (*KNBGetUnregisterCountAddrProc)(void);
/// Non-zero when the broker may be called from several threads.
typedef int32_t (*KNBIsMultiThreadedProc)(void);

// ---- "KNBErrorInterface" ----
/// A new error; the three values are extra information (0 when unused). Null when memory is exhausted.
typedef KNBError (*KNBNewErrorProcType)(const char* message, const char* component, uint32_t value1,
                                        uint32_t value2, uint32_t value3);
/// A core error by code (0: undescribed failure, 1: out of memory); null when there is none.
typedef KNBError (*KNBGetCoreErrorProcType)(uint32_t code);
typedef void (*KNBErrorAddRefProcType)(KNBError error);
typedef void (*KNBErrorReleaseProcType)(KNBError error);
/// The error's message text as an atom (counted).
typedef KNBStringAtom (*KNBErrorGetMessageProcType)(KNBError error);
/// The error's component name as an atom (counted).
typedef KNBStringAtom (*KNBErrorGetComponentProcType)(KNBError error);
typedef uint32_t (*KNBErrorGetIDProcType)(KNBError error);
/// The three extra values of an error.
typedef void (*KNBGetErrorInfoProcType)(KNBError error, uint32_t* value1, uint32_t* value2, uint32_t* value3);

// ---- "KNBStringInterface" ----
/// An atom of the text (counted); null when memory is exhausted. Equal texts give the same atom.
typedef KNBStringAtom (*KNBNewStringAtomProcType)(const char* text);
/// Releases one count of the atom.
typedef void (*KNBDeleteStringAtomProcType)(KNBStringAtom atom);
/// The atom's text (borrowed; stable for the atom's life).
typedef const char* (*KNBGetCStringProcType)(KNBStringAtom atom);
typedef void (*KNBAddRefStringAtomProcType)(KNBStringAtom atom);

// ---- "KNBMemoryInterface" ----
typedef void* (*KNBMemAllocProcType)(size_t size);
typedef void* (*KNBMemReallocProcType)(void* block, size_t size);
typedef void (*KNBMemFreeProcType)(void* block);
typedef size_t (*KNBMemGetBlockSizeProcType)(void* block);

// ---- "KNBContainerInterface" ----
typedef KNBError (*KNBNewFullContainerProcType)(KNBObject* out, const char* className, void* data);
/// A new container of a class (counted).
typedef KNBError (*KNBNewContainerProcType)(KNBObject* out, const char* className);
typedef KNBError (*KNBCloneContainerProcType)(KNBObject* out, KNBObject object);
/// Takes one count; answers non-zero while the object is alive, 0 (and takes nothing) otherwise.
typedef int32_t (*KNBAddRefContainerProcType)(KNBObject object);
typedef void (*KNBReleaseContainerProcType)(KNBObject object);
typedef void (*KNBDecrementWithoutDeleteProcType)(KNBObject object);
typedef void (*KNBDeleteUnownedContainerProcType)(KNBObject object);
typedef KNBError (*KNBRegisterInterfaceProcType)(const char* className, const char* interfaceName);
typedef KNBError (*KNBRegisterInstanceProcType)(KNBObject object, const char* interfaceName, void* instance);
/// The object's procedure for a method; with optional 0 a missing method is an error.
typedef KNBError (*KNBGetMethodProcType)(KNBProc* out, KNBObject object, KNBStringAtom methodName,
                                         KNBStringAtom procName, int32_t optional);
typedef KNBError (*KNBGetParentMethodProcType)(KNBProc* out, KNBObject object, KNBStringAtom methodName,
                                               KNBStringAtom procName, int32_t optional);
/// The object's instance of an interface (borrowed), or null.
typedef KNBError (*KNBGetInstanceProcType)(void** out, KNBObject object, const char* interfaceName);
/// The n-th instance of an interface (counted object), or null.
typedef KNBError (*KNBNGetInstanceProcType)(KNBObject* out, KNBObject object, const char* interfaceName,
                                            int32_t index);
/// The class signature's text (borrowed).
typedef const char* (*KNBGetSignatureProcType)(KNBObject object);
typedef int32_t* (*KNBGetRefCountAddrProcType)(KNBObject object);
/// The byte offset of an object's primary instance.
typedef int32_t (*KNBGetOffsetToPrimaryInstProcType)(void);

// ---- "KNBCacheInterface" (the procedures a client calls; the rest take no arguments) ----
typedef void (*KNBCacheUnusedProcType)(void);
/// A new cache identifier (counted), or null.
typedef void* (*KNBCacheNewCacheIDProcType)(int32_t flags);
typedef void (*KNBCacheAddRefProcType)(void* cacheID);
typedef void (*KNBCacheReleaseProcType)(void* cacheID);
/// Marks the entry's data as not purgeable (flag 1) or purgeable (0).
typedef void (*KNBCacheMarkNoPurgeProcType)(void* cacheID, void* data, int32_t flag);
/// The client's purge procedure: frees what the client can spare.
typedef void (*KNBClientPurgeProc)(void);
/// Adds or removes a client purge procedure (the broker toggles on each call).
typedef KNBError (*KNBCacheAddRemoveClientPurgeProcType)(KNBClientPurgeProc purge, int32_t value);

// ---- "KNBSharedBuffInterface" ----
/// A client data block's counting procedure: add non-zero takes a count, 0 releases one.
typedef void (*KNBClientDataRefProcType)(void* clientData, int32_t add);
/// What a new shared buffer wraps.
typedef struct KNBSharedBufferDesc {
  void* data;
  size_t size;
  void* clientData;                    ///< handed to refProc
  KNBClientDataRefProcType refProc;    ///< counts clientData; may be null
} KNBSharedBufferDesc;
/// A new shared buffer (counted), or null.
typedef void* (*KNBSharedBuffNewBufferProcType)(const KNBSharedBufferDesc* desc);
typedef void (*KNBSharedBuffDelUnownedProcType)(void* buffer);
typedef void (*KNBSharedBuffAddRefProcType)(void* buffer);
typedef void (*KNBSharedBuffReleaseProcType)(void* buffer);
typedef void* (*KNBSharedBuffGetBufferProcType)(void* buffer);
typedef size_t (*KNBSharedBuffGetSizeProcType)(void* buffer);

// ---- Callbacks of client-made objects (the broker calls them with the client object) ----
typedef void (*KNBClientDestroyProc)(void* client);
/// Out value (first zeroed where the client object says so) and an error handle.
typedef KNBError (*KNBClientReadProc)(void* client, void* buffer, int32_t size, int32_t* outCount);
typedef KNBError (*KNBClientWriteProc)(void* client, const void* data, int32_t size);
typedef KNBError (*KNBClientNewStreamProc)(void* client, KNBObject* outStream);
typedef KNBError (*KNBClientRewindProc)(void* client);
typedef KNBError (*KNBClientMarkProc)(void* client, int64_t* outPosition);
typedef KNBError (*KNBClientSeekProc)(void* client, int64_t position);
typedef void (*KNBClientVoidProc)(void* client);
typedef void (*KNBClientParamsProc)(void* client, int32_t value1, int32_t value2);
typedef int32_t (*KNBClientValueProc)(void* client);
typedef uint8_t (*KNBClientProgressProc)(void* client, float fraction);

// ---- "KNBStreamFactoryInterface" ----
typedef KNBError (*KNBNewPositionableMemoryStreamProcType)(KNBObject* out, size_t capacity);
typedef KNBError (*KNBNewPositionableBufferStreamProcType)(KNBObject* out, void* buffer, size_t size);
typedef KNBError (*KNBNewPositionableFileStreamProcType)(KNBObject* out, const char* path);
typedef KNBError (*KNBNewClientSimpleStreamProcType)(KNBObject* out, void* client, KNBClientReadProc read,
                                                     KNBClientWriteProc write, KNBClientDestroyProc destroy);
typedef KNBError (*KNBNewClientRewindableStreamProcType)(KNBObject* out, void* client, KNBClientReadProc read,
                                                         KNBClientWriteProc write, KNBClientNewStreamProc independent,
                                                         KNBClientRewindProc rewind, KNBClientDestroyProc destroy);
typedef KNBError (*KNBNewClientPositionableStreamProcType)(
    KNBObject* out, void* client, KNBClientReadProc read, KNBClientWriteProc write,
    KNBClientNewStreamProc independentRewindable, KNBClientRewindProc rewind,
    KNBClientNewStreamProc independentPositionable, KNBClientMarkProc mark, KNBClientSeekProc seek,
    KNBClientDestroyProc destroy);

// ---- "KNBFilterInterface" (the procedures a client calls) ----
typedef void (*KNBFilterUnusedProcType)(void);
typedef KNBError (*KNBFilterNewClientDataSinkProcType)(KNBObject* out, void* client, KNBClientWriteProc put,
                                                       KNBClientDestroyProc destroy);
typedef KNBError (*KNBFilterNewClientFilterProcType)(KNBObject* out, KNBObject target, void* client,
                                                     KNBClientWriteProc write, KNBClientVoidProc close,
                                                     KNBClientValueProc state, KNBClientDestroyProc destroy);
typedef KNBError (*KNBFilterNewFilterJPEGProcType)(KNBObject* out, KNBObject target, void* client,
                                                   KNBClientWriteProc write, KNBClientVoidProc close,
                                                   KNBClientValueProc state, KNBClientDestroyProc destroy,
                                                   KNBClientParamsProc imageParameters,
                                                   KNBClientParamsProc compressionParameters);
typedef KNBError (*KNBFilterAddRefProcType)(KNBObject filter);
typedef void (*KNBFilterReleaseProcType)(KNBObject filter);
/// The filter's target (borrowed), or null.
typedef KNBObject (*KNBFilterPeekTargetProcType)(KNBObject filter);

// ---- "KNBProgressInterface" ----
typedef KNBError (*KNBProgressNewNullProgressProcType)(KNBObject* out);
/// A progress object over a client object; the answer is the new object (counted) or null.
typedef KNBObject (*KNBProgressNewClientProgressProcType)(void* client, KNBClientProgressProc update,
                                                          KNBClientDestroyProc destroy);
typedef void (*KNBProgressAddRefProcType)(KNBObject progress);
typedef void (*KNBProgressReleaseProcType)(KNBObject progress);
typedef uint8_t (*KNBProgressUpdateProcType)(KNBObject progress, float fraction);

// ---- Methods of broker objects, found with "GetMethod" ----
typedef KNBError (*KNBSimpleStreamReadProcType)(KNBObject stream, void* buffer, int32_t size, int32_t* outCount);
typedef KNBError (*KNBSimpleStreamWriteProcType)(KNBObject stream, const void* data, int32_t size);
typedef KNBError (*KNBRewindableStreamIndependentProcType)(KNBObject stream, KNBObject* outStream);
typedef KNBError (*KNBRewindableStreamRewindProcType)(KNBObject stream);
typedef KNBError (*KNBPositionableStreamMarkProcType)(KNBObject stream, int64_t* outPosition);
typedef KNBError (*KNBPositionableStreamSeekProcType)(KNBObject stream, int64_t position);

}  // extern "C"
