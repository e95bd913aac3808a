#include "textengine/knb/ProcTable.h"

#include "textengine/knb/CKNBError.h"
#include "textengine/knb/KNBClient.h"

namespace KNB_T_MT {

int32_t ResolveInterfaceProcs(const NamePair* table, int32_t count, const char* interfaceName,
                              std::atomic<KNBProc>* out) {
  KNBLookupProc lookup = CurrentLookup();
  // A stopped client resolves nothing; its callers raise the missing-interface error.
  if (!lookup) return 0;
  for (int32_t i = count - 1; i >= 0; --i) {
    KNBProc address = lookup(interfaceName, table[i].method, table[i].proc);
    if (!address && IsStrict()) throw CKNBError("", "KNB");
    out[i].store(address, std::memory_order_relaxed);
    if (!address) return 0;
  }
  return 1;
}

bool GlobalInterface::IsCurrent() const noexcept {
  uint32_t count = 0;
  return ReadUnregisterCount(count) && stamp_.load(std::memory_order_acquire) == count;
}

bool GlobalInterface::TryLoad() {
  uint32_t count = 0;
  if (!ReadUnregisterCount(count)) return false;
  if (stamp_.load(std::memory_order_acquire) == count) return true;
  if (!ResolveInterfaceProcs(pairs_, count_, name_, procs_)) return false;
  // The stamp goes out after the addresses, so a reader that sees it current sees them.
  stamp_.store(count, std::memory_order_release);
  return true;
}

GlobalInterface* GlobalInterface::EnsureProcTable() {
  if (TryLoad()) return this;
  if (kind_ == TableKind::Core) ThrowMissingInterface();
  SetProc(0, nullptr);
  return nullptr;
}

}  // namespace KNB_T_MT
