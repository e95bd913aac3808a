/*
 * Turns host layers and effects into the descriptions used for Tandrel components. The signature
 * builders append to a list the caller passes in and never clear it; the order of the calls is the
 * order of the entries, and each entry pairs a value type with whether it is keyed. Other
 * functions translate single values, such as interpolation codes, transfer modes and filter names.
 * ChainOf and SwitchOffParamZero work on the components themselves and throw when an interface
 * they need is null.
 */
#include "export/ComponentRules.h"

#include <cmath>
#include <limits>

#include "export/RequiredRefs.h"
#include "export/StreamReads.h"
#include "export/TickMath.h"

#include "host/Constants.h"
#include "host/KvEffect.h"
#include "host/KvLayer.h"

namespace Tandrel {

void AppendParamSignature(uint32_t valueType, bool timeVarying, ParamSignature& signature) {
  signature.push_back(BE::OfflineComponentParam{valueType, timeVarying});
}

// The null test comes first, so a missing stream is never asked whether it varies over time.
bool IsStreamKeyed(const HostReads::Layer& layer, int32_t streamKind) {
  const KvStream stream = KvLayer(layer.handle, layer.ownFrame).GetStream(streamKind);
  return !stream.IsNull() && stream.IsTimeVarying();
}

void AppendStreamParamSignature(const HostReads::Layer& layer, int32_t streamKind, uint32_t valueType,
                                ParamSignature& signature) {
  AppendParamSignature(valueType, IsStreamKeyed(layer, streamKind), signature);
}

void AppendEffectParamSignature(const KvEffect& effect, int32_t index, int32_t valueType, ParamSignature& signature) {
  if (valueType == -1) return;
  AppendParamSignature(static_cast<uint32_t>(valueType), effect.GetParamStream(index).IsTimeVarying(), signature);
}

void AppendEffectParamSignatures(const KvEffect& effect, ParamSignature& signature) {
  const int32_t n = effect.GetNumParams();
  // Starts at 1, so host parameter 0 gets no entry: with three parameters, 1 and 2 become entries
  // 0 and 1 of a signature that began empty.
  for (int32_t i = 1; i < n; ++i) {
    int32_t hostType = 0;
    const int32_t valueType = effect.GetParamType(i, hostType);
    if (valueType == -1) {
      // Leaving the parameter out would move every later entry down by one and break the match
      // with the host's numbering.
      AppendParamSignature(kPlaceHolderValueType, false, signature);
    } else {
      AppendEffectParamSignature(effect, i, valueType, signature);
      // The last entry is this parameter's own: valueType is not -1 in this branch, so the call
      // above did append one.
      if (hostType == 7) signature.back().kind = kChoiceParamKind;
    }
  }
}

void BuildLevelParamSignature(const HostReads::Layer& layer, ParamSignature& signature) {
  AppendParamSignature(BE::kParamValueType_Bool, false, signature);
  AppendStreamParamSignature(layer, KVGP_LayerStream_AUDIO, BE::kParamValueType_Float, signature);
}

void BuildOpacityParamSignature(const HostReads::Layer& layer, ParamSignature& signature) {
  AppendStreamParamSignature(layer, KVGP_LayerStream_OPACITY, BE::kParamValueType_Float, signature);
  // Neither integer is read from a layer stream, so both are declared constant whatever the layer
  // holds.
  AppendParamSignature(BE::kParamValueType_Int32, false, signature);
  AppendParamSignature(BE::kParamValueType_Int32, false, signature);
}

void BuildMotionParamSignature(const HostReads::Layer& layer, ParamSignature& signature) {
  AppendStreamParamSignature(layer, KVGP_LayerStream_POSITION, BE::kParamValueType_Point, signature);
  // The three scale entries share one stream: asked once.
  const bool scaleKeyed = IsStreamKeyed(layer, KVGP_LayerStream_SCALE);
  AppendParamSignature(BE::kParamValueType_Float, scaleKeyed, signature);
  AppendParamSignature(BE::kParamValueType_Float, scaleKeyed, signature);
  // The switch has no stream of its own and takes the keyed state of the scale stream.
  AppendParamSignature(BE::kParamValueType_Bool, scaleKeyed, signature);
  AppendStreamParamSignature(layer, KVGP_LayerStream_ROTATION, BE::kParamValueType_Float, signature);
  AppendStreamParamSignature(layer, KVGP_LayerStream_ANCHORPOINT, BE::kParamValueType_Point, signature);
  AppendParamSignature(BE::kParamValueType_Double, false, signature);
}

// With a mixer the layer's audio stream is not asked at all, and the left and right levels can
// differ in being keyed. Without one, both entries share the single answer for the layer's audio
// levels.
void BuildChannelVolumeParamSignature(const HostReads::Layer& layer, const KvEffect* mixer, ParamSignature& signature) {
  AppendParamSignature(BE::kParamValueType_Bool, false, signature);
  if (mixer) {
    AppendParamSignature(BE::kParamValueType_Float, mixer->GetParamStream(1).IsTimeVarying(), signature);
    AppendParamSignature(BE::kParamValueType_Float, mixer->GetParamStream(2).IsTimeVarying(), signature);
    return;
  }
  const bool levelsKeyed = IsStreamKeyed(layer, KVGP_LayerStream_AUDIO);
  AppendParamSignature(BE::kParamValueType_Float, levelsKeyed, signature);
  AppendParamSignature(BE::kParamValueType_Float, levelsKeyed, signature);
}

BE::IComponentChainRef ChainOf(const BE::IClipTrackItemRef& trackItem) {
  // The track item is asked for its owner interface; a null result raises here, before the call
  // through it.
  const VRT::InterfaceRef<BE::IComponentOwner> owner(trackItem);
  if (!owner) throw VRT::NullInterfaceException();
  return owner->GetComponentChain();
}

int64_t SourceSampleDuration(double sampleRate) {
  // Dividing by a zero rate has no finite result, so this case is answered before the division.
  if (sampleRate == 0.0) return std::numeric_limits<int64_t>::max();
  return SaturatingTicks(static_cast<double>(qelmediatypes::kTicksPerSecond) / sampleRate);
}

void SwitchOffParamZero(const BE::IComponentRef& component, const BE::IActionExecutorRef& executor) {
  if (component->GetParamCount() == 0) return;
  const BE::IParameterRef p0 = component->GetParam(0);
  if (!p0) throw VRT::NullInterfaceException();
  // The parameter is made constant before its value is set, so the start value then holds for its
  // whole length.
  Run(executor, p0->CreateSetTimeVaryingAction(false));
  SetParamStartValue(p0, false);
}

uint32_t HostInterpolationToKeyframe(int32_t hostInterpolation) {
  switch (hostInterpolation) {
    case KVGP_Interp_BEZIER: return TVM::kInterpolation_Bezier;
    case KVGP_Interp_HOLD: return TVM::kInterpolation_Hold;
    default: return TVM::kInterpolation_Linear;
  }
}

double ExportedInfluence(double influence) {
  // The host keeps influences as percentages; its conversion to fractions can
  // land this far beyond a bound.
  constexpr double kHair = 1e-9;
  // An influence of 1.0000000005 becomes 1.0, while 1.01 is handed on unchanged. A NaN fails every
  // comparison and is handed on too.
  if (influence < 0.0 && influence >= -kHair) return 0.0;
  if (influence > 1.0 && influence <= 1.0 + kHair) return 1.0;
  return influence;
}

int32_t TransferModeToBlendMode(int32_t hostMode) {
  // Blend modes of host modes 3 to 38; 18 (normal) for modes without one.
  static constexpr int8_t kModes[] = {
      6,  14, 17, 22, 19, 23, 8,  3,  11, 5,  10, 21, 0,  16,  // 3 .. 16
      18, 18, 18, 18, 18, 18,                                  // 17 .. 22
      2,  1,  7,  5,  2,  1,  14, 13, 15, 24, 20, 9,  12, 4,  25, 26,  // 23 .. 38
  };
  // The range test must come before the lookup: mode 3 reads entry 0, which is 6, and mode 38
  // reads entry 35, the last, which is 26. The table is not one to one: modes 4 and 29 both give
  // 14, so the host mode cannot be recovered from the result.
  if (hostMode < 3 || hostMode > 38) return 18;
  return kModes[hostMode - 3];
}

std::u16string GenericFilterName(const std::u16string& hostMatchName) {
  const std::string prefix = Constants::kTandrelHostMatchNamePrefix;
  std::u16string name(prefix.begin(), prefix.end());
  name += hostMatchName;
  // The renames are compared after the prefix was added, so their constants must hold the prefixed
  // name.
  if (name == Constants::kTandrelMatchName_Timewarp) return Constants::kTandrelMatchName_TndlTimeWarp;
  if (name == Constants::kTandrelMatchName_CineonConverter2) return Constants::kTandrelMatchName_CineonConverter;
  return name;
}

}  // namespace Tandrel
