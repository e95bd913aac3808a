// ShapeStyle::FromBlob on arbitrary bytes never throws, reads only inside the
// blob, and what it reads comes back unchanged through ToBlob.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/ShapeStyle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so that any read past the blob is caught.
  std::vector<std::uint8_t> blob(data, data + size);
  const auto style = KLX::ShapeStyle::FromBlob(blob.empty() ? nullptr : blob.data(), blob.size());
  if (!style) std::abort();
  for (float f : {style->GetStrokeWidth(), style->GetShadowOpacity(), style->GetShadowAngle(),
                  style->GetShadowOffset(), style->GetShadowBlur()})
    if (!std::isfinite(f)) return 0;
  std::vector<std::uint8_t> again;
  KLX::ShapeStyle::ToBlob(*style, again);
  if (*KLX::ShapeStyle::FromBlob(again.data(), again.size()) != *style) std::abort();
  return 0;
}
