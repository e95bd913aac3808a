// The reference host's project model: items in a folder tree walked depth
// first, footage, compositions with their layers, streams and keyframes, and
// the handles the suites hand out.
#include "kvhost/ProjectModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#include "kvhost/ErrorCodes.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "kvinternal/BEE_Project.h"

namespace kvhost::model {
namespace {

// A handle value is 64 bits wide: the kind sits in the top 16 bits and the serial in the 48 bits
// this mask keeps.
constexpr uint64_t kSerialMask = (uint64_t(1) << 48) - 1;

// The slot is a function-local static, so it is built on first use and does not depend on the
// order in which static objects are initialised.
std::unique_ptr<Project>& CurrentSlot() {
  static std::unique_ptr<Project> project;
  return project;
}
// Bumped for every project, so handles of a closed project are refused.
uint32_t gGeneration = 0;

// The comma expression registers the hook during static initialisation, and the constant exists
// just to make that happen. On a host reset the project, the handle tables and the generation go
// back to their starting state together.
const bool kResetHook = (Host::Get().AddResetHook([] {
                          CurrentSlot().reset();
                          LiveHandles().Clear();
                          gGeneration = 0;
                        }),
                         true);

// The low 16 bits of the generation go into bits 32 to 47 and the id plus one into the low 32
// bits. In generation 3, item 0 becomes 0x300000001. Adding one keeps a low half of 0 free to mean
// no id, which ScopedID turns back into -1.
uint64_t ScopedSerial(int64_t id) { return (uint64_t(gGeneration & 0xFFFF) << 32) | uint64_t(id + 1); }
// The id within the open project of a scoped serial; -1 for another project's.
int64_t ScopedID(uint64_t serial) {
  // HandleSerial gives 0 for a null handle or one of the wrong kind, so this test refuses those
  // along with handles made under another generation.
  if (serial == 0 || (serial >> 32) != (gGeneration & 0xFFFF)) return -1;
  return int64_t(serial & 0xFFFFFFFFu) - 1;
}

// Streams accept linear, Bezier and hold keyframes unless the caller passes a narrower mask.
StreamInfo MakeInfo(int32_t kind, const char* name, StreamType type, int32_t flags, double minValue, double maxValue,
                    std::array<double, 4> def, int32_t interps = KVGP_InterpMask_LINEAR | KVGP_InterpMask_BEZIER |
                                                                   KVGP_InterpMask_HOLD) {
  StreamInfo s;
  s.kind = kind;
  s.name = name;
  s.type = type;
  s.flags = flags;
  s.minValue = minValue;
  s.maxValue = maxValue;
  s.defaultValue.v = def;
  s.validInterpolations = interps;
  return s;
}

constexpr double kBig = 1.0e6;

// Descriptions of a layer's own streams, keyed by the same kind number they carry. Streams keep
// raw pointers to these entries, which works because the map is built once, is never changed and
// lives until the program ends.
const std::map<int32_t, StreamInfo>& LayerInfos() {
  static const std::map<int32_t, StreamInfo> specs = [] {
    std::map<int32_t, StreamInfo> m;
    m[0] = MakeInfo(0, "Anchor Point", StreamType::kThreeDSpatial, KVGP_StreamFlag_SPATIAL, -kBig, kBig, {});
    m[1] = MakeInfo(1, "Position", StreamType::kThreeDSpatial, KVGP_StreamFlag_SPATIAL, -kBig, kBig, {});
    m[2] = MakeInfo(2, "Scale", StreamType::kThreeD, 0, -kBig, kBig, {100.0, 100.0, 100.0, 0.0});
    m[3] = MakeInfo(3, "Rotation", StreamType::kOneD, 0, -kBig, kBig, {});
    m[4] = MakeInfo(4, "Opacity", StreamType::kOneD, 0, 0.0, 100.0, {100.0, 0.0, 0.0, 0.0});
    m[5] = MakeInfo(5, "Audio Levels", StreamType::kTwoD, 0, -192.0, 24.0, {});
    // Markers, like the source text below, have no values in between, so hold is the one
    // interpolation they allow.
    m[6] = MakeInfo(6, "Marker", StreamType::kMarker, 0, 0.0, 0.0, {}, KVGP_InterpMask_HOLD);
    m[7] = MakeInfo(7, "Time Remap", StreamType::kOneD, 0, -kBig, kBig, {});
    m[31] = MakeInfo(31, "Source Text", StreamType::kTextDocument, 0, 0.0, 0.0, {}, KVGP_InterpMask_HOLD);
    return m;
  }();
  return specs;
}

// Descriptions of the streams of a mask, built once and pointed at in the same way as those in
// LayerInfos.
const std::map<int32_t, StreamInfo>& MaskInfos() {
  static const std::map<int32_t, StreamInfo> specs = [] {
    std::map<int32_t, StreamInfo> m;
    // A mask path allows linear and hold keyframes but no Bezier ones. ValueAt does not blend
    // outlines: it returns the outline of the earlier keyframe.
    m[400] = MakeInfo(400, "Mask Path", StreamType::kMask, 0, 0.0, 0.0, {},
                      KVGP_InterpMask_LINEAR | KVGP_InterpMask_HOLD);
    m[401] = MakeInfo(401, "Mask Opacity", StreamType::kOneD, 0, 0.0, 100.0, {100.0, 0.0, 0.0, 0.0});
    m[402] = MakeInfo(402, "Mask Feather", StreamType::kTwoD, 0, 0.0, 1000.0, {});
    m[403] = MakeInfo(403, "Mask Expansion", StreamType::kOneD, 0, -32000.0, 32000.0, {});
    return m;
  }();
  return specs;
}

// ---- the installed-effect catalogue ----

EffectParamInfo Param(int32_t index, const char* name, int32_t type, double minValue = 0.0, double maxValue = 0.0,
                      double def = 0.0) {
  EffectParamInfo p;
  p.paramType = type;
  p.defaultNumber = def;
  // One-dimensional is the starting assumption. Sliders, angles, checkboxes and popups match no
  // case in the switch below and keep it.
  StreamType st = StreamType::kOneD;
  int32_t flags = 0;
  bool canVary = true;
  switch (type) {
    // A parameter that refers to a layer holds an id rather than a quantity, so it is marked as
    // unable to vary over time. The same goes for mask references below.
    case kParamLayer: st = StreamType::kLayerID; canVary = false; break;
    case kParamColor: st = StreamType::kColor; break;
    case kParamPoint: st = StreamType::kTwoDSpatial; flags = KVGP_StreamFlag_SPATIAL; break;
    case kParamPath: st = StreamType::kMaskID; canVary = false; break;
    case kParamArbitrary: st = StreamType::kArbitrary; break;
    // These five types carry no value at all, yet each still takes a slot in the parameter list,
    // because parameters are addressed by their index.
    case kParamCustom:
    case kParamNoData:
    case kParamGroupStart:
    case kParamGroupEnd:
    case kParamButton: st = StreamType::kNoData; canVary = false; break;
    default: break;
  }
  std::array<double, 4> defValue{def, 0.0, 0.0, 0.0};
  // Colours are stored alpha first, then red, green and blue, the order ImportValue and
  // ExportValue use. The single default becomes an opaque grey: 0.5 gives {1.0, 0.5, 0.5, 0.5}.
  if (type == kParamColor) defValue = {1.0, def, def, def};
  int32_t interps = KVGP_InterpMask_LINEAR | KVGP_InterpMask_BEZIER | KVGP_InterpMask_HOLD;
  // A checkbox or popup picks one of several states, and a blend of two states would mean nothing,
  // so these hold their value between keyframes.
  if (type == kParamCheckbox || type == kParamPopup) interps = KVGP_InterpMask_HOLD;
  p.stream = MakeInfo(index, name, st, flags, minValue, maxValue, defValue, interps);
  p.stream.canVary = canVary;
  return p;
}

// Builds a catalogue entry from a short table of name, type, minimum, maximum and default. The key
// is not set here; Catalogue numbers the entries once they are all in place.
InstalledEffect Effect(const char* matchName, const char* name, const char* category,
                       std::vector<std::tuple<const char*, int32_t, double, double, double>> params) {
  InstalledEffect e;
  e.matchName = matchName;
  e.name = name;
  e.category = category;
  // Index 0 is the input layer in each effect built here, so the listed parameters start at 1. For
  // the first Gaussian blur, Blurriness is 1 and Blur Dimensions is 2.
  e.params.push_back(Param(0, "Input", kParamLayer));
  for (const auto& [pname, type, lo, hi, def] : params)
    e.params.push_back(Param(static_cast<int32_t>(e.params.size()), pname, type, lo, hi, def));
  return e;
}

// A parameter of a laid-out effect that is not a float slider (index from 1).
struct TypedParam {
  // Counted with the input layer as 0, so it is the index the parameter will have in the finished
  // effect.
  int32_t index;
  const char* name;
  int32_t type;
  double minValue, maxValue, def;
};

// An effect of n parameters after its input: float sliders but for the typed ones.
InstalledEffect Layout(const char* matchName, const char* name, const char* category, int n,
                       const std::vector<TypedParam>& typed) {
  // Starts with n identical float sliders, so an effect with many parameters needs a table of just
  // those that differ.
  std::vector<std::tuple<const char*, int32_t, double, double, double>> params(
      static_cast<std::size_t>(n), {"Value", kParamFloatSlider, -kBig, kBig, 0.0});
  // The input layer is not in this vector yet, so parameter 98 goes to element 97 and moves to 98
  // when Effect puts the input in front. An index of 0 or above n makes at() throw.
  for (const TypedParam& t : typed) params.at(static_cast<std::size_t>(t.index - 1)) = {t.name, t.type, t.minValue, t.maxValue, t.def};
  return Effect(matchName, name, category, std::move(params));
}

// A deque keeps references to its elements valid when more are added at the end. The find
// functions hand out pointers to entries, and those must outlast a later AddInstalledEffect.
std::deque<InstalledEffect>& Catalogue() {
  static std::deque<InstalledEffect> catalogue = [] {
    std::deque<InstalledEffect> c;
    c.push_back(Effect("NVLR Gaussian Blur", "Gaussian Blur (Legacy)", "Blur & Sharpen",
                       {{"Blurriness", kParamFloatSlider, 0.0, 1000.0, 0.0},
                        {"Blur Dimensions", kParamPopup, 1.0, 3.0, 1.0}}));
    c.push_back(Effect("NVLR Gaussian Blur 2", "Gaussian Blur", "Blur & Sharpen",
                       {{"Blurriness", kParamFloatSlider, 0.0, 3000.0, 0.0},
                        {"Blur Dimensions", kParamPopup, 1.0, 3.0, 1.0},
                        {"Repeat Edge Pixels", kParamCheckbox, 0.0, 1.0, 0.0}}));
    // There are 81 parameters after the input. Those not listed, such as number 4, stay sliders
    // named "Value".
    c.push_back(Layout("NVLR Three-Way Color Corrector", "Three-Way Color Corrector", "Color Correction", 81,
                       {{1, "Output", kParamPopup, 1.0, 4.0, 1.0},
                        {2, "Show Split View", kParamCheckbox, 0.0, 1.0, 0.0},
                        {3, "Layout", kParamPopup, 1.0, 2.0, 1.0},
                        {5, "Black Balance", kParamColor, 0.0, 1.0, 0.0},
                        {6, "Gray Balance", kParamColor, 0.0, 1.0, 0.5},
                        {7, "White Balance", kParamColor, 0.0, 1.0, 1.0},
                        {23, "Shadow Balance", kParamColor, 0.0, 1.0, 0.0},
                        {25, "Midtone Balance", kParamColor, 0.0, 1.0, 0.5},
                        {27, "Highlight Balance", kParamColor, 0.0, 1.0, 1.0},
                        {79, "Auto Levels", kParamPopup, 1.0, 8.0, 1.0},
                        {81, "Mask", kParamCheckbox, 0.0, 1.0, 0.0}}));
    c.push_back(Effect("NVLR Geometry2", "Transform", "Distort",
                       {{"Anchor Point", kParamPoint, -kBig, kBig, 0.0},
                        {"Position", kParamPoint, -kBig, kBig, 0.0},
                        {"Uniform Scale", kParamCheckbox, 0.0, 1.0, 1.0},
                        {"Scale Height", kParamFloatSlider, -kBig, kBig, 100.0},
                        {"Scale Width", kParamFloatSlider, -kBig, kBig, 100.0},
                        {"Skew", kParamAngle, -kBig, kBig, 0.0},
                        {"Skew Axis", kParamAngle, -kBig, kBig, 0.0},
                        {"Rotation", kParamAngle, -kBig, kBig, 0.0},
                        {"Opacity", kParamFloatSlider, 0.0, 100.0, 100.0},
                        {"Use Composition's Shutter Angle", kParamCheckbox, 0.0, 1.0, 1.0},
                        {"Shutter Angle", kParamFloatSlider, 0.0, 360.0, 0.0}}));
    c.push_back(Layout("NVLR Oculane", "Lens Distortion", "Distort", 98,
                       {{98, "Look Data", kParamArbitrary, 0.0, 0.0, 0.0}}));
    c.push_back(Effect("NVLR Posterize", "Posterize", "Stylize", {{"Level", kParamSlider, 2.0, 255.0, 6.0}}));
    c.push_back(Effect("NVLR Echo", "Echo", "Time",
                       {{"Echo Time (seconds)", kParamFloatSlider, -30.0, 30.0, -0.0333},
                        {"Number Of Echoes", kParamSlider, 0.0, 50.0, 1.0},
                        {"Starting Intensity", kParamFloatSlider, 0.0, 1.0, 1.0},
                        {"Decay", kParamFloatSlider, 0.0, 1.0, 1.0},
                        {"Echo Operator", kParamPopup, 1.0, 7.0, 1.0}}));
    c.push_back(Layout("NVLR Pro Levels", "Levels (Individual Controls)", "Color Correction", 29,
                       {{1, "Channel", kParamPopup, 1.0, 5.0, 1.0}}));
    c.push_back(Effect("NVLR Aud Stereo Mixer", "Stereo Mixer", "Audio",
                       {{"Left Level", kParamFloatSlider, 0.0, 200.0, 100.0},
                        {"Right Level", kParamFloatSlider, 0.0, 200.0, 100.0},
                        {"Left Pan", kParamFloatSlider, -100.0, 100.0, -100.0},
                        {"Right Pan", kParamFloatSlider, -100.0, 100.0, 100.0},
                        {"Invert Phase", kParamCheckbox, 0.0, 1.0, 0.0}}));
    c.push_back(Effect("NVLR Invert", "Invert", "Channel",
                       {{"Channel", kParamPopup, 1.0, 16.0, 1.0},
                        {"Blend With Original", kParamFloatSlider, 0.0, 1.0, 0.0}}));
    c.push_back(Effect("NVLR Fill", "Fill", "Generate",
                       {{"Fill Mask", kParamPath, 0.0, 0.0, 0.0},
                        {"Color", kParamColor, 0.0, 1.0, 1.0},
                        {"Invert", kParamCheckbox, 0.0, 1.0, 0.0},
                        {"Opacity", kParamFloatSlider, 0.0, 1.0, 1.0}}));
    c.push_back(Effect("NVLR Tint", "Tint", "Color Correction",
                       {{"Map Black To", kParamColor, 0.0, 1.0, 0.0},
                        {"Map White To", kParamColor, 0.0, 1.0, 1.0},
                        {"Amount to Tint", kParamFloatSlider, 0.0, 100.0, 100.0}}));
    int32_t key = 1;
    // Keys are the position in the catalogue plus one. FindInstalledEffectByKey indexes with them
    // directly, so entries must not be reordered or removed.
    for (auto& e : c) e.key = key++;
    return c;
  }();
  return catalogue;
}

}  // namespace

// ---------------------------------------------------------------- handles

uint64_t MakeHandleValue(HandleKind kind, uint64_t serial) {
  // Serial 0 gives the value 0, which becomes a null handle. Any other serial is cut to 48 bits so
  // that it can't spill into the kind.
  return serial == 0 ? 0 : (uint64_t(kind) << 48) | (serial & kSerialMask);
}

// The reverse of MakeHandleValue. A handle of another kind gives 0 just as a null one does, so an
// item handle passed as a layer handle is refused before any lookup takes place.
uint64_t HandleSerial(HandleKind kind, const void* handle) {
  const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
  if (v == 0 || (v >> 48) != uint64_t(kind)) return 0;
  return v & kSerialMask;
}

// ---------------------------------------------------------------- values

bool operator==(const OutlineData& a, const OutlineData& b) {
  // Comparing the sizes first makes it valid to index both lists with the same i in the loop.
  if (a.open != b.open || a.vertices.size() != b.vertices.size()) return false;
  for (std::size_t i = 0; i < a.vertices.size(); ++i) {
    const KVGP_MaskVertex& x = a.vertices[i];
    const KVGP_MaskVertex& y = b.vertices[i];
    if (x.x != y.x || x.y != y.y || x.tan_in_x != y.tan_in_x || x.tan_in_y != y.tan_in_y ||
        x.tan_out_x != y.tan_out_x || x.tan_out_y != y.tan_out_y)
      return false;
  }
  return true;
}

// Values without extra data share one empty marker, so callers can read the result without a null
// check. The outline, document and bytes below work the same way.
const MarkerData& Value::Marker() const {
  static const MarkerData empty;
  return extra ? extra->marker : empty;
}
const OutlineData& Value::Outline() const {
  static const OutlineData empty;
  return extra ? extra->outline : empty;
}
// The reference points into the document itself, so it lives no longer than the data Doc returns.
const std::u16string& Value::Text() const { return Doc().text; }
const TXT_DocData& Value::Doc() const {
  static const TXT_DocData empty;
  return extra ? extra->doc : empty;
}

const std::vector<uint8_t>& Value::Bytes() const {
  static const std::vector<uint8_t> empty;
  return extra ? extra->bytes : empty;
}

// Compared through the accessors rather than by pointer: a value with no extra data equals one
// whose extra data is present but still empty.
bool operator==(const Value& a, const Value& b) {
  return a.v == b.v && a.id == b.id && a.Marker() == b.Marker() && a.Outline() == b.Outline() && a.Doc() == b.Doc() &&
         a.Bytes() == b.Bytes();
}

// How many entries of v carry the value. 0 marks types that can't be blended number by number,
// such as markers, outlines and text, and ValueAt relies on that. The largest result, 4 for a
// colour, is the full length of v.
int32_t StreamInfo::ValueDimensions() const {
  switch (type) {
    case StreamType::kThreeD:
    case StreamType::kThreeDSpatial: return 3;
    case StreamType::kTwoD:
    case StreamType::kTwoDSpatial: return 2;
    case StreamType::kOneD: return 1;
    case StreamType::kColor: return 4;
    default: return 0;
  }
}

// Differs from ValueDimensions for spatial points and colours, which count as one dimension here:
// a 3D position has three value dimensions but one temporal one, while a 3D scale has three of
// both.
int32_t StreamInfo::TemporalDimensions() const {
  switch (type) {
    case StreamType::kThreeD: return 3;
    case StreamType::kTwoD: return 2;
    case StreamType::kNoData: return 0;
    default: return 1;
  }
}

static bool SameEase(const KVGP_KeyframeEase& a, const KVGP_KeyframeEase& b) {
  return a.speed == b.speed && a.influence == b.influence;
}

// Times are compared as written, not as amounts, so keyframes at 1/1 and 2/2 are unequal here even
// though CompareTimes puts them at the same moment.
bool operator==(const Keyframe& a, const Keyframe& b) {
  for (int i = 0; i < 3; ++i)
    if (!SameEase(a.easeIn[i], b.easeIn[i]) || !SameEase(a.easeOut[i], b.easeOut[i])) return false;
  return a.time.value == b.time.value && a.time.scale == b.time.scale && a.value == b.value &&
         a.inInterpolation == b.inInterpolation && a.outInterpolation == b.outInterpolation &&
         a.tangentIn == b.tangentIn && a.tangentOut == b.tangentOut && a.flags == b.flags;
}

// The descriptions are compared by kind number and not by address or content. A stream without a
// description counts as kind -1, so it equals just another one without.
bool operator==(const Stream& a, const Stream& b) {
  const int32_t ka = a.info ? a.info->kind : -1;
  const int32_t kb = b.info ? b.info->kind : -1;
  return ka == kb && a.value == b.value && a.keyframes == b.keyframes && a.expressionOn == b.expressionOn &&
         a.expression == b.expression;
}

// Returns the index of the keyframe at t, or the place where one would have to be inserted, and
// whether the time matched. With keyframes at 0, 1 and 2 seconds, 1 gives {1, true}, 1.5 gives {2,
// false} and 3 gives {3, false}. The list must be sorted by time.
std::pair<std::size_t, bool> Stream::FindKeyframe(const KVGP_Time& t) const {
  // Keyframes are usually added in time order: try the end first.
  if (keyframes.empty() || CompareTimes(keyframes.back().time, t) < 0) return {keyframes.size(), false};
  // The binary search orders by CompareTimes, so times written with different scales still sort
  // correctly against each other.
  auto it = std::lower_bound(keyframes.begin(), keyframes.end(), t,
                             [](const Keyframe& k, const KVGP_Time& x) { return CompareTimes(k.time, x) < 0; });
  const std::size_t index = static_cast<std::size_t>(it - keyframes.begin());
  return {index, it != keyframes.end() && CompareTimes(it->time, t) == 0};
}

// Without keyframes the constant value applies. With them, times before the first or after the
// last take the value of the nearest keyframe, and times in between are blended from the two
// neighbours.
Value Stream::ValueAt(const KVGP_Time& t) const {
  if (keyframes.empty()) return value;
  const auto [index, exact] = FindKeyframe(t);
  if (exact) return keyframes[index].value;
  if (index == 0) return keyframes.front().value;
  if (index >= keyframes.size()) return keyframes.back().value;
  // Index 0 and the end were dealt with above, so both neighbours exist: a lies before t and b
  // after it.
  const Keyframe& a = keyframes[index - 1];
  const Keyframe& b = keyframes[index];
  const int dims = info ? info->ValueDimensions() : 0;
  // Values that can't be blended stay at the earlier keyframe, as do those with hold on its
  // outgoing side. Every other interpolation is worked out as a straight line; ease and tangents
  // are not read here.
  if (dims == 0 || a.outInterpolation == KVGP_Interp_HOLD) return a.value;
  const double ta = double(a.time.value) / a.time.scale;
  const double tb = double(b.time.value) / b.time.scale;
  const double tt = double(t.value) / t.scale;
  // The share of the way from a to b. With 10 at 1 second and 20 at 3 seconds, a time of 2 seconds
  // gives 0.5 and so a value of 15. The test on tb keeps the division away from zero.
  const double f = tb > ta ? (tt - ta) / (tb - ta) : 0.0;
  // Starting from the earlier value carries over its id, its extra data and the components past
  // dims.
  Value out = a.value;
  for (int i = 0; i < dims; ++i) out.v[i] = a.value.v[i] + (b.value.v[i] - a.value.v[i]) * f;
  return out;
}

bool operator==(const EffectInstance& a, const EffectInstance& b) {
  return a.id == b.id && a.key == b.key && a.flags == b.flags && a.params == b.params && a.maskIDs == b.maskIDs;
}

bool operator==(const Mask& a, const Mask& b) {
  return a.id == b.id && a.mode == b.mode && a.inverted == b.inverted && a.streams == b.streams;
}

// Compares the two fields as they stand, so equal moments written with different scales count as
// different. CompareTimes is the one to use for order in time.
static bool SameTime(const KVGP_Time& a, const KVGP_Time& b) { return a.value == b.value && a.scale == b.scale; }

// The position in the composition is not compared, so two layers can be equal while they stand at
// different places in their stacks.
bool operator==(const Layer& a, const Layer& b) {
  return a.id == b.id && a.compID == b.compID && a.name == b.name && a.kind == b.kind && a.sourceID == b.sourceID &&
         a.flags == b.flags && SameTime(a.inPoint, b.inPoint) && SameTime(a.duration, b.duration) &&
         SameTime(a.offset, b.offset) && a.stretch.num == b.stretch.num && a.stretch.den == b.stretch.den &&
         a.transferMode.mode == b.transferMode.mode && a.transferMode.flags == b.transferMode.flags &&
         a.transferMode.track_matte == b.transferMode.track_matte && a.parentID == b.parentID &&
         a.selected == b.selected && a.boxWidth == b.boxWidth && a.boxHeight == b.boxHeight &&
         a.streams == b.streams && a.effects == b.effects && a.masks == b.masks && a.nextMaskID == b.nextMaskID &&
         a.vectors == b.vectors;
}

bool operator==(const VectorProperty& a, const VectorProperty& b) {
  // Groups have no stream description and are judged by their entries, which brings this operator
  // back for each level below. Streams are compared when both sides have one.
  return a.name == b.name && a.on == b.on && a.entries == b.entries && (a.stream.info != nullptr) == (b.stream.info != nullptr) &&
         (!a.stream.info || a.stream == b.stream);
}

// ---------------------------------------------------------------- vector properties

const StreamInfo* VectorStreamInfo(int32_t name) {
  using namespace BEE_VectorStream;
  static const std::map<int32_t, StreamInfo> infos = [] {
    std::map<int32_t, StreamInfo> m;
    // As with mask paths, shape paths allow linear and hold keyframes but no Bezier ones.
    m[StreamName_SHAPE] = MakeInfo(StreamName_SHAPE, "Path", StreamType::kMask, 0, 0.0, 0.0, {},
                                   KVGP_InterpMask_LINEAR | KVGP_InterpMask_HOLD);
    // Vector colours run from 0 to 255, unlike effect colours, which the catalogue gives a range
    // of 0 to 1. Alpha again comes first.
    m[StreamName_STROKE_COLOR] = MakeInfo(StreamName_STROKE_COLOR, "Stroke Color", StreamType::kColor, 0, 0.0, 255.0,
                                          {255.0, 255.0, 255.0, 255.0});
    m[StreamName_STROKE_OPACITY] =
        MakeInfo(StreamName_STROKE_OPACITY, "Stroke Opacity", StreamType::kOneD, 0, 0.0, 100.0, {100.0, 0.0, 0.0, 0.0});
    m[StreamName_STROKE_WIDTH] =
        MakeInfo(StreamName_STROKE_WIDTH, "Stroke Width", StreamType::kOneD, 0, 0.0, kBig, {2.0, 0.0, 0.0, 0.0});
    m[StreamName_FILL_COLOR] =
        MakeInfo(StreamName_FILL_COLOR, "Fill Color", StreamType::kColor, 0, 0.0, 255.0, {255.0, 255.0, 0.0, 0.0});
    m[StreamName_FILL_OPACITY] =
        MakeInfo(StreamName_FILL_OPACITY, "Fill Opacity", StreamType::kOneD, 0, 0.0, 100.0, {100.0, 0.0, 0.0, 0.0});
    return m;
  }();
  const auto it = infos.find(name);
  // Null for anything that is not a value stream, groups included. MakeVectorProperty uses this to
  // tell the two apart.
  return it == infos.end() ? nullptr : &it->second;
}

// The rules of the vector tree: the root holds vector groups, a vector group holds shapes,
// strokes, fills and further vector groups, and each of the other groups holds just its own value
// streams. Value streams hold nothing.
bool VectorGroupMayHold(int32_t group, int32_t entry) {
  using namespace BEE_VectorStream;
  switch (group) {
    case StreamName_ROOT_VECTORS_GROUP: return entry == StreamName_VECTOR_GROUP;
    case StreamName_VECTOR_GROUP:
      return entry == StreamName_SHAPE_GROUP || entry == StreamName_STROKE_GROUP || entry == StreamName_FILL_GROUP ||
             entry == StreamName_VECTOR_GROUP;
    case StreamName_SHAPE_GROUP: return entry == StreamName_SHAPE;
    case StreamName_STROKE_GROUP:
      return entry == StreamName_STROKE_COLOR || entry == StreamName_STROKE_OPACITY || entry == StreamName_STROKE_WIDTH;
    case StreamName_FILL_GROUP: return entry == StreamName_FILL_COLOR || entry == StreamName_FILL_OPACITY;
    default: return false;
  }
}

// Fills out with a new property of the given name: a value stream at its default, or a group with
// the entries it starts with. For an unknown name it returns false, and out has then been reset
// with just the name set.
bool MakeVectorProperty(int32_t name, VectorProperty& out) {
  using namespace BEE_VectorStream;
  out = VectorProperty{};
  out.name = name;
  if (const StreamInfo* info = VectorStreamInfo(name)) {
    out.stream.info = info;
    out.stream.value = info->defaultValue;
    return true;
  }
  // This calls MakeVectorProperty again, but just for value streams, which return before reaching
  // this point, so the recursion goes one level deep.
  auto add = [&](int32_t entry) {
    VectorProperty p;
    MakeVectorProperty(entry, p);
    out.entries.push_back(std::move(p));
  };
  switch (name) {
    case StreamName_ROOT_VECTORS_GROUP:
    // These two start empty, since what goes into them is added later one entry at a time.
    case StreamName_VECTOR_GROUP: return true;
    case StreamName_SHAPE_GROUP: add(StreamName_SHAPE); return true;
    case StreamName_STROKE_GROUP:
      for (int32_t e : {StreamName_STROKE_COLOR, StreamName_STROKE_OPACITY, StreamName_STROKE_WIDTH}) add(e);
      return true;
    case StreamName_FILL_GROUP:
      for (int32_t e : {StreamName_FILL_COLOR, StreamName_FILL_OPACITY}) add(e);
      return true;
    default: return false;
  }
}

VectorProperty* FindVectorProperty(VectorProperty& root, const TDB_StreamIDPath& path, VectorProperty** parentP,
                                   std::size_t* indexP) {
  // Walks down from the root, one path step per level. An empty path gives the root itself, with a
  // null parent and index 0. If a step is not found the result is null and the two output
  // arguments are left alone.
  VectorProperty* at = &root;
  VectorProperty* parent = nullptr;
  std::size_t index = 0;
  for (const TDB_StreamID& id : path.ids) {
    if (id.index < 0) return nullptr;
    VectorProperty* next = nullptr;
    // The index of a step counts only siblings of the same name. In a group holding stroke, fill,
    // stroke, the step with name stroke and index 1 finds entry 2. The counter moves on a name
    // match alone, because the name is tested first.
    int32_t seen = 0;
    for (std::size_t i = 0; i < at->entries.size(); ++i)
      if (at->entries[i].name == id.name && seen++ == id.index) {
        next = &at->entries[i];
        index = i;
        break;
      }
    if (!next) return nullptr;
    // The parent and the index are kept together so that a caller can erase or insert at that
    // place in the parent's entries.
    parent = at;
    at = next;
  }
  if (parentP) *parentP = parent;
  if (indexP) *indexP = index;
  return at;
}

bool operator==(const Footage& a, const Footage& b) {
  // The plain records are compared byte by byte, which includes reserved fields and whatever
  // follows the end of a name. NormalizeRecords brings those bytes to a fixed form. The serial is
  // left out of the comparison altogether.
  auto bytes = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
  return a.kind == b.kind && a.signature == b.signature && a.path == b.path && a.platform == b.platform &&
         a.fileType == b.fileType && a.placeholderName == b.placeholderName && a.width == b.width &&
         a.height == b.height && SameTime(a.duration, b.duration) && a.hasVideo == b.hasVideo &&
         a.hasAudio == b.hasAudio && a.still == b.still && bytes(a.sound, b.sound) && bytes(a.interp, b.interp) &&
         bytes(a.layerKey, b.layerKey) && bytes(a.sequenceOptions, b.sequenceOptions) && bytes(a.color, b.color);
}

// ---------------------------------------------------------------- catalogue

const std::deque<InstalledEffect>& InstalledEffects() { return Catalogue(); }

const InstalledEffect* FindInstalledEffectByKey(int32_t key) {
  auto& c = Catalogue();
  // Keys start at 1, so 0 and negative numbers are refused along with those past the end.
  if (key < 1 || static_cast<std::size_t>(key) > c.size()) return nullptr;
  return &c[static_cast<std::size_t>(key - 1)];
}

const InstalledEffect* FindInstalledEffectByMatchName(const std::string& matchName) {
  for (const auto& e : Catalogue())
    if (e.matchName == matchName) return &e;
  return nullptr;
}

// Adds an effect at the end and returns its key. Whatever key the caller had set is replaced,
// since the key must match the position.
int32_t AddInstalledEffect(InstalledEffect effect) {
  auto& c = Catalogue();
  effect.key = static_cast<int32_t>(c.size()) + 1;
  // The kind of a parameter stream is its index in the list. No input layer is put in front here,
  // unlike in Effect, so the list is taken just as the caller built it.
  for (std::size_t i = 0; i < effect.params.size(); ++i) effect.params[i].stream.kind = static_cast<int32_t>(i);
  c.push_back(std::move(effect));
  return c.back().key;
}

const StreamInfo* LayerStreamInfo(int32_t kind) {
  auto it = LayerInfos().find(kind);
  return it == LayerInfos().end() ? nullptr : &it->second;
}

const StreamInfo* MaskStreamInfo(int32_t kind) {
  auto it = MaskInfos().find(kind);
  return it == MaskInfos().end() ? nullptr : &it->second;
}

// A composition's own markers use the same description as the marker stream of a layer.
const StreamInfo* CompMarkerStreamInfo() { return LayerStreamInfo(KVGP_LayerStream_MARKER); }

// ---------------------------------------------------------------- project

Project::Project() {
  // NewItem does not link the root to a parent, so its parent is set by hand. The -1 is what ends
  // the climb in NextItem and MoveItem.
  Item& root = NewItem(KVGP_ItemType_FOLDER, u"Root", -1, kRootID);
  root.parent = -1;
}

Item* Project::FindItem(int32_t id) {
  // The id is the index into mItems. A slot can be null, either because its item was deleted or
  // because a higher id was asked for first, so an id in range may still give null.
  if (id < 0 || static_cast<std::size_t>(id) >= mItems.size()) return nullptr;
  return mItems[static_cast<std::size_t>(id)].get();
}

const Item* Project::FindItem(int32_t id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= mItems.size()) return nullptr;
  return mItems[static_cast<std::size_t>(id)].get();
}

