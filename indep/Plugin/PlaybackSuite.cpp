#include "Plugin/PlaybackSuite.h"

#include "Plugin/ErrorReporter.h"
#include "Plugin/Plugin.h"

namespace Tandrel {
namespace {

KVGP_Err Fail(const Plugin* plugin, HostErrorCode code) {
  ReportError(plugin, code);
  return code;
}

// Runs the body of a procedure and keeps every exception inside.
template <class Body>
KVGP_Err Guard(const Plugin* plugin, Body body) {
  try {
    return body();
  } catch (HostErrorCode code) {
    return Fail(plugin, code);
  } catch (...) {
    return Fail(plugin, kErrorNotAvailable);
  }
}

// The audio preview player is not part of this build.
[[noreturn]] void NotAvailable() { throw kErrorNotAvailable; }

KVGP_Err NewPlayback(KVGP_ItemH, TandrelPlaybackH* playbackP) {
  if (playbackP) *playbackP = nullptr;
  const Plugin* plugin = GetPluginInstance();
  if (!plugin) return 0;
  return Guard(plugin, []() -> KVGP_Err { NotAvailable(); });
}

KVGP_Err NewPlaybackAt(KVGP_LayerH, TandrelPlaybackH* playbackP) {
  if (playbackP) *playbackP = nullptr;
  const Plugin* plugin = GetPluginInstance();
  if (!plugin) return 0;
  return Guard(plugin, []() -> KVGP_Err { NotAvailable(); });
}

// Procedures on a preview: nothing without an instance or a handle.
KVGP_Err OnPreview(TandrelPlaybackH playback) {
  const Plugin* plugin = GetPluginInstance();
  if (!plugin || !playback) return 0;
  return Guard(plugin, []() -> KVGP_Err { NotAvailable(); });
}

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

template <class F>
KVGP_SuiteProc Proc(F f) {
  return reinterpret_cast<KVGP_SuiteProc>(f);
}

const KVGP_SuiteProc kProcedures[kPlaybackProcedureCount + 1] = {
    Proc(&NewPlayback),        Proc(&NewPlaybackAt),    Proc(&PreparePlayback),    Proc(&StartPlayback),
    Proc(&PlaybackProcedure4), Proc(&PlaybackProcedure5), Proc(&SetPlaybackTime),  Proc(&GetPlaybackLevels),
    Proc(&DisposePlayback),    Proc(&PlaybackProcedure9), nullptr};

}  // namespace

const KVGP_SuiteProc* PlaybackSuiteProcedures() { return kProcedures; }

}  // namespace Tandrel
