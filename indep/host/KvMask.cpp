/*
 * Manages the life of a host mask reference and forwards a few edits to the Mask suite. Copies go
 * through Duplicate, moves hand the handle over and clear the source, and Dispose releases it, so
 * two objects do not dispose the same reference. The index is only a stored number: it travels
 * with copies and moves and is not read again from the host.
 */
#include "host/KvMask.h"

#include "host/KvLayer.h"
#include "host/SuiteRegistry.h"

// A refusal gives null instead of throwing, so code that copies a mask has to test IsNull before
// using the copy.
KVGP_MaskH KvMask::Duplicate(KVGP_MaskH h) {
  if (!h) return nullptr;
  KVGP_MaskH copy = nullptr;
  if (SuiteRegistry::Get().LayerMaskSuite()->DuplicateMask(h, &copy) != 0) return nullptr;
  return copy;
}

// The index is copied even when the duplicate is refused, so a null mask can carry a nonzero
// index.
KvMask::KvMask(const KvMask& other) : mHandle(Duplicate(other.mHandle)), mIndex(other.mIndex) {}

KvMask& KvMask::operator=(const KvMask& other) {
  if (this != &other) {
    // Duplicated before Dispose, so if fetching the registry throws, this mask still holds its old
    // reference. A mere refusal does replace it, with null.
    KVGP_MaskH copy = Duplicate(other.mHandle);
    Dispose();
    mHandle = copy;
    mIndex = other.mIndex;
  }
  return *this;
}

KvMask& KvMask::operator=(KvMask&& other) noexcept {
  if (this != &other) {
    Dispose();
    mHandle = other.mHandle;
    mIndex = other.mIndex;
    other.mHandle = nullptr;
  }
  return *this;
}

KvMask::~KvMask() { Dispose(); }

void KvMask::Dispose() noexcept {
  if (!mHandle) return;
  try {
    SuiteRegistry::Get().LayerMaskSuite()->DisposeMask(mHandle);
  } catch (...) {
    // No registry any more: nothing to dispose through.
  }
  mHandle = nullptr;
}

KvMask KvMask::Create(const KvLayer& layer) {
  KVGP_MaskH mask = nullptr;
  int32_t index = 0;
  Check(SuiteRegistry::Get().LayerMaskSuite()->CreateNewMask(layer.GetHandle(), &mask, &index));
  // Reached only when the host succeeded, so the new object takes over a handle the host really
  // answered.
  return KvMask(mask, index);
}

int32_t KvMask::GetID() const {
  int32_t id = 0;
  Check(SuiteRegistry::Get().LayerMaskSuite()->GetMaskID(mHandle, &id));
  return id;
}

void KvMask::SetModeNone() const { Check(SuiteRegistry::Get().LayerMaskSuite()->SetMaskMode(mHandle, KVGP_MaskMode_NONE)); }

void KvMask::SetInverted(bool inverted) const {
  Check(SuiteRegistry::Get().LayerMaskSuite()->SetMaskInvert(mHandle, inverted ? 1 : 0));
}

// The returned stream is a reference of its own, disposed by KvStream independently of this mask.
KvStream KvMask::GetStream(int32_t kind) const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_StreamH stream = nullptr;
  Check(registry.StreamSuite()->GetNewMaskStream(registry.PluginID(), mHandle, kind, &stream));
  return KvStream(stream);
}
