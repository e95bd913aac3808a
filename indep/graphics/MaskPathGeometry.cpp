// The geometry of MaskPath: bounds, ellipses, transforms, blends, segments,
// normals and edge handles.
#include <cmath>

#include "graphics/CubicSegment.h"
#include "graphics/MaskPath.h"
#include "graphics/PathVertices.h"

namespace MaskGeometry {

// A point is a row vector here: elements 0, 1, 3 and 4 hold the linear part and elements 6 and 7
// the translation, which is how MaskPath::Transform reads them.
void IdentityMatrix(Matrix& matrix) { matrix = Matrix{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}; }

// Leaves the product b * a in b. With row vectors the map already in b acts first and a after it,
// so successive calls append steps in the order they are made.
void MultiplyMatrix(const Matrix& a, Matrix& b) {
  // Summed apart, because each element of the product still needs the old values of b.
  Matrix product{};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += b[row * 3 + k] * a[k * 3 + column];
      product[row * 3 + column] = sum;
    }
  b = product;
}

void RotateAboutMatrix(Matrix& matrix, double cx, double cy, double degrees) {
  if (degrees == 0.0) return;
  const double radians = degrees * kRadiansPerDegree;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // The last row keeps (cx, cy) fixed. For 90 degrees about (10, 0), c is about 0 and s is 1, so
  // the translation is (10, -10) and the point (12, 0) lands on (10, 2).
  const Matrix rotation{c, s, 0.0, -s, c, 0.0, cx * (1.0 - c) + cy * s, cy * (1.0 - c) - cx * s, 1.0};
  MultiplyMatrix(rotation, matrix);
}

void ScaleAboutMatrix(Matrix& matrix, double sx, double sy, double cx, double cy) {
  if (sx == 1.0 && sy == 1.0) return;
  // The translation again holds the centre still: with sx = 2 and cx = 10 it is -10, so x = 12
  // maps to 14.
  const Matrix scale{sx, 0.0, 0.0, 0.0, sy, 0.0, (1.0 - sx) * cx, (1.0 - sy) * cy, 1.0};
  MultiplyMatrix(scale, matrix);
}

// Answers the tangent turned by a quarter, (dy, -dx), not normalised. PointAndNormalAt picks the
// side and the length afterwards.
void SegmentDerivative(const double xs[4], const double ys[4], double t, double& nx, double& ny) {
  auto derivative = [t](const double p[4]) {
    return 3.0 * ((p[1] - p[0]) + 2.0 * t * (p[0] - 2.0 * p[1] + p[2]) + t * t * (3.0 * (p[1] - p[2]) - p[0] + p[3]));
  };
  double dx = derivative(xs);
  double dy = derivative(ys);
  if (dx == 0.0 && dy == 0.0) {
    // A handle lying on its anchor makes the derivative vanish at that end, as at corner vertices.
    // The direction is then taken to the next control point along: xs {0, 0, 10, 10} at t = 0
    // gives dx = 10.
    if (t == 0.0 && xs[0] == xs[1] && ys[0] == ys[1]) {
      dx = xs[2] - xs[0];
      dy = ys[2] - ys[0];
    } else if (t == 1.0 && xs[3] == xs[2] && ys[3] == ys[2]) {
      dx = xs[3] - xs[1];
      dy = ys[3] - ys[1];
    }
  }
  nx = dy;
  ny = -dx;
}

float NormalizeVector(float& x, float& y) {
  const float squared = x * x + y * y;
  // Vectors shorter than about 1e-6 are left unscaled and answered with 0. The negated comparison
  // sends NaN the same way.
  if (!(squared >= 1e-12f)) return 0.0f;
  const float length = std::sqrt(squared);
  x /= length;
  y /= length;
  return 1.0f;
}

// Zero below 12 s, d itself above 100 s, and a quadratic between that meets both ends without a
// jump. With s = 1, d = 56 gives u = 44 / 88 = 0.5 and the result 25. s must be positive, since it
// scales the divisor.
float FalloffRamp(float d, float s) {
  const float small = 12.0f * s;
  const float big = 100.0f * s;
  if (d < small) return 0.0f;
  if (d <= big) {
    const float u = (d - small) / (big - small);
    return u * u * big;
  }
  return d;
}

