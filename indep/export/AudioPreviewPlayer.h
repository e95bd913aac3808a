#pragma once
// One audio preview: a host item or layer rebuilt in a temporary Tandrel
// project, whose sequence's audio a player of the playback engine plays,
// positions and meters.
#include <cstdint>

#include "BE/BE.h"
#include "PB/AudioRenderer.h"
#include "PB/Player.h"
#include "export/HostReads.h"
#include "export/ProjectExporter.h"
#include "kvinternal/U_Utility.h"

namespace Tandrel {

class AudioPreviewPlayer : public ProjectExporter {
public:
  /// A preview of a host item (a composition or a footage item) at the sample duration in ticks.
  AudioPreviewPlayer(KVGP_PluginID pluginID, SuiteRegistry* suites, KVGP_StringTableH stringTable, KVGP_ItemH item,
                     int64_t sampleDuration);
  /// A preview of a host layer at the sample duration in ticks.
  AudioPreviewPlayer(KVGP_PluginID pluginID, SuiteRegistry* suites, KVGP_StringTableH stringTable,
                     const HostReads::Layer& layer, int64_t sampleDuration);
  ~AudioPreviewPlayer();

  // ---- building ----
  /// The composition's converted sequence becomes the playback sequence, with its layers' audio.
  void AddComposition(KVGP_ItemH compItem);
  /// The footage's audio on one track of a new playback sequence.
  void AddFootage(KVGP_ItemH item);
  /// The layer's audio on a new playback sequence; a layer of a composition
  /// converts the composition and plays its sequence.
  void AddLayer(const HostReads::Layer& layer);
  /// A new, empty playback sequence "PlaybackComp" with its clip in the root bin.
  void CreatePlaybackSequence();
  /// True when the preview found audio to play.
  bool HasContent() const { return mHasContent; }

  // ---- playing ----
  /// Makes the player (only with content and when exportable) and attaches the sequence's audio.
  void EnsurePlayer();
  /// Plays from the start time for the host time, after the conform check and the pre-roll wait.
  void StartPlayback(const KVGP_Time& time);
  /// The start time becomes the host time.
  void SetTime(const KVGP_Time& time);
  /// The meter's overall level and the channel's two levels, in dB; zeros for
  /// a channel the meter does not have.
  void GetLevels(int32_t channel, double& level, double& channelLevel1, double& channelLevel2);
  /// The player's controls: pause, stop and output gain; the values go on unchanged.
  void ForwardPlaybackProcedure4(int64_t value1, int64_t value2);
  void ForwardPlaybackProcedure5(int64_t value1, int64_t value2);
  void ForwardPlaybackProcedure9(int64_t value1, int64_t value2);

  /// The seconds the pre-roll wait lasts at most.
  static constexpr double kPreRollWaitSeconds = 10.0;
  /// The address space held from construction until the first start.
  static constexpr std::size_t kReservedAddressSpace = 0x500000;

private:
  void CreatePreviewProject();
  int64_t HostTimeToTicks(const KVGP_Time& time) const;

  BE::ISequenceRef mPlaybackSequence;
  bool mHasContent = false;
  PB::IPlayerRef mPlayer;
  PB::IAudioRendererRef mAudioRenderer;
  PB::ILevelMeterRef mLevelMeter;
  int64_t mStartTime = 0;
  U_ScReserveContiguousAddressSpace mReservation{kReservedAddressSpace};
};

}  // namespace Tandrel
