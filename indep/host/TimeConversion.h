#pragma once
// Conversions between the module's tick times and frame durations and the
// host's rational times and frame rates, with their rounding written once.
#include <cstdint>

#include "kvgp/KVGP_Types.h"
#include "qelmediatypes/TickTime.h"

using qelmediatypes::FrameRate;
using qelmediatypes::TickTime;

/// The host time of tick time t on the frame grid of frame duration d: whole
/// frames of d, multiplied by the host's frame duration for d. Throws the
/// host time library's error, or T_Err_BAD_VALUE for a frame duration that is
/// not positive or is too short for a host time scale.
KVGP_Time TickTimeToHostTime(FrameRate d, TickTime t);

/// Frames per second of a frame duration; 0.0 for no duration.
double TicksToFrameRate(FrameRate d);

/// The frame duration of a host frame rate in frames per second. Rates within
/// 1 of the 16.16 values of 29.97, 59.94 and 23.976 become the named NTSC,
/// NTSC HD and 23.976 rates; 0.0 gives no duration. Throws T_Err_BAD_VALUE for
/// a negative or non-finite rate, or one whose frame duration has no ticks.
FrameRate HostFrameRateToTickDuration(double fps);

/// The duration of one period of a rate per second (a frame of a frame rate,
/// a sample of a sample rate), truncated to whole ticks; 0.0 gives no
/// duration. Throws T_Err_BAD_VALUE for a negative or non-finite rate, or one
/// whose period has no whole tick or more than 64 bits of them.
FrameRate RateToTickDuration(double perSecond);

/// The 16.16 fixed-point value of a rate, rounded half away from zero. Throws
/// T_Err_BAD_VALUE for a rate that is not finite or does not fit 32 bits.
int32_t FrameRateToFixed16(double fps);

/// The ticks of a host time, to the nearest tick (the host's time utilities
/// at frame duration d with rounding on): a time between two frames of d keeps
/// its place. Throws their error.
TickTime HostTimeToTicks(FrameRate d, const KVGP_Time& t);
