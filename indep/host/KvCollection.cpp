#include "host/KvCollection.h"

#include "VRT/Allocator.h"
#include "host/SuiteRegistry.h"

KvCollection::KvCollection(KVGP_CollectionH h) {
  if (!h) return;
  mCount = VRT::Allocator::New<std::atomic<int32_t>>(1);
  mCell = new KVGP_CollectionH(h);
}

KvCollection::KvCollection(const KvCollection& other) : mCount(other.mCount), mCell(other.mCell) {
  if (mCount) mCount->fetch_add(1);
}

KvCollection& KvCollection::operator=(const KvCollection& other) {
  if (other.mCount) other.mCount->fetch_add(1);
  std::atomic<int32_t>* count = other.mCount;
  KVGP_CollectionH* cell = other.mCell;
  Release();
  mCount = count;
  mCell = cell;
  return *this;
}

KvCollection::~KvCollection() { Release(); }

KvCollection KvCollection::New() {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_CollectionH h = nullptr;
  Check(registry.CollectionSuite()->NewCollection(registry.PluginID(), &h));
  return KvCollection(h);
}

void KvCollection::Reset(KVGP_CollectionH h) {
  Release();
  if (!h) return;
  mCount = VRT::Allocator::New<std::atomic<int32_t>>(1);
  mCell = new KVGP_CollectionH(h);
}

void KvCollection::Release() noexcept {
  if (mCount && mCount->fetch_sub(1) == 1) {
    try {
      SuiteRegistry::Get().CollectionSuite()->DisposeCollection(*mCell);
    } catch (...) {
      // No registry any more: nothing to dispose through.
    }
    delete mCell;
    VRT::Allocator::Delete(mCount);
  }
  mCount = nullptr;
  mCell = nullptr;
}

void KvCollection::PushBack(const KVGP_CollectionItem& item) const {
  Check(SuiteRegistry::Get().CollectionSuite()->CollectionPushBack(GetHandle(), &item));
}

int32_t KvCollection::GetNumItems() const {
  int32_t n = 0;
  Check(SuiteRegistry::Get().CollectionSuite()->GetCollectionNumItems(GetHandle(), &n));
  return n;
}

KVGP_CollectionItem KvCollection::GetItem(int32_t index) const {
  KVGP_CollectionItem item{};
  Check(SuiteRegistry::Get().CollectionSuite()->GetCollectionItemByIndex(GetHandle(), index, &item));
  return item;
}

bool KvCollection::FindItemOfType(KVGP_CollectionItem& record, int32_t type) const {
  const int32_t n = GetNumItems();
  for (int32_t i = 0; i < n; ++i) {
    Check(SuiteRegistry::Get().CollectionSuite()->GetCollectionItemByIndex(GetHandle(), i, &record));
    if (record.type == type) return true;
  }
  return false;
}
