// The sound of a layer on its audio track item: the volume component, the
// channel volume that carries keyed or uneven audio levels as linear gains,
// and the stereo mixer's levels.
#include <algorithm>
#include <cmath>
#include <limits>

#include "AR/AudioFilter.h"
#include "export/ComponentRules.h"
#include "export/HostTimeMath.h"
#include "export/ProjectExporter.h"
#include "export/RequiredRefs.h"
#include "export/StreamReads.h"
#include "export/TickMath.h"
#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/KvComp.h"
#include "host/KvEffect.h"
#include "host/KvLayer.h"
#include "host/TimeConversion.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

// The linear gain of a level in decibels as Tandrel's volumes take it, where
// 0.5 leaves the sound as it is (as a stereo mixer's 100 does): 0 dB gives
// 0.5. A level goes as far as the mixer reaches, 1.0 (its 200, +6.02 dB), as
// the mixer's own levels do and as the import takes them back: a louder
// level goes out at that top.
float Gain(double decibels) { return static_cast<float>(std::min(std::pow(10.0, decibels / 20.0) * 0.5, 1.0)); }

// Both channels' gains of a levels value, left then right: the levels' first
// number is the left channel, as the channel volume's parameter 1 and the
// stereo mixer's "Left Level" are.
std::pair<float, float> Gains(const KvStreamValue& value) {
  double v[4];
  HostNumbers(value, v);
  return {Gain(v[0]), Gain(v[1])};
}

}  // namespace

BE::IComponentRef ProjectExporter::NewAudioFilter(const std::u16string& name, TVM::AudioChannelType channelType,
                                                  int64_t sampleDuration,
                                                  const std::vector<BE::OfflineComponentParam>& signature) const {
  const qelcore::ImmutableString matchName(name);
  BE::IComponentRef component;
  if (mOfflineFilters) {
    component = BE::ComponentFactory::CreateOfflineAudioFilterComponent(matchName, channelType,
                                                                        qelmediatypes::FrameRate(sampleDuration), signature);
  } else {
    const AR::IAudioFilterRef maker = VRT::CreateClassInstanceRef<AR::IAudioFilter>(AR::kAudioFilterClassID);
    if (!maker) throw VRT::NullInterfaceException();
    const VRT::InterfaceRef<VRT::IUnknown> filter = maker->MakeFilter(name, channelType, sampleDuration);
    if (!filter) throw VRT::NullInterfaceException();
    // The project library describes a native filter by its name and parameters too.
    component = BE::ComponentFactory::CreateAudioFilterComponent(filter, channelType, 32, sampleDuration, matchName,
                                                                 signature);
  }
  if (!component) throw VRT::NullInterfaceException();
  return component;
}

void ProjectExporter::ExportClipFixedEffects(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                                             const BE::IActionExecutorRef& executor, const qelcore::Guid& mediaType) {
  if (mediaType != BE::kMediaType_Audio) {
    ExportClipVideoFixedEffects(layer, trackItem, executor);
    return;
  }
  const int64_t sampleDuration = SourceSampleDuration(HostReads::LayerSourceSoundFormat(*mSuites, layer).sample_rate);
  const BE::IChildClipRef child = trackItem->GetChildClip();
  if (!child) throw VRT::NullInterfaceException();
  const BE::IClipRef clip = child->GetClip();
  if (!clip) throw VRT::NullInterfaceException();
  // The clip keeps its own gain: the volume components carry the loudness.
  if (!BE::IAudioClipRef(clip)) return;

  ParamSignature signature;
  BuildLevelParamSignature(layer, signature);
  const bool mono = GetVolumeChannelType(layer) == 0;
  const BE::IComponentRef volume =
      NewAudioFilter(mono ? Constants::kTandrelMatchName_VolumeMono : Constants::kTandrelMatchName_VolumeStereo,
                     mono ? TVM::AudioChannelType::kMono : TVM::AudioChannelType::kStereo, sampleDuration, signature);
  volume->SetMarked(true);
  // Uneven or keyed levels add their channel volume to the chain here, before the volume.
  CopyAudioLevels(layer, trackItem, volume, executor);
  if (const BE::IComponentChainRef chain = ChainOf(trackItem)) Run(executor, chain->CreateAddComponentAction(volume));
}

