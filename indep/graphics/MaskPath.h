#pragma once
// The outline of a component's mask: cubic Bezier vertices in coordinates
// normalised to the frame (0 to 1 over its width and height), with the "2cin"
// and "kcin" blob forms, per-vertex edits and the path's geometry.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "graphics/MaskGeometry.h"

/// A vertex of 32 bytes: kind 1 bezier, 0 corner; tangent points are absolute
/// positions; every vertex the path creates has flag 1.
struct MaskVertex {
  std::uint32_t kind = 0;
  float x = 0.0f;
  float y = 0.0f;
  float inX = 0.0f;
  float inY = 0.0f;
  float outX = 0.0f;
  float outY = 0.0f;
  std::uint32_t flag = 0;

  /// Sets the anchor (0), in point (1) or out point (2); other values change nothing.
  void SetPoint(int which, float px, float py);
  /// Adds to the anchor (0), in point (1) or out point (2); other values change nothing.
  void OffsetPoint(int which, float dx, float dy);
};

/// {x, y, width, height}.
struct MaskBounds {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

/// A point (x, y).
struct MaskPoint {
  float x = 0.0f;
  float y = 0.0f;
};

class MaskPath {
public:
  /// Closure 2: the closing segment is left out of the nearest-segment search.
  static constexpr std::uint32_t kOpen = 2;
  /// Closure 1: closed, as the ellipse builders set it.
  static constexpr std::uint32_t kClosed = 1;
  /// The bytes "2cin" and "kcin" as little-endian words.
  static constexpr std::uint32_t k2cinMagic = 0x6E696332;
  static constexpr std::uint32_t kKcinMagic = 0x6E69636B;

  MaskPath() = default;
  explicit MaskPath(std::uint32_t closure) : mClosure(closure) {}
  MaskPath(std::uint32_t closure, const std::vector<MaskVertex>& vertices) : mClosure(closure), mVertices(vertices) {}

  /// Reads a "2cin" or "kcin" blob into `path`: true and the path replaced when
  /// the blob is valid, false and the path unchanged otherwise. A blob shorter
  /// than 16 bytes is rejected whatever its magic. Never throws for content.
  static bool FromBlob(const void* data, std::size_t size, MaskPath& path);
  /// The "kcin" reader alone (it takes 12-byte blobs with no vertices too).
  static bool FromKcinBlob(const void* data, std::size_t size, MaskPath& path);
  static bool FromBlobVector(const std::vector<std::uint8_t>& blob, MaskPath& path);
  /// Resizes `blob` to 16 + 32 n and writes the path as "2cin" version 2.
  static void ToBlob(const MaskPath& path, std::vector<std::uint8_t>& blob);

  /// Appends a copy of every vertex with its points multiplied by (width, height).
  void ScaleToFrame(std::uint64_t width, std::uint64_t height, std::vector<MaskVertex>& output) const;

  std::size_t GetVertexCount() const { return mVertices.size(); }
  const std::vector<MaskVertex>& GetVertices() const { return mVertices; }
  std::vector<MaskVertex>& GetVertices() { return mVertices; }
  std::uint32_t GetClosure() const { return mClosure; }
  void SetClosure(std::uint32_t closure) { mClosure = closure; }

  void AppendBezierVertex(float x, float y, float inX, float inY, float outX, float outY);
  void AppendCornerVertex(float x, float y);
  /// Appends when `index` is the last index, inserts after it when below; else nothing.
  void InsertVertexAfter(std::ptrdiff_t index, const MaskVertex& vertex);
  /// Removes the vertex; nothing when the index is not below the count.
  void RemoveVertex(std::size_t index);
  /// The kind; 0 when the index is not below the count.
  std::uint32_t GetKind(std::size_t index) const;
  /// Sets the kind (kind 0 also puts both tangent points on the anchor); nothing
  /// when the index is not below the count.
  void SetKind(std::size_t index, std::uint32_t kind);
  /// The anchor (0), in point (1) or out point (2) as stored; (0, 0) for an index
  /// not below the count or another `which`.
  MaskPoint GetPoint(std::size_t index, int which) const;
  /// The same multiplied by (width, height).
  MaskPoint GetPointScaled(std::uint64_t width, std::uint64_t height, std::size_t index, int which) const;
  /// Sets the point to (x / width, y / height); nothing for an index not below the count.
  void SetPointNormalized(std::size_t index, int which, std::uint64_t width, std::uint64_t height, float x, float y);
  void TranslateVertex(std::size_t index, float dx, float dy);
  void TranslateVertexNormalized(std::size_t index, std::uint64_t width, std::uint64_t height, float dx, float dy);
  void Translate(float dx, float dy);
  void TranslateNormalized(std::uint64_t width, std::uint64_t height, float dx, float dy);
  void TranslateSelected(const std::set<std::uint64_t>& indices, float dx, float dy);
  void TranslateSelectedNormalized(const std::set<std::uint64_t>& indices, std::uint64_t width, std::uint64_t height,
                                   float dx, float dy);
  /// Flag 1, flag 0, flag non-zero; nothing (false) for an index not below the count.
  void SetFlag(std::size_t index);
  void ClearFlag(std::size_t index);
  bool HasFlag(std::size_t index) const;
  /// Closure 0 and every vertex's flag 1.
  void ResetFlags();
  void ClearClosure() { mClosure = 0; }

