// "KVGP Marker Suite" 2: markers that plug-ins make and hand to marker
// streams as values, with their texts, duration, flags and cue points.
#include "model/SuiteSupport.h"

namespace {
using namespace kvhost::model;

// Lets plug-ins build markers as free-standing values, before or apart from any stream that holds
// them. Each handle leads to data kept by the host, which the setters edit in place and the
// getters copy out. A marker combines numbered flags, texts by kind, a duration and an ordered
// list of key and value pairs. Pairs are made in two steps: InsertCuePointParam opens an empty
// place and SetIndCuePointParam fills it. Sizes and indexes from the caller are checked before the
// data is touched.
constexpr int32_t kMaxText = 1 << 20;
// At most 65,536 pairs, so the count always fits the 32-bit number CountCuePointParams answers.
constexpr std::size_t kMaxCuePoints = 1 << 16;

// Declares var in the caller's scope and returns from the caller if the handle is unknown. It
// expands to several statements, so it cannot be the body of an if without braces.
#define MARKER_OR_REFUSE(proc, h, var)                \
  MarkerData* var = LiveHandles().FindMarker(h);      \
  if (!var) KVHOST_REFUSE(proc, KVGP_Err_BAD_HANDLE)

// Relies on the comment being the lowest kind and the cue point name the highest, with valid kinds
// filling the range between them.
bool ValidKind(int32_t kind) { return kind >= KVGP_MarkerString_COMMENT && kind <= KVGP_MarkerString_CUE_POINT_NAME; }
// Lengths count UTF-16 units, not bytes or characters: 1,048,576 is accepted and one more is
// refused. A null text is allowed only with length 0 and means an empty text.
bool ValidText(const KVGP_UTF16Char* text, int32_t length) {
  return length >= 0 && length <= kMaxText && (text || length == 0);
}

KVGP_Err NewMarker(KVGP_MarkerH* markerP) {
  KVHOST_ENTER("Marker.NewMarker");
  if (!markerP) KVHOST_REFUSE("Marker.NewMarker", KVGP_Err_BAD_PARAMETER);
  *markerP = LiveHandles().NewMarker();
  return KVGP_Err_NONE;
}

KVGP_Err DisposeMarker(KVGP_MarkerH marker) {
  KVHOST_ENTER("Marker.DisposeMarker");
  if (!LiveHandles().DisposeMarker(marker)) KVHOST_REFUSE("Marker.DisposeMarker", KVGP_Err_BAD_HANDLE);
  return KVGP_Err_NONE;
}

// Copies the marker's contents, so the two handles can then be changed independently. The copy is
// made before NewMarker adds to the handle table that m came from.
KVGP_Err DuplicateMarker(KVGP_MarkerH marker, KVGP_MarkerH* duplicateP) {
  KVHOST_ENTER("Marker.DuplicateMarker");
  if (!duplicateP) KVHOST_REFUSE("Marker.DuplicateMarker", KVGP_Err_BAD_PARAMETER);
  MARKER_OR_REFUSE("Marker.DuplicateMarker", marker, m);
  const MarkerData copy = *m;
  *duplicateP = LiveHandles().NewMarker(copy);
  return KVGP_Err_NONE;
}

// The flag is a number, not a bit mask. Numbers never set, including ones outside the range
// SetMarkerFlag accepts, answer 0 rather than an error.
KVGP_Err GetMarkerFlag(KVGP_MarkerH marker, int32_t flag, KVGP_Boolean* valueP) {
  KVHOST_ENTER("Marker.GetMarkerFlag");
  if (!valueP) KVHOST_REFUSE("Marker.GetMarkerFlag", KVGP_Err_BAD_PARAMETER);
  MARKER_OR_REFUSE("Marker.GetMarkerFlag", marker, m);
  *valueP = m->flags.count(flag) ? 1 : 0;
  return KVGP_Err_NONE;
}

KVGP_Err SetMarkerFlag(KVGP_MarkerH marker, int32_t flag, KVGP_Boolean value) {
  KVHOST_ENTER("Marker.SetMarkerFlag");
  MARKER_OR_REFUSE("Marker.SetMarkerFlag", marker, m);
  if (flag < 0 || flag > 31) KVHOST_REFUSE("Marker.SetMarkerFlag", KVGP_Err_BAD_PARAMETER);
  // The flags are a set of numbers: flag 5 is stored as 5, not as 32. Setting a flag twice or
  // clearing an absent one changes nothing.
  if (value)
    m->flags.insert(flag);
  else
    m->flags.erase(flag);
  return KVGP_Err_NONE;
}

KVGP_Err GetMarkerString(KVGP_PluginID, KVGP_MarkerH marker, int32_t kind, KVGP_MemHandle* textHP) {
  KVHOST_ENTER("Marker.GetMarkerString");
  if (!textHP || !ValidKind(kind)) KVHOST_REFUSE("Marker.GetMarkerString", KVGP_Err_BAD_PARAMETER);
  MARKER_OR_REFUSE("Marker.GetMarkerString", marker, m);
  // Uses find because operator[] would add an entry while reading. A text that was never set is
  // answered as empty.
  auto it = m->strings.find(kind);
  *textHP = NewTextHandle(it == m->strings.end() ? std::u16string() : it->second);
  return KVGP_Err_NONE;
}

KVGP_Err SetMarkerString(KVGP_MarkerH marker, int32_t kind, const KVGP_UTF16Char* text, int32_t length) {
  KVHOST_ENTER("Marker.SetMarkerString");
  if (!ValidKind(kind) || !ValidText(text, length)) KVHOST_REFUSE("Marker.SetMarkerString", KVGP_Err_BAD_PARAMETER);
  MARKER_OR_REFUSE("Marker.SetMarkerString", marker, m);
  // The explicit length means the text needs no terminator and may contain zero units. The
  // fallback to an empty literal keeps a null pointer out of the string constructor.
  m->strings[kind] = std::u16string(text ? text : u"", static_cast<std::size_t>(length));
  return KVGP_Err_NONE;
}

KVGP_Err GetMarkerDuration(KVGP_MarkerH marker, KVGP_Time* durationP) {
  KVHOST_ENTER("Marker.GetMarkerDuration");
  if (!durationP) KVHOST_REFUSE("Marker.GetMarkerDuration", KVGP_Err_BAD_PARAMETER);
  MARKER_OR_REFUSE("Marker.GetMarkerDuration", marker, m);
  *durationP = m->duration;
  return KVGP_Err_NONE;
}

KVGP_Err SetMarkerDuration(KVGP_MarkerH marker, const KVGP_Time* durationP) {
  KVHOST_ENTER("Marker.SetMarkerDuration");
  // Zero is a valid duration; a negative one, or a zero scale, is not.
  if (!durationP || durationP->scale == 0 || durationP->value < 0)
    KVHOST_REFUSE("Marker.SetMarkerDuration", KVGP_Err_BAD_PARAMETER);
  MARKER_OR_REFUSE("Marker.SetMarkerDuration", marker, m);
  m->duration = *durationP;
  return KVGP_Err_NONE;
}

KVGP_Err CountCuePointParams(KVGP_MarkerH marker, int32_t* numP) {
  KVHOST_ENTER("Marker.CountCuePointParams");
  if (!numP) KVHOST_REFUSE("Marker.CountCuePointParams", KVGP_Err_BAD_PARAMETER);
  MARKER_OR_REFUSE("Marker.CountCuePointParams", marker, m);
  *numP = static_cast<int32_t>(m->cuePoints.size());
  return KVGP_Err_NONE;
}

// Either output may be null to fetch only the key or only the value.
KVGP_Err GetIndCuePointParam(KVGP_PluginID, KVGP_MarkerH marker, int32_t index, KVGP_MemHandle* keyHP,
                             KVGP_MemHandle* valueHP) {
  KVHOST_ENTER("Marker.GetIndCuePointParam");
  MARKER_OR_REFUSE("Marker.GetIndCuePointParam", marker, m);
  if (index < 0 || static_cast<std::size_t>(index) >= m->cuePoints.size())
    KVHOST_REFUSE("Marker.GetIndCuePointParam", KVGP_Err_BAD_PARAMETER);
  const auto& param = m->cuePoints[static_cast<std::size_t>(index)];
  if (keyHP) *keyHP = NewTextHandle(param.first);
  if (valueHP) *valueHP = NewTextHandle(param.second);
  return KVGP_Err_NONE;
}

KVGP_Err InsertCuePointParam(KVGP_MarkerH marker, int32_t index) {
  KVHOST_ENTER("Marker.InsertCuePointParam");
  MARKER_OR_REFUSE("Marker.InsertCuePointParam", marker, m);
  // The position may equal the current count, which appends: with two pairs, 0, 1 and 2 are
  // accepted and 3 is refused. A full list is reported with the same error as a bad position.
  if (index < 0 || static_cast<std::size_t>(index) > m->cuePoints.size() || m->cuePoints.size() >= kMaxCuePoints)
    KVHOST_REFUSE("Marker.InsertCuePointParam", KVGP_Err_BAD_PARAMETER);
  // An explicit element: a bare {} would pick the initializer-list overload and insert nothing.
  m->cuePoints.insert(m->cuePoints.begin() + index, std::pair<std::u16string, std::u16string>{});
  return KVGP_Err_NONE;
}

// Replaces key and value together, so a caller changing one must pass the other again. A null text
// with length 0 empties its half. Both texts are checked before the pair is written.
KVGP_Err SetIndCuePointParam(KVGP_MarkerH marker, int32_t index, const KVGP_UTF16Char* key, int32_t keyLength,
                             const KVGP_UTF16Char* value, int32_t valueLength) {
  KVHOST_ENTER("Marker.SetIndCuePointParam");
  if (!ValidText(key, keyLength) || !ValidText(value, valueLength))
    KVHOST_REFUSE("Marker.SetIndCuePointParam", KVGP_Err_BAD_PARAMETER);
  MARKER_OR_REFUSE("Marker.SetIndCuePointParam", marker, m);
  if (index < 0 || static_cast<std::size_t>(index) >= m->cuePoints.size())
    KVHOST_REFUSE("Marker.SetIndCuePointParam", KVGP_Err_BAD_PARAMETER);
  m->cuePoints[static_cast<std::size_t>(index)] = {std::u16string(key ? key : u"", static_cast<std::size_t>(keyLength)),
                                                   std::u16string(value ? value : u"", static_cast<std::size_t>(valueLength))};
  return KVGP_Err_NONE;
}

KVGP_Err DeleteIndCuePointParam(KVGP_MarkerH marker, int32_t index) {
  KVHOST_ENTER("Marker.DeleteIndCuePointParam");
  MARKER_OR_REFUSE("Marker.DeleteIndCuePointParam", marker, m);
  if (index < 0 || static_cast<std::size_t>(index) >= m->cuePoints.size())
    KVHOST_REFUSE("Marker.DeleteIndCuePointParam", KVGP_Err_BAD_PARAMETER);
  // Later pairs move down by one: after deleting index 1 of three, the old index 2 is index 1.
  // Callers deleting several should work from the highest index.
  m->cuePoints.erase(m->cuePoints.begin() + index);
  return KVGP_Err_NONE;
}

const KVGP_MarkerSuite2 kSuite = {NewMarker,         DisposeMarker,       DuplicateMarker,     GetMarkerFlag,
                                  SetMarkerFlag,     GetMarkerString,     SetMarkerString,     GetMarkerDuration,
                                  SetMarkerDuration, CountCuePointParams, GetIndCuePointParam, InsertCuePointParam,
                                  SetIndCuePointParam, DeleteIndCuePointParam};
// Registers the table during static initialization. The table must keep the field order of
// KVGP_MarkerSuite2.
const kvhost::SuiteRegistration kRegistration(kKVGPMarkerSuite, kKVGPMarkerSuiteVersion2, &kSuite);
}  // namespace
