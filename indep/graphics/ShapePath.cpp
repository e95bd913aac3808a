#include "graphics/ShapePath.h"

#include <limits>

#include "graphics/CubicSegment.h"
#include "graphics/PathBlob.h"

namespace KLX {
namespace {

using PathBlob::ReadU32;
using PathBlob::WriteU32;

constexpr double kEllipseHandle = 0.5522847498308;
constexpr double kNoSegmentDistance = 1e10;

// Resolves an index that may be -1 for the last vertex; -1 when out of range.
int ResolveIndex(int index, std::size_t count) {
  if (index == -1) return count == 0 ? -1 : static_cast<int>(count - 1);
  if (index < 0 || static_cast<std::size_t>(index) >= count) return -1;
  return index;
}

ShapeVertex MakeVertex(std::uint32_t kind, float x, float y, float inX, float inY, float outX, float outY) {
  ShapeVertex vertex;
  vertex.kind = kind;
  vertex.x = x;
  vertex.y = y;
  vertex.inX = inX;
  vertex.inY = inY;
  vertex.outX = outX;
  vertex.outY = outY;
  return vertex;
}

template <typename Point>
void ForEachPoint(std::vector<ShapeVertex>& vertices, Point&& apply) {
  for (ShapeVertex& vertex : vertices) {
    apply(vertex.x, vertex.y);
    apply(vertex.inX, vertex.inY);
    apply(vertex.outX, vertex.outY);
  }
}

}  // namespace

boost::shared_ptr<ShapePath> ShapePath::FromBlob(const void* data, std::size_t size) {
  boost::shared_ptr<ShapePath> path(new ShapePath());
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (size < 8 || bytes == nullptr) return path;
  const std::uint32_t version = ReadU32(bytes);
  const std::int32_t count = static_cast<std::int32_t>(ReadU32(bytes + 4));
  if (count < 0) return path;
  const std::uint64_t required = (version == 2 ? 9u : 8u) + kBlobVertexSize * static_cast<std::uint64_t>(count);
  if (static_cast<std::uint64_t>(size) < required) return path;
  path->mVertices.resize(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    path->mVertices[i] =
        PathBlob::ReadVertexBody<ShapeVertex>(bytes + 8 + kBlobVertexSize * static_cast<std::size_t>(i));
  }
  path->mClosed = version == 2 ? bytes[8 + kBlobVertexSize * static_cast<std::size_t>(count)] != 0 : true;
  return path;
}

void ShapePath::ToBlob(const ShapePath& path, std::vector<std::uint8_t>& blob) {
  const std::size_t count = path.mVertices.size();
  blob.resize(9 + kBlobVertexSize * count);
  WriteU32(blob.data(), 2);
  WriteU32(blob.data() + 4, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i)
    PathBlob::WriteVertexBody(blob.data() + 8 + kBlobVertexSize * i, path.mVertices[i]);
  blob[8 + kBlobVertexSize * count] = path.mClosed ? 1 : 0;
}

boost::shared_ptr<ShapePath> ShapePath::Clone() const { return boost::shared_ptr<ShapePath>(new ShapePath(*this)); }

void ShapePath::AddBezierVertex(float x, float y, float inX, float inY, float outX, float outY) {
  if (mClosed) return;
  mVertices.push_back(MakeVertex(1, x, y, inX, inY, outX, outY));
}

void ShapePath::AddCornerVertex(float x, float y) {
  if (mClosed) return;
  mVertices.push_back(MakeVertex(0, x, y, x, y, x, y));
}

boost::shared_ptr<ShapePath> ShapePath::MakePrimitive(std::uint32_t kind, float width, float height) {
  boost::shared_ptr<ShapePath> path(new ShapePath());
  path->BuildPrimitive(kind, width, height);
  return path;
}

void ShapePath::BuildPrimitive(std::uint32_t kind, float w, float h) {
  mVertices.clear();
  mClosed = false;
  if (kind == 1) {
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;
    const float kx = static_cast<float>(cx * kEllipseHandle);
    const float ky = static_cast<float>(cy * kEllipseHandle);
    AddBezierVertex(cx, 0.0f, cx - kx, 0.0f, cx + kx, 0.0f);
    AddBezierVertex(w, cy, w, cy - ky, w, cy + ky);
    AddBezierVertex(cx, h, cx + kx, h, cx - kx, h);
    AddBezierVertex(0.0f, cy, 0.0f, cy + ky, 0.0f, cy - ky);
    mClosed = true;
  } else if (kind == 2) {
    AddCornerVertex(w, h);
  } else {
    AddCornerVertex(0.0f, 0.0f);
    AddCornerVertex(w, 0.0f);
    AddCornerVertex(w, h);
    AddCornerVertex(0.0f, h);
    mClosed = true;
  }
}

boost::shared_ptr<ShapePath> ShapePath::MakeSingleVertex(float inX, float inY, float outX, float outY, bool corner) {
  boost::shared_ptr<ShapePath> path(new ShapePath());
  if (corner) {
    path->AddCornerVertex(0.0f, 0.0f);
  } else {
    path->AddBezierVertex(0.0f, 0.0f, inX, inY, outX, outY);
  }
  return path;
}

ShapeVertex ShapePath::GetVertex(int index) const {
  const int resolved = ResolveIndex(index, mVertices.size());
  return resolved < 0 ? ShapeVertex() : mVertices[resolved];
}

void ShapePath::SetVertex(std::uint32_t kind, float x, float y, float inX, float inY, float outX, float outY,
                          int index) {
  const int resolved = ResolveIndex(index, mVertices.size());
  if (resolved >= 0) mVertices[resolved] = MakeVertex(kind, x, y, inX, inY, outX, outY);
}

ShapeVertex ShapePath::RemoveVertex(int index) {
  const int resolved = ResolveIndex(index, mVertices.size());
  if (resolved < 0) return ShapeVertex();
  const ShapeVertex removed = mVertices[resolved];
  mVertices.erase(mVertices.begin() + resolved);
  return removed;
}

void ShapePath::InsertVertex(const ShapeVertex& vertex, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= mVertices.size()) {
    mVertices.push_back(vertex);
  } else {
    mVertices.insert(mVertices.begin() + index, vertex);
  }
}

