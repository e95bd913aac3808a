#pragma once
// Fixed parameter maps of the Tandrel effects whose host counterparts keep
// their parameters elsewhere: each row moves one source parameter (by its
// position in the component) into one host effect parameter, through the
// value transfer the row names.
#include <cstddef>
#include <cstdint>

#include "BE/BE.h"
#include "host/KvEffect.h"
#include "import/KeyframeTransfer.h"

namespace Tandrel {

class ProjectImportSession;

/// The value a row carries and how it becomes the host's.
enum class MapKind : uint8_t {
  kPopup,          // int32 choice, counted from 1 on the host (or a forced choice)
  kBool,           // bool
  kFloat,          // f32 widened
  kFloatTimes200,  // f32 widened, times 200, at most 200
  kDouble,         // f64
  kColor,          // packed colour
  kPoint,          // point in fractions of the sequence's frame
  kTruncatedInt,   // f64 truncated toward zero
  kDividedInt,     // int32 divided by the row's divisor
};

struct ParamMapRow {
  uint16_t source;  // position in the component's parameter list
  int32_t host;     // host effect parameter (0 is the effect's input layer)
  MapKind kind;
  double divisor = 1.0;  // of kDividedInt
};

/// The number of source parameters a map reads: one more than its highest position.
template <std::size_t N>
constexpr std::size_t RequiredParams(const ParamMapRow (&rows)[N]) {
  std::size_t n = 0;
  for (const ParamMapRow& r : rows)
    if (r.source + 1u > n) n = r.source + 1u;
  return n;
}

/// What the transfers into an effect on the layer read.
TransferInputs EffectTransferInputs(const ProjectImportSession& session, KVGP_LayerH layer,
                                    const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item);

/// Writes one source parameter into the row's host parameter, constant or
/// keyed. option is handed to the converter (a forced popup choice; 0 none).
/// A host parameter beyond the effect's own is left out.
void TransferMappedParam(const TransferInputs& in, const KvEffect& effect, const BE::IParameterRef& param,
                         const ParamMapRow& row, int32_t option = 0);

}  // namespace Tandrel
