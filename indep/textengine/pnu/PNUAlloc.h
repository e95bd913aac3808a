#pragma once
// The text engine's replaceable allocator hook. Every block of the PNU
// arrays, and the arrays made with new, go through it.
#include <cstddef>

namespace PNU {

/// An allocator that the hook can hold.
class Allocator {
public:
  virtual ~Allocator() = default;
  /// A block of the given size, or null.
  virtual void* Allocate(size_t size) = 0;
  virtual void Free(void* block) = 0;
};

}  // namespace PNU

/// A block through the installed allocator, else the default heap; throws std::bad_alloc when there is none.
void* PNUAlloc(size_t size);
/// Frees a block (nothing for null) through the installed allocator, else the default heap.
void PNUFree(void* block) noexcept;
/// Installs an allocator (null restores the default heap); answers the previous one. Blocks must be
/// freed through the allocator that made them: install it before making arrays.
PNU::Allocator* PNUSetAllocator(PNU::Allocator* allocator) noexcept;
