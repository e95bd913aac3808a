/*
 * Covers a vector path from storage to geometry: reading and writing its blob, editing vertices by
 * index, building primitives, and measuring, stretching, blending and splitting the result. A blob
 * is an 8-byte header, 28 bytes per vertex and, for version 2, a byte that tells whether the path
 * is closed. The closed flag matters well beyond storage, since it stops appending and adds a
 * segment from the last vertex back to the first. Bad blobs and bad indexes are answered with
 * empty or zero results, not with errors.
 */
#include "graphics/ShapePath.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

using KLX::ShapePath;
using KLX::ShapeVertex;

namespace {

// A blob built byte by byte: version, count, vertices, optional tail.
std::vector<std::uint8_t> Blob(std::uint32_t version, std::int32_t count, const std::vector<ShapeVertex>& vertices,
                               std::vector<std::uint8_t> tail = {}) {
  // The count goes in as given, whatever the number of vertices, so a case can declare -1 or
  // 0x7FFFFFFF. Copying a whole vertex at once relies on ShapeVertex being 28 bytes in field order
  // without padding.
  std::vector<std::uint8_t> blob(8 + 28 * vertices.size());
  std::memcpy(blob.data(), &version, 4);
  std::memcpy(blob.data() + 4, &count, 4);
  for (std::size_t i = 0; i < vertices.size(); ++i) std::memcpy(blob.data() + 8 + 28 * i, &vertices[i], 28);
  blob.insert(blob.end(), tail.begin(), tail.end());
  return blob;
}

std::vector<ShapeVertex> TwoVertices() {
  return {ShapeVertex{1, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}, ShapeVertex{0, -1.0f, -2.0f, -1.0f, -2.0f, -1.0f, -2.0f}};
}

// Compares bytes because == would fail on equal NaNs and would take -0.0 for 0.0.
bool SameBits(const ShapeVertex& a, const ShapeVertex& b) { return std::memcmp(&a, &b, sizeof(ShapeVertex)) == 0; }

// The last two fields are the expected result; a rejected blob yields an empty open path, hence 0
// and false.
struct BlobCase {
  const char* name;
  std::vector<std::uint8_t> blob;
  std::size_t vertices;
  bool closed;
};

TEST(ShapePathBlob, ReadsOrRejectsByItsSize) {
  // Two vertices end at byte 64, so version 2 needs 65 bytes for its closed byte: 64 are rejected,
  // any non-zero value there means closed, and bytes after it are ignored. Versions 1 and 7 have
  // no such byte and read as closed. A count of 3 needs 92 bytes and is refused with 64. The huge
  // count times 28 does not fit in 32 bits, so the size check must not wrap.
  const std::vector<BlobCase> cases = {
      {"SevenBytes", Blob(2, 0, {}, {}), 0, false},
      {"NegativeCount", Blob(2, -1, {}, {1, 1, 1, 1}), 0, false},
      {"Version2ClosedByteMissing", Blob(2, 2, TwoVertices()), 0, false},
      {"Version2Closed", Blob(2, 2, TwoVertices(), {1}), 2, true},
      {"Version2ClosedByteNonZero", Blob(2, 2, TwoVertices(), {7}), 2, true},
      {"Version2Open", Blob(2, 2, TwoVertices(), {0, 9, 9}), 2, false},
      {"Version1", Blob(1, 2, TwoVertices()), 2, true},
      {"Version7", Blob(7, 2, TwoVertices()), 2, true},
      {"Version1Short", Blob(1, 3, TwoVertices()), 0, false},
      {"EmptyVersion2", Blob(2, 0, {}, {1}), 0, true},
      {"HugeCount", Blob(2, 0x7FFFFFFF, TwoVertices(), {1}), 0, false},
  };
  for (const BlobCase& c : cases) {
    // Blob() writes at least the 8 header bytes, so the short case is made by passing a smaller
    // size.
    const std::size_t size = std::string(c.name) == "SevenBytes" ? 7 : c.blob.size();
    const auto path = ShapePath::FromBlob(c.blob.data(), size);
    // A rejected blob still gives a path object, so callers get no null pointer to handle.
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(path->GetVertices().size(), c.vertices) << c.name;
    EXPECT_EQ(path->IsClosed(), c.closed) << c.name;
  }
  EXPECT_TRUE(ShapePath::FromBlob(nullptr, 0)->GetVertices().empty());
}

TEST(ShapePathBlob, RoundTripsBitForBit) {
  ShapePath path;
  std::vector<ShapeVertex> vertices = TwoVertices();
  // NaN payloads, a signalling NaN, infinities and a negative zero must survive.
  const std::uint32_t patterns[] = {0x7FC00001u, 0x7F800001u, 0xFF800000u, 0x80000000u, 0xFFFFFFFFu, 0x00000001u};
  ShapeVertex odd;
  odd.kind = 0xDEADBEEF;
  // The patterns are copied as bytes because passing a signalling NaN through float arithmetic
  // could turn it into a quiet one.
  std::memcpy(&odd.x, &patterns[0], 4);
  std::memcpy(&odd.y, &patterns[1], 4);
  std::memcpy(&odd.inX, &patterns[2], 4);
  std::memcpy(&odd.inY, &patterns[3], 4);
  std::memcpy(&odd.outX, &patterns[4], 4);
  std::memcpy(&odd.outY, &patterns[5], 4);
  vertices.push_back(odd);
  for (const ShapeVertex& v : vertices) path.InsertVertex(v, -1);
  path.SetClosed(true);
  std::vector<std::uint8_t> blob;
  ShapePath::ToBlob(path, blob);
  // The 9 is the 8-byte header plus the closed byte; three vertices make 93 bytes.
  ASSERT_EQ(blob.size(), 28 * vertices.size() + 9);
  const auto back = ShapePath::FromBlob(blob.data(), blob.size());
  ASSERT_EQ(back->GetVertices().size(), vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) EXPECT_TRUE(SameBits(back->GetVertices()[i], vertices[i])) << i;
  EXPECT_TRUE(back->IsClosed());
  std::vector<std::uint8_t> again;
  ShapePath::ToBlob(*back, again);
  EXPECT_EQ(again, blob);
}

TEST(ShapePathEdits, AppendStopsOnAClosedPathInsertDoesNot) {
  ShapePath path;
  path.AddCornerVertex(1.0f, 2.0f);
  path.SetClosed(true);
  path.AddBezierVertex(0, 0, 0, 0, 0, 0);
  path.AddCornerVertex(3, 4);
  EXPECT_EQ(path.GetVertices().size(), 1u);
  // Index -1 inserts at the end, closed or not. The two Add calls above were dropped because the
  // path was already closed.
  path.InsertVertex(ShapeVertex{1, 9, 9, 9, 9, 9, 9}, -1);
  EXPECT_EQ(path.GetVertices().size(), 2u);
  EXPECT_EQ(path.GetVertex(-1).x, 9.0f);
  path.InsertVertex(ShapeVertex{0, 5, 5, 5, 5, 5, 5}, 0);
  EXPECT_EQ(path.GetVertex(0).x, 5.0f);
  // The result tells whether the flag changed: the path is already closed here, so true changes
  // nothing.
  EXPECT_FALSE(path.SetClosed(true));
  EXPECT_TRUE(path.SetClosed(false));
}

TEST(ShapePathEdits, IndexesOutOfRangeChangeNothing) {
  ShapePath path;
  EXPECT_EQ(path.GetVertex(-1).kind, 0u);
  EXPECT_EQ(path.RemoveVertex(-1).x, 0.0f);
  path.AddCornerVertex(1, 1);
  path.AddCornerVertex(2, 2);
  // With two vertices the valid indexes are -1, for the last one, to 1. Outside that range a read
  // or removal returns a zero vertex and a write is dropped; on the empty path above even -1 is
  // out of range.
  for (int index : {2, -2, 100}) {
    EXPECT_EQ(path.GetVertex(index).x, 0.0f);
    path.SetVertex(1, 7, 7, 7, 7, 7, 7, index);
    EXPECT_EQ(path.RemoveVertex(index).x, 0.0f);
  }
  EXPECT_EQ(path.GetVertices().size(), 2u);
  // Removal hands back the vertex it took out. One vertex is left, so -1 in the next call means
  // index 0.
  EXPECT_EQ(path.RemoveVertex(-1).x, 2.0f);
  path.SetVertex(1, 4, 5, 6, 7, 8, 9, -1);
  EXPECT_EQ(path.GetVertex(0).kind, 1u);
  EXPECT_EQ(path.GetVertex(0).outY, 9.0f);
}

TEST(ShapePathPrimitives, Ellipse) {
  const auto path = ShapePath::MakePrimitive(1, 200.0f, 100.0f);
  const auto& v = path->Vertices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_TRUE(path->IsClosed());
  // The factor places the tangents of a cubic Bezier quarter arc: a radius of 100 gives about
  // 55.23. The product is formed in double and then rounded to float, which matters because the
  // fields are compared exactly.
  const float kx = static_cast<float>(100.0f * 0.5522847498308);
  const float ky = static_cast<float>(50.0f * 0.5522847498308);
  // Every vertex, every field: {x, y, in x, in y, out x, out y}, all bezier.
  const float cx = 100.0f, cy = 50.0f, w = 200.0f, h = 100.0f;
  const float table[4][6] = {{cx, 0, cx - kx, 0, cx + kx, 0},
                             {w, cy, w, cy - ky, w, cy + ky},
                             {cx, h, cx + kx, h, cx - kx, h},
                             {0, cy, 0, cy + ky, 0, cy - ky}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].kind, 1u);
    EXPECT_EQ(v[i].x, table[i][0]);
    EXPECT_EQ(v[i].y, table[i][1]);
    EXPECT_EQ(v[i].inX, table[i][2]);
    EXPECT_EQ(v[i].inY, table[i][3]);
    EXPECT_EQ(v[i].outX, table[i][4]);
    EXPECT_EQ(v[i].outY, table[i][5]);
  }
}

