#pragma once
// The little-endian words of the path blobs, and the 28-byte vertex body that
// shape-path and mask-path blobs share: u32 kind, then f32 x, y, in x, in y,
// out x, out y.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace PathBlob {

/// Bytes of the vertex body.
inline constexpr std::size_t kVertexBodySize = 28;

/// The u32 at `bytes`, least significant byte first.
inline std::uint32_t ReadU32(const std::uint8_t* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

/// The f32 whose bit pattern is the u32 at `bytes`.
inline float ReadF32(const std::uint8_t* bytes) {
  const std::uint32_t word = ReadU32(bytes);
  float value;
  std::memcpy(&value, &word, sizeof(value));
  return value;
}

/// Writes the u32 at `bytes`, least significant byte first.
inline void WriteU32(std::uint8_t* bytes, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

/// Writes the bit pattern of the f32 as a u32.
inline void WriteF32(std::uint8_t* bytes, float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, sizeof(word));
  WriteU32(bytes, word);
}

/// A vertex (default-constructed, then kind and the six coordinates read) from
/// the body at `bytes`. Vertex is any type with the members kind, x, y, inX,
/// inY, outX and outY.
template <typename Vertex>
Vertex ReadVertexBody(const std::uint8_t* bytes) {
  Vertex vertex;
  vertex.kind = ReadU32(bytes);
  vertex.x = ReadF32(bytes + 4);
  vertex.y = ReadF32(bytes + 8);
  vertex.inX = ReadF32(bytes + 12);
  vertex.inY = ReadF32(bytes + 16);
  vertex.outX = ReadF32(bytes + 20);
  vertex.outY = ReadF32(bytes + 24);
  return vertex;
}

/// Writes the vertex's kind and six coordinates as the body at `bytes`.
template <typename Vertex>
void WriteVertexBody(std::uint8_t* bytes, const Vertex& vertex) {
  WriteU32(bytes, vertex.kind);
  WriteF32(bytes + 4, vertex.x);
  WriteF32(bytes + 8, vertex.y);
  WriteF32(bytes + 12, vertex.inX);
  WriteF32(bytes + 16, vertex.inY);
  WriteF32(bytes + 20, vertex.outX);
  WriteF32(bytes + 24, vertex.outY);
}

}  // namespace PathBlob
