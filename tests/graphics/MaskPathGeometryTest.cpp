/*
 * Checks the geometry of mask outlines: bounds, ellipses, matrices, blending, splitting, normals
 * and the handles drawn along an edge. Coordinates are mostly fractions of a frame, and the scaled
 * or normalized variants convert with a frame width and height. Vertex i begins segment i, and the
 * segment after the last vertex leads back to the first if the outline is closed. Empty paths,
 * frames of zero size and indexes out of range have fixed results that callers can rely on.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "graphics/MaskGeometry.h"
#include "graphics/MaskPath.h"

using namespace MaskGeometry;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Corners (0, 0), (side, 0), (side, side), (0, side), in that order.
MaskPath CornerSquare(std::uint32_t closure, float side) {
  MaskPath square(closure);
  square.AppendCornerVertex(0, 0);
  square.AppendCornerVertex(side, 0);
  square.AppendCornerVertex(side, side);
  square.AppendCornerVertex(0, side);
  return square;
}

TEST(MaskPathBounds, EmptyAndSingleVertex) {
  MaskPath path;
  // An empty path gives an inside-out box, with infinite x and y and a size of minus infinity.
  // Center and MoveToOrigin must not pass that on, so they answer 0.
  const MaskBounds empty = path.BoundsNormalized();
  EXPECT_EQ(empty.x, kInf);
  EXPECT_EQ(empty.y, kInf);
  EXPECT_EQ(empty.width, -kInf);
  EXPECT_EQ(empty.height, -kInf);
  EXPECT_EQ(path.Center().x, 0.0f);
  EXPECT_EQ(path.MoveToOrigin().x, 0.0f);
  path.AppendCornerVertex(0.25f, 0.5f);
  const MaskBounds one = path.BoundsNormalized();
  EXPECT_EQ(one.x, 0.25f);
  EXPECT_EQ(one.y, 0.5f);
  EXPECT_EQ(one.width, 0.0f);
  EXPECT_EQ(one.height, 0.0f);
  const MaskBounds scaled = path.BoundsScaled(100, 10);
  EXPECT_EQ(scaled.x, 25.0f);
  EXPECT_EQ(scaled.y, 5.0f);
}

TEST(MaskPathBounds, CentreAndOrigin) {
  // The arguments are left, top, right and bottom: the centre is (0.2 + 0.6) / 2 = 0.4 and (0.4 +
  // 0.8) / 2 = 0.6.
  MaskPath path = MaskPath::MakeEllipse(0.2f, 0.4f, 0.6f, 0.8f);
  EXPECT_FLOAT_EQ(path.Center().x, 0.4f);
  EXPECT_FLOAT_EQ(path.Center().y, 0.6f);
  EXPECT_FLOAT_EQ(path.CenterScaled(10, 10).x, 4.0f);
  // This vertex becomes the new left limit at 0.1, while the top limit stays with the ellipse at
  // 0.4.
  path.AppendCornerVertex(0.1f, 0.9f);
  path.GetVertices().back().inX = 0.0f;  // a corner's tangent moves with it but does not count
  const MaskPoint offset = path.MoveToOrigin();
  EXPECT_FLOAT_EQ(offset.x, -0.1f);
  EXPECT_FLOAT_EQ(offset.y, -0.4f);
  EXPECT_FLOAT_EQ(path.GetVertices().back().inX, -0.1f);
  EXPECT_FLOAT_EQ(path.BoundsNormalized().x, 0.0f);
}

TEST(MaskPathEllipse, Vertices) {
  const MaskPath path = MaskPath::MakeEllipse(0, 0, 1, 1);
  ASSERT_EQ(path.GetVertexCount(), 4u);
  EXPECT_EQ(path.GetClosure(), 1u);
  const MaskVertex& first = path.GetVertices()[0];
  EXPECT_EQ(first.x, 0.5f);
  EXPECT_EQ(first.y, 0.0f);
  // The product is formed in double and narrowed before the subtraction. The comparison is exact,
  // so another order of rounding could fail it.
  EXPECT_EQ(first.inX, 0.5f - static_cast<float>(0.5f * 0.5522847498308));
  EXPECT_EQ(first.kind, 1u);
  EXPECT_EQ(first.flag, 1u);
  EXPECT_EQ(path.GetVertices()[3].x, 0.0f);
  const MaskPath normalized = MaskPath::MakeEllipseNormalized(200, 100, 0, 0, 200, 100);
  // An ellipse that fills the 200 by 100 frame must equal the unit ellipse exactly, since
  // positions are divided by the frame size.
  EXPECT_EQ(normalized, path);
  // A frame without width cannot be divided by, so the path comes back with no vertices.
  EXPECT_EQ(MaskPath::MakeEllipseNormalized(0, 100, 0, 0, 200, 100).GetVertexCount(), 0u);
}

TEST(MaskMatrix, NeutralOperationsKeepTheMatrixBitForBit) {
  Matrix m{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
  const Matrix before = m;
  RotateAboutMatrix(m, 3, 4, 0.0);
  ScaleAboutMatrix(m, 1.0, 1.0, 3, 4);
  // Bits are compared, so moving to the centre and back, which can round the last digit, would not
  // pass as neutral.
  EXPECT_EQ(std::memcmp(m.data(), before.data(), sizeof(m)), 0);
}

TEST(MaskMatrix, MultiplyIntoItself) {
  Matrix m{1, 2, 0, 3, 4, 0, 5, 6, 1};
  // The output is also both inputs, so no entry may be overwritten while it is still needed. With
  // 7 stored too early, the second entry would become 7 * 2 + 2 * 4 = 22 instead of 10.
  MultiplyMatrix(m, m);
  const Matrix expected{7, 10, 0, 15, 22, 0, 28, 40, 1};
  EXPECT_EQ(m, expected);
}

TEST(MaskPathTransform, RotationAndScale) {
  MaskPath path;
  path.AppendCornerVertex(1, 0);
  path.Rotate(0, 0, 90.0);
  EXPECT_NEAR(path.GetPoint(0, 0).x, 0.0f, 1e-6f);
  EXPECT_NEAR(path.GetPoint(0, 0).y, 1.0f, 1e-6f);
  EXPECT_NEAR(path.GetPoint(0, 2).y, 1.0f, 1e-6f);

  MaskPath frame;
  frame.AppendCornerVertex(0.75f, 0.5f);
  // The turn is made in pixels because the frame is not square. Turning the fractions directly
  // would give y = 0.75 instead of 1.
  frame.RotateNormalized(200, 100, 0.5f, 0.5f, 90.0);  // (150, 50) about (100, 50) -> (100, 100)
  EXPECT_NEAR(frame.GetPoint(0, 0).x, 0.5f, 1e-6f);
  EXPECT_NEAR(frame.GetPoint(0, 0).y, 1.0f, 1e-6f);
  // x lies on the centre and stays; y becomes 0.5 + 0.5 * 0.5 = 0.75.
  frame.ScaleNormalized(200, 100, 0.5f, 0.5f, 2.0, 0.5);
  EXPECT_NEAR(frame.GetPoint(0, 0).x, 0.5f, 1e-6f);
  EXPECT_NEAR(frame.GetPoint(0, 0).y, 0.75f, 1e-6f);
  Matrix m;
  IdentityMatrix(m);
  // Points are row vectors, so the translation sits in the last row and entry 6 moves x.
  m[6] = 5.0;
  frame.TransformNormalized(0, 100, m);  // no frame: nothing moves
  EXPECT_NEAR(frame.GetPoint(0, 0).x, 0.5f, 1e-6f);
}

TEST(MaskPathInterpolate, BlendsKindsAndFlags) {
  MaskPath a(2), b(1);
  a.AppendCornerVertex(0, 0);
  b.AppendBezierVertex(1, 1, 0, 1, 2, 1);
  b.ClearFlag(0);
  MaskPath out;
  // Where the two vertices differ, the blend takes kind 1 and flag 0 here; the closure comes from
  // the first path.
  MaskPath::Interpolate(a, b, 0.5f, out);
  ASSERT_EQ(out.GetVertexCount(), 1u);
  EXPECT_EQ(out.GetKind(0), 1u);
  EXPECT_EQ(out.GetVertices()[0].flag, 0u);
  EXPECT_EQ(out.GetClosure(), 2u);
  EXPECT_EQ(out.GetPoint(0, 1).x, 0.0f);
  b.AppendCornerVertex(3, 3);
  // With 1 vertex against 2 there is no pairing to blend, so the output is a copy of the first
  // path.
  MaskPath::Interpolate(a, b, 0.5f, out);
  EXPECT_EQ(out, a);
  // The output is also the input here and must not be cleared before it has been read.
  MaskPath::Interpolate(b, b, 0.5f, b);
  EXPECT_EQ(b.GetVertexCount(), 2u);
}

TEST(MaskPathSegments, NearestSegmentHonoursClosure) {
  for (std::uint32_t closure : {0u, 1u, 2u}) {
    const MaskPath square = CornerSquare(closure, 1);
    int index = -7;
    float t = -1.0f;
    EXPECT_TRUE(square.NearestSegment(square.GetVertices(), -0.1f, 0.5f, index, t));
    if (closure == 2) {
      // Closure 2 leaves out the side from (0, 1) back to (0, 0). Sides 0 and 2 are then equally
      // near, so the test does not ask for one of them.
      EXPECT_NE(index, 3);
    } else {
      EXPECT_EQ(index, 3);
      EXPECT_NEAR(t, 0.5f, 1e-4f);
    }
  }
  MaskPath empty;
  int index = -7;
  float t = -1.0f;
  EXPECT_FALSE(empty.NearestSegment(empty.GetVertices(), 0, 0, index, t));
  // A false result leaves the outputs as they were.
  EXPECT_EQ(index, -7);
}

TEST(MaskPathSegments, SplitInsertsCornersOnStraightSegments) {
  MaskPath path(1);
  path.AppendCornerVertex(0, 0);
  path.AppendCornerVertex(1, 0);
  path.SplitSegmentMiddle(0);
  ASSERT_EQ(path.GetVertexCount(), 3u);
  EXPECT_EQ(path.GetKind(1), 0u);
  EXPECT_EQ(path.GetPoint(1, 0).x, 0.5f);
  EXPECT_EQ(path.GetVertices()[1].flag, 1u);
  path.SplitSegment(2, 0.5f);  // the closing segment: appended
  ASSERT_EQ(path.GetVertexCount(), 4u);
  EXPECT_EQ(path.GetPoint(3, 0).x, 0.5f);  // halfway from (1, 0) back to (0, 0)
  // With 4 vertices the valid segments are 0 to 3; both calls are ignored.
  path.SplitSegment(4, 0.5f);
  path.SplitSegment(-1, 0.5f);
  EXPECT_EQ(path.GetVertexCount(), 4u);
  MaskPath ellipse = MaskPath::MakeEllipse(0, 0, 1, 1);
  // Splitting a curved segment gives a vertex of kind 1, and splitting the closing one puts it at
  // the end, as vertex 4.
  ellipse.SplitSegmentMiddle(3);
  EXPECT_EQ(ellipse.GetKind(4), 1u);
}

TEST(MaskPathNormals, PointAndNormal) {
  const MaskPath square = CornerSquare(1, 1);
  MaskPoint point{-9, -9}, normal{-9, -9};
  MaskPath::PointAndNormalAt(square.GetVertices(), 0, 0.5f, point, normal);
  EXPECT_FLOAT_EQ(point.x, 0.5f);
  EXPECT_FLOAT_EQ(point.y, 0.0f);
  EXPECT_FLOAT_EQ(normal.x, 0.0f);
  // The square covers y from 0 to 1, so -1 at its top side points out of the shape.
  EXPECT_FLOAT_EQ(normal.y, -1.0f);
  // An index equal to the count uses segment 0 at 0.5.
  MaskPoint again, againNormal;
  MaskPath::PointAndNormalAt(square.GetVertices(), 4, 0.1f, again, againNormal);
  EXPECT_EQ(again.x, point.x);
  MaskPath::PointAndNormalAt(square.GetVertices(), -1, 0.1f, again, againNormal);
  EXPECT_EQ(again.x, point.x);
  // A clockwise outline turns the normal round.
  std::vector<MaskVertex> reversed(square.GetVertices().rbegin(), square.GetVertices().rend());
  EXPECT_FALSE(MaskPath::HasPositiveArea(reversed));
  // The direction (0, 1) turned the usual way gives (1, 0), into the square. The negative area
  // flips it to (-1, 0), so the normal points outwards for either winding.
  MaskPath::PointAndNormalAt(reversed, 3, 0.5f, point, normal);  // the edge x = 0, walked upwards
  EXPECT_FLOAT_EQ(normal.x, -1.0f);
  EXPECT_FLOAT_EQ(normal.y, 0.0f);
  // Nothing is written without vertices.
  MaskPoint untouched{3, 3};
  MaskPath::PointAndNormalAt({}, 0, 0.5f, untouched, untouched);
  EXPECT_EQ(untouched.x, 3.0f);
}

TEST(MaskPathNormals, DegenerateEnds) {
  const double xs[4] = {0, 0, 1, 1}, ys[4] = {0, 0, 1, 1};
  double nx, ny;
  // The first two control points coincide, so the plain derivative at t = 0 is zero. The direction
  // (1, 1) has to come from points further along, and turning it gives (1, -1), which is not
  // scaled to length 1.
  SegmentDerivative(xs, ys, 0.0, nx, ny);
  EXPECT_EQ(nx, 1.0);
  EXPECT_EQ(ny, -1.0);
  SegmentDerivative(xs, ys, 1.0, nx, ny);
  EXPECT_EQ(nx, 1.0);
  EXPECT_EQ(ny, -1.0);
  float x = 1e-7f, y = 0.0f;
  // Too short a vector is left alone and reported as 0, which avoids dividing by almost nothing.
  EXPECT_EQ(NormalizeVector(x, y), 0.0f);
  EXPECT_EQ(x, 1e-7f);
  x = 3.0f;
  y = 4.0f;
  // The result is the length after scaling, 1, and not the 5 it had before.
  EXPECT_EQ(NormalizeVector(x, y), 1.0f);
  EXPECT_FLOAT_EQ(x, 0.6f);
}

TEST(MaskRamps, Values) {
  // The ramp runs from 12 s to 100 s, here 6 to 50. Below it the result is 0, and from 100 s on
  // the value passes through unchanged.
  const float s = 0.5f;
  EXPECT_EQ(FalloffRamp(12 * s, s), 0.0f);
  EXPECT_EQ(FalloffRamp(1 * s, s), 0.0f);
  EXPECT_FLOAT_EQ(FalloffRamp(100 * s, s), 100 * s);
  EXPECT_EQ(FalloffRamp(500 * s, s), 500 * s);
  EXPECT_FLOAT_EQ(InverseFalloffRamp(0.0f, s), 12 * s);
  EXPECT_EQ(InverseFalloffRamp(-200 * s, s), -200 * s);
  for (float d : {12 * s, 30 * s, 77 * s, 100 * s}) EXPECT_NEAR(InverseFalloffRamp(FalloffRamp(d, s), s), d, 1e-4f);
  // Negative values are mirrored, so the inverse jumps across zero from 12 s to -12 s and never
  // answers in between.
  EXPECT_LT(InverseFalloffRamp(-1.0f, s), -12 * s);
}

TEST(MaskEdgeHandles, EmptyPathGivesZeros) {
  MaskPoint p{1, 1}, h1{1, 1}, h2{1, 1}, h3{1, 1}, n{1, 1};
  // Without vertices the outputs are set to zero, unlike in PointAndNormalAt, which leaves them
  // untouched.
  EXPECT_EQ(MaskPath::ComputeEdgeHandles({}, 0, 0.5f, 1.0, 1.0, 1, 1, 1, 1, p, h1, h2, h3, n), 0.0f);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(h3.y, 0.0f);
}

TEST(MaskEdgeHandles, FollowTheNormal) {
  const MaskPath square = CornerSquare(1, 100);
  MaskPoint p, h1, h2, h3, n;
  // a = 200 lies beyond the ramp (100 s): A is kept and o stays 0; D = inverse(50).
  const float o =
      MaskPath::ComputeEdgeHandles(square.GetVertices(), 0, 0.5f, 200.0, 100.0, 1, 1, 1, 1, p, h1, h2, h3, n);
  EXPECT_EQ(o, 0.0f);
  EXPECT_FLOAT_EQ(p.x, 50.0f);
  // The handle lies 200 along the normal (0, -1) from the middle of the top side, (50, 0).
  EXPECT_FLOAT_EQ(h1.y, -200.0f);
  // The second amount enters at half its size, 100 / 2 = 50.
  const float d = InverseFalloffRamp(50.0f, 1.0f);
  EXPECT_GT(d, 12.0f);
  EXPECT_FLOAT_EQ(h2.y, -200.0f - d);
  EXPECT_FLOAT_EQ(h3.y, -200.0f - (d - 4.0f));
  EXPECT_FLOAT_EQ(h2.x, 50.0f);
  // Inside the ramp the amount is mapped back and the difference is the offset.
  const float o2 =
      MaskPath::ComputeEdgeHandles(square.GetVertices(), 0, 0.5f, 50.0, 10.0, 1, 1, 1, 1, p, h1, h2, h3, n);
  // The amount 50 lies inside the ramp, so the handle sits at its inverse, and this difference is
  // what the function returns before the depth is corrected.
  const float first = InverseFalloffRamp(50.0f, 1.0f) - 50.0f;
  const float depth = InverseFalloffRamp(5.0f, 1.0f) - first;
  ASSERT_LT(depth, 12.0f);  // the depth is raised to 12 s and the offset lowered by as much
  EXPECT_FLOAT_EQ(o2, first - (12.0f - depth));
  EXPECT_FLOAT_EQ(h2.y, h1.y - 12.0f);
  EXPECT_FLOAT_EQ(h1.y, -InverseFalloffRamp(50.0f, 1.0f));
  EXPECT_FLOAT_EQ(n.y, -1.0f);
}

}  // namespace
