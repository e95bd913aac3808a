/*
 * Manages the storage of a growable array whose elements it handles as bytes when the bitwise flag
 * is set, and through the virtual copy, move and destroy methods otherwise. Insertions first call
 * OpenGap, which grows or shifts the storage and raises the count; the caller then fills the gap.
 * Storage is either owned, and freed here, or borrowed, and left alone when the array outgrows it.
 * Typed subclasses must call Release in their own destructor, while their virtual methods still
 * exist.
 */
#include "textengine/pnu/BaseArray.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "textengine/pnu/PNUAlloc.h"

namespace PNU {
namespace {

constexpr int32_t kMaxGrowthStep = 32767;

int16_t ClampGrowthStep(int32_t step) {
  return static_cast<int16_t>(std::clamp(step, 0, kMaxGrowthStep));
}

}  // namespace

size_t BlockSize(int32_t elementSize, int64_t n) {
  // Dividing instead of multiplying finds the overflow before it happens; a size of 0 is kept out
  // of the division.
  if (elementSize < 0 || n < 0 || (elementSize > 0 && uint64_t(n) > std::numeric_limits<size_t>::max() / uint64_t(elementSize)))
    throw std::length_error("array size overflow");
  return size_t(n) * size_t(elementSize);
}

BaseArray::BaseArray(int32_t elementSize, bool bitwise, int32_t capacity, int32_t growthStep, void* externalBuffer,
                     int32_t count)
    : growthStep_(ClampGrowthStep(growthStep)), bitwise_(bitwise ? 1 : 0) {
  TakeStorage(elementSize, externalBuffer, count, capacity);
}

BaseArray::BaseArray(const BaseArray& source)
    : growthStep_(source.growthStep_), bitwise_(source.bitwise_) {
  // The size is asked of the source, because the typed part of this object does not exist yet and
  // ElementSize is pure here.
  if (source.count_ > 0) TakeStorage(source.ElementSize(), nullptr, 0, source.count_);
}

BaseArray::~BaseArray() {
  // The typed arrays release their elements; what storage is left is freed here.
  if (owns_) PNUFree(data_);
}

void BaseArray::TakeStorage(int32_t elementSize, void* buffer, int32_t count, int32_t capacity) {
  if (capacity < 0 || count < 0 || count > capacity) throw std::invalid_argument("array count outside its capacity");
  data_ = nullptr;
  owns_ = 0;
  count_ = 0;
  capacity_ = 0;
  if (capacity > 0) {
    if (buffer) {
      data_ = buffer;
    } else {
      data_ = PNUAlloc(BlockSize(elementSize, capacity));
      owns_ = 1;
    }
  }
  capacity_ = capacity;
  // The count is taken as given: no element is constructed here, so a borrowed buffer must already
  // hold that many.
  count_ = count;
}

void BaseArray::Reset(int32_t elementSize, void* buffer, int32_t count, int32_t capacity, int32_t growthStep) {
  Release();
  if (owns_) PNUFree(data_);
  data_ = nullptr;
  owns_ = 0;
  capacity_ = 0;
  growthStep_ = ClampGrowthStep(growthStep);
  TakeStorage(elementSize, buffer, count, capacity);
}

void BaseArray::Release() noexcept {
  if (!bitwise_ && count_ >= 1) DestroyElements(0, count_);
  count_ = 0;
  // A borrowed buffer keeps its pointer and capacity, so the array can be filled again in place.
  if (owns_) {
    PNUFree(data_);
    data_ = nullptr;
    capacity_ = 0;
    owns_ = 0;
  } else if (!data_) {
    capacity_ = 0;
  }
}

BaseArray& BaseArray::operator=(const BaseArray& source) {
  if (this == &source) return *this;
  // Storage that is large enough is reused, borrowed or owned, and the growth step then stays as
  // it was.
  if (source.count_ <= capacity_) {
    if (!bitwise_ && count_ > 0) DestroyElements(0, count_);
    count_ = 0;
    if (source.count_ > 0) {
      if (bitwise_)
        std::memcpy(data_, source.data_, BlockSize(ElementSize(), source.count_));
      else
        CopyElements(data_, source.data_, source.count_);
    }
    count_ = source.count_;
    return *this;
  }
  // Filled before the old storage is released, so that a failed allocation or copy leaves the
  // array as it was.
  void* fresh = PNUAlloc(BlockSize(ElementSize(), source.count_));
  try {
    if (bitwise_)
      std::memcpy(fresh, source.data_, BlockSize(ElementSize(), source.count_));
    else
      CopyElements(fresh, source.data_, source.count_);
  } catch (...) {
    PNUFree(fresh);
    throw;
  }
  Release();
  if (owns_) PNUFree(data_);
  data_ = fresh;
  owns_ = 1;
  capacity_ = source.count_;
  count_ = source.count_;
  growthStep_ = source.growthStep_;
  return *this;
}

void BaseArray::OpenGap(int32_t position, int32_t n) {
  if (position < 0 || position > count_ || n < 0) throw std::out_of_range("array position outside the array");
  if (n == 0) return;
  const int32_t size = ElementSize();
  // Counts are compared in 64 bits, so that a large insertion cannot wrap past the capacity.
  const int64_t needed = int64_t(count_) + n;
  if (needed > std::numeric_limits<int32_t>::max()) throw std::length_error("array too large");
  if (needed > capacity_) {
    // At least doubles the count, so that repeated appends copy seldom. With a growth step of 8,
    // the first append to an empty array without storage gives room for 8, and the ninth gives
    // max(9, 16, 8) = 16.
    int64_t capacity = std::max({needed, 2 * int64_t(count_), int64_t(growthStep_)});
    capacity = std::min<int64_t>(capacity, std::numeric_limits<int32_t>::max());
    void* fresh = PNUAlloc(BlockSize(size, capacity));
    char* target = static_cast<char*>(fresh);
    try {
      if (bitwise_) {
        if (position > 0) std::memcpy(target, data_, BlockSize(size, position));
        if (count_ > position)
          std::memcpy(target + BlockSize(size, int64_t(position) + n), At(position), BlockSize(size, count_ - position));
      } else {
        CopyElements(target, data_, position);
        CopyElements(target + BlockSize(size, int64_t(position) + n), At(position), count_ - position);
      }
    } catch (...) {
      PNUFree(fresh);
      throw;
    }
    if (!bitwise_ && count_ > 0) DestroyElements(0, count_);
    if (owns_) PNUFree(data_);
    data_ = fresh;
    owns_ = 1;
    capacity_ = int32_t(capacity);
  } else if (position < count_) {
    if (bitwise_)
      std::memmove(At(position + n), At(position), BlockSize(size, count_ - position));
    else
      MoveElements(position, n, count_ - position);
  }
  count_ += n;
}

int32_t BaseArray::IndexInStorage(const void* element) const noexcept {
  if (!data_ || !element) return -1;
  // Compared as integers, since the order of pointers into unrelated blocks is unspecified. Only
  // the counted elements match, not the spare capacity, so an empty array answers -1.
  auto begin = reinterpret_cast<uintptr_t>(data_);
  auto p = reinterpret_cast<uintptr_t>(element);
  uintptr_t bytes = uintptr_t(count_) * uintptr_t(ElementSize());
  if (p < begin || p >= begin + bytes) return -1;
  return int32_t((p - begin) / uintptr_t(ElementSize()));
}

void BaseArray::InsertRange(int32_t position, const void* source, int32_t n) {
  if (n <= 0) {
    if (n < 0) throw std::out_of_range("negative element count");
    return;
  }
  // Looked up before OpenGap, which may free the block that source points into.
  const int32_t inside = IndexInStorage(source);
  if (inside < 0) {
    OpenGap(position, n);
    if (bitwise_)
      std::memcpy(At(position), source, BlockSize(ElementSize(), n));
    else
      CopyElements(At(position), source, n);
    return;
  }
  // The source is part of this array: the gap moves it, so it is copied
  // from where it lies afterwards, in the part before the gap and the part after.
  if ((reinterpret_cast<uintptr_t>(source) - reinterpret_cast<uintptr_t>(Storage())) % uintptr_t(ElementSize()) != 0)
    throw std::invalid_argument("source between elements");
  if (int64_t(inside) + n > count_) throw std::out_of_range("source beyond the array");
  OpenGap(position, n);
  // Example: B and C of A B C D (inside 1, n 2) go in at position 2. The gap gives A B _ _ C D and
  // before is 1, so B is copied from 1 to 2 and C from 4 to 3.
  const int32_t before = std::clamp(position - inside, 0, n);
  const auto copy = [this](int32_t to, int32_t from, int32_t count) {
    if (count <= 0) return;
    if (bitwise_)
      std::memcpy(At(to), At(from), BlockSize(ElementSize(), count));
    else
      CopyElements(At(to), At(from), count);
  };
  copy(position, inside, before);
  copy(position + before, inside + before + n, n - before);
}

void BaseArray::InsertCopies(int32_t position, const void* element, int32_t n) {
  if (n <= 0) {
    if (n < 0) throw std::out_of_range("negative element count");
    return;
  }
  const int32_t size = ElementSize();
  int32_t inside = IndexInStorage(element);
  // An element of the array itself is copied aside first, since growth moves the storage.
  char aside[16];
  void* heapAside = nullptr;
  const void* from = element;
  if (inside >= 0) {
    if (bitwise_ && size <= int32_t(sizeof aside)) {
      std::memcpy(aside, element, size_t(size));
      from = aside;
    } else if (bitwise_) {
      heapAside = PNUAlloc(size_t(size));
      std::memcpy(heapAside, element, size_t(size));
      from = heapAside;
    }
  }
  try {
    OpenGap(position, n);
    // An element that is not bitwise is not set aside but found again: at or after the position it
    // has moved by n. With position 2 and n 4, index 3 is now 7 and index 1 stays.
    if (inside >= 0 && !bitwise_) from = At(inside >= position ? inside + n : inside);
    for (int32_t i = 0; i < n; ++i) {
      if (bitwise_)
        std::memcpy(At(position + i), from, size_t(size));
      else
        CopyElements(At(position + i), from, 1);
    }
  } catch (...) {
    PNUFree(heapAside);
    throw;
  }
  PNUFree(heapAside);
}

void BaseArray::AppendElement(const void* element) {
  // Without growth nothing moves, so an element of this array can be copied straight from its
  // place.
  if (count_ < capacity_) {
    if (bitwise_)
      std::memcpy(At(count_), element, size_t(ElementSize()));
    else
      CopyElements(At(count_), element, 1);
    ++count_;
    return;
  }
  InsertCopies(count_, element, 1);
}

void BaseArray::RemoveRange(int32_t first, int32_t last) {
  last = std::min(last, count_);
  if (first < 0 || first >= last) return;
  const int32_t removed = last - first;
  const int32_t tail = count_ - last;
  if (bitwise_) {
    if (tail > 0) std::memmove(At(first), At(last), BlockSize(ElementSize(), tail));
  } else {
    MoveElements(last, -removed, tail);
    // Destroys the removed places that no moved element took over. With 6 elements, first 1 and
    // last 5, one element moves to place 1, and places 2, 3 and 4 are destroyed.
    if (tail < removed) DestroyElements(first + tail, removed - tail);
  }
  count_ -= removed;
}

void BaseArray::CopyElementsFrom(const BaseArray& source) {
  if (this == &source) return;
  if (!bitwise_ && count_ > 0) DestroyElements(0, count_);
  // Set to 0 before OpenGap, so that growth does not carry the old elements over.
  count_ = 0;
  if (source.count_ > capacity_) OpenGap(0, source.count_);  // grows the storage for the copy
  else count_ = source.count_;
  if (source.count_ > 0) {
    if (bitwise_)
      std::memcpy(data_, source.data_, BlockSize(ElementSize(), source.count_));
    else
      CopyElements(data_, source.data_, source.count_);
  }
}

void* BaseArray::operator new(size_t size) { return PNUAlloc(size); }
void BaseArray::operator delete(void* block) noexcept { PNUFree(block); }

}  // namespace PNU
