// ShapePath::FromBlob on arbitrary bytes, then the path's operations with
// parameters from the input's tail; a read path comes back bit for bit.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "graphics/ShapePath.h"

// Any input, even an empty one, must yield a path. That path is written and reread for comparison
// before the later calls run on it; their results are dropped, so they only have to finish without
// crashing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> blob(data, data + size);
  const auto path = KLX::ShapePath::FromBlob(blob.empty() ? nullptr : blob.data(), blob.size());
  if (!path) std::abort();

  std::vector<std::uint8_t> written;
  KLX::ShapePath::ToBlob(*path, written);
  const auto back = KLX::ShapePath::FromBlob(written.data(), written.size());
  // Comparing bytes lets stored NaNs match themselves. The size test comes first to keep memcmp
  // within both arrays.
  if (back->IsClosed() != path->IsClosed() || back->Vertices().size() != path->Vertices().size() ||
      (!path->Vertices().empty() &&
       std::memcmp(back->Vertices().data(), path->Vertices().data(),
                   path->Vertices().size() * sizeof(KLX::ShapeVertex)) != 0))
    std::abort();

  // Keep the geometry bounded in time on large paths.
  if (path->Vertices().size() > 256) return 0;
  // Values come off the end backwards: with 13 bytes, x takes bytes 9-12, y 5-8, t 1-4 and index
  // byte 0.
  fuzz::Tail tail(data, size);
  const float x = tail.Take<float>(), y = tail.Take<float>(), t = tail.Take<float>();
  // Signed, so negative indexes are tried too.
  const int index = tail.Take<std::int8_t>();
  path->Bounds();
  path->NearestSegment(path->Vertices(), x, y);
  std::vector<KLX::ShapeVertex> vertices = path->GetVertices();
  KLX::ShapePath::SplitSegment(vertices, index, t);
  double xs[4], ys[4];
  KLX::ShapePath::GetSegment(vertices, index, xs, ys);
  boost::shared_ptr<KLX::ShapePath> out;
  KLX::ShapePath::Interpolate(path, back, t, out);
  // The remainder limits this argument to 0-4; a byte of 13 gives 3.
  path->MoveEdge(x, tail.Take<std::uint8_t>() % 5);
  path->GetVertex(index);
  path->RemoveVertex(index);
  path->InsertVertex(KLX::ShapeVertex(), index);
  path->BuildPrimitive(tail.Take<std::uint8_t>() % 3, x, y);
  return 0;
}
