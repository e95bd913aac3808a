/*
 * Evaluates and splits Bezier segments and finds the parameter of the point nearest to a query
 * point. NearestPointOnBezier turns the question into the roots of a degree-5 polynomial, which
 * BezierDistanceForm builds as a control polygon. FindBezierRoots halves that polygon until each
 * piece has no root or is flat enough to read one off its chord. The candidates are then measured
 * on the real segment and compared with both of its ends. The only thing shared along the
 * recursion is the caller's root vector.
 */
#include "graphics/CubicSegment.h"

#include <algorithm>

namespace SegmentGeometry {

double EvaluateCubic(double p0, double p1, double p2, double p3, double t) {
  const double s = 1.0 - t;
  // Nested form of s^3 p0 + 3 s^2 t p1 + 3 s t^2 p2 + t^3 p3. With 0, 0, 1, 1 at t = 0.5 it gives
  // 0.375 + 0.125 = 0.5.
  return ((3.0 * p1 * t + s * p0) * s + 3.0 * p2 * t * t) * s + t * t * t * p3;
}

void EvaluateCubic(const double xs[4], const double ys[4], double t, double& x, double& y) {
  x = EvaluateCubic(xs[0], xs[1], xs[2], xs[3], t);
  y = EvaluateCubic(ys[0], ys[1], ys[2], ys[3], t);
}

void SplitCubic(double p0, double p1, double p2, double p3, double t, double out[5]) {
  const double p01 = p0 + (p1 - p0) * t;
  const double p12 = p1 + (p2 - p1) * t;
  const double p23 = p2 + (p3 - p2) * t;
  const double p012 = p01 + (p12 - p01) * t;
  const double p123 = p12 + (p23 - p12) * t;
  // With the old ends these make two cubics: p0, out[0], out[1], out[2] on the left and out[2],
  // out[3], out[4], p3 on the right. The shared out[2] is the point on the curve.
  out[0] = p01;
  out[1] = p012;
  out[2] = p012 + (p123 - p012) * t;
  out[3] = p123;
  out[4] = p23;
}

void SplitCubic(const double xs[4], const double ys[4], double t, double outX[5], double outY[5]) {
  SplitCubic(xs[0], xs[1], xs[2], xs[3], t, outX);
  SplitCubic(ys[0], ys[1], ys[2], ys[3], t, outY);
}

void SplitBezier(int degree, const double xs[], const double ys[], double t, double& x, double& y, double leftX[],
                 double leftY[], double rightX[], double rightY[]) {
  x = 0.0;
  y = 0.0;
  // The tables below have fixed room for six points, so a higher degree would write past them.
  if (degree < 0 || degree > kMaxBezierDegree) return;
  constexpr int kSize = kMaxBezierDegree + 1;
  double rowX[kSize][kSize];
  double rowY[kSize][kSize];
  for (int j = 0; j <= degree; ++j) {
    rowX[0][j] = xs[j];
    rowY[0][j] = ys[j];
  }
  // Row i holds the points after i rounds of interpolation, one fewer each round, until row
  // `degree` has only the curve point.
  for (int i = 1; i <= degree; ++i) {
    for (int j = 0; j <= degree - i; ++j) {
      rowX[i][j] = (1.0 - t) * rowX[i - 1][j] + t * rowX[i - 1][j + 1];
      rowY[i][j] = (1.0 - t) * rowY[i - 1][j] + t * rowY[i - 1][j + 1];
    }
  }
  // The left polygon is the first entry of each row, the right one the last entry of each row,
  // read from the final row back. The input was copied into row 0, so the output arrays may be the
  // input arrays.
  if (leftX && leftY) {
    for (int j = 0; j <= degree; ++j) {
      leftX[j] = rowX[j][0];
      leftY[j] = rowY[j][0];
    }
  }
  if (rightX && rightY) {
    for (int j = 0; j <= degree; ++j) {
      rightX[j] = rowX[degree - j][j];
      rightY[j] = rowY[degree - j][j];
    }
  }
  x = rowX[degree][0];
  y = rowY[degree][0];
}

void BezierDistanceForm(const double xs[4], const double ys[4], double qx, double qy, double wx[6], double wy[6]) {
  // Binomial weights C(2,i) C(3,j) / C(5,i+j) for multiplying a quadratic by a cubic in Bezier
  // form. For i = 1, j = 2 that is 2 x 3 / 10 = 0.6.
  static constexpr double z[3][4] = {{1.0, 0.6, 0.3, 0.1}, {0.4, 0.6, 0.6, 0.4}, {0.1, 0.3, 0.6, 1.0}};
  double cx[4], cy[4], dx[3], dy[3];
  for (int j = 0; j < 4; ++j) {
    cx[j] = xs[j] - qx;
    cy[j] = ys[j] - qy;
  }
  // Control points of the derivative. Its dot product with the vector from the query point to the
  // curve is zero where the distance is stationary, and that product is the polynomial built here.
  for (int i = 0; i < 3; ++i) {
    dx[i] = 3.0 * (xs[i + 1] - xs[i]);
    dy[i] = 3.0 * (ys[i + 1] - ys[i]);
  }
  double cd[3][4];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) cd[i][j] = DotProduct(dx[i], dy[i], cx[j], cy[j]);
  for (int k = 0; k <= 5; ++k) {
    // Evenly spaced x values make x equal to the parameter t, so the x of a root is directly the
    // answer on the segment.
    wx[k] = static_cast<double>(k) / 5.0;
    wy[k] = 0.0;
  }
  for (int k = 0; k <= 5; ++k) {
    // The bounds keep i = k - j within 0..2 and j within 0..3: for k = 4, j runs from 2 to 3.
    for (int j = std::max(0, k - 2); j <= std::min(k, 3); ++j) {
      const int i = k - j;
      wy[k] += cd[i][j] * z[i][j];
    }
  }
}

