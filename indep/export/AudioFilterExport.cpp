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

// The native audio filter class the library makes channel volumes of when
// filters are not written offline.
const VRT::ClassID kAudioFilterClass = VRT::ClassID::FromString("5F697403-F2D5-11D5-ABC4-BD5F5F1E5C80");

// Ticks of one sample at the rate; the longest duration for an unknown rate.
int64_t SampleDurationTicks(double sampleRate) {
  if (!(sampleRate > 0.0)) return INT64_MAX;
  const double ticks = std::trunc(254016000000.0 / sampleRate);
  return ticks >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(ticks);
}

// What the mixer leaves as it is: full left and right pan, the phase as it is.
constexpr double kLeftPan = -100.0, kRightPan = 100.0, kPhase = 0.0;

}  // namespace

BE::IComponentRef ProjectExporter::CreateAudioFilter(const HostReads::Layer& layer,
                                                     const BE::IClipTrackItemRef& trackItem,
                                                     const BE::IActionExecutorRef& executor) const {
  const int64_t sampleDuration = SampleDurationTicks(HostReads::LayerSourceSoundFormat(*mSuites, layer).sample_rate);
  ParamSignature signature;
  BuildChannelVolumeParamSignature(layer, signature);
  const qelcore::ImmutableString name(Constants::kTandrelMatchName_ChannelVolumeStereo);
  BE::IComponentRef component;
  if (OfflineFilters()) {
    component = BE::ComponentFactory::CreateOfflineAudioFilterComponent(
        name, TVM::AudioChannelType::kStereo, qelmediatypes::FrameRate(sampleDuration), signature);
  } else {
    const VRT::InterfaceRef<VRT::IUnknown> filter = VRT::ClassFactory::CreateInstance(kAudioFilterClass);
    if (!filter) throw VRT::NullInterfaceException();
    component = BE::ComponentFactory::CreateAudioFilterComponent(filter, TVM::AudioChannelType::kStereo, 32,
                                                                 sampleDuration, name, signature);
  }
  if (!component) throw VRT::NullInterfaceException();

  const VRT::InterfaceRef<BE::IComponentOwner> owner(trackItem);
  if (!owner) throw VRT::NullInterfaceException();
  const BE::IComponentChainRef chain = owner->GetComponentChain();
  if (!chain) return component;
  Run(executor, chain->CreateAddComponentAction(component));
  if (component->GetParamCount() > 0) {
    const BE::IParameterRef bypass = component->GetParam(0);
    if (!bypass) throw VRT::NullInterfaceException();
    Run(executor, bypass->CreateSetTimeVaryingAction(false));
    SetParamStartValue(bypass, false);
  }
  return component;
}

void ProjectExporter::ExportStereoMixer(const HostReads::Layer& layer, const KvEffect& effect,
                                        const BE::IClipTrackItemRef& trackItem, const BE::IActionExecutorRef& executor) {
  const BE::IComponentRef component = CreateAudioFilter(layer, trackItem, executor);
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
