/*
 * Keeps a mask path as a closure word and a list of vertices, reads it from two binary layouts,
 * writes it in one of them, and edits it by vertex index. FromBlob looks at the magic word and
 * hands the other layout to FromKcinBlob. Coordinates are stored as fractions of the frame: the
 * scaled methods multiply by width and height, the normalized ones divide by them before they
 * store or move. The editing methods ignore an index out of range instead of failing, so callers
 * get no sign that nothing happened.
 */
#include "graphics/MaskPath.h"

#include "graphics/PathBlob.h"
#include "graphics/PathVertices.h"

namespace {

using PathBlob::ReadU32;
using PathBlob::WriteU32;

// The 2cin header has one word more than the kcin header, at byte 4, which moves closure and count
// to bytes 8 and 12. Its vertices end in a flag word that kcin vertices lack. These sizes and the
// offsets in the readers and ToBlob have to change together.
constexpr std::size_t k2cinHeaderSize = 16;
constexpr std::size_t k2cinVertexSize = 32;
constexpr std::size_t kKcinHeaderSize = 12;
constexpr std::size_t kKcinVertexSize = 28;

}  // namespace

// Selector 0 is the anchor, 1 the in point, 2 the out point; others do nothing. All three are
// absolute positions, so setting the anchor alone leaves the other two where they were.
void MaskVertex::SetPoint(int which, float px, float py) {
  switch (which) {
    case 0: x = px; y = py; break;
    case 1: inX = px; inY = py; break;
    case 2: outX = px; outY = py; break;
    default: break;
  }
}

void MaskVertex::OffsetPoint(int which, float dx, float dy) {
  switch (which) {
    case 0: x += dx; y += dy; break;
    case 1: inX += dx; inY += dy; break;
    case 2: outX += dx; outY += dy; break;
    default: break;
  }
}

bool operator==(const MaskPath& a, const MaskPath& b) {
  // Comparing the sizes first lets the loop index both lists. Coordinates are compared exactly,
  // without tolerance, so a path holding a NaN is not equal even to itself.
  if (a.mClosure != b.mClosure || a.mVertices.size() != b.mVertices.size()) return false;
  for (std::size_t i = 0; i < a.mVertices.size(); ++i) {
    const MaskVertex& va = a.mVertices[i];
    const MaskVertex& vb = b.mVertices[i];
    if (va.kind != vb.kind || va.x != vb.x || va.y != vb.y || va.inX != vb.inX || va.inY != vb.inY ||
        va.outX != vb.outX || va.outY != vb.outY || va.flag != vb.flag)
      return false;
  }
  return true;
}

bool MaskPath::FromBlob(const void* data, std::size_t size, MaskPath& path) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (size < k2cinHeaderSize || bytes == nullptr) return false;
  const std::uint32_t magic = ReadU32(bytes);
  if (magic == kKcinMagic) return FromKcinBlob(data, size, path);
  if (magic != k2cinMagic) return false;
  const std::uint32_t closure = ReadU32(bytes + 8);
  const std::int32_t count = static_cast<std::int32_t>(ReadU32(bytes + 12));
  // A negative count would turn into an enormous one in the casts below.
  if (count < 0) return false;
  // Computed in 64 bits, since the largest count times 32 does not fit in 32, and tested before
  // the allocation so that a false count cannot demand memory. Three vertices need 112 bytes;
  // longer input is accepted and its tail ignored.
  if (static_cast<std::uint64_t>(size) < k2cinHeaderSize + k2cinVertexSize * static_cast<std::uint64_t>(count))
    return false;
  std::vector<MaskVertex> vertices(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const std::uint8_t* v = bytes + k2cinHeaderSize + k2cinVertexSize * i;
    MaskVertex vertex = PathBlob::ReadVertexBody<MaskVertex>(v);
    vertex.flag = ReadU32(v + PathBlob::kVertexBodySize);
    // A vertex of kind 0 has no tangents of its own, so whatever the blob stored for them is
    // replaced by the anchor.
    if (vertex.kind == 0) {
      vertex.inX = vertex.outX = vertex.x;
      vertex.inY = vertex.outY = vertex.y;
    }
    vertices[i] = vertex;
  }
  // The path is assigned only after all checks and reads, so a refused blob leaves the caller's
  // path as it was.
  path.mClosure = closure;
  path.mVertices = std::move(vertices);
  return true;
}

