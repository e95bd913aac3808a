#pragma once
// The framework's allocator, used for small shared cells such as counts.
#include <cstddef>
#include <new>

namespace VRT {

class Allocator {
public:
  static void* Allocate(std::size_t size) { return ::operator new(size); }
  static void Free(void* p) noexcept { ::operator delete(p); }
  template <class T, class... Args>
  static T* New(Args&&... args) {
    return new (Allocate(sizeof(T))) T(static_cast<Args&&>(args)...);
  }
  template <class T>
  static void Delete(T* p) noexcept {
    if (!p) return;
    p->~T();
    Free(p);
  }
};

}  // namespace VRT