bool ShapePath::SetClosed(bool closed) {
  const bool changed = mClosed != closed;
  mClosed = closed;
  return changed;
}

ShapeBounds ShapePath::Bounds() const {
  if (mVertices.empty()) return ShapeBounds();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  ShapeBounds bounds{kInf, kInf, -kInf, -kInf};
  auto take = [&bounds](float x, float y) {
    if (x < bounds.minX) bounds.minX = x;
    if (y < bounds.minY) bounds.minY = y;
    if (x > bounds.maxX) bounds.maxX = x;
    if (y > bounds.maxY) bounds.maxY = y;
  };
  for (const ShapeVertex& vertex : mVertices) {
    take(vertex.x, vertex.y);
    if (vertex.kind == 1) {
      take(vertex.inX, vertex.inY);
      take(vertex.outX, vertex.outY);
    }
  }
  return bounds;
}

bool ShapePath::MoveEdge(float amount, std::uint32_t edge) {
  const ShapeBounds box = Bounds();
  const float width = box.maxX - box.minX;
  const float height = box.maxY - box.minY;
  // Dividing by a zero extent would turn every coordinate into NaN.
  const bool movesX = edge == 0 || edge == 1;
  const bool movesY = edge == 2 || edge == 3;
  if ((movesX && !(width != 0.0f)) || (movesY && !(height != 0.0f))) return false;
  switch (edge) {
    case 0:
      ForEachPoint(mVertices, [&](float& x, float&) { x += (box.maxX - x) / width * amount; });
      break;
    case 1:
      ForEachPoint(mVertices, [&](float& x, float&) { x += (x - box.minX) / width * amount; });
      break;
    case 2:
      ForEachPoint(mVertices, [&](float&, float& y) { y += (box.maxY - y) / height * amount; });
      break;
    case 3:
      ForEachPoint(mVertices, [&](float&, float& y) { y += (y - box.minY) / height * amount; });
      break;
    default:
      break;
  }
  const ShapeBounds after = Bounds();
  return after.maxX - after.minX > 0.0f && after.maxY - after.minY > 0.0f;
}