bool MaskPath::FromKcinBlob(const void* data, std::size_t size, MaskPath& path) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (size < kKcinHeaderSize || bytes == nullptr || ReadU32(bytes) != kKcinMagic) return false;
  const std::uint32_t closure = ReadU32(bytes + 4);
  const std::int32_t count = static_cast<std::int32_t>(ReadU32(bytes + 8));
  if (count < 0) return false;
  // Unlike the 2cin layout this one must match in size exactly: two vertices are 12 + 56 = 68
  // bytes, and one byte more is refused.
  if (static_cast<std::uint64_t>(size) != kKcinHeaderSize + kKcinVertexSize * static_cast<std::uint64_t>(count))
    return false;
  std::vector<MaskVertex> vertices(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    vertices[i] = PathBlob::ReadVertexBody<MaskVertex>(bytes + kKcinHeaderSize + kKcinVertexSize * i);
    // This layout stores no flag, so each vertex gets 1, the value the append methods and
    // ResetFlags use too.
    vertices[i].flag = 1;
  }
  path.mClosure = closure;
  path.mVertices = std::move(vertices);
  return true;
}

bool MaskPath::FromBlobVector(const std::vector<std::uint8_t>& blob, MaskPath& path) {
  return FromBlob(blob.data(), blob.size(), path);
}

void MaskPath::ToBlob(const MaskPath& path, std::vector<std::uint8_t>& blob) {
  const std::size_t count = path.mVertices.size();
  // Replaces the former content of the buffer rather than appending to it. Two vertices give 16 +
  // 64 = 80 bytes.
  blob.resize(k2cinHeaderSize + k2cinVertexSize * count);
  WriteU32(blob.data(), k2cinMagic);
  WriteU32(blob.data() + 4, 2);
  WriteU32(blob.data() + 8, path.mClosure);
  WriteU32(blob.data() + 12, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const MaskVertex& vertex = path.mVertices[i];
    std::uint8_t* v = blob.data() + k2cinHeaderSize + k2cinVertexSize * i;
    PathBlob::WriteVertexBody(v, vertex);
    WriteU32(v + PathBlob::kVertexBodySize, vertex.flag);
  }
}

void MaskPath::ScaleToFrame(std::uint64_t width, std::uint64_t height, std::vector<MaskVertex>& output) const {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // The scaled vertices are added behind what `output` already holds, so a caller that reuses the
  // vector has to clear it first.
  output.reserve(output.size() + mVertices.size());
  // Taken by value, so scaling leaves the stored fractions untouched.
  for (MaskVertex vertex : mVertices) {
    PathVertices::ScalePoints(vertex, w, h);
    output.push_back(vertex);
  }
}

void MaskPath::AppendBezierVertex(float x, float y, float inX, float inY, float outX, float outY) {
  mVertices.push_back(MaskVertex{1, x, y, inX, inY, outX, outY, 1});
}

// All three points coincide, which keeps the same rule for kind 0 that FromBlob and SetKind apply.
void MaskPath::AppendCornerVertex(float x, float y) { mVertices.push_back(MaskVertex{0, x, y, x, y, x, y, 1}); }

void MaskPath::InsertVertexAfter(std::ptrdiff_t index, const MaskVertex& vertex) {
  // Signed on purpose: an empty path has last = -1, so index -1 adds the first vertex. On a path
  // that has vertices, -1 matches neither branch and does nothing.
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(mVertices.size()) - 1;
  if (index == last) {
    mVertices.push_back(vertex);
  } else if (index >= 0 && index < last) {
    mVertices.insert(mVertices.begin() + index + 1, vertex);
  }
}

void MaskPath::RemoveVertex(std::size_t index) {
  // Later vertices move down by one, so indices a caller holds beyond this one must be adjusted;
  // several removals are best done from the highest index down.
  if (index < mVertices.size()) mVertices.erase(mVertices.begin() + static_cast<std::ptrdiff_t>(index));
}

std::uint32_t MaskPath::GetKind(std::size_t index) const {
  // An index out of range also answers 0, which cannot be told from a real vertex of kind 0.
  return index < mVertices.size() ? mVertices[index].kind : 0;
}

