#pragma once
// The timing of a clip item as a host layer: in point and duration in the
// layer's own time, offset in the composition, and the stretch that plays
// the clip at its speed and direction. All in ticks; the callers convert.
#include <cstdint>
#include <optional>

#include "kvgp/KVGP_Types.h"
#include "qelmediatypes/TickTime.h"

namespace Tandrel {

/// What a clip item's timing is computed from (ticks, as the project holds them).
struct ClipTimingInput {
  int64_t start = 0;  // the item's start and end in the sequence
  int64_t end = 0;
  double speed = 1.0;
  bool reversed = false;
  int64_t in = 0;   // the clip's in point, out point and duration
  int64_t out = 0;
  int64_t dur = 0;  // the whole source's length, in media time
  std::optional<int64_t> headStart;  // the head transition's start, when there is one
  std::optional<int64_t> tailEnd;    // the tail transition's end, when there is one
  int64_t offsetX = 0;               // the master clip's time offset (0 without one)
  bool still = false;
};

/// The layer's timing in ticks, and the stretch to set (none at normal speed forward).
struct ClipTimingResult {
  int64_t inPoint = 0;
  int64_t duration = 0;
  int64_t offset = 0;
  std::optional<KVGP_Ratio> stretch;
  // The span the layer covers in the composition: the item's, widened under
  // its transitions.
  int64_t compStart = 0;
  int64_t compEnd = 0;
};

/// The layer's timing as the host's times.
struct LayerHostTiming {
  KVGP_Time inPoint{0, 1};
  KVGP_Time duration{0, 1};
  KVGP_Time offset{0, 1};
};

/// A speed from the project that the timing can use: a speed that is not a
/// positive finite number plays at normal speed.
double UsableSpeed(double speed);

/// The tick time t times a factor, rounded to the nearest tick and held inside
/// 64 bits (a product that is not a number gives 0).
int64_t ScaleTicks(int64_t t, double factor);

/// The stretch of a clip at speed (already usable) and direction; none at
/// normal speed forward. The ratio is the speed's own fraction (10 / 11 for
/// 1.1), so the layer's frames are the clip's however long it runs.
std::optional<KVGP_Ratio> ClipStretchFromSpeed(double speed, bool reversed);

/// The length of a source of dur ticks of media time on the timeline's scale
/// (dur / speed), the scale of a clip's in and out points.
int64_t SourceLengthOnTimeline(int64_t dur, double speed);

/// In point, duration, offset and stretch of a clip item.
ClipTimingResult ComputeClipTiming(ClipTimingInput input);

/// The host times of a clip's layer in a sequence of frame duration rate.
/// The in point lies on the frame grid; the offset and the duration are
/// exact, so that the layer begins where its span begins and ends where its
/// span ends (on the frames of its clip), whatever the stretch. Where a host time
/// cannot hold them exactly, the offset is the nearest earlier time and the
/// duration the nearest one that still reaches the span's far end.
LayerHostTiming HostTimingOfLayer(const ClipTimingResult& timing, qelmediatypes::FrameRate rate);

}  // namespace Tandrel