void ShapePath::Interpolate(const boost::shared_ptr<ShapePath>& a, const boost::shared_ptr<ShapePath>& b, float t,
                            boost::shared_ptr<ShapePath>& output) {
  if (!a || !b) return;
  if (a->mVertices.size() != b->mVertices.size()) {
    output = a;
    return;
  }
  // Built apart first, so that `output` may be `a` or `b` itself.
  std::vector<ShapeVertex> blended(a->mVertices.size());
  for (std::size_t i = 0; i < blended.size(); ++i) {
    const ShapeVertex& va = a->mVertices[i];
    const ShapeVertex& vb = b->mVertices[i];
    ShapeVertex& v = blended[i];
    SegmentGeometry::LerpPoint(t, va.x, va.y, vb.x, vb.y, v.x, v.y);
    SegmentGeometry::LerpPoint(t, va.inX, va.inY, vb.inX, vb.inY, v.inX, v.inY);
    SegmentGeometry::LerpPoint(t, va.outX, va.outY, vb.outX, vb.outY, v.outX, v.outY);
    v.kind = va.kind;
    const bool tangentsApart = v.inX != v.x || v.inY != v.y || v.outX != v.x || v.outY != v.y;
    if ((va.kind == 1 || vb.kind == 1) && tangentsApart) v.kind = 1;
  }
  const bool closed = a->mClosed;
  if (!output) output.reset(new ShapePath());
  output->mVertices = std::move(blended);
  output->mClosed = closed;
}

void ShapePath::GetSegment(const std::vector<ShapeVertex>& vertices, int index, double xs[4], double ys[4]) {
  for (int k = 0; k < 4; ++k) xs[k] = ys[k] = 0.0;
  if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) return;
  const ShapeVertex& from = vertices[index];
  const ShapeVertex& to = vertices[(static_cast<std::size_t>(index) + 1) % vertices.size()];
  xs[0] = from.x;
  ys[0] = from.y;
  xs[1] = from.kind == 1 ? from.outX : from.x;
  ys[1] = from.kind == 1 ? from.outY : from.y;
  xs[2] = to.kind == 1 ? to.inX : to.x;
  ys[2] = to.kind == 1 ? to.inY : to.y;
  xs[3] = to.x;
  ys[3] = to.y;
}

bool ShapePath::NearestSegment(const std::vector<ShapeVertex>& vertices, float x, float y, int& index,
                               float& t) const {
  double best = kNoSegmentDistance;
  bool found = false;
  const std::size_t count = vertices.size();
  const std::size_t segments = mClosed ? count : (count == 0 ? 0 : count - 1);
  for (std::size_t i = 0; i < segments; ++i) {
    double xs[4], ys[4];
    GetSegment(vertices, static_cast<int>(i), xs, ys);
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

std::pair<int, float> ShapePath::NearestSegment(const std::vector<ShapeVertex>& vertices, float x, float y) const {
  int index = -1;
  float t = 0.0f;
  if (!NearestSegment(vertices, x, y, index, t)) return {-1, 0.0f};
  return {index, t};
}

void ShapePath::SplitSegment(std::vector<ShapeVertex>& vertices, int index, float t) {
  if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) return;
  const std::size_t i = static_cast<std::size_t>(index);
  const std::size_t n = vertices.size();
  double xs[4], ys[4], sx[5], sy[5];
  GetSegment(vertices, index, xs, ys);
  SegmentGeometry::SplitCubic(xs, ys, t, sx, sy);
  ShapeVertex added;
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

}  // namespace KLX
