#include "Plugin/PlaybackSuite.h"

#include "Plugin/SuiteProcedure.h"

namespace Tandrel {
namespace {

using SuiteProcedure::NotAvailableProcedure;
using SuiteProcedure::Proc;

// The audio preview player is not part of this build.
KVGP_Err NewPlayback(KVGP_ItemH, TandrelPlaybackH* playbackP) {
  if (playbackP) *playbackP = nullptr;
  return NotAvailableProcedure();
}

KVGP_Err NewPlaybackAt(KVGP_LayerH, TandrelPlaybackH* playbackP) {
  if (playbackP) *playbackP = nullptr;
  return NotAvailableProcedure();
}

// Procedures on a preview: nothing without an instance or a handle.
KVGP_Err OnPreview(TandrelPlaybackH playback) { return NotAvailableProcedure(playback != nullptr); }

KVGP_Err PreparePlayback(TandrelPlaybackH playback) { return OnPreview(playback); }
KVGP_Err StartPlayback(TandrelPlaybackH playback, KVGP_Time) { return OnPreview(playback); }
KVGP_Err PlaybackProcedure4(TandrelPlaybackH playback, int64_t, int64_t) { return OnPreview(playback); }
KVGP_Err PlaybackProcedure5(TandrelPlaybackH playback, int64_t, int64_t) { return OnPreview(playback); }
KVGP_Err SetPlaybackTime(TandrelPlaybackH playback, KVGP_Time) { return OnPreview(playback); }

KVGP_Err GetPlaybackLevels(TandrelPlaybackH playback, int32_t, double* level0P, double* level1P, double* level2P) {
  // The levels read as silence unless a preview answers them.
  if (level0P) *level0P = 0.0;
  if (level1P) *level1P = 0.0;
  if (level2P) *level2P = 0.0;
  return OnPreview(playback);
}

KVGP_Err DisposePlayback(TandrelPlaybackH playback) { return OnPreview(playback); }
KVGP_Err PlaybackProcedure9(TandrelPlaybackH playback, int64_t, int64_t) { return OnPreview(playback); }

const KVGP_SuiteProc kProcedures[kPlaybackProcedureCount + 1] = {
    Proc(&NewPlayback),        Proc(&NewPlaybackAt),    Proc(&PreparePlayback),    Proc(&StartPlayback),
    Proc(&PlaybackProcedure4), Proc(&PlaybackProcedure5), Proc(&SetPlaybackTime),  Proc(&GetPlaybackLevels),
    Proc(&DisposePlayback),    Proc(&PlaybackProcedure9), nullptr};

}  // namespace

const KVGP_SuiteProc* PlaybackSuiteProcedures() { return kProcedures; }

}  // namespace Tandrel