int CountSignChanges(const double ys[], int degree) {
  int changes = 0;
  int previous = ys[0] < 0.0 ? -1 : 1;
  for (int i = 1; i <= degree; ++i) {
    const int sign = ys[i] < 0.0 ? -1 : 1;
    if (sign != previous) ++changes;
    previous = sign;
  }
  return changes;
}

bool IsControlPolygonFlat(const double xs[], const double ys[], int degree) {
  // The chord as a line a x + b y + c = 0, so e below is zero on the chord and its sign tells the
  // side of a control point.
  const double a = ys[0] - ys[degree];
  const double b = xs[degree] - xs[0];
  const double c = xs[0] * ys[degree] - xs[degree] * ys[0];
  const double s = a * a + b * b;
  double above = 0.0;
  double below = 0.0;
  for (int i = 1; i < degree; ++i) {
    const double e = a * xs[i] + b * ys[i] + c;
    double distance = 0.0;
    if (e > 0.0) {
      distance = e * e / s;
    } else if (e < 0.0) {
      distance = -(e * e / s);
    }
    above = std::max(above, distance);
    below = std::min(below, distance);
  }
  // Needs a nonzero a. FindBezierRoots guarantees it by calling only after exactly one sign
  // change, which puts the two ends on different sides of zero.
  const double x1 = (c + above) / -a;
  const double x2 = (c + below) / -a;
  const double error = 0.5 * (std::max(x1, x2) - std::min(x1, x2));
  return error < kFlatnessTolerance;
}

double ChordXIntercept(const double xs[], const double ys[], int degree) {
  const double dx = xs[degree] - xs[0];
  const double dy = ys[degree] - ys[0];
  // Also relies on ends of different height. From (0, 1) to (1, -3) it gives 1 / 4 = 0.25.
  return (dx * ys[0] - dy * xs[0]) / -dy;
}

namespace {

void AddRoot(std::vector<double>& roots, double root) {
  if (roots.size() < kMaxBezierRoots) roots.push_back(root);
}

}  // namespace

int FindBezierRoots(const double wx[6], const double wy[6], int degree, std::vector<double>& roots, int depth) {
  if (degree != kMaxBezierDegree) return 0;
  const std::size_t before = roots.size();
  const int changes = CountSignChanges(wy, degree);
  // The curve stays inside the hull of its control points, so a polygon that never changes sign
  // has no crossing to find.
  if (changes == 0) return 0;
  // The depth limit ends every branch: rounding can keep a polygon with several
  // sign changes unchanged under subdivision, which would recurse forever.
  if (depth >= kMaxRootDepth) {
    AddRoot(roots, (wx[0] + wx[5]) / 2.0);
    return static_cast<int>(roots.size() - before);
  }
  if (changes == 1 && IsControlPolygonFlat(wx, wy, degree)) {
    AddRoot(roots, ChordXIntercept(wx, wy, degree));
    return static_cast<int>(roots.size() - before);
  }
  // A full vector drops further roots, so more subdivision would be wasted work.
  if (roots.size() >= kMaxBezierRoots) return 0;
  double leftX[6], leftY[6], rightX[6], rightY[6], x, y;
  SplitBezier(degree, wx, wy, 0.5, x, y, leftX, leftY, rightX, rightY);
  // Left before right keeps the roots in ascending order. The return values can be ignored because
  // the growth of `roots` already counts what both halves added.
  FindBezierRoots(leftX, leftY, degree, roots, depth + 1);
  FindBezierRoots(rightX, rightY, degree, roots, depth + 1);
  return static_cast<int>(roots.size() - before);
}

double NearestPointOnBezier(const double xs[4], const double ys[4], double qx, double qy) {
  double wx[6], wy[6];
  BezierDistanceForm(xs, ys, qx, qy, wx, wy);
  std::vector<double> candidates;
  candidates.reserve(kMaxBezierRoots);
  FindBezierRoots(wx, wy, 5, candidates, 0);
  // Roots only mark stationary points, and the nearest point may be an end, so the search starts
  // from t = 0 and tests t = 1 last. The strict comparisons keep the earlier choice on a tie.
  double best = SquaredDistance(qx, qy, xs[0], ys[0]);
  double t = 0.0;
  for (double candidate : candidates) {
    double x, y;
    SplitBezier(3, xs, ys, candidate, x, y);
    const double distance = SquaredDistance(qx, qy, x, y);
    if (distance < best) {
      best = distance;
      t = candidate;
    }
  }
  if (SquaredDistance(qx, qy, xs[3], ys[3]) < best) t = 1.0;
  return t;
}

double DotProduct(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }

double SquaredDistance(double x1, double y1, double x2, double y2) {
  return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

void LerpPoint(float t, float ax, float ay, float bx, float by, float& x, float& y) {
  x = ax + (bx - ax) * t;
  y = ay + (by - ay) * t;
}

}  // namespace SegmentGeometry
