/*
 * Chooses a display code by testing audio first and then matching the exact ticks per frame, so a
 * rate one tick off a named one shows as frames.
 */
#include "qelmediatypes/TimeDisplay.h"

namespace qelmediatypes {

uint32_t GetTimeDisplayForFrameRate(FrameRate rate, bool dropFrame, bool audio, uint32_t ntscDropFrameCode, bool) {
  if (audio) return kTimeDisplay_AudioSamples;
  // The caller's drop-frame code counts for this rate alone; the NTSC HD rate has fixed codes.
  if (rate == kFrameRate_VideoNTSC) return dropFrame ? ntscDropFrameCode : kTimeDisplay_2997NonDropTimecode;
  if (rate == kFrameRate_VideoNTSC_HD) return dropFrame ? kTimeDisplay_5994DropTimecode : kTimeDisplay_5994NonDropTimecode;
  if (rate == kFrameRate_23976 || rate == kFrameRate_Video24) return kTimeDisplay_24Timecode;
  if (rate == kFrameRate_VideoPAL) return kTimeDisplay_25Timecode;
  if (rate == kFrameRate_Video30) return kTimeDisplay_30Timecode;
  if (rate == kFrameRate_Video50) return kTimeDisplay_50Timecode;
  if (rate == kFrameRate_Video60) return kTimeDisplay_60Timecode;
  return kTimeDisplay_Frames;
}

}  // namespace qelmediatypes
