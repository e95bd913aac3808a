#include "export/ClipPlacement.h"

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
  if (clip.reversed) {
    // The clip plays from the source's end: its in point is how far before
    // the end the layer's last frame (in its own time) lies.
    clip.in = Over(Sub(layer.sourceLength, layer.end), clip.speed);
    clip.out = Over(Sub(layer.sourceLength, layer.in), clip.speed);
  } else {
    clip.in = Over(SaturatingAbs(layer.in), clip.speed);
    clip.out = Over(SaturatingAbs(layer.end), clip.speed);
  }
  // A reversed layer begins in the composition where its own time ends.
  clip.start = s < 0 ? layer.compEnd : layer.compIn;
  clip.end = s < 0 ? layer.compIn : layer.compEnd;
  if (clip.end < clip.start) return std::nullopt;
  if (clip.start < 0 && clip.end < 0) return std::nullopt;
  if (clip.start < 0) {
    clip.in = Add(clip.in, SaturatingAbs(clip.start));
    clip.start = 0;
  }
  // The layer's times are read apart and rounded apart: a layer cut off right
  // up to its end may come out a tick short, and a clip's out point is never
  // before its in point.
  if (clip.out < clip.in) clip.out = clip.in;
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
