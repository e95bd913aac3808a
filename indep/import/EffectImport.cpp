// The effect dispatcher: each component of a track item goes to the
// converter of its match name; a component named after a host effect
// ("KV." and the host's match name) is rebuilt as that effect with its
// parameters copied one by one.
#include <string>

#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/KvEffect.h"
#include "host/KvLayer.h"
#include "host/SuiteRegistry.h"
#include "import/KeyframeTransfer.h"
#include "import/ProjectImportSession.h"
#include "qelcore/DebugDatabase.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

using Converter = int32_t (ProjectImportSession::*)(KVGP_LayerH, const BE::ISequenceRef&, const BE::ITrackItemRef&,
                                                    const BE::IComponentRef&);

// One entry of the dispatch table: the match name, the converter (none for
// components whose converter this module does not carry yet, which are left
// alone) and the number of parameters the converter reads by position, which
// a component must have before its converter applies anything (the converters
// of the fixed parameter maps check their own maps' counts).
struct Route {
  const std::u16string* matchName;
  Converter converter;
  std::size_t minParams;
};

const Route kAudioRoutes[] = {
    {&Constants::kTandrelMatchName_VolumeMono, &ProjectImportSession::ImportStereoMixerVolume, 0},
    {&Constants::kTandrelMatchName_VolumeStereo, &ProjectImportSession::ImportStereoMixerVolume, 0},
    {&Constants::kTandrelMatchName_ChannelVolumeStereo, &ProjectImportSession::ImportChannelVolume, 0},
};

const Route kVideoRoutes[] = {
    {&Constants::kTandrelMatchName_Opacity, &ProjectImportSession::ImportOpacity, 0},
    {&Constants::kTandrelMatchName_Geometry, &ProjectImportSession::ImportGeometry, 0},
    {&Constants::kTandrelMatchName_Motion, &ProjectImportSession::ImportMotion, 0},
    {&Constants::kTandrelMatchName_KVCrop, &ProjectImportSession::ImportCrop, 5},
    {&Constants::kTandrelMatchName_Levels, &ProjectImportSession::ImportLevels, 0},
    {&Constants::kTandrelMatchName_ThreeWayColorCorrector, &ProjectImportSession::ImportThreeWayColorCorrector, 0},
    {&Constants::kTandrelMatchName_GaussianBlur2, &ProjectImportSession::ImportGaussianBlur2, 0},
    {&Constants::kTandrelMatchName_GaussianBlur, &ProjectImportSession::ImportGaussianBlur, 0},
    {&Constants::kTandrelMatchName_Oculane, &ProjectImportSession::ImportColorGrading, 0},
};

template <class I>
std::u16string MatchNameOf(const VRT::InterfaceRef<I>& component) {
  return qelcore::utility::UTF8ToUTF16(component->GetMatchName().ToUTF8());
}

// Runs the route's converter after checking that the component has the
// parameters it reads; a shorter one is refused with 6 before anything is applied.
int32_t Run(ProjectImportSession& session, const Route& route, KVGP_LayerH layer, const BE::ISequenceRef& sequence,
            const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  if (!route.converter) return 0;
  if (component->GetParamCount() < route.minParams) throw kErrorEffectParameter;
  return (session.*route.converter)(layer, sequence, item, component);
}

bool IsDebugFlagSet(const char* key) { return qelcore::DebugDatabase::GetFlag(key, false); }

}  // namespace

