#pragma once
// A host collection shared by its copies: the last one disposes it.
#include <cstdint>

#include "host/SharedCell.h"
#include "kvgp/KVGP.h"

class KvCollection {
public:
  KvCollection() = default;
  /// Takes ownership of h (null gives an empty collection object).
  explicit KvCollection(KVGP_CollectionH h);

  /// A new empty collection made by the host under the plug-in id.
  static KvCollection New();

  KVGP_CollectionH GetHandle() const { return mShared.Get() ? *mShared.Get() : nullptr; }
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
  static void DisposeHandle(KVGP_CollectionH& h) noexcept;
  using Cell = SharedCell<KVGP_CollectionH, &KvCollection::DisposeHandle>;
  Cell mShared;
};
