#pragma once
// The host's time utilities between host times and the family's tick times
// (254016000000 ticks per second), imported by plug-ins.
#include <cstdint>

#include "kvgp/KVGP_Types.h"
#include "qelmediatypes/TickTime.h"

namespace kv::tndl::timeutils {

/// *ticksP = the host time t in ticks. With round, the result is the nearest
/// tick (halves away from zero); without, truncated to whole ticks. Either way
/// the time keeps its place between the frames of frameDuration: a key or a
/// layer between two frames of its source is not moved onto one of them.
/// Answers T_Err_BAD_VALUE for a scale of 0 and T_Err_OUT_OF_RANGE when the
/// ticks do not fit 64 bits; *ticksP is left alone then.
KVGP_Err KVTimeToVRTTime(qelmediatypes::FrameRate frameDuration, const KVGP_Time& t, qelmediatypes::TickTime* ticksP,
                         bool round);

/// The frame duration in ticks of a 16.16 frame rate: the named NTSC, NTSC HD
/// and 23.976 rates for the bands T_FrameRate2Duration snaps, otherwise the nearest tick of
/// 254016000000 * 65536 / rate; no duration for a rate of 0 or below.
qelmediatypes::FrameRate KVFrameRateToVRTFrameRate(int32_t rate16_16);

/// Frames per second of a frame duration; 0.0 for no duration or a non-positive one.
double VRTFrameRateToKVFrameRate(qelmediatypes::FrameRate frameDuration);

}  // namespace kv::tndl::timeutils
