#pragma once
// The typed arrays of the text engine: 8-bit and UTF-16 text, and a UTF-16
// array with a small inline buffer.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "textengine/pnu/BaseArray.h"

namespace PNU {

/// Elements of a plain type, copied unit by unit; nothing to destroy.
template <class T>
class TypedArray : public BaseArray {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  static constexpr int32_t kDefaultGrowthStep = 8;

  TypedArray() : BaseArray(sizeof(T), true, 0, kDefaultGrowthStep, nullptr, 0) {}
  TypedArray(int32_t capacity, int32_t growthStep, T* externalBuffer = nullptr, int32_t count = 0)
      : BaseArray(sizeof(T), true, capacity, growthStep, externalBuffer, count) {}
  /// A full copy of the source's elements.
  TypedArray(const TypedArray& source) : BaseArray(source) { CopyElementsFrom(source); }
  TypedArray& operator=(const TypedArray& source) {
    BaseArray::operator=(source);
    return *this;
  }
  ~TypedArray() override { Release(); }

  int32_t ElementSize() const override { return sizeof(T); }
  void CopyElements(void* destination, const void* source, int32_t n) override {
    T* to = static_cast<T*>(destination);
    const T* from = static_cast<const T*>(source);
    for (int32_t i = 0; i < n; ++i) to[i] = from[i];
  }
  void MoveElements(int32_t position, int32_t offset, int32_t n) override {
    // Moving by 0 places leaves every element where it is.
    if (offset == 0 || n <= 0) return;
    T* data = Data();
    if (offset < 0) {
      for (int32_t i = 0; i < n; ++i) data[position + offset + i] = data[position + i];
    } else {
      for (int32_t i = n - 1; i >= 0; --i) data[position + offset + i] = data[position + i];
    }
  }
  void DestroyElements(int32_t, int32_t) override {}

  T* Data() const noexcept { return static_cast<T*>(Storage()); }
  T operator[](int32_t i) const noexcept { return Data()[i]; }
  void Append(T element) { AppendElement(&element); }
};

template <class T>
class Array;

/// 8-bit text.
template <>
class Array<char> : public TypedArray<char> {
public:
  using TypedArray<char>::TypedArray;
};

/// UTF-16 text.
template <>
class Array<unsigned short> : public TypedArray<unsigned short> {
public:
  using TypedArray<unsigned short>::TypedArray;
  Array() = default;
  /// Each byte, unsigned, becomes one unit (null: empty).
  explicit Array(const char* text) { Append8Bit(text); }
  /// Units up to the terminator (null: empty).
  explicit Array(const unsigned short* text) { AppendUnits(text); }
  explicit Array(const char16_t* text) { AppendUnits(reinterpret_cast<const unsigned short*>(text)); }
  /// Bytes up to the first zero byte or the array's count, widened.
  explicit Array(const Array<char>& bytes) { AppendBytes(bytes); }
  /// Code points up to the terminator: above 0xFFFF a surrogate pair, high unit first.
  explicit Array(const char32_t* text) { AppendCodePoints(text); }

  /// Appends each byte widened.
  void Append8Bit(const char* text);
  /// Appends, for each unit, its low byte and, for a unit above 255, its high byte; then one zero byte.
  void ToBytes(Array<char>& out) const;
  /// The count of the ToBytes result, its zero byte included.
  int32_t ByteLength() const;
  /// The ToBytes result cut to size − 1 bytes, then a zero byte; nothing for a size below 1.
  void ToCString(char* out, int32_t size) const;
  /// At most capacity − 1 units and a zero unit; answers the units written with the zero (0 for capacity < 1).
  int32_t CopyUnits(unsigned short* out, int32_t capacity) const;
  /// The difference of the first unequal units; −1 / 1 when one is a prefix of the other.
  int32_t Compare(const Array& other) const;
  /// The difference of the first unequal units among the first n; 0 up to the end of either.
  int32_t CompareN(const Array& other, int32_t n) const;

protected:
  void AppendUnits(const unsigned short* text);
  void AppendBytes(const Array<char>& bytes);
  void AppendCodePoints(const char32_t* text);
};

/// A UTF-16 array with an inline buffer of N units, moved to owned heap storage beyond it.
template <class T, int N>
class StaticArray;

template <int N>
class StaticArray<unsigned short, N> : public Array<unsigned short> {
public:
  static constexpr int32_t kGrowthStep = 8;
  StaticArray() : Array<unsigned short>(N, kGrowthStep, inline_, 0) {}
  explicit StaticArray(const char* text) : StaticArray() { Append8Bit(text); }
  explicit StaticArray(const unsigned short* text) : StaticArray() { AppendUnits(text); }
  explicit StaticArray(const char16_t* text) : StaticArray() {
    AppendUnits(reinterpret_cast<const unsigned short*>(text));
  }
  explicit StaticArray(const Array<char>& bytes) : StaticArray() { AppendBytes(bytes); }
  explicit StaticArray(const char32_t* text) : StaticArray() { AppendCodePoints(text); }
  StaticArray(const StaticArray& source) : StaticArray() { CopyElementsFrom(source); }
  StaticArray& operator=(const StaticArray& source) {
    BaseArray::operator=(source);
    return *this;
  }
  bool IsInline() const noexcept { return Storage() == inline_; }

private:
  unsigned short inline_[N];
};

}  // namespace PNU