void MaskPath::SetKind(std::size_t index, std::uint32_t kind) {
  if (index >= mVertices.size()) return;
  MaskVertex& vertex = mVertices[index];
  vertex.kind = kind;
  // The old tangents are lost here: setting the kind back to 1 later finds both still on the
  // anchor.
  if (kind == 0) {
    vertex.inX = vertex.outX = vertex.x;
    vertex.inY = vertex.outY = vertex.y;
  }
}

MaskPoint MaskPath::GetPoint(std::size_t index, int which) const {
  if (index >= mVertices.size()) return MaskPoint();
  const MaskVertex& vertex = mVertices[index];
  switch (which) {
    case 0: return MaskPoint{vertex.x, vertex.y};
    case 1: return MaskPoint{vertex.inX, vertex.inY};
    case 2: return MaskPoint{vertex.outX, vertex.outY};
    default: return MaskPoint();
  }
}

MaskPoint MaskPath::GetPointScaled(std::uint64_t width, std::uint64_t height, std::size_t index, int which) const {
  const MaskPoint point = GetPoint(index, which);
  return MaskPoint{point.x * static_cast<float>(width), point.y * static_cast<float>(height)};
}

void MaskPath::SetPointNormalized(std::size_t index, int which, std::uint64_t width, std::uint64_t height, float x,
                                  float y) {
  // A zero dimension would put infinities or NaN into the path, so the call is dropped. Otherwise
  // x = 960 in a width of 1920 is stored as 0.5.
  if (index >= mVertices.size() || width == 0 || height == 0) return;
  mVertices[index].SetPoint(which, x / static_cast<float>(width), y / static_cast<float>(height));
}

void MaskPath::TranslateVertex(std::size_t index, float dx, float dy) {
  if (index >= mVertices.size()) return;
  // Moving all three points by the same amount keeps the shape of the curve around the vertex.
  for (int which = 0; which < 3; ++which) mVertices[index].OffsetPoint(which, dx, dy);
}

void MaskPath::TranslateVertexNormalized(std::size_t index, std::uint64_t width, std::uint64_t height, float dx,
                                         float dy) {
  if (width == 0 || height == 0) return;
  // Offsets scale like positions: 192 in a width of 1920 moves the vertex by 0.1.
  TranslateVertex(index, dx / static_cast<float>(width), dy / static_cast<float>(height));
}

void MaskPath::Translate(float dx, float dy) {
  for (std::size_t i = 0; i < mVertices.size(); ++i) TranslateVertex(i, dx, dy);
}

void MaskPath::TranslateNormalized(std::uint64_t width, std::uint64_t height, float dx, float dy) {
  if (width == 0 || height == 0) return;
  Translate(dx / static_cast<float>(width), dy / static_cast<float>(height));
}

// Relies on the ascending order of std::set, and on its unique entries, which keep a vertex from
// being moved twice.
void MaskPath::TranslateSelected(const std::set<std::uint64_t>& indices, float dx, float dy) {
  for (std::uint64_t index : indices) {
    if (index >= mVertices.size()) break;  // the set is ordered: every later index is out of range too
    TranslateVertex(static_cast<std::size_t>(index), dx, dy);
  }
}

void MaskPath::TranslateSelectedNormalized(const std::set<std::uint64_t>& indices, std::uint64_t width,
                                           std::uint64_t height, float dx, float dy) {
  if (width == 0 || height == 0) return;
  TranslateSelected(indices, dx / static_cast<float>(width), dy / static_cast<float>(height));
}

void MaskPath::SetFlag(std::size_t index) {
  if (index < mVertices.size()) mVertices[index].flag = 1;
}

void MaskPath::ClearFlag(std::size_t index) {
  if (index < mVertices.size()) mVertices[index].flag = 0;
}

// Tests for nonzero, not for 1, because FromBlob keeps whatever flag word the blob held.
bool MaskPath::HasFlag(std::size_t index) const { return index < mVertices.size() && mVertices[index].flag != 0; }

void MaskPath::ResetFlags() {
  // Besides the flags this clears the closure word, and the flags go to 1 rather than 0, so
  // HasFlag is true for every vertex afterwards.
  mClosure = 0;
  for (MaskVertex& vertex : mVertices) vertex.flag = 1;
}
