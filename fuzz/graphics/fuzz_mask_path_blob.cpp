// MaskPath::FromBlob on arbitrary bytes ("2cin" and "kcin"): a rejected blob
// leaves the path as it was, a read one comes back through the "2cin" writer,
// and the path's geometry runs on whatever was read.
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "graphics/MaskPath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> blob(data, data + size);
  const std::uint8_t* bytes = blob.empty() ? nullptr : blob.data();
  MaskPath sentinel(7);
  sentinel.AppendCornerVertex(0.5f, 0.5f);
  MaskPath path = sentinel;
  MaskPath kcin = sentinel;
  if (!MaskPath::FromKcinBlob(bytes, blob.size(), kcin) && kcin != sentinel) std::abort();
  if (!MaskPath::FromBlob(bytes, blob.size(), path)) {
    if (path != sentinel) std::abort();
    return 0;
  }
  std::vector<std::uint8_t> written;
  MaskPath::ToBlob(path, written);
  MaskPath back;
  if (!MaskPath::FromBlobVector(written, back)) std::abort();
  // Compared as bytes, so that stored NaNs compare too. A "2cin" path comes back
  // as it was written; a "kcin" one once its corners have met the "2cin" reader.
  std::vector<std::uint8_t> rewritten;
  MaskPath::ToBlob(back, rewritten);
  const bool from2cin = blob[0] == '2';
  if (from2cin && rewritten != written) std::abort();
  MaskPath third;
  std::vector<std::uint8_t> thirdBlob;
  if (!MaskPath::FromBlobVector(rewritten, third)) std::abort();
  MaskPath::ToBlob(third, thirdBlob);
  if (thirdBlob != rewritten) std::abort();

  if (path.GetVertexCount() > 256) return 0;
  fuzz::Tail tail(data, size);
  const float x = tail.Take<float>(), y = tail.Take<float>(), t = tail.Take<float>();
  const std::ptrdiff_t index = tail.Take<std::int8_t>();
  const std::uint64_t w = tail.Take<std::uint16_t>(), h = tail.Take<std::uint16_t>();
  std::vector<MaskVertex> scaled;
  path.ScaleToFrame(w, h, scaled);
  path.BoundsScaled(w, h);
  path.Center();
  path.CenterScaled(w, h);
  int segment = -1;
  float at = 0.0f;
  path.NearestSegment(path.GetVertices(), x, y, segment, at);
  MaskPoint p, h1, h2, h3, n;
  MaskPath::PointAndNormalAt(path.GetVertices(), index, t, p, n);
  MaskPath::ComputeEdgeHandles(path.GetVertices(), index, t, x, y, t, x, y, t, p, h1, h2, h3, n);
  MaskPath::Interpolate(path, back, t, back);
  path.RotateNormalized(w, h, x, y, t);
  path.ScaleNormalized(w, h, x, y, t, x);
  path.SplitSegment(static_cast<int>(index), t);
  path.InsertVertexAfter(index, MaskVertex());
  path.RemoveVertex(static_cast<std::size_t>(index));
  path.GetPointScaled(w, h, static_cast<std::size_t>(index), static_cast<int>(index));
  path.SetKind(static_cast<std::size_t>(index), 0);
  path.MoveToOrigin();
  return 0;
}
