// The components of track items: the fixed opacity, motion and volume
// components, the layer's effects, and the audio tests that decide how a
// layer's sound is carried. These convert nothing yet: a track item keeps the
// project library's own components, and the audio tests give the answers of
// a layer with plain stereo sound and no mixer.
#include "export/ProjectExporter.h"

namespace Tandrel {

void ProjectExporter::ExportClipFixedEffects(const HostReads::Layer&, const BE::IClipTrackItemRef&, const BE::IActionExecutorRef&,
                                             const qelcore::Guid&) {}

void ProjectExporter::ExportLayerEffects(const HostReads::Layer&, const BE::IClipTrackItemRef&, const BE::IActionExecutorRef&,
                                         const qelcore::Guid&) {}

bool ProjectExporter::CheckLayerMixerAndSource(const HostReads::Layer&) const { return false; }

int32_t ProjectExporter::GetVolumeChannelType(const HostReads::Layer&) const { return 1; }

void ProjectExporter::ExportStreamIntoParameter(const HostReads::Layer&, int32_t, const BE::IParameterRef&,
                                                const BE::IActionExecutorRef&) {}

}  // namespace Tandrel
