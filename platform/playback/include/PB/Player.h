#pragma once
// The playback engine's player, made by class identifier: it plays the audio
// of one audio track group from its time to its out point on the engine's
// clock (PB/Engine.h), rendering into memory.
#include <cstdint>

#include "BE/Sequence.h"
#include "VRT/Interface.h"
#include "qelmediatypes/TickTime.h"

namespace PB {

using qelmediatypes::TickTime;

/// The player class; its main interface is IPlayer.
extern const VRT::ClassID kPlayerClassID;  // "23EA870E-788A-4a5b-BADE-33C5C509C8E8"
/// The player configuration class; made as IPlayerConfiguration, handed to a player as IPlaybackSettings.
extern const VRT::ClassID kPlayerConfigurationClassID;  // "C50F836C-F5ED-4b54-9316-D07E2F9B1DF6"

/// A player configuration as it is made: how long a start takes to pre-roll
/// (the engine's setting when it was made, see Engine::SetPreRollSeconds).
struct IPlayerConfiguration : VRT::IUnknown {
  VRT_INTERFACE_ID("A4D0BF1A-8C00-4733-8949-451C72284700")
  /// Seconds of the engine's clock between a start and the first sample played; negative: never.
  virtual void SetPreRollSeconds(double seconds) = 0;
  virtual double GetPreRollSeconds() const = 0;
};

/// A configuration as a player takes it.
struct IPlaybackSettings : VRT::IUnknown {
  VRT_INTERFACE_ID("96EAA2EE-C056-4915-9E26-2C725086C117")
  virtual double GetPreRollSeconds() const = 0;
};
using IPlaybackSettingsRef = VRT::InterfaceRef<IPlaybackSettings>;

/// A position that is not a time of the sequence: the player has not started
/// playing (never started, or still pre-rolling).
inline constexpr int64_t kNotPlaying = -1;

struct IPlayer : VRT::IUnknown {
  VRT_INTERFACE_ID("C8983410-90E1-414C-9C67-3F539611B01D")
  /// The audio the player plays (replacing any earlier); answers 0, or a
  /// negative code for an empty group or one without a renderer.
  virtual VRT::Result AttachAudio(const BE::IAudioTrackGroupRef& group) = 0;
  /// Takes the settings (empty: the engine's defaults). `buffers`, `earliest`
  /// and `latest` bound what may be played: times outside [earliest, latest]
  /// are not played; `offset` moves every position; `scrub` is recorded only.
  virtual VRT::Result Configure(const IPlaybackSettingsRef& settings, const VRT::InterfaceRef<VRT::IUnknown>& context,
                                int32_t buffers, TickTime offset, TickTime earliest, TickTime latest, bool scrub) = 0;
  virtual void SetInPoint(TickTime t) = 0;
  virtual TickTime GetInPoint() const = 0;
  virtual void SetOutPoint(TickTime t) = 0;
  virtual TickTime GetOutPoint() const = 0;
  /// Whether playing past the out point starts again at the in point (recorded; the engine plays once).
  virtual void SetLooping(bool loop) = 0;
  /// Where the next start plays from (a sequence time).
  virtual void SetTime(TickTime t) = 0;
  virtual TickTime GetTime() const = 0;
  /// Starts playing at the player's time plus `from`, after the pre-roll;
  /// playing stops at the out point or where the audio ends.
  virtual VRT::Result Play(TickTime from) = 0;
  /// The sequence time played up to; kNotPlaying before the first sample.
  virtual TickTime GetPosition() = 0;
  virtual bool IsPlaying() = 0;
  /// Controls: pause (a non-zero first value pauses, zero resumes), stop, and
  /// the output gain as a ratio (first / second; a second value of 0 is ignored).
  virtual void Pause(int64_t paused, int64_t unused) = 0;
  virtual void Stop(int64_t unused1, int64_t unused2) = 0;
  virtual void SetOutputGain(int64_t numerator, int64_t denominator) = 0;
};
using IPlayerRef = VRT::InterfaceRef<IPlayer>;

}  // namespace PB
