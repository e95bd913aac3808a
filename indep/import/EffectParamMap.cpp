// One row of a fixed parameter map: the source parameter's value or keys
// through the row's converter into the host effect's parameter.
#include "import/EffectParamMap.h"

#include "VRT/Interface.h"
#include "host/SuiteRegistry.h"
#include "import/ProjectImportSession.h"

namespace Tandrel {

TransferInputs EffectTransferInputs(const ProjectImportSession& session, KVGP_LayerH layer,
                                    const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item) {
  return {KvLayer(layer, SequenceVideoFrameRate(sequence)), sequence, item, session.GetSuiteRegistry().BasicSuite()};
}

// The row's kind alone picks the type the values are read as. GetValueType is not consulted here,
// so a row must name the type its source parameter holds. A null parameter throws before any
// stream is opened, and option reaches the converter only for a popup.
void TransferMappedParam(const TransferInputs& in, const KvEffect& effect, const BE::IParameterRef& param,
                         const ParamMapRow& row, int32_t option) {
  if (!param) throw VRT::NullInterfaceException();
  // Hands over a way to open the stream, not an open one. Host parameters count from 0, so with 5
  // parameters a row for 4 opens a stream and a row for 5 gives a null one.
  const StreamOpener open = [&] {
    return row.host < effect.GetNumParams() ? effect.GetParamStream(row.host, false) : KvStream();
  };
  switch (row.kind) {
    case MapKind::kPopup: TransferParamKeyframes<int32_t>(in, param, open, {ParamConverter::kPopup}, option); break;
    case MapKind::kBool: TransferParamKeyframes<bool>(in, param, open, {ParamConverter::kBool}, 0); break;
    case MapKind::kFloat: TransferParamKeyframes<float>(in, param, open, {ParamConverter::kFloat}, 0); break;
    case MapKind::kFloatTimes200:
      TransferParamKeyframes<float>(in, param, open, {ParamConverter::kFloatTimes200}, 0);
      break;
    case MapKind::kDouble: TransferParamKeyframes<double>(in, param, open, {ParamConverter::kDouble}, 0); break;
    case MapKind::kColor:
      TransferParamKeyframes<TVM::PackedColor>(in, param, open, {ParamConverter::kColor}, 0);
      break;
    // Option 0 here, whereas ImportEffectParam passes 1 with the same converter.
    case MapKind::kPoint: TransferParamKeyframes<TVM::Point>(in, param, open, {ParamConverter::kPoint}, 0); break;
    // Read as double because the source holds a double; the converter does the truncation.
    case MapKind::kTruncatedInt:
      TransferParamKeyframes<double>(in, param, open, {ParamConverter::kTruncatedInt}, 0);
      break;
    // The only kind that uses the divisor, which travels inside the converter.
    case MapKind::kDividedInt:
      TransferParamKeyframes<int32_t>(in, param, open, {ParamConverter::kDividedInt, row.divisor}, 0);
      break;
  }
}

}  // namespace Tandrel
