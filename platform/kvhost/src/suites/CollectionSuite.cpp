// "KVGP Collection Suite" 2: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_CollectionSuite2 MakeSuite() {
  KVGP_CollectionSuite2 s{};
  s.NewCollection = KVHOST_STUB(KVGP_CollectionSuite2, NewCollection, "Collection.NewCollection");
  s.DisposeCollection = KVHOST_STUB(KVGP_CollectionSuite2, DisposeCollection, "Collection.DisposeCollection");
  s.GetCollectionNumItems = KVHOST_STUB(KVGP_CollectionSuite2, GetCollectionNumItems, "Collection.GetCollectionNumItems");
  s.GetCollectionItemByIndex = KVHOST_STUB(KVGP_CollectionSuite2, GetCollectionItemByIndex, "Collection.GetCollectionItemByIndex");
  s.CollectionPushBack = KVHOST_STUB(KVGP_CollectionSuite2, CollectionPushBack, "Collection.CollectionPushBack");
  s.CollectionErase = KVHOST_STUB(KVGP_CollectionSuite2, CollectionErase, "Collection.CollectionErase");
  return s;
}

const KVGP_CollectionSuite2 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPCollectionSuite, kKVGPCollectionSuiteVersion2, &kSuite);
}  // namespace