// Undoes FalloffRamp on its rising part and extends it to negative values by symmetry: with s = 1,
// 25 gives 56 and -25 gives -56. An input of 0 gives 12 s, the near edge of the flat part, not 0.
float InverseFalloffRamp(float v, float s) {
  const float small = 12.0f * s;
  const float big = 100.0f * s;
  if (std::fabs(v) > big) return v;
  const float u = v / big;
  float r = u >= 0.0f ? std::sqrt(u) : -std::sqrt(-u);
  r = r * (big - small);
  return v >= 0.0f ? r + small : r - small;
}

}  // namespace MaskGeometry

namespace {

using PathVertices::Extent;
using PathVertices::ExtentOf;
using PathVertices::kEllipseHandle;

void MapPoint(const float m[6], float& x, float& y) {
  // Both results are computed before either is stored, since the y row needs the old x.
  const float mappedX = m[0] * x + m[2] * y + m[4];
  const float mappedY = m[1] * x + m[3] * y + m[5];
  x = mappedX;
  y = mappedY;
}

}  // namespace

MaskBounds MaskPath::Bounds(bool scale, std::uint64_t width, std::uint64_t height) const {
  const float w = scale ? static_cast<float>(width) : 1.0f;
  const float h = scale ? static_cast<float>(height) : 1.0f;
  const Extent extent = ExtentOf(mVertices, w, h);
  return MaskBounds{extent.minX, extent.minY, extent.maxX - extent.minX, extent.maxY - extent.minY};
}

MaskPoint MaskPath::Center() const {
  // The extent of no vertices is infinite, and the arithmetic below would turn it into NaN.
  if (mVertices.empty()) return MaskPoint();
  const Extent extent = ExtentOf(mVertices, 1.0f, 1.0f);
  return MaskPoint{extent.minX + (extent.maxX - extent.minX) * 0.5f, extent.minY + (extent.maxY - extent.minY) * 0.5f};
}

