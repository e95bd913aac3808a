// A layer's stereo mixer as Tandrel's channel volume filter on the layer's
// audio item: the mixer's two levels (100 leaves the sound as it is) become
// the filter's gains (0.5), and a mixer that pans or inverts the phase, which
// the filter cannot hold, makes the export unplayable.
#include <cmath>
#include <cstdint>

#include "VRT/ClassFactory.h"
#include "export/ComponentRules.h"
#include "export/ProjectExporter.h"
#include "export/RequiredRefs.h"
#include "export/StreamReads.h"
#include "host/Constants.h"
#include "host/KvEffect.h"
#include "host/KvStream.h"

namespace Tandrel {
namespace {

// What the mixer leaves as it is: full left and right pan, the phase as it is.
constexpr double kLeftPan = -100.0, kRightPan = 100.0, kPhase = 0.0;

}  // namespace

BE::IComponentRef ProjectExporter::CreateAudioFilter(const HostReads::Layer& layer,
                                                     const BE::IClipTrackItemRef& trackItem,
                                                     const BE::IActionExecutorRef& executor, const KvEffect* mixer) const {
  const int64_t sampleDuration = SourceSampleDuration(HostReads::LayerSourceSoundFormat(*mSuites, layer).sample_rate);
  ParamSignature signature;
  BuildChannelVolumeParamSignature(layer, mixer, signature);
  const BE::IComponentRef component = NewAudioFilter(Constants::kTandrelMatchName_ChannelVolumeStereo,
                                                     TVM::AudioChannelType::kStereo, sampleDuration, signature);
  const BE::IComponentChainRef chain = ChainOf(trackItem);
  if (!chain) return component;
  Run(executor, chain->CreateAddComponentAction(component));
  SwitchOffParamZero(component, executor);
  return component;
}

void ProjectExporter::ExportStereoMixer(const HostReads::Layer& layer, const KvEffect& effect,
                                        const BE::IClipTrackItemRef& trackItem, const BE::IActionExecutorRef& executor) {
  const BE::IComponentRef component = CreateAudioFilter(layer, trackItem, executor, &effect);
  for (int32_t p = 1; p <= 2; ++p)
    ExportParam(layer, effect.GetParamStream(p), executor, component, BE::kParamValueType_Float, p,
                BE::kMediaType_Audio, ClampPolicy{});

  // Pans and phase at the layer's in-point: anything but what leaves the sound as it is cannot be carried.
  const qelmediatypes::FrameRate audioFrame = HostReads::LayerFrameDuration(*mSuites, layer, true);
  const KvStream leftPan = effect.GetParamStream(3), rightPan = effect.GetParamStream(4), phase = effect.GetParamStream(5);
  const auto valueOf = [&](const KvStream& stream) {
    double v[4];
    HostNumbers(ValueAtInPoint(*mSuites, layer, stream, audioFrame), v);
    return v[0];
  };
  if (leftPan.IsTimeVarying() || rightPan.IsTimeVarying() || valueOf(leftPan) != kLeftPan ||
      valueOf(rightPan) != kRightPan || valueOf(phase) != kPhase)
    ClearExportable();
}

}  // namespace Tandrel
