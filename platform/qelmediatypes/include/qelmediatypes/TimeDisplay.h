#pragma once
// The time display codes of the media-type library: how a timeline shows its
// times for a frame rate.
#include <cstdint>

#include "qelmediatypes/TickTime.h"

namespace qelmediatypes {

enum TimeDisplayCode : uint32_t {
  kTimeDisplay_24Timecode = 100,        // 24 and 23.976 frames per second
  kTimeDisplay_25Timecode = 101,
  kTimeDisplay_2997DropTimecode = 102,
  kTimeDisplay_2997NonDropTimecode = 103,
  kTimeDisplay_30Timecode = 104,
  kTimeDisplay_50Timecode = 105,
  kTimeDisplay_60Timecode = 106,
  kTimeDisplay_5994DropTimecode = 107,
  kTimeDisplay_5994NonDropTimecode = 108,
  kTimeDisplay_Frames = 109,            // any other rate, or none
  kTimeDisplay_AudioSamples = 200,
};

/// The display code of a frame rate: audio gives audio samples; the NTSC rate
/// with drop frame gives ntscDropFrameCode; the NTSC HD rate with drop frame
/// gives 59.94 drop-frame; named rates their timecode; anything else frames.
/// The last flag is kept for callers.
uint32_t GetTimeDisplayForFrameRate(FrameRate rate, bool dropFrame, bool audio,
                                    uint32_t ntscDropFrameCode = kTimeDisplay_2997DropTimecode, bool flag = false);

}  // namespace qelmediatypes
