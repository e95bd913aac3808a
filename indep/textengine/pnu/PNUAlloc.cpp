/*
 * One atomic pointer chooses between an installed allocator and the C heap. It is read at each
 * call, and a block keeps no note of which of the two made it.
 */
#include "textengine/pnu/PNUAlloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<PNU::Allocator*> g_allocator{nullptr};
}

void* PNUAlloc(size_t size) {
  PNU::Allocator* allocator = g_allocator.load(std::memory_order_acquire);
  // malloc(0) may answer null, which would pass for exhausted memory, hence at least 1.
  void* block = allocator ? allocator->Allocate(size) : std::malloc(size ? size : 1);
  // An installed allocator that answers null is exhausted memory as well.
  if (!block) throw std::bad_alloc();
  return block;
}

void PNUFree(void* block) noexcept {
  if (!block) return;
  PNU::Allocator* allocator = g_allocator.load(std::memory_order_acquire);
  if (allocator)
    allocator->Free(block);
  else
    std::free(block);
}

PNU::Allocator* PNUSetAllocator(PNU::Allocator* allocator) noexcept {
  return g_allocator.exchange(allocator, std::memory_order_acq_rel);
}
