// Tandrel's volume components on an audio clip become the host's stereo
// mixer on its layer: the levels (1.0 for twice the unchanged loudness) go to
// the mixer's two level parameters, times 200, so 0.5 becomes the host's 100.
#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/KvEffect.h"
#include "host/KvLayer.h"
#include "import/EffectParamMap.h"
#include "import/ProjectImportSession.h"
#include "VRT/Interface.h"

namespace Tandrel {
namespace {

// A volume component's one level goes to both channels.
constexpr ParamMapRow kVolumeMap[] = {{1, 1, MapKind::kFloatTimes200}, {1, 2, MapKind::kFloatTimes200}};
// A channel volume component's two levels go to the channels in order.
constexpr ParamMapRow kChannelVolumeMap[] = {{1, 1, MapKind::kFloatTimes200}, {2, 2, MapKind::kFloatTimes200}};

constexpr float kUnchangedLevel = 0.5f;

// True when some keyframe of the level, or its value when it has none, is not the unchanged level.
bool ParamDiffersFromHalf(const BE::IParameterRef& level) {
  if (!level) throw VRT::NullInterfaceException();
  TVM::KeyframeRange<float> range;
  // A level that is not a float has nothing for the mixer to take.
  if (!BE::GetKeyframeRange(level, qelmediatypes::kTime_Zero, qelmediatypes::kTime_Max, range)) return false;
  if (level->IsTimeVarying() && !range.keyframes.empty()) {
    for (const TVM::Keyframe<float>& k : range.keyframes)
      if (k.value != kUnchangedLevel) return true;
    return false;
  }
  return range.valueWithoutKeyframes != kUnchangedLevel;
}

template <std::size_t N>
int32_t ApplyStereoMixer(ProjectImportSession& session, KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                         const BE::ITrackItemRef& item, const BE::IComponentRef& component,
                         const ParamMapRow (&rows)[N]) {
  KVGP_InstalledEffectKey key = 0;
  if (!FindInstalledEffect(Constants::kHostMatchName_AudStereoMixer, key)) return 0;
  const TransferInputs in = EffectTransferInputs(session, layer, sequence, item);
  const KvEffect effect = in.layer.ApplyEffect(key);
  for (const ParamMapRow& row : rows) TransferMappedParam(in, effect, component->GetParam(row.source), row);
  if (component->IsDisabled()) effect.SetFlags(1, 0);
  return effect.GetInstalledKey();
}

}  // namespace

int32_t ProjectImportSession::ImportStereoMixerVolume(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                      const BE::ITrackItemRef& item,
                                                      const BE::IComponentRef& component) {
  // A component without its level is refused before anything is applied.
  if (component->GetParamCount() < RequiredParams(kVolumeMap)) throw kErrorEffectParameter;
  // A clip at its unchanged loudness needs no mixer.
  if (!ParamDiffersFromHalf(component->GetParam(kVolumeMap[0].source))) return 0;
  return ApplyStereoMixer(*this, layer, sequence, item, component, kVolumeMap);
}

int32_t ProjectImportSession::ImportChannelVolume(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                  const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  if (component->GetParamCount() < RequiredParams(kChannelVolumeMap)) throw kErrorEffectParameter;
  // The mixer is applied whatever the levels are.
  return ApplyStereoMixer(*this, layer, sequence, item, component, kChannelVolumeMap);
}

}  // namespace Tandrel
