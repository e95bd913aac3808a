/*
 * Owns a host memory block and reads text out of it. The handle and the suite holder travel
 * together through construction and moves, because Free and ToUTF16 reach the suite through the
 * holder and not through the registry.
 */
#include "host/KvMemHandle.h"

#include <cstring>

KvMemHandle::KvMemHandle(KVGP_MemHandle h) : mHandle(h) {
  // A null handle needs no suite, so the registry is not touched for it.
  if (mHandle) mHolder = SuiteRegistry::Get().MemorySuiteHolderRef();
}

KvMemHandle::KvMemHandle(KVGP_MemHandle h, boost::shared_ptr<SuiteRegistry::MemorySuiteHolder> holder)
    : mHandle(h), mHolder(std::move(holder)) {}

KvMemHandle::~KvMemHandle() { Free(); }

KvMemHandle::KvMemHandle(KvMemHandle&& other) noexcept : mHandle(other.mHandle), mHolder(std::move(other.mHolder)) {
  other.mHandle = nullptr;
}

KvMemHandle& KvMemHandle::operator=(KvMemHandle&& other) noexcept {
  if (this != &other) {
    // The block held so far is freed through its own holder, before that holder is replaced.
    Free();
    mHandle = other.mHandle;
    mHolder = std::move(other.mHolder);
    other.mHandle = nullptr;
  }
  return *this;
}

// The holder stays behind, but with a null handle Free no longer frees anything and just drops it.
KVGP_MemHandle KvMemHandle::Release() {
  KVGP_MemHandle h = mHandle;
  mHandle = nullptr;
  return h;
}

void KvMemHandle::Free() noexcept {
  if (mHandle && mHolder && mHolder->Get()) (*mHolder)->FreeMemHandle(mHandle);
  mHandle = nullptr;
  mHolder.reset();
}

std::u16string KvMemHandle::ToUTF16() const {
  if (!mHandle) return std::u16string();
  if (!mHolder || !mHolder->Get()) throw kErrorMissingSuite;
  const KVGP_MemorySuite1& memory = *mHolder->Get();
  uint64_t size = 0;
  Check(memory.GetMemHandleSize(mHandle, &size));
  void* p = nullptr;
  Check(memory.LockMemHandle(mHandle, &p));
  std::u16string text;
  if (p) {
    // Whole units only: a size of 5 bytes gives 2 units, and the odd byte is not read.
    const std::size_t units = static_cast<std::size_t>(size / sizeof(char16_t));
    const char* bytes = static_cast<const char*>(p);
    for (std::size_t i = 0; i < units; ++i) {
      char16_t c;
      // Copied by bytes, so the block need not be aligned for char16_t.
      std::memcpy(&c, bytes + i * sizeof(char16_t), sizeof(c));
      if (c == 0) break;
      text.push_back(c);
    }
  }
  Check(memory.UnlockMemHandle(mHandle));
  return text;
}
