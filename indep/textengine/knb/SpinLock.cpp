/*
 * Waiters retry the exchange only after a plain read has shown the word free, so that contending
 * threads read the shared word rather than keep writing it. The pause and yield are called through
 * atomic pointers that start at the defaults and that SetSpinHooks never sets to null, so the wait
 * loop calls them unchecked.
 */
#include "textengine/knb/SpinLock.h"

#include <thread>

namespace KNB_T_MT {
namespace {

void ProcessorPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

void ThreadYield() { std::this_thread::yield(); }

std::atomic<void (*)()> g_pause{&ProcessorPause};
std::atomic<void (*)()> g_yield{&ThreadYield};

}  // namespace

SpinHooks SetSpinHooks(SpinHooks hooks) noexcept {
  SpinHooks previous{g_pause.load(), g_yield.load()};
  g_pause.store(hooks.pause ? hooks.pause : &ProcessorPause);
  g_yield.store(hooks.yield ? hooks.yield : &ThreadYield);
  return previous;
}

void SpinLockAcquire(std::atomic<uint32_t>& word) noexcept {
  while (word.exchange(1, std::memory_order_seq_cst) == 1) {
    for (int round = 1; word.load(std::memory_order_relaxed) != 0; ++round) {
      g_pause.load(std::memory_order_relaxed)();
      if (round > kBusyRoundsBeforeYield) g_yield.load(std::memory_order_relaxed)();
    }
  }
}

}  // namespace KNB_T_MT
