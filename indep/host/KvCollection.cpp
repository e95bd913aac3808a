/*
 * Gives shared ownership of a host collection and reads or extends it through the Collection
 * Suite. Copies share one cell, and the last to let go disposes the handle through DisposeHandle.
 * Failed host calls on items are thrown by Check.
 */
#include "host/KvCollection.h"

#include "host/SuiteRegistry.h"

KvCollection::KvCollection(KVGP_CollectionH h) {
  if (h) mShared = Cell(h);
}

KvCollection KvCollection::New() {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_CollectionH h = nullptr;
  Check(registry.CollectionSuite()->NewCollection(registry.PluginID(), &h));
  return KvCollection(h);
}

void KvCollection::Reset(KVGP_CollectionH h) {
  mShared.Release();
  // A null handle leaves the object empty, and GetHandle then answers null.
  if (h) mShared = Cell(h);
}

void KvCollection::Release() noexcept { mShared.Release(); }

// Get can throw, and an exception leaving a noexcept function would end the process.
void KvCollection::DisposeHandle(KVGP_CollectionH& h) noexcept {
  try {
    SuiteRegistry::Get().CollectionSuite()->DisposeCollection(h);
  } catch (...) {
    // No registry any more: nothing to dispose through.
  }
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

// Without a match, record keeps the last item read.
bool KvCollection::FindItemOfType(KVGP_CollectionItem& record, int32_t type) const {
  const int32_t n = GetNumItems();
  for (int32_t i = 0; i < n; ++i) {
    Check(SuiteRegistry::Get().CollectionSuite()->GetCollectionItemByIndex(GetHandle(), i, &record));
    if (record.type == type) return true;
  }
  return false;
}
