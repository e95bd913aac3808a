#pragma once
// "Corvix Playback Suite" 2, the suite the module adds to the host: audio
// previews of host items and layers.
#include "Plugin/public/CorvixPlaybackSuite.h"

namespace Tandrel {

/// The procedure table handed to the host (the procedures in order, then NULL).
const KVGP_SuiteProc* PlaybackSuiteProcedures();
/// The number of procedures in the table.
inline constexpr int kPlaybackProcedureCount = 10;

}  // namespace Tandrel
