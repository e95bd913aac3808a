#pragma once
// The rules by which host layers and effects are described as Tandrel
// components: parameter signatures, keyframe interpolation codes, blend modes
// and the names of the offline filters made for host effects.
#include <cstdint>
#include <string>
#include <vector>

#include "BE/Component.h"
#include "BE/Sequence.h"
#include "export/HostReads.h"

class KvEffect;
class KvStream;

namespace Tandrel {

using ParamSignature = std::vector<BE::OfflineComponentParam>;

/// The parameter kind of a choice (a host popup), which counts from 0.
inline constexpr int32_t kChoiceParamKind = 7;

void AppendParamSignature(uint32_t valueType, bool timeVarying, ParamSignature& signature);
/// Whether the layer's stream of that kind is keyed (false when the layer has none).
bool IsStreamKeyed(const HostReads::Layer& layer, int32_t streamKind);
/// (valueType, whether the layer's stream of that kind is keyed); a layer without the stream gives a constant entry.
void AppendStreamParamSignature(const HostReads::Layer& layer, int32_t streamKind, uint32_t valueType,
                                ParamSignature& signature);
/// Nothing for a value type of -1; else (valueType, whether the effect's parameter index is keyed).
void AppendEffectParamSignature(const KvEffect& effect, int32_t index, int32_t valueType, ParamSignature& signature);
/// One entry for each effect parameter 1 to n-1. A parameter whose host type
/// has no value type keeps its place with a constant binary entry, so that
/// entry k always stands for host parameter k + 1; a popup's entry is marked a
/// choice, so that a reader takes it back as one.
void AppendEffectParamSignatures(const KvEffect& effect, ParamSignature& signature);

/// The fixed components' signatures: the volume (a constant switch, the
/// level), the opacity (opacity, blend mode, one more) and the motion
/// (position, scale, scale width, uniform scale, rotation, anchor point, one
/// more); entries made from layer streams declare whether the stream is keyed.
void BuildLevelParamSignature(const HostReads::Layer& layer, ParamSignature& signature);
void BuildOpacityParamSignature(const HostReads::Layer& layer, ParamSignature& signature);
void BuildMotionParamSignature(const HostReads::Layer& layer, ParamSignature& signature);
/// The channel volume: a constant switch, then the left and the right level,
/// each declared keyed when what fills it is: the layer's audio levels, or
/// the stereo mixer's "Left Level" and "Right Level" when mixer is given.
void BuildChannelVolumeParamSignature(const HostReads::Layer& layer, const KvEffect* mixer, ParamSignature& signature);

/// The value type that holds the place of a host parameter without one.
inline constexpr uint32_t kPlaceHolderValueType = BE::kParamValueType_BinaryData;

/// The component chain of a track item; empty when it has none. A track item
/// without a component owner raises the null-interface exception.
BE::IComponentChainRef ChainOf(const BE::IClipTrackItemRef& trackItem);

/// Ticks of one sample of a source at the rate; the longest duration for a rate of 0.
int64_t SourceSampleDuration(double sampleRate);
/// Parameter 0 of a volume or channel volume, when it has one: a switch kept
/// off, constant (an empty parameter there ends the export).
void SwitchOffParamZero(const BE::IComponentRef& component, const BE::IActionExecutorRef& executor);

/// Host interpolation 1 linear, 2 bezier, 3 hold to the keyframe codes 0, 5, 4 (anything else: linear).
uint32_t HostInterpolationToKeyframe(int32_t hostInterpolation);
/// An ease influence as the keyframe record takes it: one that host rounding
/// put a hair outside 0..1 is brought back to the bound; anything else is
/// handed on as it is.
double ExportedInfluence(double influence);
/// The host transfer mode as a Tandrel blend mode (18 for modes it has none for).
int32_t TransferModeToBlendMode(int32_t hostMode);
/// "KV." and the host match name, with the renames of filters known by another name.
std::u16string GenericFilterName(const std::u16string& hostMatchName);

}  // namespace Tandrel
