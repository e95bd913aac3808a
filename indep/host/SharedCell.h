#pragma once
// What a host wrapper shared by its copies holds: one cell and its atomic
// count, made by the framework's allocator. The last copy to let go hands the
// cell to Dispose (which gives the host's object back and must not throw) and
// frees it.
#include <atomic>
#include <cstdint>
#include <utility>

#include "VRT/Allocator.h"

template <typename T, void (*Dispose)(T&) noexcept>
class SharedCell {
public:
  /// Empty: no cell, nothing to dispose.
  SharedCell() = default;
  /// A new cell holding value, with a count of one.
  explicit SharedCell(T value) : mCount(VRT::Allocator::New<std::atomic<int32_t>>(1)), mCell(new T(std::move(value))) {}
  SharedCell(const SharedCell& other) noexcept : mCount(other.mCount), mCell(other.mCell) {
    if (mCount) mCount->fetch_add(1);
  }
  SharedCell& operator=(const SharedCell& other) noexcept {
    // The source's reference first, so assigning a cell to itself keeps it.
    if (other.mCount) other.mCount->fetch_add(1);
    std::atomic<int32_t>* count = other.mCount;
    T* cell = other.mCell;
    Release();
    mCount = count;
    mCell = cell;
    return *this;
  }
  ~SharedCell() { Release(); }

  /// The shared cell; null when empty.
  T* Get() const { return mCell; }

  /// Lets go of the cell (the last reference disposes it) and leaves this empty.
  void Release() noexcept {
    if (mCount && mCount->fetch_sub(1) == 1) {
      Dispose(*mCell);
      delete mCell;
      VRT::Allocator::Delete(mCount);
    }
    mCount = nullptr;
    mCell = nullptr;
  }

private:
  std::atomic<int32_t>* mCount = nullptr;
  T* mCell = nullptr;
};
