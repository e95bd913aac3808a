/*
 * Implements the audio preview procedures that the host offers to callers as a function table. The
 * two creating procedures build a preview from an item or a layer and wrap it in a handle, which
 * the caller passes to the other procedures and finally to DisposePlayback. Calls find the plug-in
 * through the global instance and do their work inside Guard. Without an instance they do nothing
 * and answer 0.
 */
#include "Plugin/PlaybackSuite.h"

#include <limits>
#include <memory>

#include "Plugin/SuiteProcedure.h"
#include "export/AudioPreviewPlayer.h"
#include "host/KvProject.h"

// What a playback handle points to. It is the sole owner of its preview, so deleting it frees
// both.
struct TandrelPlayback {
  explicit TandrelPlayback(std::unique_ptr<Tandrel::AudioPreviewPlayer> p) : preview(std::move(p)) {}
  std::unique_ptr<Tandrel::AudioPreviewPlayer> preview;
};

namespace Tandrel {
namespace {

using SuiteProcedure::Guard;
using SuiteProcedure::Proc;

// The duration of one audio sample of project 0, in ticks; no duration for a rate of 0.
int64_t ProjectSampleDuration() {
  // A rate of 48000 gives 254016000000 / 48000 = 5292000 ticks, and 44100 gives 5760000.
  const double rate = KvProject::GetProject().GetSoundFormat().sample_rate;
  if (rate == 0.0) return std::numeric_limits<int64_t>::max();
  const double ticks = 254016000000.0 / rate;
  // A rate that is negative, not a number or so small that the duration does
  // not fit gives no duration rather than a conversion without meaning.
  if (!(ticks > -9.2e18 && ticks < 9.2e18)) return std::numeric_limits<int64_t>::max();
  // The range was tested on the double because converting one that does not fit into int64_t is
  // undefined. The cast drops any fraction of a tick.
  return static_cast<int64_t>(ticks);
}

// Keeps the preview when it found audio and may be played; otherwise -1.
KVGP_Err Keep(std::unique_ptr<AudioPreviewPlayer> preview, TandrelPlaybackH* playbackP) {
  // The preview is tested before the output pointer, so a null pointer is reported as a bad
  // parameter only for a preview that could have been kept. On either refusal the preview is
  // destroyed on return, since it was passed by value.
  if (!preview->HasContent() || !preview->IsExportable()) return -1;
  if (!playbackP) return KVGP_Err_BAD_PARAMETER;
  *playbackP = new TandrelPlayback(std::move(preview));
  return 0;
}

KVGP_Err NewPlayback(KVGP_ItemH item, TandrelPlaybackH* playbackP) {
  // Cleared before anything can fail, so the caller never reads a stale handle. With no instance
  // the answer is 0 and the handle stays null, so callers must test the handle as well as the
  // result.
  if (playbackP) *playbackP = nullptr;
  Plugin* plugin = GetPluginInstance();
  if (!plugin) return 0;
  return Guard(plugin, [&]() -> KVGP_Err {
    const int64_t sampleDuration = ProjectSampleDuration();
    auto preview = std::make_unique<AudioPreviewPlayer>(plugin->GetPluginID(), &plugin->GetSuiteRegistry(),
                                                        plugin->GetStringTableHandle(), item, sampleDuration);
    return Keep(std::move(preview), playbackP);
  });
}

KVGP_Err NewPlaybackAt(KVGP_LayerH layer, TandrelPlaybackH* playbackP) {
  if (playbackP) *playbackP = nullptr;
  Plugin* plugin = GetPluginInstance();
  if (!plugin) return 0;
  return Guard(plugin, [&]() -> KVGP_Err {
    const int64_t sampleDuration = ProjectSampleDuration();
    // The layer is given the sample duration as its frame rate, the same value the preview
    // receives, so both work on one time grid.
    const HostReads::Layer hostLayer{layer, qelmediatypes::FrameRate(sampleDuration)};
    auto preview = std::make_unique<AudioPreviewPlayer>(plugin->GetPluginID(), &plugin->GetSuiteRegistry(),
                                                        plugin->GetStringTableHandle(), hostLayer, sampleDuration);
    return Keep(std::move(preview), playbackP);
  });
}

// Runs body on the preview: nothing without an instance or a handle.
template <class Body>
KVGP_Err OnPreview(TandrelPlaybackH playback, Body body) {
  const Plugin* plugin = GetPluginInstance();
  if (!plugin || !playback) return 0;
  return Guard(plugin, [&]() -> KVGP_Err {
    // The preview is never null here: Keep, which makes the handles, has already used it.
    body(*playback->preview);
    return 0;
  });
}

KVGP_Err PreparePlayback(TandrelPlaybackH playback) {
  return OnPreview(playback, [](AudioPreviewPlayer& p) { p.EnsurePlayer(); });
}

KVGP_Err StartPlayback(TandrelPlaybackH playback, KVGP_Time time) {
  return OnPreview(playback, [&](AudioPreviewPlayer& p) { p.StartPlayback(time); });
}

KVGP_Err PlaybackProcedure4(TandrelPlaybackH playback, int64_t value1, int64_t value2) {
  return OnPreview(playback, [&](AudioPreviewPlayer& p) { p.ForwardPlaybackProcedure4(value1, value2); });
}

KVGP_Err PlaybackProcedure5(TandrelPlaybackH playback, int64_t value1, int64_t value2) {
  return OnPreview(playback, [&](AudioPreviewPlayer& p) { p.ForwardPlaybackProcedure5(value1, value2); });
}

KVGP_Err SetPlaybackTime(TandrelPlaybackH playback, KVGP_Time time) {
  return OnPreview(playback, [&](AudioPreviewPlayer& p) { p.SetTime(time); });
}

KVGP_Err GetPlaybackLevels(TandrelPlaybackH playback, int32_t channel, double* level0P, double* level1P,
                           double* level2P) {
  // The levels (in dB) read as silence unless the preview answers them.
  constexpr double kSilence = PB::kSilenceDb;
  // Written before the instance and handle are tested, so a call that does nothing still reports
  // silence. Each of the three outputs may be null.
  if (level0P) *level0P = kSilence;
  if (level1P) *level1P = kSilence;
  if (level2P) *level2P = kSilence;
  return OnPreview(playback, [&](AudioPreviewPlayer& p) {
    // The levels are collected locally and copied out only after GetLevels returns, so an
    // exception midway leaves all outputs at silence rather than a mixture.
    double levels[3] = {kSilence, kSilence, kSilence};
    p.GetLevels(channel, levels[0], levels[1], levels[2]);
    if (level0P) *level0P = levels[0];
    if (level1P) *level1P = levels[1];
    if (level2P) *level2P = levels[2];
  });
}

// Works on the handle itself, which OnPreview does not pass on. The caller's copy is not cleared,
// so a handle must not be used or disposed again afterwards. Dispose it while the plug-in instance
// exists, because later calls free nothing.
KVGP_Err DisposePlayback(TandrelPlaybackH playback) {
  const Plugin* plugin = GetPluginInstance();
  if (!plugin || !playback) return 0;
  return Guard(plugin, [&]() -> KVGP_Err {
    delete playback;
    return 0;
  });
}

KVGP_Err PlaybackProcedure9(TandrelPlaybackH playback, int64_t value1, int64_t value2) {
  return OnPreview(playback, [&](AudioPreviewPlayer& p) { p.ForwardPlaybackProcedure9(value1, value2); });
}

// Callers reach procedures by position, so the order must stay fixed: PlaybackProcedure4 sits at
// index 4 and PlaybackProcedure9 at index 9, counting from zero. A surplus entry would not
// compile, but a missing one would silently leave an extra null at the end.
const KVGP_SuiteProc kProcedures[kPlaybackProcedureCount + 1] = {
    Proc(&NewPlayback),        Proc(&NewPlaybackAt),    Proc(&PreparePlayback),    Proc(&StartPlayback),
    Proc(&PlaybackProcedure4), Proc(&PlaybackProcedure5), Proc(&SetPlaybackTime),  Proc(&GetPlaybackLevels),
    Proc(&DisposePlayback),    Proc(&PlaybackProcedure9), nullptr};

}  // namespace

const KVGP_SuiteProc* PlaybackSuiteProcedures() { return kProcedures; }

}  // namespace Tandrel
