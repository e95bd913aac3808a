#pragma once
// How a Tandrel marker's texts and time become a host marker's.
#include <cstdint>
#include <optional>
#include <string>

namespace Tandrel {

/// The texts of a host marker by kind.
struct MarkerTexts {
  std::u16string comment;                // kind 1, always set
  std::optional<std::u16string> chapter; // kind 2
  std::optional<std::u16string> cueName; // kind 5
};

/// The host texts of a marker with the name, comments and type text: a cue
/// point or chapter keeps its name there; otherwise the name goes into the
/// comment ("comment (name)"); a marker with neither name nor comments shows
/// its type text.
MarkerTexts MakeMarkerTexts(const std::u16string& name, const std::u16string& comments, const std::u16string& typeText,
                            bool isChapter, bool isCue);

/// Where a clip's marker falls in the layer's own time.
struct ClipMarkerContext {
  double speed = 1.0;   // the clip's speed
  bool hasClip = false; // the clip K of the track item (in, dur, reversed)
  int64_t in = 0;
  int64_t dur = 0;
  bool reversed = false;
  bool still = false;       // the master clip's media 0 is a still image
  int64_t itemStart = 0;    // the track item's start
};

/// The marker start ms in the time of its stream: the composition's for
/// sequence markers (no context), the layer's for clip markers.
int64_t MarkerTime(int64_t ms, const std::optional<ClipMarkerContext>& clip);

/// Markers after this many seconds are not imported.
inline constexpr double kMarkerLimitSeconds = 10800.0;

}  // namespace Tandrel
