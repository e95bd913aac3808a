#include "export/ClipPlacement.h"

#include <algorithm>
#include <cmath>

#include "export/TickMath.h"
#include "qelmediatypes/TickTime.h"

namespace Tandrel {
namespace {

using qelmediatypes::TickTime;
int64_t Add(int64_t a, int64_t b) { return (TickTime(a) + TickTime(b)).GetTicks(); }
int64_t Sub(int64_t a, int64_t b) { return (TickTime(a) - TickTime(b)).GetTicks(); }
// A tick time over a speed, rounded to the nearest tick.
int64_t Over(int64_t t, double speed) { return SaturatingTicks(std::round(static_cast<double>(t) / speed)); }

}  // namespace

std::optional<ClipSpan> PlaceClip(const LayerSpan& layer) {
  const double s = layer.stretch;
  if (s == 0.0 || !std::isfinite(s)) return std::nullopt;
  ClipSpan clip;
  clip.speed = std::fabs(s);
  clip.reversed = s < 0 && layer.sourceLength > 0;
  // The clip plays from the source time of the layer's own start; reversed,
  // from how far before the source's end the layer's last frame (in its own
  // time) lies.
  const int64_t from = clip.reversed ? Over(Sub(layer.sourceLength, layer.end), clip.speed)
                                     : Over(SaturatingAbs(layer.in), clip.speed);
  clip.start = std::max<int64_t>(layer.first, 0);
  clip.end = layer.stop;
  if (clip.end < clip.start) return std::nullopt;  // wholly before zero
  // In and out points count on the timeline's scale: the clip's first frame
  // lies as far into its source as it lies after the layer's own start.
  clip.in = Add(from, Sub(clip.start, std::min(layer.compEarly, clip.start)));
  // The out point lies as far after the in point as the clip's end after its
  // start, so it is never before it.
  clip.out = Add(clip.in, Sub(clip.end, clip.start));
  return clip;
}

int64_t ClipMarkerStart(int64_t t, const ClipMarkerRule& rule) {
  const double m = rule.speed > 0 && std::isfinite(rule.speed) ? rule.speed : 1.0;
  if (rule.still) {
    const int64_t fromIn = Over(Sub(t, rule.itemStart), m);
    const int64_t length = Over(rule.sourceLength, m);
    return rule.reversed ? Sub(Sub(length, rule.in), fromIn) : Add(fromIn, rule.in);
  }
  if (rule.reversed) return Sub(Over(Sub(rule.sourceLength, t), m), rule.in);
  return Over(t, m);
}

}  // namespace Tandrel
