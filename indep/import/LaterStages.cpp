// The converter that a later stage of the importer fills in: graphic clips.
// It is called where the track-item conversion needs it; for now it converts
// nothing, so a track item whose master clip has no host item makes no layer.
#include "import/ProjectImportSession.h"

namespace Tandrel {

KVGP_LayerH ProjectImportSession::ImportGraphicClip(KVGP_CompH, const BE::ISequenceRef&, const BE::ITrackRef&,
                                                    const BE::ITrackItemRef&) {
  return nullptr;
}

}  // namespace Tandrel
