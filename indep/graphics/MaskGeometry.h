#pragma once
// Matrices, normals and ramps of the mask path's geometry.
#include <array>

namespace MaskGeometry {

/// Nine doubles, row by row, row-vector convention: (x, y) maps to
/// x' = m00 x + m10 y + m20, y' = m01 x + m11 y + m21.
using Matrix = std::array<double, 9>;

/// Degrees to radians.
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

void IdentityMatrix(Matrix& matrix);
/// B becomes B x A (computed apart, so A and B may be the same matrix).
void MultiplyMatrix(const Matrix& a, Matrix& b);
/// M becomes M x R, R the rotation by `degrees` about (cx, cy); an angle of 0 changes nothing.
void RotateAboutMatrix(Matrix& matrix, double cx, double cy, double degrees);
/// M becomes M x S, S the scale by (sx, sy) about (cx, cy); factors 1 and 1 change nothing.
void ScaleAboutMatrix(Matrix& matrix, double sx, double sy, double cx, double cy);

/// (dy/dt, -dx/dt) of a segment at t, with the directions at degenerate ends.
void SegmentDerivative(const double xs[4], const double ys[4], double t, double& nx, double& ny);
/// Scales (x, y) to length 1 and answers 1; answers 0 and leaves it when its
/// squared length is below 1e-12.
float NormalizeVector(float& x, float& y);

/// 0 below 12 s, ((d - 12 s) / (88 s))^2 x 100 s up to 100 s, d above.
float FalloffRamp(float d, float s);
/// Undoes FalloffRamp on [12 s, 100 s]; v itself beyond 100 s.
float InverseFalloffRamp(float v, float s);

}  // namespace MaskGeometry