// Appends the item as the last child of the parent. The parent must exist, and the item must not
// be in another folder's list at the time, because its old links are overwritten without mending
// its neighbours.
void Project::Link(Item& item, int32_t parentID) {
  Item* parent = FindItem(parentID);
  item.parent = parentID;
  item.prevSibling = parent->lastChild;
  item.nextSibling = -1;
  if (parent->lastChild >= 0)
    FindItem(parent->lastChild)->nextSibling = item.id;
  else
    parent->firstChild = item.id;
  parent->lastChild = item.id;
}

void Project::Unlink(Item& item) {
  Item* parent = FindItem(item.parent);
  // The root has no parent and is left as it is.
  if (!parent) return;
  // Each neighbour is joined to the other. Where there is none, the first or last child of the
  // folder takes over, so removing a sole child sets both of them to -1.
  if (item.prevSibling >= 0)
    FindItem(item.prevSibling)->nextSibling = item.nextSibling;
  else
    parent->firstChild = item.nextSibling;
  if (item.nextSibling >= 0)
    FindItem(item.nextSibling)->prevSibling = item.prevSibling;
  else
    parent->lastChild = item.prevSibling;
  item.parent = item.prevSibling = item.nextSibling = -1;
}

Item& Project::NewItem(KVGP_ItemType type, std::u16string name, int32_t parentID, int32_t id) {
  // A negative id, or one already in use, is replaced by the next number past the end. Callers
  // that ask for a particular id must therefore read the id of the result.
  if (id < 0 || FindItem(id)) id = static_cast<int32_t>(mItems.size());
  // Asking for id 10 when there are three slots grows the list to eleven and leaves 3 to 9 null.
  // Items are held by pointer, so references to them survive the growth.
  if (static_cast<std::size_t>(id) >= mItems.size()) mItems.resize(static_cast<std::size_t>(id) + 1);
  auto item = std::make_unique<Item>();
  item->id = id;
  item->type = type;
  item->name = std::move(name);
  Item& ref = *item;
  mItems[static_cast<std::size_t>(id)] = std::move(item);
  ++mItemCount;
  if (id != kRootID) {
    const Item* parent = FindItem(parentID);
    // A parent that is missing or is not a folder is replaced by the root, so the new item always
    // has a place in the tree.
    Link(ref, parent && parent->type == KVGP_ItemType_FOLDER ? parentID : kRootID);
  }
  return ref;
}

