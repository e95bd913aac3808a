#pragma once
// An owned host memory handle: freed through the Memory suite when the owner
// goes out of scope. It keeps the registry's Memory suite holder alive, so a
// handle that outlives the registry can still be freed.
#include <string>

#include "host/SuiteRegistry.h"

class KvMemHandle {
public:
  KvMemHandle() = default;
  /// Takes ownership of h (may be null), sharing the registry's Memory suite holder.
  explicit KvMemHandle(KVGP_MemHandle h);
  KvMemHandle(KVGP_MemHandle h, boost::shared_ptr<SuiteRegistry::MemorySuiteHolder> holder);
  ~KvMemHandle();
  KvMemHandle(KvMemHandle&& other) noexcept;
  KvMemHandle& operator=(KvMemHandle&& other) noexcept;
  KvMemHandle(const KvMemHandle&) = delete;
  KvMemHandle& operator=(const KvMemHandle&) = delete;

  KVGP_MemHandle GetHandle() const { return mHandle; }
  bool IsNull() const { return mHandle == nullptr; }
  /// Gives up ownership and answers the handle.
  KVGP_MemHandle Release();

  /// The zero-terminated UTF-16 text the handle holds (lock, copy, unlock);
  /// the read stops at the handle's size when no terminator comes first. A
  /// null handle gives an empty text.
  std::u16string ToUTF16() const;

private:
  void Free() noexcept;
  KVGP_MemHandle mHandle = nullptr;
  boost::shared_ptr<SuiteRegistry::MemorySuiteHolder> mHolder;
};
