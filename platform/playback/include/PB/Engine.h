#pragma once
// The playback engine as the host and tests drive it: its clock (real time,
// or driven by hand so that playing takes no real time), the pre-roll of new
// players, and a recording of what the players play into a sound file.
#include <cstdint>
#include <string>

namespace PB {

class Engine {
public:
  /// Real time (the default) or a clock that only Advance moves, starting at 0.
  static void SetDrivenClock(bool driven);
  static bool IsClockDriven();
  /// Moves the driven clock on and lets every playing player render up to it.
  /// Negative or non-finite steps are ignored.
  static void Advance(double seconds);
  /// The clock in nanoseconds.
  static int64_t NowNanoseconds();
  /// Lets every playing player render up to the clock.
  static void Pump();

  /// The pre-roll of configurations made from now on, in seconds of the
  /// clock; negative: a start never completes. 0 by default.
  static void SetPreRollSeconds(double seconds);
  static double GetPreRollSeconds();

  /// Writes what players play from now on into a 32-bit float WAV file at
  /// path (opened at the first rendered block with that player's format).
  /// Answers false when a recording is already open.
  static bool StartRecording(const std::string& path);
  /// Closes the recording; false (with why) when it could not be written or
  /// nothing was played into it.
  static bool StopRecording(std::string* error = nullptr);

  /// Players alive and players playing.
  static int LivePlayers();
  static int PlayingPlayers();

  /// Back to the defaults: real time, no pre-roll, no recording.
  static void Reset();
};

}  // namespace PB
