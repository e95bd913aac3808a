/*
 * Checks how a mask path is read from and written to two binary forms, and how its vertices are
 * edited. The forms differ in their header, in whether vertices carry a flag and in how strictly
 * the length is checked. The blobs are built byte by byte here, so the reader is tested apart from
 * the writer. A reader that refuses a blob leaves the target path unchanged, and edits with an
 * index out of range do nothing.
 */
#include "graphics/MaskPath.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Writes the low byte first whatever the byte order of the machine.
void Put32(std::vector<std::uint8_t>& blob, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) blob.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}
void PutF(std::vector<std::uint8_t>& blob, float value) {
  // Copies the bits of the float; a cast would convert the value.
  std::uint32_t word;
  std::memcpy(&word, &value, 4);
  Put32(blob, word);
}

// A corner vertex whose tangent points lie apart from its anchor.
const MaskVertex kOddCorner{0, 0.25f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0};
// The flag 7 shows that a stored flag is kept as it is and not reduced to 0 or 1.
const MaskVertex kBezier{1, 0.5f, 0.5f, 0.4f, 0.5f, 0.6f, 0.5f, 7};

// The count is passed apart from the vertices so that a blob can claim more or fewer than it
// holds. The header takes 16 bytes and a vertex 32.
std::vector<std::uint8_t> Blob2cin(std::uint32_t closure, std::int32_t count, const std::vector<MaskVertex>& vertices) {
  std::vector<std::uint8_t> blob;
  Put32(blob, MaskPath::k2cinMagic);
  Put32(blob, 2);
  Put32(blob, closure);
  Put32(blob, static_cast<std::uint32_t>(count));
  for (const MaskVertex& v : vertices) {
    Put32(blob, v.kind);
    for (float f : {v.x, v.y, v.inX, v.inY, v.outX, v.outY}) PutF(blob, f);
    Put32(blob, v.flag);
  }
  return blob;
}

// This form has no version word and no flag: the header takes 12 bytes and a vertex 28.
std::vector<std::uint8_t> BlobKcin(std::uint32_t closure, std::int32_t count, const std::vector<MaskVertex>& vertices) {
  std::vector<std::uint8_t> blob;
  Put32(blob, MaskPath::kKcinMagic);
  Put32(blob, closure);
  Put32(blob, static_cast<std::uint32_t>(count));
  for (const MaskVertex& v : vertices) {
    Put32(blob, v.kind);
    for (float f : {v.x, v.y, v.inX, v.inY, v.outX, v.outY}) PutF(blob, f);
  }
  return blob;
}

template <typename T>
std::vector<T> Resized(std::vector<T> v, std::ptrdiff_t delta) {
  // A negative delta cuts the end off, a positive one adds zero bytes.
  v.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(v.size()) + delta));
  return v;
}

TEST(MaskPathBlob, RejectedBlobsLeaveThePathAsItWas) {
  // Lengths are chosen to reach particular checks. The negative "kcin" count is padded from 12 to
  // 16 bytes so that it is not refused for being short. The huge count times 32 does not fit in 32
  // bits. One extra byte is enough to refuse "kcin".
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> rejected = {
      {"FifteenBytes", Resized(Blob2cin(1, 0, {}), -1)},
      {"2cinOneByteShort", Resized(Blob2cin(1, 2, {kOddCorner, kBezier}), -1)},
      {"2cinCountBeyondBlob", Blob2cin(1, 3, {kOddCorner, kBezier})},
      {"2cinNegativeCount", Blob2cin(1, -1, {kOddCorner})},
      {"2cinHugeCount", Blob2cin(1, 0x7FFFFFFF, {kOddCorner})},
      {"kcinOneByteLonger", Resized(BlobKcin(1, 1, {kOddCorner}), 1)},
      {"kcinOneByteShorter", Resized(BlobKcin(1, 1, {kOddCorner}), -1)},
      {"kcinNegativeCount", Resized(BlobKcin(1, -1, {}), 4)},
      {"kcinEmpty", BlobKcin(1, 0, {})},
      {"OtherMagic", [] {
         auto blob = Blob2cin(1, 0, {});
         blob[0] = 'x';
         return blob;
       }()},
  };
  // Closure 5 appears in none of the blobs, so a header field copied before the refusal would
  // show.
  MaskPath before(5, {kBezier});
  for (const auto& [name, blob] : rejected) {
    MaskPath path = before;
    EXPECT_FALSE(MaskPath::FromBlob(blob.data(), blob.size(), path)) << name;
    EXPECT_EQ(path, before) << name;
  }
  MaskPath path = before;
  EXPECT_FALSE(MaskPath::FromBlob(nullptr, 0, path));
}

