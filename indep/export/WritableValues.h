#pragma once
// Host values as a project file can hold them. What the reader of project
// files would refuse (its limits are the library's, in BE/Limits.h) ends the
// export with ExportRefusedError saying what, rather than writing a file that
// cannot be opened; what a file holds exactly in another form (a ratio in
// lowest terms) is written in that form.
#include <cstdint>
#include <string>

#include "BE/Backend.h"
#include "export/ExportErrors.h"
#include "export/TickMath.h"
#include "kvgp/KVGP_Types.h"
#include "qelmediatypes/TickTime.h"
#include "qelmediatypes/PixelAspectRatio.h"

namespace Tandrel {

/// The ticks of one sample at the rate (no duration for a rate of 0); a rate
/// so high that a sample lasts less than a tick cannot be held.
int64_t WritableSampleDuration(double sampleRate);

/// A host pixel aspect ratio as it is, or in lowest terms when its terms do
/// not fit the file's (1 to 2147483647 each); one that does not fit even then
/// cannot be held.
qelmediatypes::PixelAspectRatio WritablePixelAspectRatio(const KVGP_Ratio& ratio);

/// The text, when its UTF-8 form fits one value of a project file.
const std::u16string& WritableText(const std::u16string& text);

/// Refuses a bin at depth (1 in the root bin) deeper than a project file nests bins.
void CheckBinDepth(std::size_t depth);

/// Refuses a track index beyond the tracks a sequence's track group holds.
void CheckTrackIndex(int32_t index);

/// Refuses an audio channel count that a media's audio stream cannot hold.
void CheckAudioChannels(int32_t channels);

/// A video frame duration as a sequence (sequence true) or a media holds it:
/// at most 999 or 1000 frames per second, at least one frame in 65536
/// seconds (or none, for a media); others cannot be held.
qelmediatypes::FrameRate WritableVideoFrameRate(qelmediatypes::FrameRate rate, bool sequence);

}  // namespace Tandrel