TEST(ShapePathPrimitives, PointAndRectangle) {
  const auto point = ShapePath::MakePrimitive(2, 3.0f, 4.0f);
  ASSERT_EQ(point->Vertices().size(), 1u);
  EXPECT_FALSE(point->IsClosed());
  EXPECT_EQ(point->Vertices()[0].outY, 4.0f);
  // Kind 1 is the ellipse and 2 the single open point; 0 and unknown kinds give a closed rectangle
  // whose vertex 2 is the corner at (width, height).
  for (std::uint32_t kind : {0u, 3u, 99u}) {
    const auto rectangle = ShapePath::MakePrimitive(kind, 3.0f, 4.0f);
    ASSERT_EQ(rectangle->Vertices().size(), 4u);
    EXPECT_TRUE(rectangle->IsClosed());
    EXPECT_EQ(rectangle->Vertices()[2].x, 3.0f);
    EXPECT_EQ(rectangle->Vertices()[2].y, 4.0f);
  }
  const auto single = ShapePath::MakeSingleVertex(1, 2, 3, 4, false);
  EXPECT_EQ(single->Vertices()[0].kind, 1u);
  EXPECT_EQ(single->Vertices()[0].inY, 2.0f);
  EXPECT_EQ(ShapePath::MakeSingleVertex(1, 2, 3, 4, true)->Vertices()[0].inY, 0.0f);
}

