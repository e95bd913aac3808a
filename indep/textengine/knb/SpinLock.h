#pragma once
// The test-and-set lock of the per-class method tables: full-barrier
// exchanges to take and release it; a waiter reads the word, pauses the
// processor between reads and, from the 33rd round of each wait on, also
// yields the thread.
#include <atomic>
#include <cstdint>

namespace KNB_T_MT {

/// The pause and yield that a waiting thread makes (replaceable for tests).
struct SpinHooks {
  void (*pause)();
  void (*yield)();
};
/// Installs hooks (null members restore the processor pause and the thread yield); answers the previous ones.
SpinHooks SetSpinHooks(SpinHooks hooks) noexcept;

/// The rounds that a waiter spins before its first yield.
inline constexpr int kBusyRoundsBeforeYield = 32;

/// Takes the lock word (0 free, 1 held).
void SpinLockAcquire(std::atomic<uint32_t>& word) noexcept;
/// Releases the lock word.
inline void SpinLockRelease(std::atomic<uint32_t>& word) noexcept { word.exchange(0, std::memory_order_seq_cst); }

/// Holds the lock word for a scope, also when the scope ends by an exception.
class SpinLockGuard {
public:
  explicit SpinLockGuard(std::atomic<uint32_t>& word) noexcept : word_(word) { SpinLockAcquire(word_); }
  SpinLockGuard(const SpinLockGuard&) = delete;
  SpinLockGuard& operator=(const SpinLockGuard&) = delete;
  ~SpinLockGuard() { SpinLockRelease(word_); }

private:
  std::atomic<uint32_t>& word_;
};

}  // namespace KNB_T_MT
