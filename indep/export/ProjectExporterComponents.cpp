// The components of track items: the fixed opacity and motion components of
// a video item, the layer's effects as offline filters, and the sound tests
// that decide how a layer's sound is carried.
#include <algorithm>

#include "export/ComponentRules.h"
#include "export/ExactExtension.h"
#include "export/ProjectExporter.h"
#include "export/RequiredRefs.h"
#include "export/StreamReads.h"
#include "host/Constants.h"
#include "host/KvEffect.h"
#include "host/KvLayer.h"
#include "host/KvQuietErrorsScope.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

constexpr int32_t kLayerFlagEffectsOn = KVGP_LayerFlag_EFFECTS_ACTIVE;
constexpr int32_t kEffectOn = 1;
constexpr int32_t kEffectAudioActive = 2 | 4;

KvLayer HostLayer(const HostReads::Layer& layer) { return KvLayer(layer.handle, layer.ownFrame); }

BE::IComponentRef NewVideoFilter(const std::u16string& name, const ParamSignature& signature) {
  BE::IComponentRef component =
      BE::ComponentFactory::CreateOfflineVideoFilterComponent(qelcore::ImmutableString(name), 2, signature);
  if (!component) throw VRT::NullInterfaceException();
  return component;
}

int32_t Divisor(uint32_t size) { return size == 0 ? 1 : static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX)); }

}  // namespace

void ProjectExporter::ExportClipVideoFixedEffects(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                                                  const BE::IActionExecutorRef& executor) {

  ParamSignature opacitySignature;
  BuildOpacityParamSignature(layer, opacitySignature);
  const BE::IComponentRef opacity = NewVideoFilter(Constants::kTandrelMatchName_Opacity, opacitySignature);
  opacity->SetMarked(true);
  CopyBlendMode(layer, opacity, executor);

  // A track item without a chain keeps the library's own components.
  const BE::IComponentChainRef chain = ChainOf(trackItem);
  if (!chain) return;
  Run(executor, chain->CreateAddComponentAction(opacity));

  ParamSignature motionSignature;
  BuildMotionParamSignature(layer, motionSignature);
  const BE::IComponentRef motion = NewVideoFilter(Constants::kTandrelMatchName_Motion, motionSignature);
  motion->SetMarked(true);
  ExportMotion(layer, motion, executor);
  Run(executor, chain->CreateAddComponentAction(motion));
}

void ProjectExporter::CopyBlendMode(const HostReads::Layer& layer, const BE::IComponentRef& opacity,
                                    const BE::IActionExecutorRef& executor) {
  ExportVideoParamByIndex(layer, KVGP_LayerStream_OPACITY, opacity, executor, BE::kParamValueType_Float, 0);
  if (const BE::IParameterRef blend = opacity->GetParam(1))
    SetParamStartValue(blend, TransferModeToBlendMode(HostLayer(layer).GetTransferMode().mode));
}

void ProjectExporter::ExportMotion(const HostReads::Layer& layer, const BE::IComponentRef& motion,
                                   const BE::IActionExecutorRef& executor) {
  const KVGP_CompH comp = HostReads::LayerParentComp(*mSuites, layer);
  // The host's reports of what goes wrong in here are held back and dropped;
  // the error itself still ends the export.
  KvQuietErrorsScope quiet(false);
  uint32_t width = 0, height = 0;
  GetCompositionFrameSize(comp, width, height);
  // Position as a fraction of the composition's frame.
  ExportVideoParamByIndexDivided(layer, KVGP_LayerStream_POSITION, motion, executor, BE::kParamValueType_Point, 0,
                                 Divisor(width), Divisor(height));
  ExportLayerScale(layer, motion, executor);
  ExportVideoParamByIndex(layer, KVGP_LayerStream_ROTATION, motion, executor, BE::kParamValueType_Float, 4);
  if (!comp) {
    ExportVideoParamByIndex(layer, KVGP_LayerStream_ANCHORPOINT, motion, executor, BE::kParamValueType_Point, 5);
  } else {
    // The anchor point as a fraction of the source's frame.
    GetLayerSourceFrameSize(layer, width, height);
    ExportVideoParamByIndexDivided(layer, KVGP_LayerStream_ANCHORPOINT, motion, executor, BE::kParamValueType_Point, 5,
                                   Divisor(width), Divisor(height));
  }
  quiet.End();
}

