// "KVGP Collection Suite" 2: collections of layers, masks, effects, streams,
// keyframes and vertices that plug-ins make and dispose.
#include "model/HandleLookups.h"

namespace {
using namespace kvhost::model;

// CollectionPushBack lets a collection grow to exactly this many entries, 16,777,216. That is far
// below the int32_t maximum, so the narrowing cast in GetCollectionNumItems keeps the count of a
// collection filled through this suite intact.
constexpr std::size_t kMaxEntries = 1 << 24;

KVGP_Err NewCollection(KVGP_PluginID, KVGP_CollectionH* collectionP) {
  KVHOST_ENTER("Collection.NewCollection");
  if (!collectionP) KVHOST_REFUSE("Collection.NewCollection", KVGP_Err_BAD_PARAMETER);
  *collectionP = LiveHandles().NewCollection();
  return KVGP_Err_NONE;
}

KVGP_Err DisposeCollection(KVGP_CollectionH collection) {
  KVHOST_ENTER("Collection.DisposeCollection");
  if (!LiveHandles().DisposeCollection(collection)) KVHOST_REFUSE("Collection.DisposeCollection", KVGP_Err_BAD_HANDLE);
  return KVGP_Err_NONE;
}

KVGP_Err GetCollectionNumItems(KVGP_CollectionH collection, int32_t* numP) {
  KVHOST_ENTER("Collection.GetCollectionNumItems");
  if (!numP) KVHOST_REFUSE("Collection.GetCollectionNumItems", KVGP_Err_BAD_PARAMETER);
  COLLECTION_OR_REFUSE("Collection.GetCollectionNumItems", collection, c);
  *numP = static_cast<int32_t>(c->size());
  return KVGP_Err_NONE;
}

KVGP_Err GetCollectionItemByIndex(KVGP_CollectionH collection, int32_t index, KVGP_CollectionItem* itemP) {
  KVHOST_ENTER("Collection.GetCollectionItemByIndex");
  if (!itemP) KVHOST_REFUSE("Collection.GetCollectionItemByIndex", KVGP_Err_BAD_PARAMETER);
  COLLECTION_OR_REFUSE("Collection.GetCollectionItemByIndex", collection, c);
  // Valid indexes run from 0 to size - 1, so an empty collection refuses every index.
  if (index < 0 || static_cast<std::size_t>(index) >= c->size())
    KVHOST_REFUSE("Collection.GetCollectionItemByIndex", KVGP_Err_BAD_PARAMETER);
  *itemP = (*c)[static_cast<std::size_t>(index)];
  return KVGP_Err_NONE;
}

KVGP_Err CollectionPushBack(KVGP_CollectionH collection, const KVGP_CollectionItem* itemP) {
  KVHOST_ENTER("Collection.CollectionPushBack");
  // The range test relies on LAYER being the lowest item type and MASK_VERTEX the highest. Only
  // the type is checked: the handle inside the entry is not resolved, so whoever reads the
  // collection must cope with one that no longer names anything.
  if (!itemP || itemP->type < KVGP_CollectionItemType_LAYER || itemP->type > KVGP_CollectionItemType_MASK_VERTEX)
    KVHOST_REFUSE("Collection.CollectionPushBack", KVGP_Err_BAD_PARAMETER);
  COLLECTION_OR_REFUSE("Collection.CollectionPushBack", collection, c);
  if (c->size() >= kMaxEntries) KVHOST_REFUSE("Collection.CollectionPushBack", KVGP_Err_OUT_OF_MEMORY);
  c->push_back(*itemP);
  return KVGP_Err_NONE;
}

// Removes the half-open range [first, last). With 5 entries, first 1 and last 3 drop entries 1 and
// 2, and old entry 3 becomes entry 1. Equal bounds remove nothing and succeed, and last may equal
// the size.
KVGP_Err CollectionErase(KVGP_CollectionH collection, int32_t first, int32_t last) {
  KVHOST_ENTER("Collection.CollectionErase");
  COLLECTION_OR_REFUSE("Collection.CollectionErase", collection, c);
  if (first < 0 || last < first || static_cast<std::size_t>(last) > c->size())
    KVHOST_REFUSE("Collection.CollectionErase", KVGP_Err_BAD_PARAMETER);
  // Entries behind the range move down, so an index the plug-in remembered past first now names
  // another entry or none.
  c->erase(c->begin() + first, c->begin() + last);
  return KVGP_Err_NONE;
}

const KVGP_CollectionSuite2 kSuite = {NewCollection,            DisposeCollection,  GetCollectionNumItems,
                                      GetCollectionItemByIndex, CollectionPushBack, CollectionErase};
const kvhost::SuiteRegistration kRegistration(kKVGPCollectionSuite, kKVGPCollectionSuiteVersion2, &kSuite);
}  // namespace