void ProjectExporter::CopyAudioLevels(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                                      const BE::IComponentRef& volume, const BE::IActionExecutorRef& executor) {
  if (!volume || !executor) throw VRT::NullInterfaceException();
  SwitchOffParamZero(volume, executor);
  // The volume leaves the sound as it is; uneven or keyed levels go into a
  // channel volume of their own. (The project library starts an offline
  // parameter at 0, which would silence the item, so the level is set either way.)
  if (const BE::IParameterRef level = volume->GetParam(1)) SetParamStartValue(level, Gain(0.0));
  if (!IsLevelsStreamFlat(layer)) ExportAudioLevels(layer, trackItem, executor);
}

void ProjectExporter::ExportAudioLevels(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                                        const BE::IActionExecutorRef& executor) {
  const BE::IComponentRef component = CreateAudioFilter(layer, trackItem, executor);
  if (!component) throw VRT::NullInterfaceException();
  const BE::IParameterRef left = component->GetParam(1), right = component->GetParam(2);
  if (!left || !right) return;
  const KvStream stream(HostReads::NewLayerStream(*mSuites, layer, KVGP_LayerStream_AUDIO));
  if (stream.IsNull()) return;
  const bool keyed = stream.IsTimeVarying();
  Run(executor, left->CreateSetTimeVaryingAction(keyed));
  Run(executor, right->CreateSetTimeVaryingAction(keyed));

  const qelmediatypes::FrameRate frame = HostReads::LayerFrameDuration(*mSuites, layer, true);
  std::pair<float, float> start{0.0f, 0.0f};
  if (!keyed) {
    start = Gains(ValueAtInPoint(*mSuites, layer, stream, frame));
  } else {
    const auto addKeys = [&](const std::pair<float, float>& gains, int64_t ticks) {
      TVM::AnyKeyframe a = NewKeyframeRecord(gains.first), b = NewKeyframeRecord(gains.second);
      CommitParamKeyframe(a, left, executor, ticks, true);
      CommitParamKeyframe(b, right, executor, ticks, true);
    };
    // The smallest step is a frame of the composition; a layer without one has no smallest step.
    const KVGP_CompH comp = HostReads::LayerParentComp(*mSuites, layer);
    const KVGP_Time compFrame = comp ? KvComp(comp).GetFrameDurationHostTime() : KVGP_Time{0, 1};
    const KVGP_KeyframeSuite4* keys = mSuites->KeyframeSuite();
    const int32_t n = stream.GetNumKeyframes();
    for (int32_t i = 0; i + 1 < n; ++i) {
      KVGP_Time hostA{0, 1}, hostB{0, 1};
      Check(keys->GetKeyframeTime(stream.GetHandle(), i, KVGP_TimeMode_LAYER, &hostA));
      Check(keys->GetKeyframeTime(stream.GetHandle(), i + 1, KVGP_TimeMode_LAYER, &hostB));
      const auto gainsA = Gains(KeyframeValue(*mSuites, stream, i)), gainsB = Gains(KeyframeValue(*mSuites, stream, i + 1));
      const float d = std::max(std::fabs(gainsB.first - gainsA.first), std::fabs(gainsB.second - gainsA.second));
      // Denser where the gain changes more; a level that is not a number changes nothing.
      const float parts = d / 0.05f;
      const int64_t count = std::isfinite(parts) ? static_cast<int64_t>(std::min(parts, 1e9f)) : (parts > 0 ? 1000000000 : 0);

      const HostTimeScale scale{hostA.scale, hostB.scale, 2000, compFrame.scale};
      const __int128 tA = scale.Units(hostA), tB = scale.Units(hostB), e = scale.PerSecond() / 2000;
      __int128 step = tB - tA;
      if (count > 1) step /= count;
      step = std::max(step, scale.Units(compFrame));
      __int128 w = step;
      for (__int128 t = tA; t < tB;) {
        if (count <= 1)
          w = step;
        else if (t < tA + e)
          w = e;
        else if (t + w >= tB - e && tB - t > 2 * e)
          w = (tB - e) - t;
        else
          w = step;
        const KVGP_Time at = scale.ToHost(t);
        const auto gains = Gains(stream.GetValue(KVGP_TimeMode_LAYER, at, 0));
        addKeys(gains, HostTimeToTicks(frame, at).GetTicks());
        if (i == 0 && t == tA) start = gains;
        // Every sample moves on; a width that would not ends the segment's samples.
        if (w <= 0) break;
        t += w;
      }
    }
    if (n > 0) {
      const auto last = Gains(KeyframeValue(*mSuites, stream, n - 1));
      addKeys(last, KeyframeTicks(*mSuites, stream, n - 1, frame));
      if (n == 1) start = last;
    }
  }
  SetParamStartValue(left, start.first);
  SetParamStartValue(right, start.second);
}

}  // namespace Tandrel
