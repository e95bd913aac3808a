#pragma once
// Procedure tables of global broker interfaces: one address per (method,
// procedure) name pair, resolved through the client's lookup callback and
// reloaded whenever the broker's unregister count has moved since the load.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "KNB/KNBProcs.h"

namespace KNB_T_MT {

/// One entry of a name table.
struct NamePair {
  const char* method;
  const char* proc;
};

/// Resolves a name table into out, from the last pair to the first. A
/// stopped client resolves nothing (0). A pair that the broker lacks ends the
/// resolution with 0, leaving the entries below it as they were; once the
/// client has loaded its core interfaces (the strict flag), it throws
/// CKNBError with an empty message and component "KNB" instead.
int32_t ResolveInterfaceProcs(const NamePair* table, int32_t count, const char* interfaceName,
                              std::atomic<KNBProc>* out);

/// What a table that cannot be loaded does.
enum class TableKind {
  Core,      ///< throws the missing-interface error
  Optional,  ///< sets its first procedure to null and answers null
};

/// The table and stamp of one global interface.
class GlobalInterface {
public:
  /// The stamp of a table that was never loaded: no count of the broker equals it.
  static constexpr uint64_t kNeverLoaded = ~uint64_t{0};

  constexpr GlobalInterface(const char* name, const NamePair* pairs, int32_t count, std::atomic<KNBProc>* procs,
                            TableKind kind)
      : name_(name), pairs_(pairs), count_(count), procs_(procs), kind_(kind) {}
  GlobalInterface(const GlobalInterface&) = delete;
  GlobalInterface& operator=(const GlobalInterface&) = delete;

  /// Makes the table current: core tables throw the missing-interface
  /// error when they cannot be loaded; optional ones answer null.
  GlobalInterface* EnsureProcTable();
  /// Makes the table current and answers whether it is; never throws the
  /// missing-interface error (a strict resolution may still throw).
  bool TryLoad();
  /// True when the stamp equals the broker's count now (false when stopped).
  bool IsCurrent() const noexcept;
  /// Marks the table as never loaded.
  void Invalidate() noexcept { stamp_.store(kNeverLoaded, std::memory_order_release); }

  /// The stored procedure of pair i, as it is.
  template <class F>
  F Proc(int32_t i) const noexcept {
    return reinterpret_cast<F>(procs_[i].load(std::memory_order_relaxed));
  }
  void SetProc(int32_t i, KNBProc address) noexcept { procs_[i].store(address, std::memory_order_relaxed); }

  const char* Name() const noexcept { return name_; }
  const NamePair* Pairs() const noexcept { return pairs_; }
  int32_t Count() const noexcept { return count_; }
  uint64_t Stamp() const noexcept { return stamp_.load(std::memory_order_acquire); }

private:
  const char* name_;
  const NamePair* pairs_;
  int32_t count_;
  std::atomic<KNBProc>* procs_;
  TableKind kind_;
  std::atomic<uint64_t> stamp_{kNeverLoaded};
};

/// Storage of a table with n procedures, zero at load.
template <size_t N>
struct ProcStorage {
  std::atomic<KNBProc> procs[N];
};

}  // namespace KNB_T_MT
