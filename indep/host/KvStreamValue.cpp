#include "host/KvStreamValue.h"

#include "VRT/Allocator.h"
#include "host/KvMaskOutline.h"
#include "host/SuiteRegistry.h"

KvStreamValue::KvStreamValue() : KvStreamValue(KVGP_StreamValue{}, false) {}

KvStreamValue::KvStreamValue(const KVGP_StreamValue& value, bool owned)
    : mCount(VRT::Allocator::New<std::atomic<int32_t>>(1)), mRecord(new Record{value, owned}) {}

KvStreamValue::KvStreamValue(const KvStreamValue& other) : mCount(other.mCount), mRecord(other.mRecord) {
  mCount->fetch_add(1);
}

KvStreamValue& KvStreamValue::operator=(const KvStreamValue& other) {
  // The source's reference first, so assigning a value to itself keeps it.
  other.mCount->fetch_add(1);
  std::atomic<int32_t>* count = other.mCount;
  Record* record = other.mRecord;
  Drop();
  mCount = count;
  mRecord = record;
  return *this;
}

KvStreamValue::~KvStreamValue() { Drop(); }

KvStreamValue KvStreamValue::FromHost(const KVGP_StreamValue& value) { return KvStreamValue(value, true); }

void KvStreamValue::SetRaw(const KVGP_StreamVal& raw) {
  KVGP_StreamValue value{};
  value.stream = mRecord->value.stream;
  value.val = raw;
  *this = KvStreamValue(value, false);
}

KvMaskOutline KvStreamValue::GetMaskOutline() const { return KvMaskOutline(mRecord->value.val.mask); }

void KvStreamValue::Drop() noexcept {
  if (!mCount) return;
  if (mCount->fetch_sub(1) == 1) {
    if (mRecord->owned) {
      try {
        SuiteRegistry::Get().StreamSuite()->DisposeStreamValue(&mRecord->value);
      } catch (...) {
        // No registry any more: nothing to dispose through.
      }
    }
    delete mRecord;
    VRT::Allocator::Delete(mCount);
  }
  mCount = nullptr;
  mRecord = nullptr;
}
