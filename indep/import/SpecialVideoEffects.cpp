// The Tandrel video effects whose host counterparts have another match name,
// other parameter positions or other value conversions: three-way colour
// correction, levels, colour grading (mapped by parameter id), the two
// Gaussian blurs and geometry. Each applies its host effect and moves every
// source parameter it knows to its host parameter with the table below.
#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/KvEffect.h"
#include "host/KvKeyframe.h"
#include "host/KvLayer.h"
#include "import/EffectParamMap.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/U_Utility.h"

namespace Tandrel {
namespace {

using K = MapKind;

// ---------------------------------------------------------------- the maps

// Three-way colour correction: in the order the rows are written.
constexpr ParamMapRow kThreeWayMap[] = {
    {0, 1, K::kPopup},  // the forced choice of its first row comes from parameters 32 and 18
    {2, 2, K::kBool},
    {3, 3, K::kPopup},
    {4, 4, K::kDouble},
    {8, 5, K::kColor},   {9, 6, K::kColor},   {10, 7, K::kColor},
    {19, 9, K::kDouble}, {20, 10, K::kDouble}, {21, 11, K::kDouble}, {22, 12, K::kDouble},
    {94, 16, K::kFloat}, {95, 17, K::kDouble}, {96, 18, K::kDouble}, {97, 19, K::kFloat},
    {71, 23, K::kColor}, {72, 25, K::kColor},  {73, 27, K::kColor},
    {25, 21, K::kDouble},
    {100, 22, K::kDouble}, {101, 24, K::kDouble}, {102, 26, K::kDouble}, {103, 28, K::kDouble}, {104, 29, K::kDouble},
    {76, 33, K::kFloat}, {77, 34, K::kDouble}, {78, 35, K::kDouble}, {79, 36, K::kFloat},
    {26, 38, K::kDouble},
    {82, 42, K::kFloat}, {83, 43, K::kDouble}, {84, 44, K::kDouble}, {85, 45, K::kFloat},
    {27, 47, K::kDouble},
    {88, 51, K::kFloat}, {89, 52, K::kDouble}, {90, 53, K::kDouble}, {91, 54, K::kFloat},
    {28, 56, K::kDouble},
    {38, 60, K::kDouble}, {39, 61, K::kDouble}, {40, 62, K::kDouble}, {41, 63, K::kDouble},
    {46, 66, K::kDouble}, {47, 67, K::kDouble}, {48, 68, K::kDouble}, {49, 69, K::kDouble},
    {54, 72, K::kDouble}, {55, 73, K::kDouble}, {56, 74, K::kDouble}, {57, 75, K::kDouble},
    {60, 77, K::kDouble}, {61, 78, K::kDouble},
    {62, 79, K::kPopup},
    {106, 81, K::kBool},
};
constexpr std::size_t kThreeWayParamCount = 107;
constexpr std::size_t kThreeWayOutputSource = 32, kThreeWayLumaSource = 18;

// Levels: four groups g of five source parameters (black in, white in, black
// out, white out, gamma); source 5g + i goes to host 7g + 4 + offset, levels
// divided by 255 and the gamma by 100.
constexpr ParamMapRow LevelsRow(int g, int i, int hostOffset, double divisor) {
  return {static_cast<uint16_t>(5 * g + i), 7 * g + 4 + hostOffset, K::kDividedInt, divisor};
}
#define TANDREL_LEVELS_GROUP(g)                                                                           \
  LevelsRow(g, 0, 0, 255.0), LevelsRow(g, 1, 1, 255.0), LevelsRow(g, 4, 2, 100.0), LevelsRow(g, 2, 3, 255.0), \
      LevelsRow(g, 3, 4, 255.0)
constexpr ParamMapRow kLevelsMap[] = {TANDREL_LEVELS_GROUP(0), TANDREL_LEVELS_GROUP(1), TANDREL_LEVELS_GROUP(2),
                                      TANDREL_LEVELS_GROUP(3)};
#undef TANDREL_LEVELS_GROUP

constexpr ParamMapRow kGaussianBlur2Map[] = {{0, 1, K::kDouble}, {1, 2, K::kPopup}, {2, 3, K::kBool}};
constexpr ParamMapRow kGaussianBlurMap[] = {{0, 1, K::kTruncatedInt}, {1, 2, K::kPopup}};

// Geometry: source k to host k + 1 (anchor, position, uniform scale, scale
// height, scale width, skew, skew axis, rotation, opacity, shutter switch,
// shutter angle).
constexpr ParamMapRow kGeometryMap[] = {
    {0, 1, K::kPoint}, {1, 2, K::kPoint}, {2, 3, K::kBool},   {3, 4, K::kFloat},  {4, 5, K::kFloat},  {5, 6, K::kFloat},
    {6, 7, K::kFloat}, {7, 8, K::kFloat}, {8, 9, K::kFloat}, {9, 10, K::kBool}, {10, 11, K::kFloat},
};
// A geometry component this short is not one this module knows: it is left alone.
constexpr std::size_t kGeometryShortestKnown = 6;

// Colour grading by parameter id: runs of ids that map one to one in order.
struct IdRun {
  int32_t firstId, lastId, firstHost;
};
constexpr IdRun kColorGradingRuns[] = {
    {1, 1, 1},     {2, 4, 3},     {5, 5, 7},     {6, 6, 9},     {7, 16, 11},   {17, 24, 22},  {25, 38, 31},
    {39, 46, 46},  {47, 48, 55},  {49, 60, 84},  {61, 61, 61},  {62, 62, 2},   {63, 63, 8},   {64, 64, 21},
    {65, 65, 45},  {66, 66, 54},  {67, 85, 57},  {86, 92, 77},  {93, 93, 76},  {94, 94, 10},  {95, 95, 6},
    {96, 96, 30},  {97, 97, 97},  {98, 98, 98},
};

static_assert(RequiredParams(kThreeWayMap) == kThreeWayParamCount, "the three-way map reads 107 parameters");
static_assert(RequiredParams(kLevelsMap) == 20, "levels read twenty parameters");
static_assert(RequiredParams(kGeometryMap) == 11, "geometry reads eleven parameters");

// ---------------------------------------------------------------- the common frame

// The host effect of the name applied to the layer; empty when it is not installed.
KvEffect ApplyInstalled(const TransferInputs& in, const std::u16string& hostName) {
  KVGP_InstalledEffectKey key = 0;
  if (!FindInstalledEffect(hostName, key)) return KvEffect();
  return in.layer.ApplyEffect(key);
}

// The rows of a map, each from its source parameter; the first row may take a forced option.
template <std::size_t N>
void TransferRows(const TransferInputs& in, const KvEffect& effect, const BE::IComponentRef& component,
                  const ParamMapRow (&rows)[N], int32_t firstRowOption = 0) {
  for (std::size_t i = 0; i < N; ++i)
    TransferMappedParam(in, effect, component->GetParam(rows[i].source), rows[i], i == 0 ? firstRowOption : 0);
}

// What a map's effect needs after its rows are written (nothing for most).
using AfterRows = void (*)(const TransferInputs& in, const KvEffect& effect, const BE::IComponentRef& component);

// Applies the host effect, writes the map, runs what the effect needs after
// it, switches the effect off when the component is disabled and takes over
// the component's masks as the effect's; answers the effect's key (0 when not
// installed).
template <std::size_t N>
int32_t ImportMapped(ProjectImportSession& session, KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                     const BE::ITrackItemRef& item, const BE::IComponentRef& component, const std::u16string& hostName,
                     const ParamMapRow (&rows)[N], int32_t firstRowOption = 0, AfterRows after = nullptr) {
  // A component without every parameter the map reads is refused before anything is applied.
  if (component->GetParamCount() < RequiredParams(rows)) throw kErrorEffectParameter;
  const TransferInputs in = EffectTransferInputs(session, layer, sequence, item);
  const KvEffect effect = ApplyInstalled(in, hostName);
  if (effect.IsNull()) return 0;
  TransferRows(in, effect, component, rows, firstRowOption);
  if (after) after(in, effect, component);
  if (component->IsDisabled()) effect.SetFlags(1, 0);
  session.ImportMasks(layer, &effect, sequence, item, component, false);
  return effect.GetInstalledKey();
}

bool StartBool(const BE::IParameterRef& param) {
  bool on = false;
  return BE::GetStartValue(param, on) && on;
}

// The keys of a keyed switch: none for a constant one, which leaves a keyed
// choice's keys alone.
std::vector<TVM::AnyKeyframe> SwitchKeys(const BE::IParameterRef& param) {
  if (!param || !param->IsTimeVarying()) return {};
  return param->GetKeyframes();
}

// A keyed switch at tick time t: its last key at or before t (its first
// before that); off without keys.
bool KeyedSwitchAt(const std::vector<TVM::AnyKeyframe>& keys, int64_t t) {
  if (keys.empty()) return false;
  const TVM::AnyKeyframe* at = &keys.front();
  for (const TVM::AnyKeyframe& k : keys)
    if (k.time.GetTicks() <= t) at = &k;
  const bool* on = std::get_if<bool>(&at->value);
  return on && *on;
}

// A keyed output choice of the three-way colour corrector: at each of its keys
// the two switches, when they are keyed with it (as the export writes them),
// win over its value as a constant choice's switches do: output 3 or 4.
void ApplyKeyedOutputSwitches(const TransferInputs& in, const KvEffect& effect, const BE::IComponentRef& component) {
  const BE::IParameterRef choice = component->GetParam(kThreeWayMap[0].source);
  if (!choice || !choice->IsTimeVarying()) return;
  const KvStream stream = effect.GetParamStream(static_cast<int32_t>(kThreeWayMap[0].host), true);
  if (stream.IsNull()) return;
  // Each switch's keys are read once, for all the choice's keys.
  const std::vector<TVM::AnyKeyframe> output = SwitchKeys(component->GetParam(kThreeWayOutputSource));
  const std::vector<TVM::AnyKeyframe> luma = SwitchKeys(component->GetParam(kThreeWayLumaSource));
  const qelmediatypes::FrameRate frame = SequenceVideoFrameRate(in.sequence);
  for (const TVM::AnyKeyframe& k : choice->GetKeyframes()) {
    const int64_t t = k.time.GetTicks();
    const double forced = KeyedSwitchAt(output, t) ? 3.0 : KeyedSwitchAt(luma, t) ? 4.0 : 0.0;
    if (forced == 0.0) continue;
    // The host key the transfer made for this key: inserting at its time answers it.
    const KvKeyframe key =
        stream.InsertKeyframe(KVGP_TimeMode_COMP, TickTimeToHostTime(frame, SourceTimeToCompTime(k.time, in.item)));
    SetKeyNumber(stream, key, forced);
  }
}

// The host parameter of a colour-grading parameter id; -1 for an id it has none for.
int32_t MapColorGradingParam(int32_t id) {
  for (const IdRun& run : kColorGradingRuns)
    if (id >= run.firstId && id <= run.lastId) return run.firstHost + (id - run.firstId);
  return -1;
}

}  // namespace

int32_t ProjectImportSession::ImportThreeWayColorCorrector(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                           const BE::ITrackItemRef& item,
                                                           const BE::IComponentRef& component) {
  if (component->GetParamCount() != kThreeWayParamCount) return 0;
  // The output choice a constant first parameter stands for: the two switches win over its own value.
  const int32_t forced = StartBool(component->GetParam(kThreeWayOutputSource))  ? 2
                         : StartBool(component->GetParam(kThreeWayLumaSource)) ? 3
                                                                                : 0;
  return ImportMapped(*this, layer, sequence, item, component, Constants::kHostMatchName_ThreeWayColorCorrector,
                      kThreeWayMap, forced, ApplyKeyedOutputSwitches);
}

int32_t ProjectImportSession::ImportLevels(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                           const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  return ImportMapped(*this, layer, sequence, item, component, Constants::kHostMatchName_ProLevels, kLevelsMap);
}

int32_t ProjectImportSession::ImportGaussianBlur2(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                  const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  return ImportMapped(*this, layer, sequence, item, component, Constants::kHostMatchName_GaussianBlur2,
                      kGaussianBlur2Map);
}

int32_t ProjectImportSession::ImportGaussianBlur(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                 const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  return ImportMapped(*this, layer, sequence, item, component, Constants::kHostMatchName_GaussianBlur,
                      kGaussianBlurMap);
}

int32_t ProjectImportSession::ImportColorGrading(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                                 const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  const TransferInputs in = EffectTransferInputs(*this, layer, sequence, item);
  const KvEffect effect = ApplyInstalled(in, Constants::kHostMatchName_Oculane);
  if (effect.IsNull()) return 0;
  for (std::size_t i = 0; i < component->GetParamCount(); ++i) {
    const BE::IParameterRef param = component->GetParam(static_cast<int64_t>(i));
    const VRT::InterfaceRef<BE::IParameterIdentity> identity{param};
    if (!identity) throw VRT::NullInterfaceException();
    const int32_t id = identity->GetParameterID();
    if (id == BE::kInvalidParameterID) continue;
    const int32_t host = MapColorGradingParam(id);
    if (host < 0) throw kErrorEffectParameter;
    ImportEffectParam(layer, effect, sequence, item, param, static_cast<uint32_t>(host));
  }
  if (component->IsDisabled()) effect.SetFlags(1, 0);
  ImportMasks(layer, &effect, sequence, item, component, false);
  U::telemetry::LogEvent("Tandrel Import", "Effect applied", u"Oculane", qelcore::Guid());
  return effect.GetInstalledKey();
}

int32_t ProjectImportSession::ImportGeometry(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                             const BE::ITrackItemRef& item, const BE::IComponentRef& component) {
  // A disabled geometry leaves the layer as it is; so does one too short to be known.
  if (component->IsDisabled() || component->GetParamCount() < kGeometryShortestKnown) return 0;
  // One that lacks some of the eleven parameters is refused before anything is applied.
  if (component->GetParamCount() < RequiredParams(kGeometryMap)) throw kErrorEffectParameter;
  const TransferInputs in = EffectTransferInputs(*this, layer, sequence, item);
  const KvEffect effect = ApplyInstalled(in, Constants::kHostMatchName_Geometry2);
  if (effect.IsNull()) return 0;
  TransferRows(in, effect, component, kGeometryMap);
  return effect.GetInstalledKey();
}

}  // namespace Tandrel
