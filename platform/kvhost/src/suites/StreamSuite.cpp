// "KVGP Stream Suite" 9: references to the streams of layers, masks and
// effects, their names, ranges and values, and expressions.
#include "model/HandleLookups.h"

namespace {
using namespace kvhost::model;

// Lets plug-ins reach the values of layers, masks and effects through stream handles. The calls
// that create a handle pack the owner's ids and a kind or index into a StreamRef and register it
// with LiveHandles(); the calls that read or change a stream look it up again from the handle each
// time. A value filled by GetNewStreamValue goes back through DisposeStreamValue, and a stream
// handle, duplicates included, through DisposeStream. Setting a value works only on a stream
// without keyframes, while an expression can be switched on only where the stream can vary.
KVGP_Err IsStreamLegal(KVGP_LayerH layer, KVGP_StreamKind kind, KVGP_Boolean* legalP) {
  KVHOST_ENTER("Stream.IsStreamLegal");
  if (!legalP) KVHOST_REFUSE("Stream.IsStreamLegal", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Stream.IsStreamLegal", layer, l);
  // Comes before the lookup, so that an audio stream added by this call is already counted in
  // l->streams. The question can therefore change the layer.
  if (kind == KVGP_LayerStream_AUDIO) Current()->AddNestedAudioStreamIfHeard(*l);
  *legalP = l->streams.count(kind) ? 1 : 0;
  return KVGP_Err_NONE;
}

KVGP_Err CanVaryOverTime(KVGP_StreamH stream, KVGP_Boolean* canVaryP) {
  KVHOST_ENTER("Stream.CanVaryOverTime");
  if (!canVaryP) KVHOST_REFUSE("Stream.CanVaryOverTime", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Stream.CanVaryOverTime", stream, r);
  *canVaryP = r->Info().canVary ? 1 : 0;
  return KVGP_Err_NONE;
}

// A stream that cannot vary answers 0, whatever mask its info carries, so the caller needs no
// separate CanVaryOverTime call to interpret the result.
KVGP_Err GetValidInterpolations(KVGP_StreamH stream, int32_t* maskP) {
  KVHOST_ENTER("Stream.GetValidInterpolations");
  if (!maskP) KVHOST_REFUSE("Stream.GetValidInterpolations", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Stream.GetValidInterpolations", stream, r);
  *maskP = r->Info().canVary ? r->Info().validInterpolations : 0;
  return KVGP_Err_NONE;
}

// A layer without a stream of the kind answers a null stream, not an error.
KVGP_Err GetNewLayerStream(KVGP_PluginID, KVGP_LayerH layer, KVGP_StreamKind kind, KVGP_StreamH* streamP) {
  KVHOST_ENTER("Stream.GetNewLayerStream");
  if (!streamP) KVHOST_REFUSE("Stream.GetNewLayerStream", KVGP_Err_BAD_PARAMETER);
  *streamP = nullptr;
  LAYER_OR_REFUSE("Stream.GetNewLayerStream", layer, l);
  if (kind == KVGP_LayerStream_AUDIO) Current()->AddNestedAudioStreamIfHeard(*l);
  if (!l->streams.count(kind)) return KVGP_Err_NONE;
  // The reference holds the layer's id and the stream kind, not a pointer to the stream, so it has
  // to be resolved against the project on each use.
  StreamRef ref;
  ref.owner = StreamRef::Owner::kLayer;
  ref.ownerID = l->id;
  ref.kind = kind;
  *streamP = LiveHandles().NewStream(ref);
  return KVGP_Err_NONE;
}

KVGP_Err GetEffectNumParamStreams(KVGP_EffectH effect, int32_t* numP) {
  KVHOST_ENTER("Stream.GetEffectNumParamStreams");
  if (!numP) KVHOST_REFUSE("Stream.GetEffectNumParamStreams", KVGP_Err_BAD_PARAMETER);
  EFFECT_OR_REFUSE("Stream.GetEffectNumParamStreams", effect, e);
  *numP = static_cast<int32_t>(e->params.size());
  return KVGP_Err_NONE;
}

KVGP_Err GetNewEffectStreamByIndex(KVGP_PluginID, KVGP_EffectH effect, int32_t index, KVGP_StreamH* streamP) {
  KVHOST_ENTER("Stream.GetNewEffectStreamByIndex");
  if (!streamP) KVHOST_REFUSE("Stream.GetNewEffectStreamByIndex", KVGP_Err_BAD_PARAMETER);
  *streamP = nullptr;
  EFFECT_OR_REFUSE("Stream.GetNewEffectStreamByIndex", effect, e);
  // Valid indexes run from 0 to size - 1: with 3 parameters, 2 is accepted while 3 and -1 are
  // refused. The sign is tested first because the cast would turn a negative index into a huge
  // unsigned number.
  if (index < 0 || static_cast<std::size_t>(index) >= e->params.size())
    KVHOST_REFUSE("Stream.GetNewEffectStreamByIndex", KVGP_Err_BAD_PARAMETER);
  StreamRef ref;
  ref.owner = StreamRef::Owner::kEffect;
  // eLayer comes into scope together with e from EFFECT_OR_REFUSE; the reference names the effect
  // by both ids, its layer's and its own.
  ref.ownerID = eLayer->id;
  ref.subID = e->id;
  // For an effect, kind carries the parameter's index instead of a stream kind; owner tells the
  // two uses apart.
  ref.kind = index;
  *streamP = LiveHandles().NewStream(ref);
  return KVGP_Err_NONE;
}

KVGP_Err GetNewMaskStream(KVGP_PluginID, KVGP_MaskH mask, KVGP_StreamKind kind, KVGP_StreamH* streamP) {
  KVHOST_ENTER("Stream.GetNewMaskStream");
  if (!streamP) KVHOST_REFUSE("Stream.GetNewMaskStream", KVGP_Err_BAD_PARAMETER);
  *streamP = nullptr;
  MASK_OR_REFUSE("Stream.GetNewMaskStream", mask, m);
  // Stricter than GetNewLayerStream: a mask without a stream of this kind is an error, with
  // *streamP already set to null.
  if (!m->streams.count(kind)) KVHOST_REFUSE("Stream.GetNewMaskStream", KVGP_Err_BAD_PARAMETER);
  StreamRef ref;
  ref.owner = StreamRef::Owner::kMask;
  ref.ownerID = mLayer->id;
  ref.subID = m->id;
  ref.kind = kind;
  *streamP = LiveHandles().NewStream(ref);
  return KVGP_Err_NONE;
}

KVGP_Err DisposeStream(KVGP_StreamH stream) {
  KVHOST_ENTER("Stream.DisposeStream");
  if (!LiveHandles().DisposeStream(stream)) KVHOST_REFUSE("Stream.DisposeStream", KVGP_Err_BAD_HANDLE);
  return KVGP_Err_NONE;
}

KVGP_Err GetStreamName(KVGP_PluginID, KVGP_StreamH stream, KVGP_Boolean, KVGP_MemHandle* nameHP) {
  KVHOST_ENTER("Stream.GetStreamName");
  if (!nameHP) KVHOST_REFUSE("Stream.GetStreamName", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Stream.GetStreamName", stream, r);
  *nameHP = NewTextHandle(qelcore::utility::UTF8ToUTF16(r->Info().name));
  return KVGP_Err_NONE;
}

KVGP_Err GetStreamProperties(KVGP_StreamH stream, KVGP_StreamProperties* propertiesP) {
  KVHOST_ENTER("Stream.GetStreamProperties");
  if (!propertiesP) KVHOST_REFUSE("Stream.GetStreamProperties", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Stream.GetStreamProperties", stream, r);
  *propertiesP = KVGP_StreamProperties{r->Info().flags, 0, r->Info().minValue, r->Info().maxValue};
  return KVGP_Err_NONE;
}

// A single keyframe is enough to count as varying, even if the value never changes. An enabled
// expression counts too, with no keyframes at all.
KVGP_Err IsStreamTimevarying(KVGP_StreamH stream, KVGP_Boolean* variesP) {
  KVHOST_ENTER("Stream.IsStreamTimevarying");
  if (!variesP) KVHOST_REFUSE("Stream.IsStreamTimevarying", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Stream.IsStreamTimevarying", stream, r);
  *variesP = (!r->stream->keyframes.empty() || r->stream->expressionOn) ? 1 : 0;
  return KVGP_Err_NONE;
}

// GetStreamType casts the host's enum straight to int32_t, so a change to the numbering on one
// side has to stop the build. Only these four members are compared.
static_assert(static_cast<int32_t>(StreamType::kArbitrary) == KVGP_StreamType_ARB &&
                  static_cast<int32_t>(StreamType::kOneD) == KVGP_StreamType_ONE_D &&
                  static_cast<int32_t>(StreamType::kColor) == KVGP_StreamType_COLOR &&
                  static_cast<int32_t>(StreamType::kTextDocument) == KVGP_StreamType_TEXT_DOCUMENT,
              "the stream types answered are the suite's constants");

KVGP_Err GetStreamType(KVGP_StreamH stream, int32_t* typeP) {
  KVHOST_ENTER("Stream.GetStreamType");
  if (!typeP) KVHOST_REFUSE("Stream.GetStreamType", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Stream.GetStreamType", stream, r);
  *typeP = static_cast<int32_t>(r->Info().type);
  return KVGP_Err_NONE;
}

KVGP_Err GetNewStreamValue(KVGP_PluginID, KVGP_StreamH stream, KVGP_TimeMode timeMode, const KVGP_Time* timeP,
                           KVGP_Boolean, KVGP_StreamValue* valueP) {
  KVHOST_ENTER("Stream.GetNewStreamValue");
  if (!timeP || !valueP) KVHOST_REFUSE("Stream.GetNewStreamValue", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Stream.GetNewStreamValue", stream, r);
  const auto t = ToStreamTime(*r, timeMode, *timeP);
  if (!t) KVHOST_REFUSE("Stream.GetNewStreamValue", KVGP_Err_BAD_PARAMETER);
  // Filled locally and copied at the end, so a failed export leaves the caller's *valueP as it
  // was.
  KVGP_StreamValue out{};
  // DisposeStreamValue reads this handle back to learn what kind of value it has to release.
  out.stream = stream;
  if (KVGP_Err err = ExportValue(r->Info(), r->stream->ValueAt(*t), &out.val))
    KVHOST_REFUSE("Stream.GetNewStreamValue", err);
  *valueP = out;
  return KVGP_Err_NONE;
}

KVGP_Err DisposeStreamValue(KVGP_StreamValue* valueP) {
  KVHOST_ENTER("Stream.DisposeStreamValue");
  if (!valueP) KVHOST_REFUSE("Stream.DisposeStreamValue", KVGP_Err_BAD_PARAMETER);
  auto r = ResolveStream(valueP->stream);
  if (r) {
    DisposeExportedValue(r->Info(), &valueP->val);
    return KVGP_Err_NONE;
  }
  // The stream is gone: what the value holds is known by its handle's kind.
  Handles& h = LiveHandles();
  // Marker, outline and text document are tried in turn, stopping at the first that is accepted.
  // The last result is ignored, so a value that holds none of them still ends in KVGP_Err_NONE.
  if (!h.DisposeMarker(valueP->val.marker) && !h.DisposeOutline(valueP->val.mask))
    h.DisposeTextDocument(valueP->val.text_document);
  // Clears what was just released, so a second call with the same value does not offer an old
  // handle to the registry again.
  std::memset(&valueP->val, 0, sizeof(valueP->val));
  return KVGP_Err_NONE;
}

KVGP_Err SetStreamValue(KVGP_PluginID, KVGP_StreamH stream, KVGP_StreamValue* valueP) {
  KVHOST_ENTER("Stream.SetStreamValue");
  if (!valueP) KVHOST_REFUSE("Stream.SetStreamValue", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Stream.SetStreamValue", stream, r);
  // A keyed stream takes its values from its keyframes.
  if (!r->stream->keyframes.empty()) KVHOST_REFUSE("Stream.SetStreamValue", KVGP_Err_BAD_PARAMETER);
  // ImportValue writes into a local, so a value it refuses leaves the stream's present one in
  // place.
  Value v;
  if (KVGP_Err err = ImportValue(r->Info(), valueP->val, &v)) KVHOST_REFUSE("Stream.SetStreamValue", err);
  r->stream->value = std::move(v);
  return KVGP_Err_NONE;
}

KVGP_Err GetExpressionState(KVGP_PluginID, KVGP_StreamH stream, KVGP_Boolean* onP) {
  KVHOST_ENTER("Stream.GetExpressionState");
  if (!onP) KVHOST_REFUSE("Stream.GetExpressionState", KVGP_Err_BAD_PARAMETER);
  STREAM_OR_REFUSE("Stream.GetExpressionState", stream, r);
  *onP = r->stream->expressionOn ? 1 : 0;
  return KVGP_Err_NONE;
}

KVGP_Err SetExpressionState(KVGP_PluginID, KVGP_StreamH stream, KVGP_Boolean on) {
  KVHOST_ENTER("Stream.SetExpressionState");
  STREAM_OR_REFUSE("Stream.SetExpressionState", stream, r);
  // Only switching on needs a stream that can vary; switching off is accepted for the others too.
  if (on && !r->Info().canVary) KVHOST_REFUSE("Stream.SetExpressionState", KVGP_Err_BAD_PARAMETER);
  // Stored as a plain bool: an on of 2 reads back as 1 from GetExpressionState.
  r->stream->expressionOn = on != 0;
  return KVGP_Err_NONE;
}

KVGP_Err DuplicateStreamRef(KVGP_PluginID, KVGP_StreamH stream, KVGP_StreamH* duplicateP) {
  KVHOST_ENTER("Stream.DuplicateStreamRef");
  if (!duplicateP) KVHOST_REFUSE("Stream.DuplicateStreamRef", KVGP_Err_BAD_PARAMETER);
  // Only the reference is needed here, not the stream it leads to, so FindStream is used in place
  // of STREAM_OR_REFUSE.
  const StreamRef* ref = LiveHandles().FindStream(stream);
  if (!ref) KVHOST_REFUSE("Stream.DuplicateStreamRef", KVGP_Err_BAD_HANDLE);
  // Copied by value first, because ref points at an entry owned by the registry, and NewStream
  // adds to that registry, which could move the entry.
  const StreamRef copy = *ref;
  *duplicateP = LiveHandles().NewStream(copy);
  return KVGP_Err_NONE;
}

// Filled by position, so the order must follow the fields of KVGP_StreamSuite9. A swap can compile
// unnoticed: CanVaryOverTime and IsStreamTimevarying share a signature, and so do
// GetValidInterpolations and GetStreamType.
const KVGP_StreamSuite9 kSuite = {IsStreamLegal,      CanVaryOverTime,     GetValidInterpolations,
                                  GetNewLayerStream,  GetEffectNumParamStreams, GetNewEffectStreamByIndex,
                                  GetNewMaskStream,   DisposeStream,       GetStreamName,
                                  GetStreamProperties, IsStreamTimevarying, GetStreamType,
                                  GetNewStreamValue,  DisposeStreamValue,  SetStreamValue,
                                  GetExpressionState, SetExpressionState,  DuplicateStreamRef};
// Built during static initialisation and given the address of kSuite, so the table must keep
// static storage.
const kvhost::SuiteRegistration kRegistration(kKVGPStreamSuite, kKVGPStreamSuiteVersion9, &kSuite);
}  // namespace