TEST(ShapePathGeometry, BoundsCountTangentsOfBezierVerticesOnly) {
  ShapePath path;
  EXPECT_EQ(path.Bounds().maxX, 0.0f);
  path.AddCornerVertex(1, 1);
  path.Vertices()[0].inX = -50.0f;  // a corner's tangent does not count
  // The tangent points (0, 3) and (4, 2) push the box out to min x 0, max y 3 and max x 4,
  // although the vertex itself is at (2, 2).
  path.AddBezierVertex(2, 2, 0, 3, 4, 2);
  const KLX::ShapeBounds bounds = path.Bounds();
  EXPECT_EQ(bounds.minX, 0.0f);
  EXPECT_EQ(bounds.minY, 1.0f);
  EXPECT_EQ(bounds.maxX, 4.0f);
  EXPECT_EQ(bounds.maxY, 3.0f);
}

TEST(ShapePathGeometry, MoveEdge) {
  auto path = ShapePath::MakePrimitive(0, 10.0f, 10.0f);
  // Edge 1 is the max-x side: adding 5 moves it from 10 to 15 while the opposite side stays at 0.
  EXPECT_TRUE(path->MoveEdge(5.0f, 1));
  EXPECT_EQ(path->Bounds().maxX, 15.0f);
  EXPECT_EQ(path->Bounds().minX, 0.0f);
  EXPECT_TRUE(path->MoveEdge(2.0f, 2));
  EXPECT_EQ(path->Bounds().minY, 2.0f);
  // The earlier move left min y at 2, and 10 - 8 is 2 as well, so the height would become zero and
  // the move is refused.
  EXPECT_FALSE(path->MoveEdge(-8.0f, 3));  // the max-y edge meets the min-y edge
  auto other = ShapePath::MakePrimitive(0, 10.0f, 10.0f);
  // Edge 4 names no side, yet the call reports success and leaves max x alone.
  EXPECT_TRUE(other->MoveEdge(1.0f, 4));
  EXPECT_EQ(other->Bounds().maxX, 10.0f);
  // A path without width keeps its coordinates instead of turning them into NaN.
  auto flat = ShapePath::MakePrimitive(0, 0.0f, 10.0f);
  EXPECT_FALSE(flat->MoveEdge(3.0f, 0));
  EXPECT_EQ(flat->Vertices()[1].x, 0.0f);
}

