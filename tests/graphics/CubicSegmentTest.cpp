/*
 * Checks the numeric routines for Bezier segments: evaluation, splitting, root finding and the
 * search for the nearest point. Curves are passed as separate x and y arrays with a degree, so n +
 * 1 entries are needed for degree n. The routines are compared with each other and with curves
 * whose answer is known by symmetry. Input with NaN, infinities or denormals must still let the
 * searches end.
 */
#include "graphics/CubicSegment.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

using namespace SegmentGeometry;

namespace {

TEST(CubicSegment, EvaluateAndSplitAgree) {
  const double xs[4] = {0, 1, 3, 4}, ys[4] = {0, 2, 2, 0};
  for (double t : {0.0, 0.25, 0.5, 1.0}) {
    double x, y, bx, by, cx[5], cy[5];
    EvaluateCubic(xs, ys, t, x, y);
    SplitBezier(3, xs, ys, t, bx, by);
    SplitCubic(xs, ys, t, cx, cy);
    EXPECT_NEAR(x, bx, 1e-12);
    EXPECT_NEAR(y, by, 1e-12);
    // Entry 2, the middle one of the five, is the point on the curve where it was split.
    EXPECT_NEAR(cx[2], x, 1e-12);
  }
  double left[4], leftY[4], right[4], rightY[4], x, y;
  SplitBezier(3, xs, ys, 0.5, x, y, left, leftY, right, rightY);
  EXPECT_EQ(left[0], 0.0);
  // Compared exactly, because both halves must meet in the same point with no rounding gap.
  EXPECT_EQ(left[3], x);
  EXPECT_EQ(right[0], x);
  EXPECT_EQ(right[3], 4.0);
  // The arrays hold 4 entries and degree 6 would need 7. The result is 0 in place of the 2 that x
  // held from the split before.
  SplitBezier(6, xs, ys, 0.5, x, y);
  EXPECT_EQ(x, 0.0);
}

TEST(CubicSegment, SignChanges) {
  // Zeros between positive values do not count as a change of sign.
  const double none[6] = {0, 1, 0, 2, 0, 3};
  EXPECT_EQ(CountSignChanges(none, 5), 0);
  const double two[6] = {-1, 1, 1, -1, -1, -1};
  EXPECT_EQ(CountSignChanges(two, 5), 2);
  const double xs[6] = {0, 0.2, 0.4, 0.6, 0.8, 1};
  std::vector<double> roots;
  EXPECT_EQ(FindBezierRoots(xs, none, 5, roots, 0), 0);
}

TEST(CubicSegment, NearestPoint) {
  const double xs[4] = {0, 1, 2, 3}, ys[4] = {0, 0, 0, 0};  // a straight segment
  EXPECT_EQ(NearestPointOnBezier(xs, ys, 0, 0), 0.0);
  EXPECT_NEAR(NearestPointOnBezier(xs, ys, 1.5, 1), 0.5, 1e-9);
  EXPECT_EQ(NearestPointOnBezier(xs, ys, 10, 0), 1.0);
  // Control points on the end points keep the line straight but make the speed uneven; by symmetry
  // t = 0.5 is still x = 1.5.
  const double straightX[4] = {0, 0, 3, 3};
  EXPECT_NEAR(NearestPointOnBezier(straightX, ys, 1.5, -2), 0.5, 1e-9);
  // A symmetric arch with its top at (0.5, 0.75) for t = 0.5, straight below the query point.
  const double curveX[4] = {0, 0, 1, 1}, curveY[4] = {0, 1, 1, 0};
  const double t = NearestPointOnBezier(curveX, curveY, 0.5, 2);
  EXPECT_NEAR(t, 0.5, 1e-6);
}

TEST(CubicSegment, RootSearchStaysBoundedOnHostilePolygons) {
  // With the smallest denormal the right half of every split equals its parent,
  // five sign changes for ever; the search must still stop.
  const double d = std::numeric_limits<double>::denorm_min();
  const double wx[6] = {0, 0.2, 0.4, 0.6, 0.8, 1};
  const double wy[6] = {-d, -0.0, -d, -0.0, -d, +0.0};
  std::vector<double> roots;
  FindBezierRoots(wx, wy, 5, roots, 0);
  EXPECT_LE(roots.size(), kMaxBezierRoots);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double hostile : {nan, inf, -inf, d, 1e308}) {
    const double xs[4] = {hostile, 0, -hostile, 1}, ys[4] = {0, hostile, 1, -hostile};
    const double t = NearestPointOnBezier(xs, ys, 0.5, hostile);
    // NaN is an accepted answer here; what matters is that the call returns and that a number lies
    // from 0 to 1.
    EXPECT_TRUE(t == 0.0 || t == 1.0 || (t >= 0.0 && t <= 1.0) || std::isnan(t));
  }
  // Many sign changes: the candidate list stays bounded.
  const double zig[6] = {-1, 1, -1, 1, -1, 1};
  roots.clear();
  FindBezierRoots(wx, zig, 5, roots, 0);
  EXPECT_LE(roots.size(), kMaxBezierRoots);
  // The curve starts at -1 and ends at 1, so it must cross zero at least once.
  EXPECT_GE(roots.size(), 1u);
}

TEST(CubicSegment, SmallHelpers) {
  // The arguments are two x, y pairs: 1 * 3 + 2 * 4 = 11.
  EXPECT_EQ(DotProduct(1, 2, 3, 4), 11.0);
  EXPECT_EQ(SquaredDistance(1, 1, 4, 5), 25.0);
  float x, y;
  LerpPoint(0.25f, 0, 0, 4, 8, x, y);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 2.0f);
  const double cx[2] = {0, 2}, cy[2] = {-1, 1};
  // The chord from (0, -1) to (2, 1) meets y = 0 at x = 1.
  EXPECT_EQ(ChordXIntercept(cx, cy, 1), 1.0);
  const double fx[3] = {0, 0.5, 1}, fy[3] = {0, 0, 1};
  // The middle point lies well off the chord from (0, 0) to (1, 1), so the polygon is not flat.
  EXPECT_FALSE(IsControlPolygonFlat(fx, fy, 2));
}

}  // namespace
