#pragma once
// Geometry that shape paths and mask paths share over their vertices: the
// bounding extent, scaling, vertex-wise blends, the control points of a
// segment, the nearest segment to a point and the split of a segment.
//
// Vertex is any type with the members kind (1 bezier, anything else corner),
// x, y, inX, inY, outX and outY, the tangent points being absolute positions.
#include <cstddef>
#include <limits>
#include <vector>

#include "graphics/CubicSegment.h"

namespace PathVertices {

/// The handle length of a quarter ellipse, as a fraction of its radius.
inline constexpr double kEllipseHandle = 0.5522847498308;
/// Squared distance beyond which no segment counts as near.
inline constexpr double kNoSegmentDistance = 1e10;

/// The smallest and largest coordinates taken; +inf and -inf before any.
struct Extent {
  float minX = std::numeric_limits<float>::infinity();
  float minY = std::numeric_limits<float>::infinity();
  float maxX = -std::numeric_limits<float>::infinity();
  float maxY = -std::numeric_limits<float>::infinity();

  void Take(float x, float y) {
    if (x < minX) minX = x;
    if (y < minY) minY = y;
    if (x > maxX) maxX = x;
    if (y > maxY) maxY = y;
  }
};

/// The extent of every anchor and of the tangent points of bezier vertices,
/// each multiplied by (w, h).
template <typename Vertex>
Extent ExtentOf(const std::vector<Vertex>& vertices, float w = 1.0f, float h = 1.0f) {
  Extent extent;
  for (const Vertex& vertex : vertices) {
    extent.Take(vertex.x * w, vertex.y * h);
    if (vertex.kind == 1) {
      extent.Take(vertex.inX * w, vertex.inY * h);
      extent.Take(vertex.outX * w, vertex.outY * h);
    }
  }
  return extent;
}

/// Multiplies the anchor and both tangent points by (sx, sy).
template <typename Vertex>
void ScalePoints(Vertex& vertex, float sx, float sy) {
  vertex.x *= sx;
  vertex.inX *= sx;
  vertex.outX *= sx;
  vertex.y *= sy;
  vertex.inY *= sy;
  vertex.outY *= sy;
}

/// The blend of `va` and `vb` at t into `v` (points and kind; other members are
/// left alone). The kind is that of `va`, made bezier when either vertex is one
/// and a tangent point of the blend lies off its anchor.
template <typename Vertex>
void BlendVertex(const Vertex& va, const Vertex& vb, float t, Vertex& v) {
  SegmentGeometry::LerpPoint(t, va.x, va.y, vb.x, vb.y, v.x, v.y);
  SegmentGeometry::LerpPoint(t, va.inX, va.inY, vb.inX, vb.inY, v.inX, v.inY);
  SegmentGeometry::LerpPoint(t, va.outX, va.outY, vb.outX, vb.outY, v.outX, v.outY);
  v.kind = va.kind;
  const bool tangentsApart = v.inX != v.x || v.inY != v.y || v.outX != v.x || v.outY != v.y;
  if ((va.kind == 1 || vb.kind == 1) && tangentsApart) v.kind = 1;
}

/// The control points of segment i (vertex i to the next, vertex 0 after the
/// last); zeros for an index not below the count.
template <typename Vertex>
void GetSegment(const std::vector<Vertex>& vertices, std::size_t index, double xs[4], double ys[4]) {
  for (int k = 0; k < 4; ++k) xs[k] = ys[k] = 0.0;
  if (index >= vertices.size()) return;
  const Vertex& from = vertices[index];
  const Vertex& to = vertices[(index + 1) % vertices.size()];
  xs[0] = from.x;
  ys[0] = from.y;
  xs[1] = from.kind == 1 ? from.outX : from.x;
  ys[1] = from.kind == 1 ? from.outY : from.y;
  xs[2] = to.kind == 1 ? to.inX : to.x;
  ys[2] = to.kind == 1 ? to.inY : to.y;
  xs[3] = to.x;
  ys[3] = to.y;
}

/// Over the first `segments` segments, writes the index and parameter of the
/// point nearest to (x, y) when some segment comes nearer than
/// kNoSegmentDistance (squared); answers whether one did.
template <typename Vertex>
bool NearestSegment(const std::vector<Vertex>& vertices, std::size_t segments, float x, float y, int& index,
                    float& t) {
  double best = kNoSegmentDistance;
  bool found = false;
  for (std::size_t i = 0; i < segments; ++i) {
    double xs[4], ys[4];
    GetSegment(vertices, i, xs, ys);
    const double ti = SegmentGeometry::NearestPointOnBezier(xs, ys, x, y);
    double px, py;
    SegmentGeometry::EvaluateCubic(xs, ys, ti, px, py);
    const double distance = SegmentGeometry::SquaredDistance(x, y, px, py);
    if (distance < best) {
      best = distance;
      index = static_cast<int>(i);
      t = static_cast<float>(ti);
      found = true;
    }
  }
  return found;
}

/// Inserts a vertex at parameter t of segment i, keeping the outline's shape
/// (only when 0 <= i < n; the last index splits the closing segment). The new
/// vertex starts as `added`, whose points and kind are then set: a corner when
/// the segment is straight, else a bezier vertex.
template <typename Vertex>
void SplitSegment(std::vector<Vertex>& vertices, int index, float t, Vertex added) {
  if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) return;
  const std::size_t i = static_cast<std::size_t>(index);
  const std::size_t n = vertices.size();
  double xs[4], ys[4], sx[5], sy[5];
  GetSegment(vertices, i, xs, ys);
  SegmentGeometry::SplitCubic(xs, ys, t, sx, sy);
  added.x = static_cast<float>(sx[2]);
  added.y = static_cast<float>(sy[2]);
  if (xs[1] == xs[0] && ys[1] == ys[0] && xs[2] == xs[3] && ys[2] == ys[3]) {
    added.kind = 0;
    added.inX = added.outX = added.x;
    added.inY = added.outY = added.y;
  } else {
    added.kind = 1;
    added.inX = static_cast<float>(sx[1]);
    added.inY = static_cast<float>(sy[1]);
    added.outX = static_cast<float>(sx[3]);
    added.outY = static_cast<float>(sy[3]);
  }
  vertices[i].outX = static_cast<float>(sx[0]);
  vertices[i].outY = static_cast<float>(sy[0]);
  if (i < n - 1) {
    vertices[i + 1].inX = static_cast<float>(sx[4]);
    vertices[i + 1].inY = static_cast<float>(sy[4]);
    vertices.insert(vertices.begin() + static_cast<std::ptrdiff_t>(i + 1), added);
  } else {
    vertices[0].inX = static_cast<float>(sx[4]);
    vertices[0].inY = static_cast<float>(sy[4]);
    vertices.push_back(added);
  }
}

}  // namespace PathVertices
