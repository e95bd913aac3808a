// "KVGP Keyframe Suite" 4: keyframes of streams in time order, with their
// values, interpolation, temporal ease per dimension, spatial tangents and flags.
#include <cmath>

#include "model/HandleLookups.h"

namespace {
using namespace kvhost::model;

// Declares r for the stream and k for the keyframe in the calling function, so it has to stand as
// a statement of its own, not as the body of an unbraced if. Valid indices are 0 to size - 1; a
// stream without keyframes refuses every index. k is a reference into the vector, so an insert or
// erase on keyframes makes it unusable.
#define KEYFRAME_OR_REFUSE(proc, h, index, r, k)                                           \
  STREAM_OR_REFUSE(proc, h, r);                                                            \
  if (index < 0 || static_cast<std::size_t>(index) >= r->stream->keyframes.size())         \
    KVHOST_REFUSE(proc, KVGP_Err_BAD_PARAMETER);                                           \
  Keyframe& k = r->stream->keyframes[static_cast<std::size_t>(index)]

// The mask bit of an interpolation code (1 linear, 2 bezier, 3 hold); 0 for another code.
int32_t InterpolationBit(int32_t interpolation) {
  switch (interpolation) {
    case KVGP_Interp_LINEAR: return KVGP_InterpMask_LINEAR;
    case KVGP_Interp_BEZIER: return KVGP_InterpMask_BEZIER;
    case KVGP_Interp_HOLD: return KVGP_InterpMask_HOLD;
    // Zero shares no bit with any mask, which is how SetKeyframeInterpolation turns down unknown
    // codes without a separate test.
    default: return 0;
  }
}

// Speed may be negative but not infinite or NaN. Influence is a fraction from 0 to 1 inclusive,
// and NaN fails both of its comparisons, so it needs no test of its own.
bool ValidEase(const KVGP_KeyframeEase& e) {
  return std::isfinite(e.speed) && e.influence >= 0.0 && e.influence <= 1.0;
}

// The first keyframe of a layer's time remapping switches it on as the host
// does: the stream starts with two keys that show the layer's own times, one
// at its in point and one at its end.
void StartTimeRemapping(const Layer& layer, Stream& s) {
  // Adds in point and duration as fractions over a common denominator. With an in point of 10/25
  // and a duration of 50/30, the sum is 10 * 30 + 50 * 25 = 1550 over 25 * 30 = 750, about 2.067
  // seconds. Widening before multiplying keeps the products from being cut to the width of the
  // fields.
  const __int128 endNum = static_cast<__int128>(layer.inPoint.value) * layer.duration.scale +
                          static_cast<__int128>(layer.duration.value) * layer.inPoint.scale;
  // The larger of the two scales is passed along with the fraction, 30 in the example, where the
  // end is the whole value 62/30.
  const auto end = MakeTime(endNum, static_cast<__int128>(layer.inPoint.scale) * layer.duration.scale,
                            std::max(layer.inPoint.scale, layer.duration.scale));
  // If the end can't be expressed as a time, no key is added at all, and InsertKeyframe goes on
  // with an empty stream.
  if (!end) return;
  auto key = [](const KVGP_Time& t) {
    Keyframe k;
    k.time = t;
    // The key's value is its own time in seconds, so 10/25 gives 0.4 and the layer plays at its
    // normal times at first. A scale of 0 gives 0.0 rather than a division by zero.
    k.value.v[0] = t.scale ? static_cast<double>(t.value) / static_cast<double>(t.scale) : 0.0;
    return k;
  };
  s.keyframes.push_back(key(layer.inPoint));
  // The end key is added only if it lies after the in point. A zero duration therefore leaves one
  // key, and the stream never starts with two keys at the same time or in the wrong order.
  if (CompareTimes(*end, layer.inPoint) > 0) s.keyframes.push_back(key(*end));
}

// A stream without keyframes reports 0. The cast to int32_t fits for keys added through
// InsertKeyframe, which stops at that type's maximum.
KVGP_Err GetStreamNumKFs(KVGP_StreamH stream, int32_t* numP) {
  KVHOST_ENTER("Keyframe.GetStreamNumKFs");
  if (!numP) KVHOST_REFUSE("Keyframe.GetStreamNumKFs", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Keyframe.GetStreamNumKFs", stream, r);
  *numP = static_cast<int32_t>(r->stream->keyframes.size());
  return KVGP_Err_NONE;
}

// Keyframes hold their times in the stream's own terms; FromStreamTime converts to the requested
// mode, the reverse of what InsertKeyframe does on the way in. A time that can't be converted is
// refused and *timeP is left alone.
KVGP_Err GetKeyframeTime(KVGP_StreamH stream, int32_t index, KVGP_TimeMode timeMode, KVGP_Time* timeP) {
  KVHOST_ENTER("Keyframe.GetKeyframeTime");
  if (!timeP) KVHOST_REFUSE("Keyframe.GetKeyframeTime", KVGP_Err_BAD_PARAMETER);
  KEYFRAME_OR_REFUSE("Keyframe.GetKeyframeTime", stream, index, r, k);
  const auto t = FromStreamTime(*r, timeMode, k.time);
  if (!t) KVHOST_REFUSE("Keyframe.GetKeyframeTime", KVGP_Err_BAD_PARAMETER);
  *timeP = *t;
  return KVGP_Err_NONE;
}

KVGP_Err InsertKeyframe(KVGP_StreamH stream, KVGP_TimeMode timeMode, const KVGP_Time* timeP, int32_t* indexP) {
  KVHOST_ENTER("Keyframe.InsertKeyframe");
  if (!timeP || !indexP) KVHOST_REFUSE("Keyframe.InsertKeyframe", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Keyframe.InsertKeyframe", stream, r);
  const StreamInfo& info = r->Info();
  if (!info.canVary) KVHOST_REFUSE("Keyframe.InsertKeyframe", KVGP_Err_BAD_PARAMETER);
  // Converted before the stream is touched, so a time that can't be converted is refused without
  // having started time remapping.
  const auto t = ToStreamTime(*r, timeMode, *timeP);
  if (!t) KVHOST_REFUSE("Keyframe.InsertKeyframe", KVGP_Err_BAD_PARAMETER);
  Stream& s = *r->stream;
  if (s.keyframes.empty() && r->layer && s.info == LayerStreamInfo(KVGP_LayerStream_TIME_REMAP))
    StartTimeRemapping(*r->layer, s);
  // Searched after StartTimeRemapping, because the keys added there shift the positions. If the
  // time matches a keyframe exactly, nothing is inserted and the index of the existing one is
  // returned. With keys at 0 s and 2 s, inserting at 1 s gives index 1 and moves the 2 s key to
  // index 2.
  const auto [index, exact] = s.FindKeyframe(*t);
  if (!exact) {
    if (s.keyframes.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
      KVHOST_REFUSE("Keyframe.InsertKeyframe", KVGP_Err_OUT_OF_MEMORY);
    Keyframe k;
    k.time = *t;
    // Sampled before the insert, so the new keyframe takes the value the stream already had at
    // that time.
    k.value = s.ValueAt(*t);
    // Linear is preferred; streams whose mask lacks it get hold, so that they don't receive an
    // interpolation that SetKeyframeInterpolation would refuse.
    const int32_t interp = (info.validInterpolations & KVGP_InterpMask_LINEAR) ? KVGP_Interp_LINEAR : KVGP_Interp_HOLD;
    k.inInterpolation = k.outInterpolation = interp;
    // Inserting at the position FindKeyframe gave keeps the vector in time order, which
    // index-based callers depend on.
    s.keyframes.insert(s.keyframes.begin() + static_cast<std::ptrdiff_t>(index), std::move(k));
  }
  *indexP = static_cast<int32_t>(index);
  return KVGP_Err_NONE;
}

KVGP_Err DeleteKeyframe(KVGP_StreamH stream, int32_t index) {
  KVHOST_ENTER("Keyframe.DeleteKeyframe");
  KEYFRAME_OR_REFUSE("Keyframe.DeleteKeyframe", stream, index, r, k);
  // The last keyframe leaves its value as the stream's value.
  if (r->stream->keyframes.size() == 1) r->stream->value = k.value;
  // Must follow the copy above, because k refers to the element being erased. Later keyframes move
  // down by one: after deleting index 1 of four, the old index 2 is at 1. To delete several, go
  // from the highest index down.
  r->stream->keyframes.erase(r->stream->keyframes.begin() + index);
  return KVGP_Err_NONE;
}

KVGP_Err GetNewKeyframeValue(KVGP_PluginID, KVGP_StreamH stream, int32_t index, KVGP_StreamValue* valueP) {
  KVHOST_ENTER("Keyframe.GetNewKeyframeValue");
  if (!valueP) KVHOST_REFUSE("Keyframe.GetNewKeyframeValue", KVGP_Err_BAD_PARAMETER);
  KEYFRAME_OR_REFUSE("Keyframe.GetNewKeyframeValue", stream, index, r, k);
  // Filled locally and copied out at the end, so a failed ExportValue leaves the caller's struct
  // unchanged.
  KVGP_StreamValue out{};
  out.stream = stream;
  if (KVGP_Err err = ExportValue(r->Info(), k.value, &out.val)) KVHOST_REFUSE("Keyframe.GetNewKeyframeValue", err);
  *valueP = out;
  return KVGP_Err_NONE;
}

KVGP_Err SetKeyframeValue(KVGP_StreamH stream, int32_t index, const KVGP_StreamValue* valueP) {
  KVHOST_ENTER("Keyframe.SetKeyframeValue");
  if (!valueP) KVHOST_REFUSE("Keyframe.SetKeyframeValue", KVGP_Err_BAD_PARAMETER);
  KEYFRAME_OR_REFUSE("Keyframe.SetKeyframeValue", stream, index, r, k);
  // ImportValue writes to a temporary, so input that doesn't suit the stream leaves the keyframe's
  // old value whole.
  Value v;
  if (KVGP_Err err = ImportValue(r->Info(), valueP->val, &v)) KVHOST_REFUSE("Keyframe.SetKeyframeValue", err);
  k.value = std::move(v);
  return KVGP_Err_NONE;
}

KVGP_Err GetStreamValueDimensionality(KVGP_StreamH stream, int32_t* dimensionsP) {
  KVHOST_ENTER("Keyframe.GetStreamValueDimensionality");
  if (!dimensionsP) KVHOST_REFUSE("Keyframe.GetStreamValueDimensionality", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Keyframe.GetStreamValueDimensionality", stream, r);
  *dimensionsP = r->Info().ValueDimensions();
  return KVGP_Err_NONE;
}

KVGP_Err GetStreamTemporalDimensionality(KVGP_StreamH stream, int32_t* dimensionsP) {
  KVHOST_ENTER("Keyframe.GetStreamTemporalDimensionality");
  if (!dimensionsP) KVHOST_REFUSE("Keyframe.GetStreamTemporalDimensionality", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Keyframe.GetStreamTemporalDimensionality", stream, r);
  *dimensionsP = r->Info().TemporalDimensions();
  return KVGP_Err_NONE;
}

// Either output may be null to skip that side. Streams without the spatial flag are refused even
// if both are null. Three components are written whatever the stream's dimension count.
KVGP_Err GetNewKeyframeSpatialTangents(KVGP_PluginID, KVGP_StreamH stream, int32_t index, KVGP_StreamValue* inP,
                                       KVGP_StreamValue* outP) {
  KVHOST_ENTER("Keyframe.GetNewKeyframeSpatialTangents");
  KEYFRAME_OR_REFUSE("Keyframe.GetNewKeyframeSpatialTangents", stream, index, r, k);
  if (!(r->Info().flags & KVGP_StreamFlag_SPATIAL))
    KVHOST_REFUSE("Keyframe.GetNewKeyframeSpatialTangents", KVGP_Err_BAD_PARAMETER);
  if (inP) {
    *inP = KVGP_StreamValue{};
    inP->stream = stream;
    for (int i = 0; i < 3; ++i) inP->val.three_d[i] = k.tangentIn[static_cast<std::size_t>(i)];
  }
  if (outP) {
    *outP = KVGP_StreamValue{};
    outP->stream = stream;
    for (int i = 0; i < 3; ++i) outP->val.three_d[i] = k.tangentOut[static_cast<std::size_t>(i)];
  }
  return KVGP_Err_NONE;
}

KVGP_Err SetKeyframeSpatialTangents(KVGP_StreamH stream, int32_t index, const KVGP_StreamValue* inP,
                                    const KVGP_StreamValue* outP) {
  KVHOST_ENTER("Keyframe.SetKeyframeSpatialTangents");
  KEYFRAME_OR_REFUSE("Keyframe.SetKeyframeSpatialTangents", stream, index, r, k);
  if (!(r->Info().flags & KVGP_StreamFlag_SPATIAL))
    KVHOST_REFUSE("Keyframe.SetKeyframeSpatialTangents", KVGP_Err_BAD_PARAMETER);
  const int dims = r->Info().ValueDimensions();
  // Works on copies and stores them after the loop, so a bad component in either tangent leaves
  // both unchanged. A side passed as null keeps its present tangent.
  std::array<double, 3> in = k.tangentIn, out = k.tangentOut;
  for (int i = 0; i < 3; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // Components beyond the stream's dimensions are stored as 0 and the input there is not read:
    // with 2 dimensions, (5, 7, 9) becomes (5, 7, 0).
    if (inP) in[at] = i < dims ? inP->val.three_d[i] : 0.0;
    if (outP) out[at] = i < dims ? outP->val.three_d[i] : 0.0;
    if (!std::isfinite(in[at]) || !std::isfinite(out[at]))
      KVHOST_REFUSE("Keyframe.SetKeyframeSpatialTangents", KVGP_Err_BAD_PARAMETER);
  }
  k.tangentIn = in;
  k.tangentOut = out;
  return KVGP_Err_NONE;
}

KVGP_Err GetKeyframeTemporalEase(KVGP_StreamH stream, int32_t index, int32_t dimension, KVGP_KeyframeEase* inP,
                                 KVGP_KeyframeEase* outP) {
  KVHOST_ENTER("Keyframe.GetKeyframeTemporalEase");
  KEYFRAME_OR_REFUSE("Keyframe.GetKeyframeTemporalEase", stream, index, r, k);
  // Counted by TemporalDimensions, not by the value's dimensions. With a count of 1 only dimension
  // 0 is accepted.
  if (dimension < 0 || dimension >= r->Info().TemporalDimensions())
    KVHOST_REFUSE("Keyframe.GetKeyframeTemporalEase", KVGP_Err_BAD_PARAMETER);
  if (inP) *inP = k.easeIn[static_cast<std::size_t>(dimension)];
  if (outP) *outP = k.easeOut[static_cast<std::size_t>(dimension)];
  return KVGP_Err_NONE;
}

// Sets the ease of one dimension; a null side is left as it is. Both sides are validated before
// either is written, so a valid in ease isn't stored when the out ease is refused.
KVGP_Err SetKeyframeTemporalEase(KVGP_StreamH stream, int32_t index, int32_t dimension, const KVGP_KeyframeEase* inP,
                                 const KVGP_KeyframeEase* outP) {
  KVHOST_ENTER("Keyframe.SetKeyframeTemporalEase");
  KEYFRAME_OR_REFUSE("Keyframe.SetKeyframeTemporalEase", stream, index, r, k);
  if (dimension < 0 || dimension >= r->Info().TemporalDimensions() || (inP && !ValidEase(*inP)) ||
      (outP && !ValidEase(*outP)))
    KVHOST_REFUSE("Keyframe.SetKeyframeTemporalEase", KVGP_Err_BAD_PARAMETER);
  if (inP) k.easeIn[static_cast<std::size_t>(dimension)] = *inP;
  if (outP) k.easeOut[static_cast<std::size_t>(dimension)] = *outP;
  return KVGP_Err_NONE;
}

KVGP_Err GetKeyframeFlags(KVGP_StreamH stream, int32_t index, KVGP_KeyframeFlags* flagsP) {
  KVHOST_ENTER("Keyframe.GetKeyframeFlags");
  if (!flagsP) KVHOST_REFUSE("Keyframe.GetKeyframeFlags", KVGP_Err_BAD_PARAMETER);
  KEYFRAME_OR_REFUSE("Keyframe.GetKeyframeFlags", stream, index, r, k);
  *flagsP = k.flags;
  return KVGP_Err_NONE;
}

// The test flag & (flag - 1) is 0 for a single bit: 4 & 3 gives 0 and passes, 6 & 5 gives 4 and is
// refused. Combined flags thus take one call per bit.
KVGP_Err SetKeyframeFlag(KVGP_StreamH stream, int32_t index, KVGP_KeyframeFlags flag, KVGP_Boolean value) {
  KVHOST_ENTER("Keyframe.SetKeyframeFlag");
  KEYFRAME_OR_REFUSE("Keyframe.SetKeyframeFlag", stream, index, r, k);
  // One of the four keyframe flag bits at a time.
  if (flag <= 0 || flag > 8 || (flag & (flag - 1)) != 0) KVHOST_REFUSE("Keyframe.SetKeyframeFlag", KVGP_Err_BAD_PARAMETER);
  // Touches just the given bit. From flags 1, setting 4 gives 5; clearing 4 again gives 1.
  k.flags = value ? (k.flags | flag) : (k.flags & ~flag);
  return KVGP_Err_NONE;
}

KVGP_Err GetKeyframeInterpolation(KVGP_StreamH stream, int32_t index, int32_t* inP, int32_t* outP) {
  KVHOST_ENTER("Keyframe.GetKeyframeInterpolation");
  KEYFRAME_OR_REFUSE("Keyframe.GetKeyframeInterpolation", stream, index, r, k);
  if (inP) *inP = k.inInterpolation;
  if (outP) *outP = k.outInterpolation;
  return KVGP_Err_NONE;
}

KVGP_Err SetKeyframeInterpolation(KVGP_StreamH stream, int32_t index, int32_t in, int32_t out) {
  KVHOST_ENTER("Keyframe.SetKeyframeInterpolation");
  KEYFRAME_OR_REFUSE("Keyframe.SetKeyframeInterpolation", stream, index, r, k);
  // Each stream states which interpolations it allows. Both sides are checked against that mask
  // before either is stored, so one unsuitable side leaves the pair unchanged.
  const int32_t valid = r->Info().validInterpolations;
  if (!(InterpolationBit(in) & valid) || !(InterpolationBit(out) & valid))
    KVHOST_REFUSE("Keyframe.SetKeyframeInterpolation", KVGP_Err_BAD_PARAMETER);
  k.inInterpolation = in;
  k.outInterpolation = out;
  return KVGP_Err_NONE;
}

// Matched to the suite's fields by position. GetStreamNumKFs and the two dimensionality getters
// share a signature, so the compiler wouldn't notice if they were swapped.
const KVGP_KeyframeSuite4 kSuite = {GetStreamNumKFs,
                                    GetKeyframeTime,
                                    InsertKeyframe,
                                    DeleteKeyframe,
                                    GetNewKeyframeValue,
                                    SetKeyframeValue,
                                    GetStreamValueDimensionality,
                                    GetStreamTemporalDimensionality,
                                    GetNewKeyframeSpatialTangents,
                                    SetKeyframeSpatialTangents,
                                    GetKeyframeTemporalEase,
                                    SetKeyframeTemporalEase,
                                    GetKeyframeFlags,
                                    SetKeyframeFlag,
                                    GetKeyframeInterpolation,
                                    SetKeyframeInterpolation};
const kvhost::SuiteRegistration kRegistration(kKVGPKeyframeSuite, kKVGPKeyframeSuiteVersion4, &kSuite);
}  // namespace
