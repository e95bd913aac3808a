#pragma once
// The value of a keyed parameter at any time: between two keys by the first
// key's temporal interpolation (linear, hold, or bezier from the eases of the
// two keys), constant before the first key and after the last.
#include <vector>

#include "TVM/Keyframe.h"

namespace TVM {

/// The keyframe record at time t of keys held in time order with unique times
/// (as parameters keep them): the value there, with the time t and the
/// interpolation, eases and spatial data of the key in force (the last key at
/// or before t; the first key before it). No keys gives an empty record (no value).
///
/// Between keys a and b, a segment holds a's value when a's interpolation is
/// hold; it is linear when neither key is bezier; otherwise a bezier side takes
/// its key's ease (a's outgoing, b's incoming) and a non-bezier side the
/// straight handle (the segment's mean speed, influence 1/3). Ease speeds are
/// value units per second: for a scalar its own units, for a point the distance
/// along its spatial path, for a colour the fraction of the way from one colour
/// to the next. Point segments follow the cubic from a's value through
/// a + a's outgoing tangent and b + b's incoming tangent to b, a tangent counting
/// only when its key's spatial interpolation is bezier, travelled at the speed
/// the temporal curve gives. Colours blend per channel; integers are rounded to
/// the nearest value of their type. Values that cannot be blended (bool, binary
/// data, and every value when discrete is set, as for popup choices) hold until
/// the next key.
AnyKeyframe KeyframeRecordAt(const std::vector<AnyKeyframe>& keys, qelmediatypes::TickTime t, bool discrete);

}  // namespace TVM
