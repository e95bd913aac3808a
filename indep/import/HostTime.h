#pragma once
// Time helpers of the importer over the host bridge's conversions.
#include <cstdint>

#include "host/TimeConversion.h"
#include "kvgp/KVGP_Types.h"

namespace Tandrel {

/// True for a frame duration from a project that the importer can use.
bool IsUsableFrameDuration(qelmediatypes::FrameRate d);
/// A frame duration from a project, checked: one that is not a positive
/// number of ticks makes the project unreadable (kErrorProjectNotLoaded).
qelmediatypes::FrameRate CheckedFrameDuration(qelmediatypes::FrameRate d);
/// The host time of ticks t on the frame grid of d (d checked as above).
KVGP_Time ToHostTime(qelmediatypes::FrameRate d, int64_t t);
/// Seconds of a host time; 0 for a scale of 0.
double HostTimeSeconds(const KVGP_Time& t);

}  // namespace Tandrel
