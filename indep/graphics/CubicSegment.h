#pragma once
// Geometry of one cubic Bezier segment of a path: evaluation, de Casteljau
// subdivision and the parameter of the point nearest to a given point (the
// segment's distance function in Bezier form, its roots found by recursive
// subdivision of the control polygon).
//
// A segment is four control points P0..P3, held as an x and a y array of four
// doubles. Segment i of a path runs from vertex i to vertex i + 1 (vertex 0 after
// the last): P0 = anchor of vertex i, P1 = its out point when it is a bezier
// vertex (else its anchor), P2 = the next vertex's in point when it is a bezier
// vertex (else its anchor), P3 = the next vertex's anchor.
#include <cstddef>
#include <vector>

namespace SegmentGeometry {

/// Highest degree of a control polygon that SplitBezier takes.
inline constexpr int kMaxBezierDegree = 5;
/// Depth at which the root search stops subdividing, in every branch.
inline constexpr int kMaxRootDepth = 64;
/// Most roots the root search reports; more are dropped.
inline constexpr std::size_t kMaxBezierRoots = 8;
/// Flatness tolerance of the root search.
inline constexpr double kFlatnessTolerance = 1e-12;

/// B(t) of one coordinate: ((3 P1 t + (1 - t) P0)(1 - t) + 3 P2 t^2)(1 - t) + t^2 t P3.
double EvaluateCubic(double p0, double p1, double p2, double p3, double t);
/// B(t) of a segment given by its x and y arrays.
void EvaluateCubic(const double xs[4], const double ys[4], double t, double& x, double& y);

/// De Casteljau at t of one coordinate: out = {P01, P012, P0123, P123, P23}.
void SplitCubic(double p0, double p1, double p2, double p3, double t, double out[5]);
/// The same for the x and the y array.
void SplitCubic(const double xs[4], const double ys[4], double t, double outX[5], double outY[5]);

/// Splits a control polygon of `degree` (0 to 5) + 1 points at t and answers the
/// point at t in (x, y); when the output arrays are given they receive the left
/// and right polygons (degree + 1 points each). A degree outside 0..5 answers
/// (0, 0) and writes nothing.
void SplitBezier(int degree, const double xs[], const double ys[], double t, double& x, double& y,
                 double leftX[] = nullptr, double leftY[] = nullptr, double rightX[] = nullptr,
                 double rightY[] = nullptr);

/// The degree-5 distance form w0..w5 of the segment for query point (qx, qy).
void BezierDistanceForm(const double xs[4], const double ys[4], double qx, double qy, double wx[6], double wy[6]);

/// Sign changes along a polygon's y values (zero counts as positive).
int CountSignChanges(const double ys[], int degree);
/// True when the polygon is flat enough to stop subdividing.
bool IsControlPolygonFlat(const double xs[], const double ys[], int degree);
/// x where the chord from the first to the last control point meets y = 0.
double ChordXIntercept(const double xs[], const double ys[], int degree);

/// Roots of a degree-5 polygon in parameter order, appended to `roots`; answers
/// how many were appended. Stops subdividing at kMaxRootDepth in every branch
/// and keeps at most kMaxBezierRoots in `roots`.
int FindBezierRoots(const double wx[6], const double wy[6], int degree, std::vector<double>& roots, int depth);

/// The parameter t in [0, 1] of the segment's point nearest to (qx, qy).
double NearestPointOnBezier(const double xs[4], const double ys[4], double qx, double qy);

double DotProduct(double ax, double ay, double bx, double by);
double SquaredDistance(double x1, double y1, double x2, double y2);
/// a + (b - a) * t per coordinate, in f32.
void LerpPoint(float t, float ax, float ay, float bx, float by, float& x, float& y);

}  // namespace SegmentGeometry