bool Project::MoveItem(int32_t id, int32_t folderID) {
  Item* item = FindItem(id);
  Item* folder = FindItem(folderID);
  if (!item || !folder || id == kRootID || folder->type != KVGP_ItemType_FOLDER) return false;
  // Climbs from the target folder to the root. Meeting the item on the way means the target is the
  // item itself or lies inside it, and the move would cut that branch off into a loop of its own.
  for (int32_t at = folderID; at >= 0; at = FindItem(at)->parent)
    if (at == id) return false;
  // Unlinking has to come first, because Link overwrites the sibling fields that Unlink needs.
  // Moving an item to the folder it is already in puts it last there.
  Unlink(*item);
  Link(*item, folderID);
  return true;
}

// Gives the item after this one in a depth-first walk, parents before children. For a root holding
// A and C, with B inside A, the order is root, A, B, C and then -1.
int32_t Project::NextItem(int32_t id) const {
  const Item* item = FindItem(id);
  if (!item) return -1;
  if (item->firstChild >= 0) return item->firstChild;
  // With no children left to visit, it climbs until some ancestor has a next sibling. Past the
  // root FindItem(-1) gives null and the walk is over.
  while (item) {
    if (item->nextSibling >= 0) return item->nextSibling;
    item = FindItem(item->parent);
  }
  return -1;
}

