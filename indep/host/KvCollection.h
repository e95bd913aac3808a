#pragma once
// A host collection shared by its copies: the last one disposes it.
#include <atomic>
#include <cstdint>

#include "kvgp/KVGP.h"

class KvCollection {
public:
  KvCollection() = default;
  /// Takes ownership of h (null gives an empty collection object).
  explicit KvCollection(KVGP_CollectionH h);
  KvCollection(const KvCollection& other);
  KvCollection& operator=(const KvCollection& other);
  ~KvCollection();

  /// A new empty collection made by the host under the plug-in id.
  static KvCollection New();

  KVGP_CollectionH GetHandle() const { return mCell ? *mCell : nullptr; }
  bool IsNull() const { return GetHandle() == nullptr; }
  /// Takes a new handle with a fresh count of one and lets go of the old one.
  void Reset(KVGP_CollectionH h);
  /// Lets go of the collection (the last reference disposes it).
  void Release() noexcept;

  void PushBack(const KVGP_CollectionItem& item) const;
  int32_t GetNumItems() const;
  KVGP_CollectionItem GetItem(int32_t index) const;
  /// Reads entries into record from index 0 on and answers true at the first
  /// whose type is type; false when none is (or the collection is empty).
  bool FindItemOfType(KVGP_CollectionItem& record, int32_t type) const;

private:
  std::atomic<int32_t>* mCount = nullptr;
  KVGP_CollectionH* mCell = nullptr;
};
