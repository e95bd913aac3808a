#pragma once
// The rules of the opacity converter that stand on their own: the blend-mode
// table, the opacity-component test, source times of sequence times and the
// opacity of a key inside a cross dissolve.
#include <cstdint>

#include "BE/BE.h"

namespace Tandrel {

/// The host transfer mode of a Tandrel blend-mode code (2 for 18 and every code above 26).
int32_t BlendModeToTransferMode(uint32_t code);

/// True for a video component named "KV.NVLR Opacity".
bool IsOpacityComponent(const BE::IComponentRef& component);
/// True for a video component named "KV.NVLR Motion".
bool IsMotionComponent(const BE::IComponentRef& component);

/// The source time of sequence time t on a clip item: ((t - start) + in) x speed,
/// counted from the item's end for a reversed clip ((end - t) + in) x speed.
qelmediatypes::TickTime SequenceTimeToSourceTime(const BE::ITrackItemRef& item, const BE::IClipRef& clip,
                                                 qelmediatypes::TickTime t);

/// The opacity of a key of value v at time t inside a transition that runs
/// from lo to hi on the sequence and fades from fromFraction to toFraction of
/// v: the fraction at t's place, so it lies between the transition's own keys.
double OpacityInsideTransition(double v, double t, double lo, double hi, double fromFraction, double toFraction);

}  // namespace Tandrel