// Nothing is freed here. The ids are just gathered, children before their folder, and DeleteItem
// uses the list.
void Project::DeleteTree(int32_t id, std::vector<int32_t>& removed) {
  Item* item = FindItem(id);
  if (!item) return;
  for (int32_t child = item->firstChild; child >= 0;) {
    const int32_t next = FindItem(child)->nextSibling;
    DeleteTree(child, removed);
    child = next;
  }
  removed.push_back(id);
}

void Project::DeleteItem(int32_t id) {
  Item* item = FindItem(id);
  if (!item || id == kRootID) return;
  std::vector<int32_t> removed;
  DeleteTree(id, removed);
  std::set<int32_t> gone(removed.begin(), removed.end());
  // Layers go if their composition is being deleted or if they use a deleted item as their source,
  // even in compositions that stay. They are gathered first because DeleteLayer erases from
  // mLayers, which must not happen while it is being walked.
  std::vector<int32_t> layers;
  for (const auto& [lid, layer] : mLayers)
    if (gone.count(layer->compID) || gone.count(layer->sourceID)) layers.push_back(lid);
  std::sort(layers.begin(), layers.end());
  // The layers must go while the items still exist: DeleteLayer looks up the composition and the
  // source to correct the layer list and the sound counts.
  for (int32_t lid : layers) DeleteLayer(lid);
  // Just the top of the deleted tree needs unlinking. The links below it join items that all
  // disappear together.
  Unlink(*item);
  for (int32_t rid : removed) {
    Item* r = FindItem(rid);
    // mFootage holds plain pointers to footage the item owns, so these entries have to go before
    // the item is destroyed.
    if (r->main) mFootage.erase(r->main->serial);
    if (r->proxy) mFootage.erase(r->proxy->serial);
    if (activeItem == rid) activeItem = -1;
    // The slot is emptied and not erased, because erasing would shift the ids of all later items.
    mItems[static_cast<std::size_t>(rid)].reset();
    --mItemCount;
  }
}