  // Geometry.

  /// {min x, min y, max x - min x, max y - min y} over every anchor and the
  /// tangent points of bezier vertices, scaled by (width, height) when `scale`;
  /// {+inf, +inf, -inf, -inf} for a path without vertices.
  MaskBounds Bounds(bool scale, std::uint64_t width, std::uint64_t height) const;
  MaskBounds BoundsNormalized() const { return Bounds(false, 1, 1); }
  MaskBounds BoundsScaled(std::uint64_t width, std::uint64_t height) const { return Bounds(true, width, height); }
  /// The centre of the unscaled box.
  MaskPoint Center() const;
  /// The centre of the scaled box.
  MaskPoint CenterScaled(std::uint64_t width, std::uint64_t height) const;
  /// Moves the box's corner to (0, 0) (every point of every vertex) and answers the offsets applied.
  MaskPoint MoveToOrigin();

  static MaskPath MakeEllipse(float left, float top, float right, float bottom);
  static MaskPath MakeEllipseNormalized(std::uint64_t width, std::uint64_t height, float left, float top, float right,
                                        float bottom);

  /// Maps every anchor, in point and out point through the matrix (in f32).
  void Transform(const MaskGeometry::Matrix& matrix);
  /// The same in pixel space of a frame.
  void TransformNormalized(std::uint64_t width, std::uint64_t height, const MaskGeometry::Matrix& matrix);
  void Rotate(float cx, float cy, double degrees);
  void RotateNormalized(std::uint64_t width, std::uint64_t height, float cx, float cy, double degrees);
  void ScaleNormalized(std::uint64_t width, std::uint64_t height, float cx, float cy, double sx, double sy);

  /// The blend of `a` and `b` at t into `output` (a copy of `a` when the counts differ).
  static void Interpolate(const MaskPath& a, const MaskPath& b, float t, MaskPath& output);

  /// The control points of segment i; zeros for an index not below the count.
  static void GetSegment(const std::vector<MaskVertex>& vertices, std::size_t index, double xs[4], double ys[4]);
  /// Writes the segment index and t of the point nearest to (x, y) when some
  /// segment comes nearer than a squared distance of 1e10; answers whether one did.
  bool NearestSegment(const std::vector<MaskVertex>& vertices, float x, float y, int& index, float& t) const;
  /// Splits segment i at t (only when 0 <= i < n). The last index splits the closing segment.
  static void InsertVertexAt(std::vector<MaskVertex>& vertices, int index, float t);
  void SplitSegmentMiddle(int index);
  void SplitSegment(int index, float t);

  /// The point of segment i at t and the unit normal there; nothing is written
  /// for a path without vertices; an index not below the count uses segment 0 at 0.5.
  static void PointAndNormalAt(const std::vector<MaskVertex>& vertices, std::ptrdiff_t index, float t,
                               MaskPoint& point, MaskPoint& normal);
  /// True with fewer than 3 vertices or a signed area >= 0.
  static bool HasPositiveArea(const std::vector<MaskVertex>& vertices);
  /// Places three points along the outline's normal at t of segment i (P, H1,
  /// H2, H3 and the normal N) and answers the offset o. With no vertices every
  /// output is (0, 0) and the result 0.
  static float ComputeEdgeHandles(const std::vector<MaskVertex>& vertices, std::ptrdiff_t index, float t, double a,
                                  double b, float c, float k, float q, float s, MaskPoint& point, MaskPoint& h1,
                                  MaskPoint& h2, MaskPoint& h3, MaskPoint& normal);

  friend bool operator==(const MaskPath& a, const MaskPath& b);
  friend bool operator!=(const MaskPath& a, const MaskPath& b) { return !(a == b); }

private:
  std::uint32_t mClosure = 0;
  std::vector<MaskVertex> mVertices;
};
