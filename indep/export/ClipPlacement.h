#pragma once
// Where a host layer's footage lands as a Tandrel clip: the clip's in and out
// points, the track item's start and end, and where the layer's markers go on
// the clip. These are the inverse of how an import places a clip as a layer,
// so a clip exported from an imported layer imports back to the same layer.
//
// The rules of the clip: in and out points and clip markers count on the
// timeline's scale (media time is the value times the speed); a reversed
// clip counts them back from the end of its source; the source's length is
// media time.
#include <cstdint>
#include <optional>

namespace Tandrel {

/// What a layer's timing is read as, in ticks.
struct LayerSpan {
  int64_t in = 0;         // the layer's in point in its own time (media time of footage)
  int64_t end = 0;        // in point plus duration, in its own time
  int64_t compEarly = 0;  // where the layer's span begins in the composition (its out end, reversed)
  int64_t first = 0;      // the first frame the layer shows, and the frame after its last
  int64_t stop = 0;
  double stretch = 1.0;  // layer time per composition time: the speed, negative when reversed
  int64_t sourceLength = 0;  // the clip's whole source in media time (0: none, such as a still)
};

/// A track item's clip: in and out on the timeline's scale, start and end in the sequence.
struct ClipSpan {
  int64_t in = 0, out = 0, start = 0, end = 0;
  double speed = 1.0;     // positive
  bool reversed = false;  // only with a source length to count back from
};

/// The clip for a layer; none for a stretch of zero or one that is not a
/// finite number, and for a layer that lies wholly before zero. The clip
/// covers the frames the layer shows, and its in point is the source time of
/// the first of them: the part of a layer before its first frame (or before
/// zero) is cut off, and its clip starts that much later in its source.
std::optional<ClipSpan> PlaceClip(const LayerSpan& layer);

/// Where a layer's marker at layer time t goes on its clip: the inverse of
/// the import's marker rule. A clip of a still source places markers from
/// the track item's start.
struct ClipMarkerRule {
  double speed = 1.0;
  bool reversed = false;
  bool still = false;
  int64_t in = 0;            // the clip's in point
  int64_t sourceLength = 0;  // media time
  int64_t itemStart = 0;
};
int64_t ClipMarkerStart(int64_t t, const ClipMarkerRule& rule);

}  // namespace Tandrel