// Makes footage that belongs to no item yet. mLooseFootage owns it, while mFootage just points to
// it so that its handle can be found.
Footage& Project::NewLooseFootage() {
  auto footage = std::make_unique<Footage>();
  footage->serial = mNextFootageSerial++;
  Footage& ref = *footage;
  mFootage[ref.serial] = &ref;
  mLooseFootage[ref.serial] = std::move(footage);
  return ref;
}

Footage* Project::FindFootage(uint64_t serial) {
  auto it = mFootage.find(serial);
  return it == mFootage.end() ? nullptr : it->second;
}

std::unique_ptr<Footage> Project::TakeLooseFootage(uint64_t serial) {
  auto it = mLooseFootage.find(serial);
  if (it == mLooseFootage.end()) return nullptr;
  // Ownership moves to the caller, and the object stays where it is in memory. Its mFootage entry
  // is kept and still points to it, so the serial goes on working.
  std::unique_ptr<Footage> f = std::move(it->second);
  mLooseFootage.erase(it);
  return f;
}

void Project::AttachFootage(Footage& footage) {
  // Footage that comes with a serial keeps it, and the counter is pushed past it so that it is not
  // given out again. With the counter at 4, attaching serial 9 moves it to 10.
  if (footage.serial == 0) footage.serial = mNextFootageSerial++;
  mNextFootageSerial = std::max(mNextFootageSerial, footage.serial + 1);
  mFootage[footage.serial] = &footage;
}

Layer* Project::FindLayer(int32_t id) {
  auto it = mLayers.find(id);
  return it == mLayers.end() ? nullptr : it->second.get();
}

const Layer* Project::FindLayer(int32_t id) const {
  auto it = mLayers.find(id);
  return it == mLayers.end() ? nullptr : it->second.get();
}

// Adds a layer on top of the composition, which must exist. As in NewItem, an id that is not
// positive or is already taken is replaced, here by the next free number.
Layer& Project::NewLayer(int32_t compID, int32_t id) {
  if (id <= 0 || mLayers.count(id)) id = mNextLayerID;
  mNextLayerID = std::max(mNextLayerID, id + 1);
  auto layer = std::make_unique<Layer>();
  layer->id = id;
  layer->compID = compID;
  Comp& comp = *FindItem(compID)->comp;
  // Layers are stored bottom first, and each one knows its own index in that list. DeleteLayer and
  // LayerIndex use the position without searching, so whatever changes the list must renumber it.
  layer->position = comp.layers.size();
  comp.layers.push_back(id);
  Layer& ref = *layer;
  mLayers[id] = std::move(layer);
  return ref;
}

// The way to change a layer's source. Writing sourceID directly would leave three counts wrong:
// the composition's layers with sounding footage, the compositions it nests, and the record in
// each nested one of who uses it.
void Project::SetLayerSource(Layer& layer, int32_t sourceID) {
  Item* compItem = FindItem(layer.compID);
  // Without a composition there is nothing to count, so just the id is stored.
  if (!compItem || !compItem->comp) {
    layer.sourceID = sourceID;
    return;
  }
  Comp& comp = *compItem->comp;
  // Whether a source gives the composition sound. An item's footage keeps
  // its sound once it is in the project, so a source counted when a layer
  // took it is counted off when the layer lets it go.
  const auto sounds = [](const Item* source) {
    return source && ((source->main && source->main->hasAudio) || (source->comp && source->comp->hasSound));
  };
  const auto add = [](std::unordered_map<int32_t, int32_t>& uses, int32_t id, int32_t by) {
    // Uses are counted because several layers can nest the same composition. The entry disappears
    // with the last of them, so a key in the map means there is at least one use.
    if ((uses[id] += by) <= 0) uses.erase(id);
  };
  Item* old = FindItem(layer.sourceID);
  // Read before any count changes, since it has to describe the state in which the old source was
  // in use.
  const bool oldSounds = sounds(old);
  if (old && old->main && old->main->hasAudio) --comp.soundLayers;
  // A nesting is taken off just when it was counted before, which keeps both maps in step with
  // each other.
  if (old && old->comp && comp.nestedUses.count(old->id)) {
    add(comp.nestedUses, old->id, -1);
    add(old->comp->nestedIn, layer.compID, -1);
  }
  Item* source = FindItem(sourceID);
  if (source && source->main && source->main->hasAudio) ++comp.soundLayers;
  if (source && source->comp) {
    add(comp.nestedUses, source->id, +1);
    add(source->comp->nestedIn, layer.compID, +1);
  }
  layer.sourceID = sourceID;
  // If the new source sounds, the composition has sound whatever the old one did. A recheck is
  // needed just when a sounding source gives way to a silent one, and it has to follow the count
  // changes because SoundWithin reads them.
  if (sounds(source))
    SoundGained(layer.compID);
  else if (oldSounds)
    SoundMayBeLost(layer.compID);
}

bool Project::CompHasSound(int32_t compID) const {
  const Item* item = FindItem(compID);
  return item && item->comp && item->comp->hasSound;
}

void Project::SoundGained(int32_t compID) {
  // The composition and every one that nests it, up to those that had sound already.
  std::vector<int32_t> pending{compID};
  while (!pending.empty()) {
    Item* item = FindItem(pending.back());
    pending.pop_back();
    // Stopping at a composition already marked relies on a rule: whatever nests a sounding
    // composition is marked too. It also ends the walk when compositions nest each other in a
    // cycle.
    if (!item || !item->comp || item->comp->hasSound) continue;
    item->comp->hasSound = true;
    for (const auto& [user, uses] : item->comp->nestedIn) pending.push_back(user);
  }
}

void Project::SoundMayBeLost(int32_t compID) {
  // The compositions that had sound through this one are looked at again, each
  // from what it holds (not from the marks, which a cycle of nesting being
  // read would keep up), so each is marked as soon as it is looked at.
  std::vector<int32_t> pending{compID}, affected;
  std::unordered_set<int32_t> seen{compID};
  while (!pending.empty()) {
    const Item* item = FindItem(pending.back());
    pending.pop_back();
    // A composition that was not marked gave no sound to those that nest it, so the search does
    // not go further up from there.
    if (!item || !item->comp || !item->comp->hasSound) continue;
    affected.push_back(item->id);
    for (const auto& [user, uses] : item->comp->nestedIn)
      if (seen.insert(user).second) pending.push_back(user);
  }
  // Say A nests B and B loses its one sounding layer. Both are looked at again, and A stays marked
  // only if it still reaches sounding footage, of its own or through another nested composition.
  for (const int32_t id : affected) FindItem(id)->comp->hasSound = SoundWithin(id);
}

