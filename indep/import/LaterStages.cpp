// The converters that later stages of the importer fill in: transitions and
// clip components (opacity, motion, effects), the clip's layer keyframes
// (time remapping, frame hold) and graphic clips. Each is called where the
// track-item conversion needs it; for now none converts anything, so a track
// item whose master clip has no host item makes no layer.
#include "import/ProjectImportSession.h"

namespace Tandrel {

KVGP_LayerH ProjectImportSession::ImportGraphicClip(KVGP_CompH, const BE::ISequenceRef&, const BE::ITrackRef&,
                                                    const BE::ITrackItemRef&) {
  return nullptr;
}

void ProjectImportSession::ImportTransitionItem(const BE::ITrackItemRef&, const BE::ISequenceRef&, KVGP_CompH) {}

void ProjectImportSession::ImportLayerDoubleKeyframes(KVGP_LayerH, const BE::ISequenceRef&, const BE::ITrackItemRef&) {}

void ProjectImportSession::ImportLayerFloatKeyframes(KVGP_LayerH, const BE::ISequenceRef&, const BE::ITrackItemRef&) {}

void ProjectImportSession::ImportClipComponents(KVGP_LayerH, const BE::ISequenceRef&, const BE::ITrackItemRef&) {}

}  // namespace Tandrel
