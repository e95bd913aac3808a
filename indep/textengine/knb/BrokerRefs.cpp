/*
 * Gives each kind of broker object an owning C++ wrapper whose destructor gives back one count, or
 * frees the block in the case of plain memory. A constructor that takes a count stores the pointer
 * only once the broker call has returned, while the adopting paths store a count that the caller
 * or a creating call already holds. Moves leave null behind, so a count has one owner at a time.
 * Shared buffers over client data add a second, atomic count in a ClientDataBlock, which reaches
 * zero through ClientDataRefProc.
 */
#include "textengine/knb/BrokerRefs.h"

#include <limits>
#include <new>
#include <utility>

#include "textengine/knb/CKNBError.h"
#include "textengine/knb/CoreInterfaces.h"

namespace KNB_T_MT {
namespace {

// Null answers false without a call to the broker, and an object whose add-ref answers 0 is
// treated in the same way.
bool AddRefContainer(KNBObject object) {
  return object && CallProc<KNBAddRefContainerProcType>(ContainerInterface(), kContainerAddRef, object) != 0;
}

}  // namespace

// ---- containers ----
ContainerRef ContainerRef::Adopt(KNBObject object) noexcept {
  ContainerRef ref;
  ref.object_ = object;
  return ref;
}

ContainerRef ContainerRef::FromLive(KNBObject object) {
  // Null throws here, unlike in the two-argument constructor, where it makes an empty reference.
  if (!AddRefContainer(object)) ThrowInvalidContainer();
  return Adopt(object);
}

ContainerRef::ContainerRef(KNBObject object, bool adopt) {
  // Null takes this path even when adopt is false, so ContainerRef(nullptr, false) is simply
  // empty.
  if (adopt || !object) {
    object_ = object;
    return;
  }
  if (!AddRefContainer(object)) ThrowInvalidContainer();
  object_ = object;
}

ContainerRef::ContainerRef(const ContainerRef& other) {
  if (!other.object_) return;
  if (!AddRefContainer(other.object_)) ThrowInvalidContainer();
  object_ = other.object_;
}

ContainerRef::ContainerRef(ContainerRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

// The parameter is built before the body runs, so a copy that throws leaves this reference as it
// was. The container held before leaves with the parameter and is released when that is destroyed.
ContainerRef& ContainerRef::operator=(ContainerRef other) noexcept {
  std::swap(object_, other.object_);
  return *this;
}

ContainerRef::~ContainerRef() { ReleaseContainer(object_); }

KNBObject ContainerRef::Detach() noexcept { return std::exchange(object_, nullptr); }

ContainerRef NewContainerRef(const char* className) {
  KNBObject object = nullptr;
  // The answer is checked before the pointer is adopted, so a failed call never yields a
  // reference.
  CheckKNB(CallProc<KNBNewContainerProcType>(ContainerInterface(), kContainerNewContainer, &object, className));
  return ContainerRef::Adopt(object);
}

ContainerRef GetInstanceRef(KNBObject object, const char* interfaceName, int32_t index) {
  KNBObject instance = nullptr;
  CheckKNB(CallProc<KNBNGetInstanceProcType>(ContainerInterface(), kContainerNGetInstance, &instance, object,
                                             interfaceName, index));
  return ContainerRef::Adopt(instance);
}

// ---- cache identifiers and entries ----
CacheIDRef CacheIDRef::New() {
  void* id = CallProc<KNBCacheNewCacheIDProcType>(CacheInterface(), kCacheNewCacheID, 0);
  if (!id) ThrowCouldNotCreateCacheID();
  // The tag selects the constructor that takes no count. CacheIDRef(id) would add a second one
  // that nobody releases.
  return CacheIDRef(id, AdoptTag{});
}

CacheIDRef::CacheIDRef(void* cacheID) {
  if (cacheID) CallProc<KNBCacheAddRefProcType>(CacheInterface(), kCacheAddRef, cacheID);
  id_ = cacheID;
}

CacheIDRef::CacheIDRef(const CacheIDRef& other) : CacheIDRef(other.id_) {}
CacheIDRef::CacheIDRef(CacheIDRef&& other) noexcept : id_(std::exchange(other.id_, nullptr)) {}
CacheIDRef& CacheIDRef::operator=(CacheIDRef other) noexcept {
  std::swap(id_, other.id_);
  return *this;
}
CacheIDRef::~CacheIDRef() {
  if (id_) CallReleaseProc<KNBCacheReleaseProcType>(CacheInterface(), kCacheRelease, id_);
}

// The identifier is counted before the mark is made. If the mark throws, the finished id_ member
// is still destroyed and gives its count back.
CacheEntryRef::CacheEntryRef(void* cacheID, void* data, bool markNoPurge) : id_(cacheID), data_(data) {
  if (cacheID && markNoPurge)
    CallProc<KNBCacheMarkNoPurgeProcType>(CacheInterface(), kCacheMarkNoPurge, cacheID, data, 1);
}

// Every copy holds a count of its own, since every entry releases one.
CacheEntryRef::CacheEntryRef(const CacheEntryRef& other) : CacheEntryRef(other.ID(), other.data_) {}

CacheEntryRef& CacheEntryRef::operator=(const CacheEntryRef& other) {
  if (this != &other) {
    // The copy is made first, so a throw leaves this entry unchanged. After the swaps it carries
    // the old identifier and releases it at the end of the block.
    CacheEntryRef copy(other);
    std::swap(id_, copy.id_);
    std::swap(data_, copy.data_);
  }
  return *this;
}

// ---- memory ----
MemoryBlock::MemoryBlock(size_t count, size_t elementSize) {
  // Dividing avoids the overflow that it tests for. With a 64-bit size_t and 16-byte elements the
  // limit is 2^60 - 1: a count of 2^60 would wrap to 0 bytes and is refused. An element size of 0
  // skips the division.
  if (elementSize != 0 && count > std::numeric_limits<size_t>::max() / elementSize)
    throw QORException(kMathOverflowText);
  size_ = count * elementSize;
  data_ = MemAlloc(size_);
  if (!data_) throw std::bad_alloc();
}

MemoryBlock::~MemoryBlock() { MemFree(data_); }

// Only the pointer is given up; Size() still answers the old size.
void* MemoryBlock::Release() noexcept { return std::exchange(data_, nullptr); }

// ---- progress ----
ProgressRef::ProgressRef(KNBObject progress, bool adopt) {
  // When this throws, the destructor does not run, so a count meant for adoption stays with the
  // caller.
  if (!progress || !ProgressInterface().EnsureProcTable()) ThrowCouldNotConstructProgress();
  if (!adopt) CallProc<KNBProgressAddRefProcType>(ProgressInterface(), kProgressAddRef, progress);
  progress_ = progress;
}

ProgressRef::~ProgressRef() {
  if (progress_) CallReleaseProc<KNBProgressReleaseProcType>(ProgressInterface(), kProgressRelease, progress_);
}

// ---- filters ----
FilterRef FilterRef::Adopt(KNBObject filter) noexcept {
  FilterRef ref;
  ref.filter_ = filter;
  return ref;
}
FilterRef::FilterRef(FilterRef&& other) noexcept : filter_(std::exchange(other.filter_, nullptr)) {}
FilterRef& FilterRef::operator=(FilterRef&& other) noexcept {
  // The filter held before is not released here: it passes to the other reference and lives until
  // that one is destroyed or assigned again.
  std::swap(filter_, other.filter_);
  return *this;
}
FilterRef::~FilterRef() {
  if (filter_) CallReleaseProc<KNBFilterReleaseProcType>(FilterInterface(), kFilterRelease, filter_);
}

void GetFilterTarget(const FilterRef& filter, FilterRef& out) {
  KNBObject target = CallProc<KNBFilterPeekTargetProcType>(FilterInterface(), kFilterPeekTarget, filter.Get());
  // A peeked target brings no count, so one is taken before the assignment below drops what out
  // held. That order lets filter and out be the same object, as when walking down a chain. Without
  // a target, out becomes empty.
  if (target) CheckKNB(CallProc<KNBFilterAddRefProcType>(FilterInterface(), kFilterAddRef, target));
  out = FilterRef::Adopt(target);
}

// ---- shared buffers ----
extern "C" void ClientDataRefProc(void* clientData, int32_t add) {
  auto* block = static_cast<ClientDataBlock*>(clientData);
  if (!block) return;
  if (add) {
    // Relaxed order is enough, because whoever adds a count already holds one that keeps the block
    // alive.
    __atomic_add_fetch(&block->refs, 1, __ATOMIC_RELAXED);
    return;
  }
  // A release beyond the last count is ignored rather than wrapping the count.
  uint32_t refs = __atomic_load_n(&block->refs, __ATOMIC_RELAXED);
  // A failed exchange reloads refs, so the zero test is repeated on the fresh value. The
  // acquire-release order makes work done under other counts visible to the thread that deletes.
  do {
    if (refs == 0) return;
  } while (!__atomic_compare_exchange_n(&block->refs, &refs, refs - 1, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED));
  // refs still holds the value from before the decrement: 2 means that another holder remains, 1
  // that this call took the last count.
  if (refs != 1) return;
  if (block->deleteProc) {
    // An exception must not travel into the caller of this C procedure, and the block has to be
    // freed even when the delete procedure throws.
    try {
      block->deleteProc(block->context, block->data);
    } catch (...) {
    }
  }
  MemFree(block);
}

SharedBufferRef::SharedBufferRef(SharedBufferRef&& other) noexcept : buffer_(std::exchange(other.buffer_, nullptr)) {}

SharedBufferRef::~SharedBufferRef() {
  if (buffer_)
    CallReleaseProc<KNBSharedBuffReleaseProcType>(SharedBuffInterface(), kSharedBuffRelease, buffer_);
}

SharedBufferRef NewSharedBuffer(const KNBSharedBufferDesc& desc) {
  void* buffer = CallProc<KNBSharedBuffNewBufferProcType>(SharedBuffInterface(), kSharedBuffNewBuffer, &desc);
  if (!buffer) throw std::bad_alloc();
  return SharedBufferRef(buffer);
}

SharedBufferRef NewClientSharedBuffer(void* data, size_t size, void* context,
                                      void (*deleteProc)(void* context, void* data)) {
  // The block owns the memory until the buffer exists. If NewSharedBuffer throws, it is freed
  // without a call to deleteProc from here, so the data stays with the caller. The count starts at
  // 1, for the buffer itself.
  MemoryBlock block(1, sizeof(ClientDataBlock));
  auto* clientData = new (block.Data()) ClientDataBlock{data, context, deleteProc, 1};
  KNBSharedBufferDesc desc{data, size, clientData, &ClientDataRefProc};
  SharedBufferRef buffer = NewSharedBuffer(desc);
  block.Release();  // the buffer's count now owns it
  return buffer;
}

}  // namespace KNB_T_MT