TEST(ShapePathGeometry, InterpolateBlendsOrSharesTheFirstPath) {
  auto a = ShapePath::MakePrimitive(0, 10.0f, 10.0f);
  auto b = ShapePath::MakePrimitive(1, 20.0f, 20.0f);
  boost::shared_ptr<ShapePath> out;
  // Vertices are blended in pairs: x runs from 0 in the rectangle to 10 in the ellipse, so halfway
  // is 5. A corner paired with a bezier vertex comes out as bezier.
  ShapePath::Interpolate(a, b, 0.5f, out);
  ASSERT_TRUE(out);
  EXPECT_NE(out, a);
  EXPECT_EQ(out->Vertices()[0].kind, 1u);
  EXPECT_EQ(out->Vertices()[0].x, 5.0f);
  EXPECT_TRUE(out->IsClosed());
  auto three = ShapePath::MakePrimitive(0, 1, 1);
  three->RemoveVertex(-1);
  // Three vertices cannot be paired with four, so out receives the first pointer itself, not a
  // copy; later edits through out would reach that path too.
  ShapePath::Interpolate(three, a, 0.5f, out);
  EXPECT_EQ(out, three);
  // Blending into one of the inputs reads every input before writing.
  ShapePath::Interpolate(a, b, 1.0f, a);
  EXPECT_EQ(a->Vertices()[2].x, b->Vertices()[2].x);
}

TEST(ShapePathGeometry, NearestSegment) {
  ShapePath one;
  one.AddCornerVertex(0, 0);
  // One vertex makes no segment. The pair form reports index -1, whereas the form with out
  // parameters returns false and leaves both of them untouched.
  EXPECT_EQ(one.NearestSegment(one.Vertices(), 1, 1), (std::pair<int, float>{-1, 0.0f}));
  int index = 42;
  float t = 0.25f;
  EXPECT_FALSE(one.NearestSegment(one.Vertices(), 1, 1, index, t));
  EXPECT_EQ(index, 42);
  EXPECT_EQ(t, 0.25f);

  auto square = ShapePath::MakePrimitive(0, 10.0f, 10.0f);
  // (-1, 5) is nearest to the closing segment from (0, 10) to (0, 0).
  auto [i, ti] = square->NearestSegment(square->Vertices(), -1.0f, 5.0f);
  // Segment i starts at vertex i, so the closing one is number 3; y = 5 lies halfway from 10 to 0.
  EXPECT_EQ(i, 3);
  EXPECT_NEAR(ti, 0.5f, 1e-4f);
  // Opening the path removes the closing segment, so index 3 can no longer be the answer.
  square->SetClosed(false);
  EXPECT_NE(square->NearestSegment(square->Vertices(), -1.0f, 5.0f).first, 3);
  // Farther than 1e5 from everything: no segment.
  EXPECT_EQ(square->NearestSegment(square->Vertices(), 1e6f, 0.0f).first, -1);
}

TEST(ShapePathGeometry, SplitSegment) {
  auto square = ShapePath::MakePrimitive(0, 10.0f, 10.0f);
  std::vector<ShapeVertex> v = square->GetVertices();
  // The midpoint of (0, 0) to (10, 0) goes in at index 1. Between two corners it is a corner too,
  // with its tangents on the point.
  ShapePath::SplitSegment(v, 0, 0.5f);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[1].kind, 0u);
  EXPECT_EQ(v[1].x, 5.0f);
  EXPECT_EQ(v[1].inX, 5.0f);
  // The first split raised the count to five, so the closing segment now has index 4.
  ShapePath::SplitSegment(v, 4, 0.5f);  // the closing segment: appended
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[5].y, 5.0f);
  ShapePath::SplitSegment(v, 6, 0.5f);
  ShapePath::SplitSegment(v, -1, 0.5f);
  EXPECT_EQ(v.size(), 6u);

  auto ellipse = ShapePath::MakePrimitive(1, 2.0f, 2.0f);
  std::vector<ShapeVertex> e = ellipse->GetVertices();
  ShapePath::SplitSegment(e, 0, 0.5f);
  EXPECT_EQ(e[1].kind, 1u);
  // A 2 by 2 ellipse is a unit circle around (1, 1), so the middle of its first quarter arc is at
  // x = 1 + sqrt(0.5), about 1.707.
  EXPECT_NEAR(e[1].x, 1.0f + static_cast<float>(std::sqrt(0.5)), 1e-3f);
  EXPECT_EQ(e[0].kind, 1u);
  double xs[4], ys[4];
  // The arrays start uninitialised, so the 0 read back must have been written by GetSegment for
  // the index out of range.
  ShapePath::GetSegment(e, 99, xs, ys);
  EXPECT_EQ(xs[3], 0.0);
}

}  // namespace
