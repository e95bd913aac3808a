#pragma once
// The text engine's element-size-generic growable array: storage and counts
// here, element size and element copy, move and destroy in the typed
// subclasses. Storage comes from PNUAlloc and may be a borrowed buffer.
#include <cstddef>
#include <cstdint>

namespace PNU {

class BaseArray {
public:
  /// An array of count elements in storage of capacity elements: a borrowed
  /// external buffer, or owned storage when the buffer is null (none for
  /// capacity 0). The growth step is clamped to 32767. A count outside
  /// 0..capacity or a negative capacity throws std::invalid_argument.
  BaseArray(int32_t elementSize, bool bitwise, int32_t capacity, int32_t growthStep, void* externalBuffer,
            int32_t count);
  /// Takes the source's bitwise flag and growth step and reserves owned room
  /// for its count; copies no elements (the typed arrays' copies do).
  BaseArray(const BaseArray& source);
  virtual ~BaseArray();

  /// Element size in bytes.
  virtual int32_t ElementSize() const = 0;
  /// Constructs n elements at the destination as copies of the source.
  virtual void CopyElements(void* destination, const void* source, int32_t n) = 0;
  /// Moves n elements from position by offset elements inside the storage (overlap-safe).
  virtual void MoveElements(int32_t position, int32_t offset, int32_t n) = 0;
  virtual void DestroyElements(int32_t position, int32_t n) = 0;

  /// Releases the present storage and takes new storage as the constructor does.
  void Reset(int32_t elementSize, void* buffer, int32_t count, int32_t capacity, int32_t growthStep);
  /// Copies the source's elements in (nothing for self-assignment).
  BaseArray& operator=(const BaseArray& source);
  /// Destroys the elements and frees owned storage (count and capacity 0);
  /// a borrowed buffer stays attached with count 0.
  void Release() noexcept;
  /// Inserts n elements of a source (which may lie in the array itself) at a position.
  void InsertRange(int32_t position, const void* source, int32_t n);
  /// Inserts n copies of one element (which may lie in the array itself) at a position.
  void InsertCopies(int32_t position, const void* element, int32_t n);
  /// Removes the elements from first up to last (last clamped to the count);
  /// nothing unless 0 <= first < last.
  void RemoveRange(int32_t first, int32_t last);
  /// Replaces the elements by copies of the source's, growing the storage when needed.
  void CopyElementsFrom(const BaseArray& source);

  int32_t Count() const noexcept { return count_; }
  int32_t Capacity() const noexcept { return capacity_; }
  int16_t GrowthStep() const noexcept { return growthStep_; }
  bool IsBitwise() const noexcept { return bitwise_ != 0; }
  bool OwnsStorage() const noexcept { return owns_ != 0; }
  void* Storage() const noexcept { return data_; }

  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;

protected:
  /// Opens a gap of n unconstructed places at a position, growing when needed.
  void OpenGap(int32_t position, int32_t n);
  /// Appends one element (which may lie in the array itself).
  void AppendElement(const void* element);
  char* At(int32_t index) const noexcept { return static_cast<char*>(data_) + size_t(index) * size_t(ElementSize()); }

private:
  void TakeStorage(int32_t elementSize, void* buffer, int32_t count, int32_t capacity);
  // Index of an element that lies in the array's own storage, or -1.
  int32_t IndexInStorage(const void* element) const noexcept;

  void* data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int16_t growthStep_ = 0;
  uint8_t bitwise_ = 0;
  uint8_t owns_ = 0;
};

/// The byte size of n elements; std::length_error when it does not fit.
size_t BlockSize(int32_t elementSize, int64_t n);

}  // namespace PNU