void ProjectExporter::ExportLayerScale(const HostReads::Layer& layer, const BE::IComponentRef& motion,
                                       const BE::IActionExecutorRef& executor) {
  const KvStream stream(HostReads::NewLayerStream(*mSuites, layer, KVGP_LayerStream_SCALE));
  const BE::IParameterRef height = motion->GetParam(1), width = motion->GetParam(2), uniform = motion->GetParam(3);
  if (!height || !width || !uniform || stream.IsNull()) return;
  const bool keyed = stream.IsTimeVarying();
  Run(executor, height->CreateSetTimeVaryingAction(keyed));
  Run(executor, width->CreateSetTimeVaryingAction(keyed));

  float startHeight = 0.0f, startWidth = 0.0f;
  bool same = true;
  double v[4];
  if (keyed) {
    // Each scale key carries its value and the interpolation and ease of its host key.
    const qelmediatypes::FrameRate frame = HostReads::LayerFrameDuration(*mSuites, layer, false);
    const int32_t n = stream.GetNumKeyframes();
    for (int32_t k = 0; k < n; ++k) {
      HostNumbers(KeyframeValue(*mSuites, stream, k), v);
      const int64_t t = KeyframeTicks(*mSuites, stream, k, frame);
      const float x = static_cast<float>(v[0]), y = static_cast<float>(v[1]);
      TVM::AnyKeyframe heightKey = NewKeyframeRecord(y);
      ExportKeyframeAttributes(stream, k, heightKey, IdentityPolicy{});
      TVM::AnyKeyframe widthKey = heightKey;
      widthKey.value = x;
      CommitParamKeyframe(heightKey, height, executor, t, true);
      CommitParamKeyframe(widthKey, width, executor, t, true);
      if (k == 0) startHeight = y, startWidth = x;
      if (x != y) same = false;
    }
  } else {
    HostNumbers(ValueAtInPoint(*mSuites, layer, stream, HostReads::LayerFrameDuration(*mSuites, layer, false)), v);
    startHeight = static_cast<float>(v[1]);
    startWidth = static_cast<float>(v[0]);
    same = v[0] == v[1];
  }
  SetParamStartValue(height, startHeight);
  SetParamStartValue(width, startWidth);
  SetParamStartValue(uniform, same);
}

void ProjectExporter::ExportLayerEffects(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                                         const BE::IActionExecutorRef& executor, const qelcore::Guid& mediaType) {
  const KvLayer host = HostLayer(layer);
  const bool audio = mediaType == BE::kMediaType_Audio;
  const int32_t layerFlags = HostReads::LayerFlags(*mSuites, layer);
  for (int32_t i = host.GetNumEffects() - 1; i >= 0; --i) {
    const KvEffect effect = host.GetEffect(i);
    const std::u16string matchName = effect.GetMatchName();
    const int32_t flags = effect.GetFlags();
    if (audio) {
      // An active mixer on a layer whose effects are on shapes the item's sound.
      if (matchName == Constants::kHostMatchName_AudStereoMixer && (flags & kEffectOn) && (layerFlags & kLayerFlagEffectsOn)) {
        ExportStereoMixer(layer, effect, trackItem, executor);
        continue;
      }
      // Sound effects other than the mixer cannot be carried: an active one
      // makes the export unplayable.
      if ((layerFlags & kLayerFlagEffectsOn) && (flags & kEffectOn) && matchName != Constants::kHostMatchName_AudStereoMixer &&
          (flags & kEffectAudioActive))
        ClearExportable();
      continue;
    }
    // The mixer shapes the layer's sound: its audio item carries it, and a
    // picture filter made of it would come back as a second mixer.
    if (matchName == Constants::kHostMatchName_AudStereoMixer) continue;
    // A filter renders in Tandrel only when the effect renders in the host:
    // the effect on, and the layer's effects switch on.
    const bool disabled = !(flags & kEffectOn) || !(layerFlags & kLayerFlagEffectsOn);
    // An effect Tandrel has under another layout goes as its own filter, off
    // when it does not render (as the import switches it off again); a track
    // item without a chain leaves it outside.
    if (const BE::IComponentRef special = ExportSpecialVideoEffect(layer, effect, executor)) {
      if (const BE::IComponentChainRef chain = ChainOf(trackItem)) {
        Run(executor, chain->CreateAddComponentAction(special));
        Run(executor, special->CreateSetDisabledAction(disabled));
      }
      continue;
    }
    // Colour grading is known to Tandrel by a component of its own, whose
    // exporter this module does not carry yet; an offline filter named after
    // it is not what a reader expects of it.
    if (matchName == Constants::kHostMatchName_Oculane) continue;
    // Every other picture effect goes as an offline filter named after it.
    const std::u16string name = GenericFilterName(matchName);
    ParamSignature signature;
    AppendEffectParamSignatures(effect, signature);
    if (name == Constants::kTandrelMatchName_SubspaceStabilizer)
      AppendParamSignature(BE::kParamValueType_Double, false, signature);
    const BE::IComponentRef component = NewVideoFilter(name, signature);
    ExportGenericEffectParams(layer, effect, component, executor);

    // Without a chain the walk ends: no earlier effect has a place either.
    const BE::IComponentChainRef chain = ChainOf(trackItem);
    if (!chain) return;
    Run(executor, chain->CreateAddComponentAction(component));
    Run(executor, component->CreateSetDisabledAction(disabled));
  }
}

