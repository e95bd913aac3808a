#pragma once
// An owned host mask reference with the index the host answered when it was
// made: disposed when its owner goes out of scope; a copy asks the host for a
// duplicate of its own.
#include "host/KvStream.h"
#include "kvgp/KVGP.h"

class KvLayer;

class KvMask {
public:
  KvMask() = default;
  KvMask(KVGP_MaskH h, int32_t index) : mHandle(h), mIndex(index) {}
  /// A duplicate from the host; null for a null mask or a refusal.
  KvMask(const KvMask& other);
  KvMask& operator=(const KvMask& other);
  KvMask(KvMask&& other) noexcept : mHandle(other.mHandle), mIndex(other.mIndex) { other.mHandle = nullptr; }
  KvMask& operator=(KvMask&& other) noexcept;
  ~KvMask();

  /// A new mask at the end of the layer's masks.
  static KvMask Create(const KvLayer& layer);

  KVGP_MaskH GetHandle() const { return mHandle; }
  bool IsNull() const { return mHandle == nullptr; }
  int32_t GetIndex() const { return mIndex; }

  int32_t GetID() const;
  /// Mode 0 (none).
  void SetModeNone() const;
  void SetInverted(bool inverted) const;
  /// The mask's stream of a kind (400 outline, 401 opacity, 402 feather, 403 expansion).
  KvStream GetStream(int32_t kind) const;

private:
  static KVGP_MaskH Duplicate(KVGP_MaskH h);
  void Dispose() noexcept;
  KVGP_MaskH mHandle = nullptr;
  int32_t mIndex = 0;
};
