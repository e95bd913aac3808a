#pragma once
// The renderer of an audio track group and its level meter. An audio track
// group hands out its renderer (BE::IAudioTrackGroup::GetAudioRenderer); the
// renderer mixes the group's clip items and feeds its meter with what it mixed.
#include <cstdint>

#include "BE/Sequence.h"
#include "VRT/Interface.h"

namespace PB {

/// The level a meter reads for silence, in dB.
inline constexpr float kSilenceDb = -144.0f;

/// Peak and RMS levels of the block the renderer mixed last.
struct ILevelMeter : VRT::IUnknown {
  VRT_INTERFACE_ID("3B6E1F42-9A07-4C8D-B5E3-72D0A4C19F58")
  /// Metering on or off; a meter that is off reads silence.
  virtual void SetMetering(bool on) = 0;
  virtual bool IsMetering() const = 0;
  /// The channels the meter reads (those of the group's mix).
  virtual int32_t GetChannelCount() const = 0;
  /// The loudest channel's peak, in dB.
  virtual float GetLevel() = 0;
  /// The channel's peak and RMS, in dB; silence for a channel out of range.
  virtual void GetChannelLevels(int32_t channel, float& peakDb, float& rmsDb) = 0;
};
using ILevelMeterRef = VRT::InterfaceRef<ILevelMeter>;

/// What the renderer mixes, for a player: the group's sample duration, its
/// channels and where its last clip item ends.
struct MixFormat {
  int64_t sampleDuration = 0;  // ticks per sample
  int32_t sampleRate = 0;      // samples per second
  int32_t channels = 0;
  int64_t endSample = 0;       // the sample after the last one any clip item covers
};

/// The renderer of an audio track group (class BE::kAudioRendererClassID).
struct IAudioRenderer : VRT::IUnknown {
  VRT_INTERFACE_ID("A17C5E93-40B2-4F6D-8C19-E5B3D2076A41")
  virtual ILevelMeterRef GetLevelMeter() = 0;
  /// The group's mix format; false when the group has no usable sample rate.
  virtual bool GetMixFormat(const BE::ITrackGroupRef& group, MixFormat& format) = 0;
  /// Mixes `frames` samples of the group from sample index `first` into out
  /// (interleaved, the format's channels), times gain. Clip items that are
  /// disabled, on muted tracks or whose media cannot be read add nothing.
  virtual void Render(const BE::ITrackGroupRef& group, int64_t first, int64_t frames, float gain, float* out) = 0;
  /// Starts a new meter block; Render adds to it; EndBlock shows it.
  virtual void BeginBlock() = 0;
  virtual void EndBlock() = 0;
  /// The meter reads silence.
  virtual void ClearMeter() = 0;
};
using IAudioRendererRef = VRT::InterfaceRef<IAudioRenderer>;

}  // namespace PB
