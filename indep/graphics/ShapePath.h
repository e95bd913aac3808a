#pragma once
// The outline of a shape (graphic) component: a chain of cubic Bezier vertices
// and a closed flag, with its blob form, primitives, bounds and edits.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace KLX {

/// A vertex: kind 1 is a bezier vertex, any other value a corner vertex.
/// Tangent points are absolute positions.
struct ShapeVertex {
  std::uint32_t kind = 0;
  float x = 0.0f;
  float y = 0.0f;
  float inX = 0.0f;
  float inY = 0.0f;
  float outX = 0.0f;
  float outY = 0.0f;
};

/// {min x, min y, max x, max y}.
struct ShapeBounds {
  float minX = 0.0f;
  float minY = 0.0f;
  float maxX = 0.0f;
  float maxY = 0.0f;
};

class ShapePath {
public:
  /// Size of one vertex in the blob.
  static constexpr std::size_t kBlobVertexSize = 28;

  /// No vertices, open.
  ShapePath() = default;

  /// Reads a blob: u32 version (2 has a closing u8 closed flag after the
  /// vertices; any other version reads as closed), i32 count n, n vertices of 28
  /// bytes. A blob shorter than its header, with a negative count or shorter
  /// than its count needs reads as an empty, open path. Never throws for content.
  static boost::shared_ptr<ShapePath> FromBlob(const void* data, std::size_t size);
  /// Resizes `blob` to 28 n + 9 and writes the path as version 2.
  static void ToBlob(const ShapePath& path, std::vector<std::uint8_t>& blob);

  /// A copy of the vertices.
  std::vector<ShapeVertex> GetVertices() const { return mVertices; }
  /// A new shared path with copies of the vertices and the closed flag.
  boost::shared_ptr<ShapePath> Clone() const;

  /// Appends a bezier vertex; nothing when the path is closed.
  void AddBezierVertex(float x, float y, float inX, float inY, float outX, float outY);
  /// Appends a corner vertex whose tangent points are its anchor; nothing when closed.
  void AddCornerVertex(float x, float y);

  /// A new shared path built by BuildPrimitive.
  static boost::shared_ptr<ShapePath> MakePrimitive(std::uint32_t kind, float width, float height);
  /// Replaces the vertices with a primitive: 1 ellipse (closed), 2 point (open),
  /// any other value a rectangle (closed).
  void BuildPrimitive(std::uint32_t kind, float width, float height);
  /// A new open path with one vertex at (0, 0): a corner vertex with every point
  /// (0, 0) when `corner`, else a bezier vertex with the given tangent points.
  static boost::shared_ptr<ShapePath> MakeSingleVertex(float inX, float inY, float outX, float outY, bool corner);

  /// A copy of the vertex (-1 the last); a vertex of zeros when out of range.
  ShapeVertex GetVertex(int index) const;
  /// Overwrites the vertex (-1 the last); nothing when out of range.
  void SetVertex(std::uint32_t kind, float x, float y, float inX, float inY, float outX, float outY, int index);
  /// Removes and answers the vertex (-1 the last); a vertex of zeros and no
  /// change when out of range.
  ShapeVertex RemoveVertex(int index);
  /// Inserts before the vertex at `index`; appends when the index is negative or
  /// not below the count (also on a closed path).
  void InsertVertex(const ShapeVertex& vertex, int index);

  bool IsClosed() const { return mClosed; }
  /// Sets the flag; true when it changed.
  bool SetClosed(bool closed);

  /// Over every anchor and the tangent points of bezier vertices; {0, 0, 0, 0}
  /// for a path without vertices.
  ShapeBounds Bounds() const;
  /// Moves one edge of the bounding box by `amount` (0 min x, 1 max x, 2 min y,
  /// 3 max y), stretching the points between; true when the box afterwards has
  /// positive width and height. A box without extent in the moved direction is
  /// left as it is (false).
  bool MoveEdge(float amount, std::uint32_t edge);

  /// The vertex-wise blend of `a` and `b` at t into `output`. With different
  /// vertex counts `output` is made to share `a`. An empty `output` is given a
  /// new path.
  static void Interpolate(const boost::shared_ptr<ShapePath>& a, const boost::shared_ptr<ShapePath>& b, float t,
                          boost::shared_ptr<ShapePath>& output);

  /// The control points of segment i (vertex i to the next, vertex 0 after the
  /// last). An index outside the vertices gives zeros.
  static void GetSegment(const std::vector<ShapeVertex>& vertices, int index, double xs[4], double ys[4]);
  /// Segment index and parameter of the point nearest to (x, y): {-1, 0} when no
  /// segment comes nearer than a squared distance of 1e10. The closing segment
  /// counts only on a closed path.
  std::pair<int, float> NearestSegment(const std::vector<ShapeVertex>& vertices, float x, float y) const;
  /// The same, writing `index` and `t` only when some segment comes that near
  /// (and answering whether one did).
  bool NearestSegment(const std::vector<ShapeVertex>& vertices, float x, float y, int& index, float& t) const;
  /// Inserts a vertex at parameter t of segment i, keeping the outline's shape.
  /// The last index splits the closing segment, also on an open path.
  static void SplitSegment(std::vector<ShapeVertex>& vertices, int index, float t);

  /// Direct access for the editors above.
  std::vector<ShapeVertex>& Vertices() { return mVertices; }
  const std::vector<ShapeVertex>& Vertices() const { return mVertices; }

private:
  std::vector<ShapeVertex> mVertices;
  bool mClosed = false;
};

}  // namespace KLX
