#pragma once
// Counted references to broker objects: containers, cache identifiers and
// entries, memory blocks, progress objects and shared buffers. Each releases
// what it holds exactly once.
#include <cstddef>
#include <cstdint>

#include "KNB/KNBProcs.h"

namespace KNB_T_MT {

/// A counted container reference.
class ContainerRef {
public:
  ContainerRef() noexcept = default;
  /// Holds a pointer without taking a count (the reference owns the count that came with it).
  static ContainerRef Adopt(KNBObject object) noexcept;
  /// Takes a count of an object that must be alive: a null or dead object throws "invalid container".
  static ContainerRef FromLive(KNBObject object);
  /// Takes a count unless adopting; a dead object throws "invalid container".
  ContainerRef(KNBObject object, bool adopt);
  /// Copy: a count of the same object; when the object has died, "invalid container".
  ContainerRef(const ContainerRef& other);
  ContainerRef(ContainerRef&& other) noexcept;
  ContainerRef& operator=(ContainerRef other) noexcept;
  ~ContainerRef();

  KNBObject Get() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  KNBObject Detach() noexcept;

private:
  KNBObject object_ = nullptr;
};

/// A container of a class, made with "NewContainer" (an error handle is thrown).
ContainerRef NewContainerRef(const char* className);
/// The n-th instance of an interface of an object, through "NGetInstance".
ContainerRef GetInstanceRef(KNBObject object, const char* interfaceName, int32_t index);

/// A counted cache identifier.
class CacheIDRef {
public:
  CacheIDRef() noexcept = default;
  /// A new identifier through "NewCacheID"; null throws "couldn't create cacheID".
  static CacheIDRef New();
  /// Takes a count of an identifier (none for null).
  explicit CacheIDRef(void* cacheID);
  CacheIDRef(const CacheIDRef& other);
  CacheIDRef(CacheIDRef&& other) noexcept;
  CacheIDRef& operator=(CacheIDRef other) noexcept;
  ~CacheIDRef();
  void* Get() const noexcept { return id_; }

private:
  struct AdoptTag {};
  CacheIDRef(void* cacheID, AdoptTag) noexcept : id_(cacheID) {}
  void* id_ = nullptr;
};

/// A cache entry: its identifier (counted) and its data, marked not purgeable while held.
class CacheEntryRef {
public:
  CacheEntryRef() noexcept = default;
  /// Takes a count on the identifier and marks the data not purgeable, unless told to skip the mark.
  CacheEntryRef(void* cacheID, void* data, bool markNoPurge = true);
  CacheEntryRef(const CacheEntryRef& other);
  CacheEntryRef& operator=(const CacheEntryRef& other);
  ~CacheEntryRef() = default;
  void* ID() const noexcept { return id_.Get(); }
  void* Data() const noexcept { return data_; }

private:
  CacheIDRef id_;
  void* data_ = nullptr;
};

/// A block of the broker's memory.
class MemoryBlock {
public:
  /// count × elementSize bytes through "Alloc": an overflowing size throws
  /// QORException "Math overflow exception", a null block std::bad_alloc.
  MemoryBlock(size_t count, size_t elementSize);
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;
  ~MemoryBlock();
  void* Data() const noexcept { return data_; }
  size_t Size() const noexcept { return size_; }
  /// Gives the block to the caller, who frees it through "Free".
  void* Release() noexcept;

private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

/// A counted progress object.
class ProgressRef {
public:
  /// Takes a count unless adopting; a null object or a missing progress
  /// interface throws "couldn't construct CKNBProgress".
  ProgressRef(KNBObject progress, bool adopt);
  ProgressRef(const ProgressRef&) = delete;
  ProgressRef& operator=(const ProgressRef&) = delete;
  ~ProgressRef();
  KNBObject Get() const noexcept { return progress_; }

private:
  KNBObject progress_ = nullptr;
};

/// A counted filter reference (the target that "PeekTarget" answers, for one).
class FilterRef {
public:
  FilterRef() noexcept = default;
  static FilterRef Adopt(KNBObject filter) noexcept;
  FilterRef(const FilterRef&) = delete;
  FilterRef& operator=(const FilterRef&) = delete;
  FilterRef(FilterRef&& other) noexcept;
  FilterRef& operator=(FilterRef&& other) noexcept;
  ~FilterRef();
  KNBObject Get() const noexcept { return filter_; }

private:
  KNBObject filter_ = nullptr;
};

/// The target of a filter with a count of its own ("PeekTarget", then "AddRef").
void GetFilterTarget(const FilterRef& filter, FilterRef& out);

/// The data block that travels with a shared buffer made over client data:
/// counted atomically, since the broker may take and release it on any thread.
struct ClientDataBlock {
  void* data;
  void* context;
  void (*deleteProc)(void* context, void* data);
  uint32_t refs;  // accessed atomically
};
/// The counting procedure of client data blocks: add non-zero takes a count;
/// 0 releases one and, at the last, calls the delete procedure and frees the block.
extern "C" void ClientDataRefProc(void* clientData, int32_t add);

/// A counted shared buffer.
class SharedBufferRef {
public:
  SharedBufferRef(const SharedBufferRef&) = delete;
  SharedBufferRef& operator=(const SharedBufferRef&) = delete;
  SharedBufferRef(SharedBufferRef&& other) noexcept;
  ~SharedBufferRef();
  void* Get() const noexcept { return buffer_; }

private:
  friend SharedBufferRef NewSharedBuffer(const KNBSharedBufferDesc& desc);
  friend SharedBufferRef NewClientSharedBuffer(void*, size_t, void*, void (*)(void*, void*));
  explicit SharedBufferRef(void* buffer) noexcept : buffer_(buffer) {}
  void* buffer_ = nullptr;
};

/// A new shared buffer through "NewBuffer"; a missing interface throws the
/// missing-interface error, a null answer std::bad_alloc.
SharedBufferRef NewSharedBuffer(const KNBSharedBufferDesc& desc);
/// A shared buffer over client data that the delete procedure frees when the
/// broker releases the last count.
SharedBufferRef NewClientSharedBuffer(void* data, size_t size, void* context,
                                      void (*deleteProc)(void* context, void* data));

}  // namespace KNB_T_MT