bool Project::SoundWithin(int32_t compID) const {
  // A walk over the nesting with a list of its own (no recursion, so any
  // depth is fine); each composition is looked at once, so a cycle ends too.
  std::vector<int32_t> pending{compID};
  std::unordered_set<int32_t> seen{compID};
  while (!pending.empty()) {
    const Item* item = FindItem(pending.back());
    pending.pop_back();
    if (!item || !item->comp) continue;
    // soundLayers counts layers whose footage has audio. Sound from nested compositions is found
    // by following nestedUses, so the hasSound marks are not read at all.
    if (item->comp->soundLayers > 0) return true;
    for (const auto& [nestedID, uses] : item->comp->nestedUses)
      if (seen.insert(nestedID).second) pending.push_back(nestedID);
  }
  return false;
}

bool Project::AddNestedAudioStream(Layer& layer) {
  const Item* source = FindItem(layer.sourceID);
  if (!source || !source->comp) return false;
  // An existing stream is left alone, with its keyframes. The result tells whether the source is a
  // composition, and not whether a stream was added.
  if (!layer.streams.count(KVGP_LayerStream_AUDIO)) {
    Stream& s = layer.streams[KVGP_LayerStream_AUDIO];
    s.info = LayerStreamInfo(KVGP_LayerStream_AUDIO);
    s.value = s.info->defaultValue;
  }
  return true;
}

void Project::AddNestedAudioStreamIfHeard(Layer& layer) {
  const Item* source = FindItem(layer.sourceID);
  if (source && source->comp && !layer.streams.count(KVGP_LayerStream_AUDIO) && CompHasSound(source->id))
    AddNestedAudioStream(layer);
}

void Project::AddNestedAudioStreams() {
  for (auto& [id, layer] : mLayers)
    if (CompHasSound(layer->sourceID)) AddNestedAudioStream(*layer);
}

void Project::DeleteLayer(int32_t id) {
  Layer* layer = FindLayer(id);
  if (!layer) return;
  // Dropping the source first takes the layer out of the sound and nesting counts while the layer
  // and its composition can still be looked up.
  SetLayerSource(*layer, 0);
  // A negative number takes the layer's effects and masks off the running count.
  CountLayerParts(-static_cast<std::ptrdiff_t>(layer->effects.size() + layer->masks.size()));
  Item* compItem = FindItem(layer->compID);
  if (compItem && compItem->comp) {
    auto& list = compItem->comp->layers;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(layer->position));
    // Everything above the removed layer moves down by one. With layers 5, 7 and 9, removing 7
    // changes the position of 9 from 2 to 1.
    for (std::size_t i = layer->position; i < list.size(); ++i) FindLayer(list[i])->position = i;
  }
  // This destroys the layer, so it has to come after the last use of its fields.
  mLayers.erase(id);
}

int32_t Project::LayerIndex(const Layer& layer) const {
  const Item* compItem = FindItem(layer.compID);
  // Callers count from the top while the list is stored from the bottom. Of three layers, the one
  // at position 2 is index 0.
  return static_cast<int32_t>(compItem->comp->layers.size() - 1 - layer.position);
}

void Project::SetLayerOrder(int32_t compID, const std::vector<int32_t>& topFirst) {
  Comp& comp = *FindItem(compID)->comp;
  // Takes ids with the top layer first and stores them reversed: 9, 7, 5 becomes 5, 7, 9. Each id
  // must be that of an existing layer, because the renumbering below uses the lookup without a
  // check.
  comp.layers.assign(topFirst.rbegin(), topFirst.rend());
  for (std::size_t i = 0; i < comp.layers.size(); ++i) FindLayer(comp.layers[i])->position = i;
}

// Gives a layer the streams that suit its source. The source, the kind and the composition must be
// set beforehand, since the choices and the default values are read from them.
void Project::AddLayerStreams(Layer& layer) {
  const Item* compItem = FindItem(layer.compID);
  const Item* source = FindItem(layer.sourceID);
  const Footage* footage = source && source->main ? source->main.get() : nullptr;
  // A layer without footage, such as one of text or one that nests a composition, counts as having
  // video.
  const bool hasVideo = !footage || footage->hasVideo;
  const bool hasAudio = footage ? footage->hasAudio : source && source->comp && CompHasSound(source->id);
  // Time remapping needs something that runs in time: a nested composition, or footage that has
  // video and is not a still.
  const bool remappable = source && (source->comp || (footage && !footage->still && footage->hasVideo));
  auto add = [&](int32_t kind) {
    Stream& s = layer.streams[kind];
    s.info = LayerStreamInfo(kind);
    s.value = s.info->defaultValue;
    return &s;
  };
  if (hasVideo) {
    double w = 0, h = 0;
    if (source && source->comp) {
      w = source->comp->width;
      h = source->comp->height;
    } else if (footage) {
      w = footage->width;
      h = footage->height;
    }
    // The anchor point is the centre of the source and the position is the centre of the
    // composition, so the layer starts out centred. A 400 by 200 source in a 1920 by 1080
    // composition gets {200, 100} and {960, 540}. With no source the anchor point stays at the
    // origin.
    add(0)->value.v = {w / 2.0, h / 2.0, 0.0, 0.0};
    const Comp& comp = *compItem->comp;
    add(1)->value.v = {comp.width / 2.0, comp.height / 2.0, 0.0, 0.0};
    add(2);
    add(3);
    add(4);
  }
  if (hasAudio) add(5);
  // Markers do not depend on picture or sound, so every layer gets the stream.
  add(6);
  if (remappable) add(7);
  if (layer.kind == LayerKind::kText || layer.kind == LayerKind::kBoxText) add(31);
  if (layer.kind == LayerKind::kShape) MakeVectorProperty(BEE_VectorStream::StreamName_ROOT_VECTORS_GROUP, layer.vectors);
}

// ---------------------------------------------------------------- the open project

Project* Current() { return CurrentSlot().get(); }

Project& NewProject(const std::string& name) {
  // The old project goes first, then the handles that referred to it, and the generation is raised
  // before the new project can hand out any of its own. InstallProject and CloseProjects follow
  // the same order.
  CurrentSlot().reset();
  LiveHandles().Clear();
  ++gGeneration;
  CurrentSlot() = std::make_unique<Project>();
  CurrentSlot()->name = name;
  return *CurrentSlot();
}

// Like NewProject, but for a project already built. It must not be null, because the result is a
// reference to it.
Project& InstallProject(std::unique_ptr<Project> project) {
  CurrentSlot().reset();
  LiveHandles().Clear();
  ++gGeneration;
  CurrentSlot() = std::move(project);
  return *CurrentSlot();
}

// Brings the plain records to one fixed form, so that the byte comparison of Footage finds records
// equal when they mean the same.
void NormalizeRecords(Footage& f) {
  f.interp.reserved[0] = f.interp.reserved[1] = f.interp.reserved[2] = 0;
  f.interp.has_conform_rate = f.interp.has_conform_rate ? 1 : 0;
  // The terminator has to be set first: without it strlen could run past the end of an
  // unterminated name. Everything after the name is then cleared, so leftovers of a longer name do
  // not count as a difference.
  f.layerKey.name[sizeof(f.layerKey.name) - 1] = 0;
  const std::size_t n = std::strlen(f.layerKey.name);
  std::memset(f.layerKey.name + n, 0, sizeof(f.layerKey.name) - n);
  f.sequenceOptions.reserved[0] = f.sequenceOptions.reserved[1] = 0;
  f.sequenceOptions.all_in_folder = f.sequenceOptions.all_in_folder ? 1 : 0;
  f.sequenceOptions.force_alphabetical = f.sequenceOptions.force_alphabetical ? 1 : 0;
}

KVGP_ProjectH OpenProject(const std::string& name) {
  NewProject(name);
  return ProjectHandle();
}

void CloseProjects() {
  CurrentSlot().reset();
  LiveHandles().Clear();
  ++gGeneration;
}

// At most one project is open at a time, so the count is 0 or 1 and index 0 is the only valid one.
int32_t ProjectCount() { return Current() ? 1 : 0; }

KVGP_ProjectH ProjectByIndex(int32_t index) { return index == 0 ? ProjectHandle() : nullptr; }

// ---------------------------------------------------------------- handles

void Handles::Clear() {
  mStreams.clear();
  mEffects.clear();
  mMasks.clear();
  mMarkers.clear();
  mOutlines.clear();
  mTexts.clear();
  mCollections.clear();
  mNext = 1;
}

Handles& LiveHandles() {
  static Handles handles;
  return handles;
}

// The table keeps a reference made of ids and not a pointer to the stream. Resolve looks the
// stream up again on each use, so a handle whose layer or mask has since been deleted gives null.
KVGP_StreamH Handles::NewStream(const StreamRef& ref) {
  const uint64_t serial = mNext++;
  mStreams[serial] = ref;
  return MakeHandle<KVGP_StreamH>(HandleKind::kStream, serial);
}

const StreamRef* Handles::FindStream(KVGP_StreamH h) const {
  auto it = mStreams.find(HandleSerial(HandleKind::kStream, h));
  return it == mStreams.end() ? nullptr : &it->second;
}

Layer* Handles::ResolveLayerOf(KVGP_StreamH h) {
  const StreamRef* ref = FindStream(h);
  Project* p = Current();
  // A composition's marker stream belongs to no layer. Its ownerID is an item id, and using it to
  // look for a layer could find an unrelated one.
  if (!ref || !p || ref->owner == StreamRef::Owner::kCompMarkers) return nullptr;
  return p->FindLayer(ref->ownerID);
}