int32_t ProjectImportSession::ImportClipComponent(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                  const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  int32_t result = 0;
  if (const VRT::InterfaceRef<BE::IAudioComponent> audio{component}) {
    const std::u16string name = MatchNameOf(audio);
    for (const Route& route : kAudioRoutes)
      if (name == *route.matchName) {
        result = Run(*this, route, layer, sequence, item, component);
        break;
      }
  }
  const VRT::InterfaceRef<BE::IVideoComponent> video{component};
  if (!video) return result;
  const std::u16string name = MatchNameOf(video);
  for (const Route& route : kVideoRoutes)
    if (name == *route.matchName) return Run(*this, route, layer, sequence, item, component);
  if (name.rfind(u"KV.", 0) != 0) return result;

  // A host effect carried through Tandrel: the effect of the same match name,
  // when it is installed, with the component's parameters from host parameter
  // 1 on (parameter 0 is the effect's input layer).
  KVGP_InstalledEffectKey key = 0;
  if (!FindInstalledEffect(name.substr(3), key)) return result;
  const KvLayer hostLayer(layer, SequenceVideoFrameRate(sequence));
  const KvEffect effect = hostLayer.ApplyEffect(key);
  ImportEffectParams(layer, effect, sequence, item, video->GetParams(), 1);
  if (video->IsDisabled()) effect.SetFlags(1, 0);
  ImportMasks(layer, &effect, sequence, item, component, false);
  return effect.GetInstalledKey();
}

void ProjectImportSession::ImportEffectParams(KVGP_LayerH layer, const KvEffect& effect,
                                              const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                                              const std::vector<BE::IParameterRef>& params, uint32_t firstIndex) {
  uint32_t index = firstIndex;
  for (const BE::IParameterRef& param : params) ImportEffectParam(layer, effect, sequence, item, param, index++);
}

void ProjectImportSession::ImportEffectParam(KVGP_LayerH layer, const KvEffect& effect,
                                             const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                                             const BE::IParameterRef& param, uint32_t index) {
  try {
    if (!param) throw VRT::NullInterfaceException();
    const TransferInputs in{KvLayer(layer, SequenceVideoFrameRate(sequence)), sequence, item,
                            GetSuiteRegistry().BasicSuite()};
    const int32_t hostIndex = static_cast<int32_t>(index);
    // A parameter beyond the effect's own is skipped; any other refusal of its stream ends the walk.
    const StreamOpener open = [&] {
      return hostIndex < effect.GetNumParams() ? effect.GetParamStream(hostIndex, false) : KvStream();
    };
    const uint32_t type = param->GetValueType();
    auto typed = [&](uint32_t expected) { return type == expected; };
    switch (param->GetKind()) {
      case 1:
        if (typed(BE::kParamValueType_Int32)) TransferParamKeyframes<int32_t>(in, param, open, {ParamConverter::kInt}, 0);
        break;
      case 2:
      case 3:
        if (typed(BE::kParamValueType_Float)) TransferParamKeyframes<float>(in, param, open, {ParamConverter::kFloat}, 0);
        break;
      case 4:
        if (typed(BE::kParamValueType_Bool)) TransferParamKeyframes<bool>(in, param, open, {ParamConverter::kBool}, 0);
        break;
      case 5:
        if (typed(BE::kParamValueType_UInt64))
          TransferParamKeyframes<TVM::PackedColor>(in, param, open, {ParamConverter::kColor}, 0);
        break;
      case 6: TransferParamKeyframes<TVM::Point>(in, param, open, {ParamConverter::kPoint}, 1); break;
      case 7:
        if (typed(BE::kParamValueType_Int32))
          TransferParamKeyframes<int32_t>(in, param, open, {ParamConverter::kPopup}, 0);
        break;
      case 8:
        if (typed(BE::kParamValueType_Double))
          TransferParamKeyframes<double>(in, param, open, {ParamConverter::kDouble}, 0);
        break;
      case 9:
        // Arbitrary data is copied only where it is known to be safe to hand over.
        if (typed(BE::kParamValueType_BinaryData) &&
            (IsDebugFlagSet("AllowArbDataInEfectImporter") ||
             effect.GetMatchName() == Constants::kHostMatchName_Oculane)) {
          // Data goes only into a stream of data: in a stream of numbers or
          // colours its handle would be read as a value. Refused as a
          // stream of another class is.
          const StreamOpener openData = [&] {
            KvStream stream = open();
            if (!stream.IsNull() && stream.GetStreamType() != KVGP_StreamType_ARB) throw kErrorWrongStreamClass;
            return stream;
          };
          TransferParamKeyframes<TVM::BinaryData>(in, param, openData, {ParamConverter::kArbitraryData}, 0);
        }
        break;
      default: break;
    }
  } catch (...) {
    throw kErrorEffectParameter;
  }
}

}  // namespace Tandrel
