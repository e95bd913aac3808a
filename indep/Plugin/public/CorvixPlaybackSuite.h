#pragma once
// "Corvix Playback Suite" 2 as whoever acquires it from the host sees it:
// the suite's name, version and procedure table, for hosts and other
// plug-ins to include.
#include "kvgp/KVGP.h"

#define kCorvixPlaybackSuite "Corvix Playback Suite"
#define kCorvixPlaybackSuiteVersion2 2

extern "C" {
/// One audio preview, between its creation and its disposal.
typedef struct TandrelPlayback* TandrelPlaybackH;

/// The procedures in table order, as a caller that acquired the suite sees them.
typedef struct {
  /* *playbackP = a preview of the item's audio, or NULL and -1 when it has none. */
  KVGP_Err (*NewPlayback)(KVGP_ItemH item, TandrelPlaybackH* playbackP);
  /* *playbackP = a preview of the layer's audio, or NULL and -1 when it has none. */
  KVGP_Err (*NewPlaybackAt)(KVGP_LayerH layer, TandrelPlaybackH* playbackP);
  /* Makes the preview's player. */
  KVGP_Err (*PreparePlayback)(TandrelPlaybackH playback);
  /* Starts playing at the host time. */
  KVGP_Err (*StartPlayback)(TandrelPlaybackH playback, KVGP_Time time);
  /* A player control; the two values are passed on unchanged. */
  KVGP_Err (*PlaybackProcedure4)(TandrelPlaybackH playback, int64_t value1, int64_t value2);
  /* A player control; the two values are passed on unchanged. */
  KVGP_Err (*PlaybackProcedure5)(TandrelPlaybackH playback, int64_t value1, int64_t value2);
  /* Sets the start time to the host time. */
  KVGP_Err (*SetPlaybackTime)(TandrelPlaybackH playback, KVGP_Time time);
  /* *level0P = the meter's first reading, *level1P and *level2P its two readings of the channel. */
  KVGP_Err (*GetPlaybackLevels)(TandrelPlaybackH playback, int32_t channel, double* level0P, double* level1P,
                                double* level2P);
  /* Disposes the preview. */
  KVGP_Err (*DisposePlayback)(TandrelPlaybackH playback);
  /* A player control; the two values are passed on unchanged. */
  KVGP_Err (*PlaybackProcedure9)(TandrelPlaybackH playback, int64_t value1, int64_t value2);
} CorvixPlaybackSuite2;
}
