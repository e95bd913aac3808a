/*
 * Pins the byte layout in which path vertices are stored: little-endian 32-bit words, floats kept
 * as their raw bits, and a vertex body of one kind word followed by six coordinates. The typed
 * suite runs the same body checks on both vertex types, so the two must keep the same field names
 * and order.
 */
#include "graphics/PathBlob.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/MaskPath.h"
#include "graphics/ShapePath.h"

namespace {

TEST(PathBlob, WordsAreLittleEndianAndFloatsKeepTheirBits) {
  std::uint8_t bytes[4] = {};
  PathBlob::WriteU32(bytes, 0x6E696332);
  EXPECT_EQ(bytes[0], '2');
  EXPECT_EQ(bytes[1], 'c');
  EXPECT_EQ(bytes[2], 'i');
  EXPECT_EQ(bytes[3], 'n');
  EXPECT_EQ(PathBlob::ReadU32(bytes), 0x6E696332u);

  PathBlob::WriteF32(bytes, 1.0f);
  EXPECT_EQ(PathBlob::ReadU32(bytes), 0x3F800000u);
  EXPECT_EQ(PathBlob::ReadF32(bytes), 1.0f);
  PathBlob::WriteF32(bytes, -0.0f);
  EXPECT_EQ(PathBlob::ReadU32(bytes), 0x80000000u);
  // 0x7FC00001 is a NaN with a payload. NaN compares unequal even to itself, so isnan is the check
  // here.
  PathBlob::WriteU32(bytes, 0x7FC00001);
  EXPECT_TRUE(std::isnan(PathBlob::ReadF32(bytes)));
}

template <typename Vertex>
class PathBlobVertexBody : public testing::Test {};
using VertexTypes = testing::Types<KLX::ShapeVertex, MaskVertex>;
TYPED_TEST_SUITE(PathBlobVertexBody, VertexTypes);

TYPED_TEST(PathBlobVertexBody, RoundTripsKindAndCoordinatesInFieldOrder) {
  TypeParam vertex;
  vertex.kind = 1;
  vertex.x = 1.5f;
  vertex.y = -2.0f;
  vertex.inX = 3.25f;
  vertex.inY = 4.0f;
  vertex.outX = -5.5f;
  vertex.outY = 6.0f;
  std::vector<std::uint8_t> bytes(PathBlob::kVertexBodySize + 1, 0xAB);
  PathBlob::WriteVertexBody(bytes.data(), vertex);
  EXPECT_EQ(bytes.back(), 0xAB) << "the body is 28 bytes and writes nothing past them";
  EXPECT_EQ(PathBlob::ReadU32(bytes.data()), 1u);
  const float expected[6] = {1.5f, -2.0f, 3.25f, 4.0f, -5.5f, 6.0f};
  // The kind fills bytes 0 to 3, so coordinate i starts at 4 + 4 * i; outY, with i = 5, takes
  // bytes 24 to 27.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(PathBlob::ReadF32(bytes.data() + 4 + 4 * i), expected[i]) << i;

  const TypeParam read = PathBlob::ReadVertexBody<TypeParam>(bytes.data());
  EXPECT_EQ(read.kind, 1u);
  EXPECT_EQ(read.x, 1.5f);
  EXPECT_EQ(read.y, -2.0f);
  EXPECT_EQ(read.inX, 3.25f);
  EXPECT_EQ(read.inY, 4.0f);
  EXPECT_EQ(read.outX, -5.5f);
  EXPECT_EQ(read.outY, 6.0f);
}

TEST(PathBlob, MaskVertexBodyLeavesTheFlagAtItsDefault) {
  std::uint8_t bytes[PathBlob::kVertexBodySize] = {};
  // The 28 bytes are used up by the kind and the coordinates, so the flag has no place in them.
  EXPECT_EQ(PathBlob::ReadVertexBody<MaskVertex>(bytes).flag, 0u);
}

}  // namespace