TEST(MaskPathBlob, EmptyBlobsOfEachForm) {
  MaskPath path(5, {kBezier});
  const auto empty2cin = Blob2cin(2, 0, {});
  ASSERT_EQ(empty2cin.size(), 16u);
  EXPECT_TRUE(MaskPath::FromBlob(empty2cin.data(), empty2cin.size(), path));
  EXPECT_EQ(path.GetVertexCount(), 0u);
  EXPECT_EQ(path.GetClosure(), 2u);
  // The 12-byte empty "kcin" blob is refused by the general reader, which wants
  // 16 bytes, but read by the "kcin" reader itself.
  const auto emptyKcin = BlobKcin(1, 0, {});
  EXPECT_FALSE(MaskPath::FromBlob(emptyKcin.data(), emptyKcin.size(), path));
  EXPECT_TRUE(MaskPath::FromKcinBlob(emptyKcin.data(), emptyKcin.size(), path));
  EXPECT_EQ(path.GetClosure(), 1u);
}

TEST(MaskPathBlob, CornersAndFlagsPerForm) {
  MaskPath path;
  const auto blob2cin = Blob2cin(1, 2, {kOddCorner, kBezier});
  ASSERT_TRUE(MaskPath::FromBlobVector(blob2cin, path));
  // Reading "2cin" moves a corner's tangent points onto its anchor: the stored 0.1 becomes 0.25.
  EXPECT_EQ(path.GetVertices()[0].inX, 0.25f);
  EXPECT_EQ(path.GetVertices()[0].outY, 0.5f);
  EXPECT_EQ(path.GetVertices()[0].flag, 0u);
  EXPECT_EQ(path.GetVertices()[1].flag, 7u);
  EXPECT_EQ(path.GetVertices()[1].inX, 0.4f);

  const auto blobKcin = BlobKcin(2, 2, {kOddCorner, kBezier});
  ASSERT_TRUE(MaskPath::FromBlob(blobKcin.data(), blobKcin.size(), path));
  EXPECT_EQ(path.GetClosure(), 2u);
  // Reading "kcin" keeps the corner's stored tangent, and flags are set to 1 because the form has
  // none.
  EXPECT_EQ(path.GetVertices()[0].inX, 0.1f);
  EXPECT_EQ(path.GetVertices()[0].flag, 1u);
  EXPECT_EQ(path.GetVertices()[1].flag, 1u);
}

TEST(MaskPathBlob, TrailingBytesOf2cinAreIgnored) {
  auto blob = Blob2cin(1, 1, {kBezier});
  blob.push_back(0xAB);
  MaskPath path;
  EXPECT_TRUE(MaskPath::FromBlob(blob.data(), blob.size(), path));
  EXPECT_EQ(path.GetVertexCount(), 1u);
}

TEST(MaskPathBlob, RoundTrips) {
  MaskPath path(2);
  path.AppendCornerVertex(0.1f, 0.2f);
  path.AppendBezierVertex(0.3f, 0.4f, 0.2f, 0.4f, 0.4f, 0.4f);
  // A cleared flag differs from the 1 a new vertex gets, so the round trip shows that it is really
  // stored.
  path.ClearFlag(1);
  std::vector<std::uint8_t> blob;
  MaskPath::ToBlob(path, blob);
  ASSERT_EQ(blob.size(), 16u + 32u * 2);
  EXPECT_EQ(std::memcmp(blob.data(), "2cin", 4), 0);
  // Byte 4 is the low byte of the version word that follows the magic.
  EXPECT_EQ(blob[4], 2u);
  MaskPath back;
  ASSERT_TRUE(MaskPath::FromBlobVector(blob, back));
  EXPECT_EQ(back, path);
}

TEST(MaskPath, ScaleToFrameAppendsScaledCopies) {
  MaskPath path;
  path.AppendBezierVertex(0.5f, 0.5f, 0.25f, 0.5f, 0.75f, 1.0f);
  // Starts with one element to show that the scaled copies are added behind what is already there.
  std::vector<MaskVertex> out(1);
  path.ScaleToFrame(1920, 1080, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].x, 960.0f);
  EXPECT_EQ(out[1].y, 540.0f);
  EXPECT_EQ(out[1].inX, 480.0f);
  EXPECT_EQ(out[1].outY, 1080.0f);
  EXPECT_EQ(out[1].kind, 1u);
  EXPECT_EQ(out[1].flag, 1u);
  EXPECT_EQ(path.GetVertices()[0].x, 0.5f);
}

