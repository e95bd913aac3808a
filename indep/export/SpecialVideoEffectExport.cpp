// The host video effects whose Tandrel counterparts keep their parameters in
// another order, type or scale: levels, three-way colour correction, echo,
// the two Gaussian blurs and posterize. Each becomes its Tandrel filter with a
// fixed map: every filter parameter filled from a host parameter through a
// value policy, the others declared constant.
#include <variant>
#include <vector>

#include "export/ComponentRules.h"
#include "export/ProjectExporter.h"
#include "host/Constants.h"
#include "host/KvEffect.h"
#include "host/KvStream.h"

namespace Tandrel {
namespace {

constexpr uint32_t kInt32 = BE::kParamValueType_Int32, kColor = BE::kParamValueType_UInt64,
                   kFloat = BE::kParamValueType_Float, kDouble = BE::kParamValueType_Double,
                   kBool = BE::kParamValueType_Bool;

// One filter parameter filled from one host parameter; it is declared keyed
// when the host parameter is.
struct FilterRow {
  int32_t filter;
  int32_t host;
  uint32_t code;
  ValuePolicy policy;
};

// A filter parameter no host parameter fills: its code (declared constant).
struct ConstantEntry {
  int32_t filter;
  uint32_t code;
};

const ValuePolicy kIdentity = IdentityPolicy{}, kMinusOne = MinusOnePolicy{};

// ---------------------------------------------------------------- the maps

// Levels: four groups from host b = 4, 11, 18, 25: b, b+1, b+3, b+4 scaled by
// 255 and b+2 (the gamma) by 100; rows by ascending host parameter.
const ValuePolicy kLevel = ScalePolicy{255.0}, kGamma = ScalePolicy{100.0};
const FilterRow kProLevelsMap[] = {
    {0, 4, kInt32, kLevel},   {1, 5, kInt32, kLevel},   {4, 6, kInt32, kGamma},   {2, 7, kInt32, kLevel},
    {3, 8, kInt32, kLevel},   {5, 11, kInt32, kLevel},  {6, 12, kInt32, kLevel},  {9, 13, kInt32, kGamma},
    {7, 14, kInt32, kLevel},  {8, 15, kInt32, kLevel},  {10, 18, kInt32, kLevel}, {11, 19, kInt32, kLevel},
    {14, 20, kInt32, kGamma}, {12, 21, kInt32, kLevel}, {13, 22, kInt32, kLevel}, {15, 25, kInt32, kLevel},
    {16, 26, kInt32, kLevel}, {19, 27, kInt32, kGamma}, {17, 28, kInt32, kLevel}, {18, 29, kInt32, kLevel},
};

// Three-way colour correction, in the order the rows are written: the host's
// output choice (1 to 4) fills three filter parameters, a choice of two
// (choices above 2 give the first) and the switches for choices 3 and 4.
const FilterRow kThreeWayMap[] = {
    {0, 1, kInt32, CapMinusOnePolicy{2, 1}},
    {32, 1, kBool, EqualsPolicy{3}},
    {18, 1, kBool, EqualsPolicy{4}},
    {2, 2, kBool, kIdentity},
    {3, 3, kInt32, kMinusOne},
    {4, 4, kDouble, kIdentity},
    {8, 5, kColor, kIdentity},   {9, 6, kColor, kIdentity},   {10, 7, kColor, kIdentity},
    {19, 9, kDouble, kIdentity}, {20, 10, kDouble, kIdentity}, {21, 11, kDouble, kIdentity}, {22, 12, kDouble, kIdentity},
    {25, 21, kDouble, kIdentity}, {26, 38, kDouble, kIdentity}, {27, 47, kDouble, kIdentity}, {28, 56, kDouble, kIdentity},
    {38, 60, kDouble, kIdentity}, {39, 61, kDouble, kIdentity}, {40, 62, kDouble, kIdentity}, {41, 63, kDouble, kIdentity},
    {46, 66, kDouble, kIdentity}, {47, 67, kDouble, kIdentity}, {48, 68, kDouble, kIdentity}, {49, 69, kDouble, kIdentity},
    {54, 72, kDouble, kIdentity}, {55, 73, kDouble, kIdentity}, {56, 74, kDouble, kIdentity}, {57, 75, kDouble, kIdentity},
    {60, 77, kDouble, kIdentity}, {61, 78, kDouble, kIdentity},
    {62, 79, kInt32, kMinusOne},
    {71, 23, kColor, kIdentity}, {72, 25, kColor, kIdentity}, {73, 27, kColor, kIdentity},
    {76, 33, kFloat, kIdentity}, {77, 34, kDouble, kIdentity}, {78, 35, kDouble, kIdentity}, {79, 36, kFloat, kIdentity},
    {82, 42, kFloat, kIdentity}, {83, 43, kDouble, kIdentity}, {84, 44, kDouble, kIdentity}, {85, 45, kFloat, kIdentity},
    {88, 51, kFloat, kIdentity}, {89, 52, kDouble, kIdentity}, {90, 53, kDouble, kIdentity}, {91, 54, kFloat, kIdentity},
    {94, 16, kFloat, kIdentity}, {95, 17, kDouble, kIdentity}, {96, 18, kDouble, kIdentity}, {97, 19, kFloat, kIdentity},
    {100, 22, kDouble, kIdentity}, {101, 24, kDouble, kIdentity}, {102, 26, kDouble, kIdentity},
    {103, 28, kDouble, kIdentity}, {104, 29, kDouble, kIdentity},
    {106, 81, kBool, kIdentity},
};
// Its other filter parameters are constant switches, but for these.
const ConstantEntry kThreeWayConstants[] = {{13, kColor}, {14, kColor}, {15, kColor}, {37, kDouble}};

const FilterRow kEchoMap[] = {
    {0, 1, kFloat, kIdentity}, {1, 2, kInt32, kIdentity}, {2, 3, kFloat, kIdentity},
    {3, 4, kFloat, kIdentity}, {4, 5, kInt32, kMinusOne},
};
const FilterRow kGaussianBlur2Map[] = {{0, 1, kDouble, kIdentity}, {1, 2, kInt32, kMinusOne}, {2, 3, kBool, kIdentity}};
// The legacy blur goes as the newer one, whose edge switch it has not.
const FilterRow kGaussianBlurMap[] = {{0, 1, kDouble, kIdentity}, {1, 2, kInt32, kMinusOne}};
const ConstantEntry kGaussianBlurConstants[] = {{2, kBool}};
const FilterRow kPosterizeMap[] = {{0, 1, kInt32, kIdentity}};

struct FilterMap {
  const std::u16string* hostName;
  const std::u16string* filterName;
  int32_t filterParams;
  const FilterRow* rows;
  std::size_t rowCount;
  const ConstantEntry* constants;
  std::size_t constantCount;
  uint32_t defaultConstantCode;
};

template <std::size_t N>
constexpr std::size_t Count(const FilterRow (&)[N]) { return N; }
template <std::size_t N>
constexpr std::size_t Count(const ConstantEntry (&)[N]) { return N; }

const FilterMap kFilterMaps[] = {
    {&Constants::kHostMatchName_ProLevels, &Constants::kTandrelMatchName_Levels, 20, kProLevelsMap,
     Count(kProLevelsMap), nullptr, 0, kBool},
    {&Constants::kHostMatchName_ThreeWayColorCorrector, &Constants::kTandrelMatchName_ThreeWayColorCorrector, 107,
     kThreeWayMap, Count(kThreeWayMap), kThreeWayConstants, Count(kThreeWayConstants), kBool},
    {&Constants::kHostMatchName_Echo, &Constants::kTandrelMatchName_Echo, 5, kEchoMap, Count(kEchoMap), nullptr, 0,
     kBool},
    {&Constants::kHostMatchName_GaussianBlur2, &Constants::kTandrelMatchName_GaussianBlur2, 3, kGaussianBlur2Map,
     Count(kGaussianBlur2Map), nullptr, 0, kBool},
    {&Constants::kHostMatchName_GaussianBlur, &Constants::kTandrelMatchName_GaussianBlur2, 3, kGaussianBlurMap,
     Count(kGaussianBlurMap), kGaussianBlurConstants, Count(kGaussianBlurConstants), kBool},
    {&Constants::kHostMatchName_Posterize, &Constants::kTandrelMatchName_Posterize, 1, kPosterizeMap,
     Count(kPosterizeMap), nullptr, 0, kBool},
};

// A choice counts from 0 in the filter: a row that takes one from the host's choice.
bool IsChoice(const FilterRow& row) {
  return row.code == kInt32 && (std::holds_alternative<MinusOnePolicy>(row.policy) ||
                                std::holds_alternative<CapMinusOnePolicy>(row.policy));
}

// The signature: one entry per filter parameter, in filter order.
ParamSignature SignatureOf(const FilterMap& map, const KvEffect& effect) {
  ParamSignature signature;
  for (int32_t f = 0; f < map.filterParams; ++f) {
    const FilterRow* row = nullptr;
    for (std::size_t i = 0; i < map.rowCount && !row; ++i)
      if (map.rows[i].filter == f) row = &map.rows[i];
    if (row) {
      const bool keyed = effect.GetParamStream(row->host).IsTimeVarying();
      AppendParamSignature(row->code, keyed, signature);
      continue;
    }
    uint32_t code = map.defaultConstantCode;
    for (std::size_t i = 0; i < map.constantCount; ++i)
      if (map.constants[i].filter == f) code = map.constants[i].code;
    AppendParamSignature(code, false, signature);
  }
  return signature;
}

}  // namespace

BE::IComponentRef ProjectExporter::ExportSpecialVideoEffect(const HostReads::Layer& layer, const KvEffect& effect,
                                                            const BE::IActionExecutorRef& executor) const {
  const std::u16string name = effect.GetMatchName();
  for (const FilterMap& map : kFilterMaps) {
    if (name != *map.hostName) continue;
    // The filter's parameters as an offline filter has them (ids by position),
    // its choices marked as choices so that a reader counts them from 0.
    const ParamSignature signature = SignatureOf(map, effect);
    std::vector<BE::ParameterDescription> params(signature.size());
    for (std::size_t f = 0; f < signature.size(); ++f) {
      params[f].valueType = signature[f].valueType;
      params[f].timeVarying = signature[f].timeVarying;
      params[f].id = static_cast<int32_t>(f);
    }
    for (std::size_t i = 0; i < map.rowCount; ++i)
      if (IsChoice(map.rows[i])) params[static_cast<std::size_t>(map.rows[i].filter)].kind = kChoiceParamKind;
    const BE::IComponentRef component = BE::ComponentFactory::CreateComponent(
        BE::kMediaType_Video, qelcore::ImmutableString(*map.filterName), params, true);
    if (!component) throw VRT::NullInterfaceException();
    for (std::size_t i = 0; i < map.rowCount; ++i) {
      const FilterRow& row = map.rows[i];
      ExportParam(layer, effect.GetParamStream(row.host), executor, component, row.code, row.filter,
                  BE::kMediaType_Video, row.policy);
    }
    return component;
  }
  return {};
}

}  // namespace Tandrel
