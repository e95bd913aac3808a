#pragma once
// Tick times as host times, at a frame duration: the number of whole frames
// times the host's frame duration, so a host time always falls on a frame.
#include <cstdint>

#include "kvgp/KVGP_Types.h"
#include "qelmediatypes/TickTime.h"

namespace Tandrel {

/// The host time of ticks t at frame duration d (whole frames, rounded towards
/// minus infinity). Throws kErrorProjectNotLoaded for a frame duration that is
/// not a positive number of ticks, and for a time the host cannot hold.
KVGP_Time TicksToHostTime(qelmediatypes::FrameRate d, int64_t t);
/// The host frame duration of a frame duration in ticks (same failures).
KVGP_Time HostFrameDuration(qelmediatypes::FrameRate d);
/// Ticks of a host time (nearest tick); 0 for a scale of 0.
int64_t HostTimeToTicks(const KVGP_Time& t);
/// Ticks of a host time on the nearest whole frame of d (halves away from
/// zero); the nearest tick when d is not a usable frame duration.
int64_t HostTimeToFrameTicks(qelmediatypes::FrameRate d, const KVGP_Time& t);
/// Seconds of a host time; 0 for a scale of 0.
double HostTimeSeconds(const KVGP_Time& t);
/// True for a frame duration from a project that the importer can use.
bool IsUsableFrameDuration(qelmediatypes::FrameRate d);

}  // namespace Tandrel