Stream* Handles::Resolve(KVGP_StreamH h) {
  const StreamRef* ref = FindStream(h);
  Project* p = Current();
  if (!ref || !p) return nullptr;
  if (ref->owner == StreamRef::Owner::kCompMarkers) {
    Item* item = p->FindItem(ref->ownerID);
    return item && item->comp ? &item->comp->markers : nullptr;
  }
  Layer* layer = p->FindLayer(ref->ownerID);
  if (!layer) return nullptr;
  // What kind means depends on the owner: a key into the stream map for a layer or a mask, and a
  // parameter index for an effect. subID picks the mask or the effect by its id.
  switch (ref->owner) {
    case StreamRef::Owner::kLayer: {
      auto it = layer->streams.find(ref->kind);
      return it == layer->streams.end() ? nullptr : &it->second;
    }
    case StreamRef::Owner::kMask:
      for (Mask& m : layer->masks)
        if (m.id == ref->subID) {
          auto it = m.streams.find(ref->kind);
          return it == m.streams.end() ? nullptr : &it->second;
        }
      return nullptr;
    case StreamRef::Owner::kEffect:
      for (EffectInstance& e : layer->effects)
        if (e.id == ref->subID)
          return ref->kind >= 0 && static_cast<std::size_t>(ref->kind) < e.params.size()
                     ? &e.params[static_cast<std::size_t>(ref->kind)]
                     : nullptr;
      return nullptr;
    default: return nullptr;
  }
}

KVGP_EffectH Handles::NewEffect(const EffectRef& ref) {
  const uint64_t serial = mNext++;
  mEffects[serial] = ref;
  return MakeHandle<KVGP_EffectH>(HandleKind::kEffect, serial);
}

const EffectRef* Handles::FindEffect(KVGP_EffectH h) const {
  auto it = mEffects.find(HandleSerial(HandleKind::kEffect, h));
  return it == mEffects.end() ? nullptr : &it->second;
}

EffectInstance* Handles::ResolveEffect(KVGP_EffectH h, Layer** layerP) {
  const EffectRef* ref = FindEffect(h);
  Project* p = Current();
  if (!ref || !p) return nullptr;
  Layer* layer = p->FindLayer(ref->layerID);
  if (!layer) return nullptr;
  // The layer is handed back as soon as it is found, so it can be set even when the effect turns
  // out to be missing. ResolveMask does the same.
  if (layerP) *layerP = layer;
  for (EffectInstance& e : layer->effects)
    if (e.id == ref->effectID) return &e;
  return nullptr;
}

KVGP_MaskH Handles::NewMask(const MaskRef& ref) {
  const uint64_t serial = mNext++;
  mMasks[serial] = ref;
  return MakeHandle<KVGP_MaskH>(HandleKind::kMask, serial);
}

const MaskRef* Handles::FindMask(KVGP_MaskH h) const {
  auto it = mMasks.find(HandleSerial(HandleKind::kMask, h));
  return it == mMasks.end() ? nullptr : &it->second;
}

Mask* Handles::ResolveMask(KVGP_MaskH h, Layer** layerP) {
  const MaskRef* ref = FindMask(h);
  Project* p = Current();
  if (!ref || !p) return nullptr;
  Layer* layer = p->FindLayer(ref->layerID);
  if (!layer) return nullptr;
  if (layerP) *layerP = layer;
  for (Mask& m : layer->masks)
    if (m.id == ref->maskID) return &m;
  return nullptr;
}

// The handle has its own copy of the marker. Changing it through FindMarker does not touch any
// stream; the data reaches one when the marker is imported as a value.
KVGP_MarkerH Handles::NewMarker(MarkerData data) {
  const uint64_t serial = mNext++;
  mMarkers[serial] = std::move(data);
  return MakeHandle<KVGP_MarkerH>(HandleKind::kMarker, serial);
}

MarkerData* Handles::FindMarker(KVGP_MarkerH h) {
  auto it = mMarkers.find(HandleSerial(HandleKind::kMarker, h));
  return it == mMarkers.end() ? nullptr : &it->second;
}

KVGP_MaskOutlineH Handles::NewOutline(OutlineData data) {
  const uint64_t serial = mNext++;
  mOutlines[serial] = std::move(data);
  return MakeHandle<KVGP_MaskOutlineH>(HandleKind::kMaskOutline, serial);
}

OutlineData* Handles::FindOutline(KVGP_MaskOutlineH h) {
  auto it = mOutlines.find(HandleSerial(HandleKind::kMaskOutline, h));
  return it == mOutlines.end() ? nullptr : &it->second;
}

KVGP_TextDocumentH Handles::NewTextDocument(TXT_DocData doc) {
  const uint64_t serial = mNext++;
  mTexts[serial] = std::move(doc);
  return MakeHandle<KVGP_TextDocumentH>(HandleKind::kTextDocument, serial);
}

TXT_DocData* Handles::FindTextDocument(KVGP_TextDocumentH h) {
  auto it = mTexts.find(HandleSerial(HandleKind::kTextDocument, h));
  return it == mTexts.end() ? nullptr : &it->second;
}

KVGP_CollectionH Handles::NewCollection() {
  const uint64_t serial = mNext++;
  // Indexing a map creates the entry, so this line is what makes an empty collection exist.
  mCollections[serial];
  return MakeHandle<KVGP_CollectionH>(HandleKind::kCollection, serial);
}

std::vector<KVGP_CollectionItem>* Handles::FindCollection(KVGP_CollectionH h) {
  auto it = mCollections.find(HandleSerial(HandleKind::kCollection, h));
  return it == mCollections.end() ? nullptr : &it->second;
}

KVGP_ProjectH ProjectHandle() {
  // A project handle carries the generation itself as its serial, so a new project makes the
  // previous handle unequal.
  return Current() ? MakeHandle<KVGP_ProjectH>(HandleKind::kProject, gGeneration) : nullptr;
}
KVGP_ItemH ItemHandle(int32_t id) { return MakeHandle<KVGP_ItemH>(HandleKind::kItem, ScopedSerial(id)); }
// A composition is addressed by the id of its item, but the handle has a kind of its own, so item
// and composition handles can't stand in for each other.
KVGP_CompH CompHandle(int32_t itemID) { return MakeHandle<KVGP_CompH>(HandleKind::kComp, ScopedSerial(itemID)); }
KVGP_LayerH LayerHandle(int32_t id) { return MakeHandle<KVGP_LayerH>(HandleKind::kLayer, ScopedSerial(id)); }
KVGP_FootageH FootageHandle(uint64_t serial) {
  // Footage serials go in without the plus one used for ids, since AttachFootage treats 0 as
  // having no serial.
  return MakeHandle<KVGP_FootageH>(HandleKind::kFootage, (uint64_t(gGeneration & 0xFFFF) << 32) | serial);
}

bool IsProjectHandle(KVGP_ProjectH h) {
  // HandleSerial gives 0 for a null handle, which would equal a generation of 0, so that
  // generation is ruled out separately.
  return Current() && HandleSerial(HandleKind::kProject, h) == gGeneration && gGeneration != 0;
}

Item* ItemOf(KVGP_ItemH h) {
  Project* p = Current();
  const int64_t id = ScopedID(HandleSerial(HandleKind::kItem, h));
  return p && id >= 0 ? p->FindItem(static_cast<int32_t>(id)) : nullptr;
}

Item* CompItemOf(KVGP_CompH h) {
  Project* p = Current();
  const int64_t id = ScopedID(HandleSerial(HandleKind::kComp, h));
  Item* item = p && id >= 0 ? p->FindItem(static_cast<int32_t>(id)) : nullptr;
  // The item must really hold a composition, which lets callers use its comp without a check of
  // their own.
  return item && item->comp ? item : nullptr;
}

Layer* LayerOf(KVGP_LayerH h) {
  Project* p = Current();
  const int64_t id = ScopedID(HandleSerial(HandleKind::kLayer, h));
  return p && id >= 0 ? p->FindLayer(static_cast<int32_t>(id)) : nullptr;
}

Footage* FootageOf(KVGP_FootageH h) {
  Project* p = Current();
  const uint64_t serial = HandleSerial(HandleKind::kFootage, h);
  // Makes the checks of ScopedID by hand, because a footage serial is not shifted by one.
  if (!p || serial == 0 || (serial >> 32) != (gGeneration & 0xFFFF)) return nullptr;
  return p->FindFootage(serial & 0xFFFFFFFFu);
}

// ---------------------------------------------------------------- host times

int CompareTimes(const KVGP_Time& a, const KVGP_Time& b) {
  // Cross-multiplying compares the fractions exactly, with no rounding: 1/2 against 2/4 gives 4
  // and 4, which is equal. It holds as long as neither scale is 0.
  const __int128 l = static_cast<__int128>(a.value) * b.scale;
  const __int128 r = static_cast<__int128>(b.value) * a.scale;
  return l < r ? -1 : (l > r ? 1 : 0);
}

