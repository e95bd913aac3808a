/*
 * Builds, edits, measures and serialises a vertex outline. The primitives are made with the same
 * append methods callers use, and those do nothing on a closed path, so the closed flag is set
 * last. Index-based edits share ResolveIndex, except insertion, which has its own rule for
 * negative indexes. Geometry such as extents, blending and nearest-segment search is handed to
 * PathVertices, and the byte layout of a vertex to PathBlob. Only the path's own vertices and
 * closed flag are kept as state, with no locking.
 */
#include "graphics/ShapePath.h"

#include "graphics/PathBlob.h"
#include "graphics/PathVertices.h"

namespace KLX {
namespace {

using PathBlob::ReadU32;
using PathBlob::WriteU32;

using PathVertices::kEllipseHandle;

// Resolves an index that may be -1 for the last vertex; -1 when out of range.
int ResolveIndex(int index, std::size_t count) {
  // With 4 vertices, -1 gives 3, while -2 and 4 give -1. The empty case is tested first because
  // count - 1 would wrap around.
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
  // The callback gets references and edits in place. Tangent points of corner vertices are passed
  // too, so tangents lying on their anchor stay on it when the same mapping is applied to both.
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
  // Must come before the two header reads, which touch the first 8 bytes.
  if (size < 8 || bytes == nullptr) return path;
  const std::uint32_t version = ReadU32(bytes);
  const std::int32_t count = static_cast<std::int32_t>(ReadU32(bytes + 4));
  if (count < 0) return path;
  // Worked out in 64 bits so that a huge count cannot wrap. Two vertices need 65 bytes in version
  // 2 (8 header, 56 vertices, 1 flag) and 64 in any other version. Surplus bytes are ignored.
  const std::uint64_t required = (version == 2 ? 9u : 8u) + kBlobVertexSize * static_cast<std::uint64_t>(count);
  if (static_cast<std::uint64_t>(size) < required) return path;
  path->mVertices.resize(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    path->mVertices[i] =
        PathBlob::ReadVertexBody<ShapeVertex>(bytes + 8 + kBlobVertexSize * static_cast<std::size_t>(i));
  }
  // The flag follows the last vertex, at offset 64 for two vertices; the size check above has
  // already counted this byte for version 2.
  path->mClosed = version == 2 ? bytes[8 + kBlobVertexSize * static_cast<std::size_t>(count)] != 0 : true;
  return path;
}

void ShapePath::ToBlob(const ShapePath& path, std::vector<std::uint8_t>& blob) {
  const std::size_t count = path.mVertices.size();
  // The 9 extra bytes are the version (4), the count (4) and the closed flag (1).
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
  // Tangent points on the anchor give the curve no handle on this side, so a segment between two
  // such corners is straight.
  mVertices.push_back(MakeVertex(0, x, y, x, y, x, y));
}

boost::shared_ptr<ShapePath> ShapePath::MakePrimitive(std::uint32_t kind, float width, float height) {
  boost::shared_ptr<ShapePath> path(new ShapePath());
  path->BuildPrimitive(kind, width, height);
  return path;
}

void ShapePath::BuildPrimitive(std::uint32_t kind, float w, float h) {
  mVertices.clear();
  // The path must be open before the calls below, or they would append nothing and leave it empty.
  mClosed = false;
  if (kind == 1) {
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;
    // Handle lengths scale with each radius. For 100 by 50 the radii are 50 and 25, and the
    // anchors run (50, 0), (100, 25), (50, 50), (0, 25), each with its incoming handle towards the
    // previous anchor and its outgoing one towards the next.
    const float kx = static_cast<float>(cx * kEllipseHandle);
    const float ky = static_cast<float>(cy * kEllipseHandle);
    AddBezierVertex(cx, 0.0f, cx - kx, 0.0f, cx + kx, 0.0f);
    AddBezierVertex(w, cy, w, cy - ky, w, cy + ky);
    AddBezierVertex(cx, h, cx + kx, h, cx - kx, h);
    AddBezierVertex(0.0f, cy, 0.0f, cy + ky, 0.0f, cy - ky);
    mClosed = true;
  } else if (kind == 2) {
    // The point sits at (w, h), not at the origin, and the path stays open, so more vertices can
    // be appended.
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
  // Tangent points are stored as given, even for a corner kind, and a closed path can be changed
  // this way too.
  if (resolved >= 0) mVertices[resolved] = MakeVertex(kind, x, y, inX, inY, outX, outY);
}

ShapeVertex ShapePath::RemoveVertex(int index) {
  const int resolved = ResolveIndex(index, mVertices.size());
  if (resolved < 0) return ShapeVertex();
  // Copied before the erase, which moves later vertices into this slot.
  const ShapeVertex removed = mVertices[resolved];
  mVertices.erase(mVertices.begin() + resolved);
  return removed;
}

void ShapePath::InsertVertex(const ShapeVertex& vertex, int index) {
  // Here -1 means append, not the last vertex as in the other index methods. With 4 vertices, 3
  // inserts before the last one.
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
  const PathVertices::Extent extent = PathVertices::ExtentOf(mVertices);
  return ShapeBounds{extent.minX, extent.minY, extent.maxX, extent.maxY};
}

bool ShapePath::MoveEdge(float amount, std::uint32_t edge) {
  // Taken once before any point moves, so that every point is scaled against the same original
  // box.
  const ShapeBounds box = Bounds();
  const float width = box.maxX - box.minX;
  const float height = box.maxY - box.minY;
  // Dividing by a zero extent would turn every coordinate into NaN.
  const bool movesX = edge == 0 || edge == 1;
  const bool movesY = edge == 2 || edge == 3;
  if ((movesX && !(width != 0.0f)) || (movesY && !(height != 0.0f))) return false;
  switch (edge) {
    case 0:
      // The weight falls from 1 at the minimum edge to 0 at the maximum. For a box from 0 to 100
      // and amount 10, x = 0 goes to 10, 50 to 55, and 100 stays.
      ForEachPoint(mVertices, [&](float& x, float&) { x += (box.maxX - x) / width * amount; });
      break;
    case 1:
      // The mirrored weight: in the same box 0 stays, 50 goes to 55 and 100 to 110.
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
  // Measured again because the move can collapse the box: edge 0 of a box 100 wide moved by 100
  // puts both sides at 100 and answers false. The points stay moved even then. An unknown edge
  // moves nothing and just reports whether the box has area.
  const ShapeBounds after = Bounds();
  return after.maxX - after.minX > 0.0f && after.maxY - after.minY > 0.0f;
}

void ShapePath::Interpolate(const boost::shared_ptr<ShapePath>& a, const boost::shared_ptr<ShapePath>& b, float t,
                            boost::shared_ptr<ShapePath>& output) {
  // With either input missing, `output` is left untouched.
  if (!a || !b) return;
  if (a->mVertices.size() != b->mVertices.size()) {
    // Only the pointer is copied, so later edits through `output` also change `a`.
    output = a;
    return;
  }
  // Built apart first, so that `output` may be `a` or `b` itself.
  std::vector<ShapeVertex> blended(a->mVertices.size());
  for (std::size_t i = 0; i < blended.size(); ++i)
    PathVertices::BlendVertex(a->mVertices[i], b->mVertices[i], t, blended[i]);
  // The flag comes from `a` alone; that of `b` plays no part.
  const bool closed = a->mClosed;
  if (!output) output.reset(new ShapePath());
  output->mVertices = std::move(blended);
  output->mClosed = closed;
}

void ShapePath::GetSegment(const std::vector<ShapeVertex>& vertices, int index, double xs[4], double ys[4]) {
  // A negative index is as far outside the vertices as one past the last.
  PathVertices::GetSegment(vertices, index < 0 ? vertices.size() : static_cast<std::size_t>(index), xs, ys);
}

bool ShapePath::NearestSegment(const std::vector<ShapeVertex>& vertices, float x, float y, int& index,
                               float& t) const {
  const std::size_t count = vertices.size();
  // Four vertices give 4 segments when closed and 3 when open. The closed flag is this path's own,
  // even though the vertices come from the caller. The zero test keeps count - 1 from wrapping.
  const std::size_t segments = mClosed ? count : (count == 0 ? 0 : count - 1);
  return PathVertices::NearestSegment(vertices, segments, x, y, index, t);
}

std::pair<int, float> ShapePath::NearestSegment(const std::vector<ShapeVertex>& vertices, float x, float y) const {
  int index = -1;
  float t = 0.0f;
  if (!NearestSegment(vertices, x, y, index, t)) return {-1, 0.0f};
  return {index, t};
}

// Vertices behind the inserted one move up by one, so indexes found earlier may no longer name the
// same segment.
void ShapePath::SplitSegment(std::vector<ShapeVertex>& vertices, int index, float t) {
  PathVertices::SplitSegment(vertices, index, t, ShapeVertex());
}

}  // namespace KLX