MaskPoint MaskPath::CenterScaled(std::uint64_t width, std::uint64_t height) const {
  if (mVertices.empty()) return MaskPoint();
  const MaskBounds bounds = BoundsScaled(width, height);
  return MaskPoint{bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
}

MaskPoint MaskPath::MoveToOrigin() {
  if (mVertices.empty()) return MaskPoint();
  // Handles stored on corner vertices do not count towards the extent, so they may end up at
  // negative coordinates.
  const Extent extent = ExtentOf(mVertices, 1.0f, 1.0f);
  const MaskPoint offset{-extent.minX, -extent.minY};
  Translate(offset.x, offset.y);
  return offset;
}

MaskPath MaskPath::MakeEllipse(float left, float top, float right, float bottom) {
  const float rx = (right - left) * 0.5f;
  const float ry = (bottom - top) * 0.5f;
  const float cx = left + rx;
  const float cy = top + ry;
  const float kx = static_cast<float>(rx * kEllipseHandle);
  const float ky = static_cast<float>(ry * kEllipseHandle);
  // The vertices run top, right, bottom, left, which HasPositiveArea reports as positive when
  // right > left and bottom > top. Each in point faces the previous vertex and each out point the
  // next. For the box (0, 0) to (2, 2) the top vertex is (1, 0) with handles at x of about 0.448
  // and 1.552.
  MaskPath path(kClosed);
  path.AppendBezierVertex(cx, top, cx - kx, top, cx + kx, top);
  path.AppendBezierVertex(right, cy, right, cy - ky, right, cy + ky);
  path.AppendBezierVertex(cx, bottom, cx + kx, bottom, cx - kx, bottom);
  path.AppendBezierVertex(left, cy, left, cy + ky, left, cy - ky);
  return path;
}

MaskPath MaskPath::MakeEllipseNormalized(std::uint64_t width, std::uint64_t height, float left, float top,
                                         float right, float bottom) {
  // A frame without extent has no normalised coordinates: an empty closed path.
  if (width == 0 || height == 0) return MaskPath(kClosed);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  return MakeEllipse(left / w, top / h, right / w, bottom / h);
}

void MaskPath::Transform(const MaskGeometry::Matrix& matrix) {
  // The third column is dropped, so only affine matrices are applied faithfully; there is no
  // perspective divide.
  const float m[6] = {static_cast<float>(matrix[0]), static_cast<float>(matrix[1]), static_cast<float>(matrix[3]),
                      static_cast<float>(matrix[4]), static_cast<float>(matrix[6]), static_cast<float>(matrix[7])};
  for (MaskVertex& vertex : mVertices) {
    MapPoint(m, vertex.x, vertex.y);
    MapPoint(m, vertex.inX, vertex.inY);
    MapPoint(m, vertex.outX, vertex.outY);
  }
}

void MaskPath::TransformNormalized(std::uint64_t width, std::uint64_t height, const MaskGeometry::Matrix& matrix) {
  if (width == 0 || height == 0) return;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float inverseW = 1.0f / w;
  const float inverseH = 1.0f / h;
  auto scale = [this](float sx, float sy) {
    for (MaskVertex& vertex : mVertices) PathVertices::ScalePoints(vertex, sx, sy);
  };
  // The matrix works in pixels, because a rotation applied to normalised coordinates would skew
  // the outline in a frame that is not square. The round trip can change low bits even under an
  // identity matrix.
  scale(w, h);
  Transform(matrix);
  scale(inverseW, inverseH);
}

void MaskPath::Rotate(float cx, float cy, double degrees) {
  MaskGeometry::Matrix matrix;
  MaskGeometry::IdentityMatrix(matrix);
  MaskGeometry::RotateAboutMatrix(matrix, cx, cy, degrees);
  Transform(matrix);
}

void MaskPath::RotateNormalized(std::uint64_t width, std::uint64_t height, float cx, float cy, double degrees) {
  MaskGeometry::Matrix matrix;
  MaskGeometry::IdentityMatrix(matrix);
  // The centre is given in normalised coordinates and taken to pixels here. In a 200 x 100 frame,
  // 90 degrees about (0.5, 0.5) takes (0.75, 0.5) through (150, 50) and (100, 100) to (0.5, 1).
  MaskGeometry::RotateAboutMatrix(matrix, static_cast<double>(width) * cx, static_cast<double>(height) * cy, degrees);
  TransformNormalized(width, height, matrix);
}

void MaskPath::ScaleNormalized(std::uint64_t width, std::uint64_t height, float cx, float cy, double sx, double sy) {
  MaskGeometry::Matrix matrix;
  MaskGeometry::IdentityMatrix(matrix);
  // ScaleAboutMatrix takes the factors before the centre, the reverse of this method's own order.
  MaskGeometry::ScaleAboutMatrix(matrix, sx, sy, static_cast<double>(width) * cx, static_cast<double>(height) * cy);
  TransformNormalized(width, height, matrix);
}

void MaskPath::Interpolate(const MaskPath& a, const MaskPath& b, float t, MaskPath& output) {
  // Vertices are paired by index, so differing counts cannot be blended, and a is used whatever t
  // is, even 1. The copy is made first because output may be b or a.
  if (a.mVertices.size() != b.mVertices.size()) {
    MaskPath copy = a;
    output = std::move(copy);
    return;
  }
  // Built apart first, so that `output` may be `a` or `b` itself.
  std::vector<MaskVertex> blended(a.mVertices.size());
  for (std::size_t i = 0; i < blended.size(); ++i) {
    const MaskVertex& va = a.mVertices[i];
    const MaskVertex& vb = b.mVertices[i];
    MaskVertex& v = blended[i];
    PathVertices::BlendVertex(va, vb, t, v);
    // BlendVertex leaves the flag alone. It stays set only where both vertices have it, and the
    // closure below is that of a at every t.
    v.flag = va.flag != 0 && vb.flag != 0 ? 1 : 0;
  }
  const std::uint32_t closure = a.mClosure;
  output.mVertices = std::move(blended);
  output.mClosure = closure;
}

void MaskPath::GetSegment(const std::vector<MaskVertex>& vertices, std::size_t index, double xs[4], double ys[4]) {
  PathVertices::GetSegment(vertices, index, xs, ys);
}

bool MaskPath::NearestSegment(const std::vector<MaskVertex>& vertices, float x, float y, int& index, float& t) const {
  const std::size_t count = vertices.size();
  // The closure comes from this path but the vertices from the argument. Only kOpen drops the
  // closing segment: four vertices give 3 segments when open and 4 for any other closure, 0
  // included. The test for zero keeps count - 1 from wrapping.
  const std::size_t segments = mClosure == kOpen ? (count == 0 ? 0 : count - 1) : count;
  return PathVertices::NearestSegment(vertices, segments, x, y, index, t);
}

void MaskPath::InsertVertexAt(std::vector<MaskVertex>& vertices, int index, float t) {
  MaskVertex added;
  // The split sets only the points and kind of the new vertex, so the flag must be set beforehand.
  // Splitting also rewrites the facing handles of both neighbours, and later vertices move up by
  // one index.
  added.flag = 1;
  PathVertices::SplitSegment(vertices, index, t, added);
}

void MaskPath::SplitSegmentMiddle(int index) { SplitSegment(index, 0.5f); }

void MaskPath::SplitSegment(int index, float t) {
  if (index < 0 || static_cast<std::size_t>(index) >= mVertices.size()) return;
  InsertVertexAt(mVertices, index, t);
}

void MaskPath::PointAndNormalAt(const std::vector<MaskVertex>& vertices, std::ptrdiff_t index, float t,
                                MaskPoint& point, MaskPoint& normal) {
  if (vertices.empty()) return;
  // A negative index becomes a huge unsigned value, so the check below catches it as well.
  std::size_t segment = static_cast<std::size_t>(index);
  if (segment >= vertices.size()) {
    segment = 0;
    t = 0.5f;
  }
  double xs[4], ys[4];
  GetSegment(vertices, segment, xs, ys);
  double nx, ny;
  MaskGeometry::SegmentDerivative(xs, ys, t, nx, ny);
  // The turned tangent points out of an outline of positive area and into one of negative area;
  // the flip makes it point outwards for both directions of travel. On the top edge of a square,
  // with y growing downwards, it is (0, -1) either way.
  if (!HasPositiveArea(vertices)) {
    nx = -nx;
    ny = -ny;
  }
  float fx = static_cast<float>(nx);
  float fy = static_cast<float>(ny);
  MaskGeometry::NormalizeVector(fx, fy);
  normal = MaskPoint{fx, fy};
  double px, py;
  SegmentGeometry::EvaluateCubic(xs, ys, t, px, py);
  point = MaskPoint{static_cast<float>(px), static_cast<float>(py)};
}

bool MaskPath::HasPositiveArea(const std::vector<MaskVertex>& vertices) {
  if (vertices.size() < 3) return true;
  // The sum is twice the signed area of the polygon through the anchors; handles are ignored. The
  // square (0, 0), (1, 0), (1, 1), (0, 1) gives 2, and the reverse order gives -2.
  float sum = 0.0f;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const MaskVertex& a = vertices[i];
    const MaskVertex& b = vertices[(i + 1) % vertices.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum >= 0.0f;
}

float MaskPath::ComputeEdgeHandles(const std::vector<MaskVertex>& vertices, std::ptrdiff_t index, float t, double a,
                                   double b, float c, float k, float q, float s, MaskPoint& point, MaskPoint& h1,
                                   MaskPoint& h2, MaskPoint& h3, MaskPoint& normal) {
  point = h1 = h2 = h3 = normal = MaskPoint();
  // Without vertices there is no point or normal to place the handles from.
  if (vertices.empty()) return 0.0f;
  MaskPoint p, n;
  PointAndNormalAt(vertices, index, t, p, n);
  // r corrects only the x part of each step along the normal. k and q must not be 0.
  const float r = (c / k) / q;
  float amount = static_cast<float>(a * k);
  float offset = 0.0f;
  // Inside the ramp's range the first handle is pushed out, and offset records by how much. With s
  // = k = r = 1 and a = 25, amount becomes 56 and offset 31.
  const float inverse = MaskGeometry::InverseFalloffRamp(amount, s);
  if (inverse != amount) {
    offset = std::fabs(amount - inverse);
    amount = inverse;
  }
  h1 = MaskPoint{p.x + amount * n.x * r, p.y + amount * n.y};
  // The second distance gives up what the first one gained, so that d + offset equals the inverse
  // ramp of half b times k. Continuing with b = 50, that is 56 - 31 = 25, which puts h1, h2 and h3
  // at 56, 81 and 77 along the normal.
  float d = MaskGeometry::InverseFalloffRamp(static_cast<float>(b) * 0.5f * k, s) - offset;
  // d is held to at least 12 s and the shortfall taken from offset, which keeps their sum. With b
  // = 0 in the same example, d = 12 - 31 = -19 becomes 12 and offset falls from 31 to 0.
  if (d < 12.0f * s) {
    offset = offset - (12.0f * s - d);
    d = 12.0f * s;
  }
  // The comparisons above need d as a plain distance, so it takes the sign of a only now, putting
  // h2 on the same side of h1 as h1 is of the outline.
  if (a < 0.0) d = -d;
  const float e = d - 4.0f * s;
  h2 = MaskPoint{h1.x + d * n.x * r, h1.y + d * n.y};
  h3 = MaskPoint{h1.x + e * n.x * r, h1.y + e * n.y};
  point = p;
  normal = n;
  return offset;
}
