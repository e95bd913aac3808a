#pragma once
// A shared, immutable block of bytes: the value of binary parameters
// (arbitrary data, shape and text blobs). Copies share the block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace TVM {

class BinaryData {
public:
  /// An empty block (size 0, no data).
  BinaryData() = default;
  /// Copies the bytes into a new shared block.
  BinaryData(const void* bytes, std::size_t size);
  /// Takes the bytes of the vector.
  explicit BinaryData(std::vector<uint8_t> bytes);

  /// The first byte, or null when the block is empty.
  const uint8_t* GetData() const { return mBytes && !mBytes->empty() ? mBytes->data() : nullptr; }
  /// The number of bytes.
  std::size_t GetSize() const { return mBytes ? mBytes->size() : 0; }
  bool IsEmpty() const { return GetSize() == 0; }
  /// The bytes as a vector (a copy).
  std::vector<uint8_t> ToVector() const { return mBytes ? *mBytes : std::vector<uint8_t>(); }

  /// Byte-wise equality (two empty blocks are equal).
  friend bool operator==(const BinaryData& a, const BinaryData& b);
  friend bool operator!=(const BinaryData& a, const BinaryData& b) { return !(a == b); }

private:
  std::shared_ptr<const std::vector<uint8_t>> mBytes;
};

}  // namespace TVM
