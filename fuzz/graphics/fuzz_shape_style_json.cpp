// ShapeStyle::FromJSON on arbitrary text: only its two documented exceptions
// leave it, and a style it reads comes back unchanged through its writer.
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "FuzzInput.h"
#include "graphics/ShapeStyle.h"

namespace {

bool Finite(const KLX::ShapeStyle& s) {
  for (float f : {s.GetStrokeWidth(), s.GetShadowOpacity(), s.GetShadowAngle(), s.GetShadowOffset(), s.GetShadowBlur()})
    if (!std::isfinite(f)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KLX::ShapeStyle style;
  try {
    style = KLX::ShapeStyle::FromJSON(fuzz::TextOf(data, size));
  } catch (const std::runtime_error&) {
    return 0;
  } catch (const boost::bad_any_cast&) {
    return 0;
  }
  if (Finite(style) && KLX::ShapeStyle::FromJSON(KLX::ShapeStyle::ToJSON(style)) != style) std::abort();
  return 0;
}