void ProjectExporter::ExportGenericEffectParams(const HostReads::Layer& layer, const KvEffect& effect,
                                                const BE::IComponentRef& component,
                                                const BE::IActionExecutorRef& executor) {
  const int32_t n = effect.GetNumParams();
  int64_t k = 0;
  for (int32_t i = 1; i < n; ++i, ++k) {
    const KvStream stream = effect.GetParamStream(i);
    int32_t hostType = 0;
    const int32_t valueType = effect.GetParamType(i, hostType);
    // A parameter without a value type (its signature entry holds its place)
    // and groups and buttons carry nothing.
    if (valueType == -1 || hostType == 13 || hostType == 14 || hostType == 15) continue;
    const uint32_t type = static_cast<uint32_t>(valueType);
    if (hostType == 7) {
      // Choices count from 1 in the host, from 0 in Tandrel.
      ExportParam(layer, stream, executor, component, type, k, BE::kMediaType_Video, MinusOnePolicy{});
    } else if (hostType == 6 && HostReads::LayerParentComp(*mSuites, layer)) {
      // Points as fractions of the source's frame.
      uint32_t width = 0, height = 0;
      GetLayerSourceFrameSize(layer, width, height);
      ExportParam(layer, stream, executor, component, type, k, BE::kMediaType_Video,
                  DividePolicy{Divisor(width), Divisor(height)});
    } else {
      ExportParam(layer, stream, executor, component, type, k, BE::kMediaType_Video, IdentityPolicy{});
    }
  }
}

bool ProjectExporter::IsLevelsStreamFlat(const HostReads::Layer& layer) const {
  // A layer without levels plays its sound as it is.
  const KvStream stream(HostReads::NewLayerStream(*mSuites, layer, KVGP_LayerStream_AUDIO));
  if (stream.IsNull()) return true;
  if (stream.IsTimeVarying()) return stream.GetNumKeyframes() == 0;
  double v[4];
  HostNumbers(ValueAtInPoint(*mSuites, layer, stream, HostReads::LayerFrameDuration(*mSuites, layer, true)), v);
  return v[0] == v[1] && v[0] == 0.0;
}

int32_t ProjectExporter::GetVolumeChannelType(const HostReads::Layer& layer) const {
  const int32_t channels = HostReads::LayerSourceSoundFormat(*mSuites, layer).num_channels;
  int32_t result = IsLevelsStreamFlat(layer) ? channels - 1 : 1;
  const KvLayer host = HostLayer(layer);
  for (int32_t i = 0, n = host.GetNumEffects(); i < n && result != 1; ++i)
    if (host.GetEffect(i).GetMatchName() == Constants::kHostMatchName_AudStereoMixer) result = 1;
  return result;
}

bool ProjectExporter::CheckLayerMixerAndSource(const HostReads::Layer& layer) const {
  bool result = false;
  const KvLayer host = HostLayer(layer);
  if (HostReads::LayerFlags(*mSuites, layer) & kLayerFlagEffectsOn) {
    for (int32_t i = host.GetNumEffects() - 1; i >= 0 && !result; --i) {
      const KvEffect effect = host.GetEffect(i);
      if (effect.GetMatchName() == Constants::kHostMatchName_AudStereoMixer) {
        result = effect.HasExpression();
      } else {
        const int32_t flags = effect.GetFlags();
        result = (flags & kEffectOn) && (flags & kEffectAudioActive);
      }
    }
  }
  if (!result) {
    const KvStream levels(HostReads::NewLayerStream(*mSuites, layer, KVGP_LayerStream_AUDIO));
    result = !levels.IsNull() && levels.HasActiveExpression();
  }
  const KVGP_ItemH source = HostReads::LayerSource(*mSuites, layer);
  if (source && HostReads::ItemType(*mSuites, source) == KVGP_ItemType_FOOTAGE &&
      ExactExtension(HostReads::FootagePath(*mSuites, HostReads::MainFootage(*mSuites, source))) == u".tdproj")
    result = true;
  return result;
}

bool ProjectExporter::ExportStreamIntoParameter(const HostReads::Layer& layer, int32_t streamKind,
                                                const BE::IParameterRef& param, const BE::IActionExecutorRef& executor) {
  const KvStream stream(HostReads::NewLayerStream(*mSuites, layer, streamKind));
  if (stream.IsNull()) return false;
  const bool keyed = stream.IsTimeVarying();
  if (keyed)
    ExportParamKeyframes(layer, stream, param, executor, BE::kParamValueType_Double, BE::kMediaType_Video,
                         IdentityPolicy{});
  else
    ExportParamStatic(layer, stream, param, executor, BE::kParamValueType_Double, BE::kMediaType_Video,
                      IdentityPolicy{});
  return keyed;
}

}  // namespace Tandrel