// Turns a fraction into a time. It is reduced and returned exactly if it fits, otherwise rounded
// to preferredScale. The result is empty for a zero denominator, or when even the rounded value
// does not fit in 32 bits.
std::optional<KVGP_Time> MakeTime(__int128 num, __int128 den, uint32_t preferredScale) {
  if (den == 0) return std::nullopt;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  // Euclid's algorithm leaves the greatest common divisor in a, so 6/4 becomes 3/2. For a
  // numerator of 0 the divisor is the denominator itself, and the time becomes 0/1.
  __int128 a = num < 0 ? -num : num, b = den;
  while (b != 0) {
    const __int128 t = a % b;
    a = b;
    b = t;
  }
  if (a > 1) {
    num /= a;
    den /= a;
  }
  constexpr __int128 kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  if (num >= kMin && num <= kMax && den <= std::numeric_limits<uint32_t>::max())
    return KVGP_Time{static_cast<int32_t>(num), static_cast<uint32_t>(den)};
  if (preferredScale == 0) return std::nullopt;
  // The nearest time at the preferred scale, halves away from zero.
  const __int128 scaled = num * preferredScale;
  __int128 q = scaled / den;
  const __int128 r = scaled % den;
  // Division cuts towards zero and the remainder takes the sign of the dividend. For -5 over 2, q
  // is -2 and r is -1; twice 1 reaches 2, so q moves to -3.
  if (2 * (r < 0 ? -r : r) >= den) q += scaled < 0 ? -1 : 1;
  if (q < kMin || q > kMax) return std::nullopt;
  return KVGP_Time{static_cast<int32_t>(q), preferredScale};
}

double CompFrameRateOf(const KVGP_Time& d) {
  // The frame durations of these three rates are matched to give the customary short numbers,
  // 29.97 and not 29.97002997. The match is on the exact fields, so 2002/60000 goes through the
  // division below instead.
  if (d.value == 1001 && d.scale == 30000) return 29.97;
  if (d.value == 1001 && d.scale == 60000) return 59.94;
  if (d.value == 1001 && d.scale == 24000) return 23.976;
  return d.value > 0 ? static_cast<double>(d.scale) / static_cast<double>(d.value) : 0.0;
}

std::optional<KVGP_Time> LayerToCompTime(const Layer& layer, const KVGP_Time& t) {
  // offset + t * num / den
  const __int128 num = static_cast<__int128>(layer.offset.value) * t.scale * layer.stretch.den +
                       static_cast<__int128>(t.value) * layer.stretch.num * layer.offset.scale;
  // The common denominator of both terms. With an offset of 2 seconds and a stretch of 2/1, layer
  // time 3 gives 2 + 3 * 2 = 8 seconds in the composition.
  const __int128 den = static_cast<__int128>(layer.offset.scale) * t.scale * layer.stretch.den;
  // If the exact result does not fit, it is rounded at the finer of the two scales involved.
  return MakeTime(num, den, std::max(t.scale, layer.offset.scale));
}

std::optional<KVGP_Time> CompToLayerTime(const Layer& layer, const KVGP_Time& t) {
  // (t - offset) * den / num
  if (layer.stretch.num == 0) return std::nullopt;
  // Undoes LayerToCompTime: with an offset of 2 seconds and a stretch of 2/1, composition time 8
  // gives (8 - 2) / 2 = 3. A stretch numerator of 0 has no inverse, so it was refused above.
  const __int128 num = (static_cast<__int128>(t.value) * layer.offset.scale -
                        static_cast<__int128>(layer.offset.value) * t.scale) *
                       layer.stretch.den;
  const __int128 den = static_cast<__int128>(t.scale) * layer.offset.scale * layer.stretch.num;
  return MakeTime(num, den, std::max(t.scale, layer.offset.scale));
}

// ---------------------------------------------------------------- suite records

KVGP_Err ExportValue(const StreamInfo& info, const Value& value, KVGP_StreamVal* out) {
  // Clears the whole record first, so that the parts this type does not use hold zeros and no
  // leftovers.
  std::memset(out, 0, sizeof(*out));
  Handles& h = LiveHandles();
  switch (info.type) {
    case StreamType::kOneD: out->one_d = value.v[0]; break;
    case StreamType::kTwoD:
    case StreamType::kTwoDSpatial: out->two_d[0] = value.v[0]; out->two_d[1] = value.v[1]; break;
    case StreamType::kThreeD:
    case StreamType::kThreeDSpatial:
      for (int i = 0; i < 3; ++i) out->three_d[i] = value.v[static_cast<std::size_t>(i)];
      break;
    case StreamType::kColor: out->color = KVGP_Color{value.v[0], value.v[1], value.v[2], value.v[3]}; break;
    // Markers, outlines, text documents and arbitrary data go out as new handles to copies. They
    // stay live until they are disposed of, for which DisposeExportedValue is the counterpart.
    case StreamType::kMarker: out->marker = h.NewMarker(value.Marker()); break;
    case StreamType::kMask: out->mask = h.NewOutline(value.Outline()); break;
    case StreamType::kTextDocument: out->text_document = h.NewTextDocument(value.Doc()); break;
    case StreamType::kLayerID: out->layer_id = value.id; break;
    case StreamType::kMaskID: out->mask_id = value.id; break;
    case StreamType::kNoData: break;
    case StreamType::kArbitrary: out->arb_handle = NewDataHandle(value.Bytes()); break;
  }
  return KVGP_Err_NONE;
}

KVGP_Err ImportValue(const StreamInfo& info, const KVGP_StreamVal& in, Value* out) {
  Handles& h = LiveHandles();
  // The value is built up here and moved to out at the very end, so a refused import leaves the
  // caller's value as it was.
  Value v;
  // NaN and infinities are refused because they would spread through every later blend. The
  // minimum and maximum of the stream are not checked here.
  auto finite = [](std::initializer_list<double> xs) {
    for (double x : xs)
      if (!std::isfinite(x)) return false;
    return true;
  };
  switch (info.type) {
    case StreamType::kOneD:
      if (!finite({in.one_d})) return KVGP_Err_BAD_PARAMETER;
      v.v[0] = in.one_d;
      break;
    case StreamType::kTwoD:
    case StreamType::kTwoDSpatial:
      if (!finite({in.two_d[0], in.two_d[1]})) return KVGP_Err_BAD_PARAMETER;
      v.v = {in.two_d[0], in.two_d[1], 0.0, 0.0};
      break;
    case StreamType::kThreeD:
    case StreamType::kThreeDSpatial:
      if (!finite({in.three_d[0], in.three_d[1], in.three_d[2]})) return KVGP_Err_BAD_PARAMETER;
      v.v = {in.three_d[0], in.three_d[1], in.three_d[2], 0.0};
      break;
    case StreamType::kColor:
      if (!finite({in.color.alpha, in.color.red, in.color.green, in.color.blue})) return KVGP_Err_BAD_PARAMETER;
      v.v = {in.color.alpha, in.color.red, in.color.green, in.color.blue};
      break;
    case StreamType::kMarker: {
      const MarkerData* m = h.FindMarker(in.marker);
      if (!m) return KVGP_Err_BAD_HANDLE;
      // The data is copied out of the handle's entry, so the caller may change or dispose of the
      // handle afterwards without affecting the stored value.
      v.Ext().marker = *m;
      break;
    }
    case StreamType::kMask: {
      const OutlineData* o = h.FindOutline(in.mask);
      if (!o) return KVGP_Err_BAD_HANDLE;
      v.Ext().outline = *o;
      break;
    }
    case StreamType::kTextDocument: {
      const TXT_DocData* t = h.FindTextDocument(in.text_document);
      if (!t) return KVGP_Err_BAD_HANDLE;
      v.Ext().doc = *t;
      break;
    }
    // The id is stored as given, without looking up whether such a layer exists.
    case StreamType::kLayerID: v.id = in.layer_id; break;
    case StreamType::kMaskID: v.id = in.mask_id; break;
    case StreamType::kNoData: break;
    case StreamType::kArbitrary: {
      // The host keeps a copy; the handle stays its sender's.
      const std::vector<uint8_t>* bytes = FindDataHandle(in.arb_handle);
      if (!bytes) return KVGP_Err_BAD_HANDLE;
      v.Ext().bytes = *bytes;
      break;
    }
  }
  *out = std::move(v);
  return KVGP_Err_NONE;
}

// The description must be the one the value was exported with, since its type decides which field
// is read as a handle.
void DisposeExportedValue(const StreamInfo& info, KVGP_StreamVal* val) {
  Handles& h = LiveHandles();
  switch (info.type) {
    case StreamType::kMarker: h.DisposeMarker(val->marker); break;
    case StreamType::kMask: h.DisposeOutline(val->mask); break;
    case StreamType::kTextDocument: h.DisposeTextDocument(val->text_document); break;
    case StreamType::kArbitrary: DisposeDataHandle(val->arb_handle); break;
    default: break;
  }
  // Clearing the record leaves no stale handle behind for the caller to use by mistake.
  std::memset(val, 0, sizeof(*val));
}

// Reports an error to the host under the name of the procedure and passes the code on unchanged,
// so it can wrap a return value. Success goes through without a report.
KVGP_Err Refuse(const char* procedure, KVGP_Err err) {
  if (err != KVGP_Err_NONE)
    Host::Get().ReportHostError(std::string(procedure) + ": error " + DescribeErrorCode(err));
  return err;
}

}  // namespace kvhost::model

KVGP_Err BEE_GetProjectSoundFormat(KVGP_ProjectH project, KVGP_SoundFormat* formatP) {
  using namespace kvhost::model;
  if (!formatP) return KVGP_Err_BAD_PARAMETER;
  // A handle that passes this test also proves that a project is open, so Current() can be used
  // below without a null check.
  if (!IsProjectHandle(project)) return KVGP_Err_BAD_HANDLE;
  *formatP = Current()->soundFormat;
  return KVGP_Err_NONE;
}