TEST(MaskPath, InsertVertexAfter) {
  MaskPath path;
  path.InsertVertexAfter(-1, kBezier);  // the last index of an empty path
  EXPECT_EQ(path.GetVertexCount(), 1u);
  path.InsertVertexAfter(0, kOddCorner);
  EXPECT_EQ(path.GetVertices()[1].x, 0.25f);
  // Goes between the two vertices already there, at index 1.
  path.InsertVertexAfter(0, MaskVertex{1, 9, 9, 9, 9, 9, 9, 1});
  EXPECT_EQ(path.GetVertices()[1].x, 9.0f);
  // With 3 vertices the last valid index is 2, so this call and the next are ignored.
  path.InsertVertexAfter(3, kBezier);
  path.InsertVertexAfter(-2, kBezier);
  EXPECT_EQ(path.GetVertexCount(), 3u);
}

TEST(MaskPath, EditsIgnoreIndexesOutOfRange) {
  MaskPath path;
  path.AppendBezierVertex(0.5f, 0.5f, 0.4f, 0.5f, 0.6f, 0.5f);
  // The path has one vertex, so index 1 is just past the end for these edits. Reads with such an
  // index give false or 0.
  path.RemoveVertex(1);
  path.SetKind(1, 0);
  path.SetFlag(1);
  path.ClearFlag(1);
  path.TranslateVertex(1, 1, 1);
  path.SetPointNormalized(1, 0, 10, 10, 1, 1);
  EXPECT_FALSE(path.HasFlag(1));
  EXPECT_EQ(path.GetKind(1), 0u);
  EXPECT_EQ(path.GetPoint(1, 0).x, 0.0f);
  EXPECT_EQ(path.GetPoint(0, 3).x, 0.0f);
  EXPECT_EQ(path.GetVertexCount(), 1u);

  path.SetKind(0, 0);
  // Turning the vertex into a corner pulls its tangent from 0.4 to the anchor at 0.5.
  EXPECT_EQ(path.GetPoint(0, 1).x, 0.5f);
  // Given in pixels and stored as fractions: 10 / 100 = 0.1 and 10 / 50 = 0.2.
  path.SetPointNormalized(0, 2, 100, 50, 10, 10);
  EXPECT_EQ(path.GetPoint(0, 2).x, 0.1f);
  EXPECT_EQ(path.GetPoint(0, 2).y, 0.2f);
  EXPECT_EQ(path.GetPointScaled(100, 50, 0, 2).y, 10.0f);
  path.SetPointNormalized(0, 0, 0, 50, 10, 10);  // a zero-width frame changes nothing
  EXPECT_EQ(path.GetPoint(0, 0).x, 0.5f);

  path.AppendCornerVertex(0, 0);
  // Index 5 does not exist and is skipped, while vertex 1 still moves together with its tangents.
  path.TranslateSelected({1, 5}, 0.5f, 0.25f);
  EXPECT_EQ(path.GetPoint(1, 1).y, 0.25f);
  EXPECT_EQ(path.GetPoint(0, 0).y, 0.5f);
  path.TranslateNormalized(10, 10, 1, 1);
  // One pixel in a frame of 10 is 0.1, added to the 0.5 from the move before.
  EXPECT_EQ(path.GetPoint(1, 0).x, 0.6f);
  path.ResetFlags();
  // Besides setting the flags, ResetFlags leaves the closure at 0.
  EXPECT_EQ(path.GetClosure(), 0u);
  EXPECT_TRUE(path.HasFlag(0));
  path.RemoveVertex(0);
  EXPECT_EQ(path.GetVertexCount(), 1u);
}

TEST(MaskVertex, SetAndOffsetPoints) {
  MaskVertex v;
  // Point 0 is the anchor, 1 the incoming tangent and 2 the outgoing one; 3 and -1 below are
  // ignored.
  v.SetPoint(1, 2, 3);
  v.OffsetPoint(1, 1, 1);
  v.SetPoint(3, 9, 9);
  v.OffsetPoint(-1, 9, 9);
  EXPECT_EQ(v.inX, 3.0f);
  EXPECT_EQ(v.inY, 4.0f);
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.outX, 0.0f);
}

}  // namespace
