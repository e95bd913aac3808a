// The host project as JSON: a writer that keeps every value of the model and
// a reader that checks every value it takes from the outside (types, ranges,
// ids, references, nesting) before it replaces the open project.
#include "kvhost/ProjectJson.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "model/JsonWriter.h"
#include "model/MediaDefaults.h"
#include "qelcore/utility/TextConversion.h"

namespace kvhost::model {
namespace {

using qelcore::utility::UTF16ToUTF8;
using qelcore::utility::UTF8ToUTF16;

// Written as "version". ReadProject refuses a higher number and accepts a text that gives none.
constexpr int kFormatVersion = 1;
// The text's values are held as a flat list of 16 bytes a value (about twice
// the size of what the writer makes, at most eight times that of a text of
// one-digit numbers), and every layer, effect and mask a short entry makes
// expands into its streams: both are bounded so that a hostile text cannot
// take the machine's memory.
constexpr std::size_t kMaxText = kMaxProjectJsonText;
// Checked twice while reading: ReadProject adds up the listed layers before it makes any, and
// LayerState counts layers, masks and effects one by one as they are made.
constexpr std::size_t kMaxObjects = kMaxProjectObjects;  // layers, effects and masks together, as the host holds
// TapeRecorder refuses the container that would be the 65th open at once, which bounds the
// recursion of the functions that read the tape afterwards.
constexpr int kMaxDepth = 64;
constexpr int32_t kMaxItemID = 1 << 22;
// Layer, effect and mask ids leave room for the counters that number the
// ones the host makes later.
constexpr int32_t kMaxObjectID = 1 << 30;

// Names the marker texts for both directions. The writer drops a kind that has no name here.
// ReadMarker walks all codes from COMMENT to CUE_POINT_NAME and uses the result directly as a
// member name, so each code in that range needs a case.
const char* MarkerKey(int32_t kind) {
  switch (kind) {
    case KVGP_MarkerString_COMMENT: return "comment";
    case KVGP_MarkerString_CHAPTER: return "chapter";
    case KVGP_MarkerString_URL: return "url";
    case KVGP_MarkerString_FRAME_TARGET: return "frameTarget";
    case KVGP_MarkerString_CUE_POINT_NAME: return "cuePointName";
    default: return nullptr;
  }
}

// The writer leaves out an interpolation equal to this and ReadKeyframes fills it in from here. A
// change would therefore alter how texts already written are read.
int32_t DefaultInterpolation(const StreamInfo& info) {
  return (info.validInterpolations & KVGP_InterpMask_LINEAR) ? KVGP_Interp_LINEAR : KVGP_Interp_HOLD;
}

// Arbitrary data as lower-case hex digits, two per byte, and back.
std::string HexOf(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // The high half comes first, so the bytes 0F A0 become "0fa0", the order in which BytesOfHex
    // puts them together again.
    s.push_back(kDigits[b >> 4]);
    s.push_back(kDigits[b & 0xF]);
  }
  return s;
}

// An empty text gives no bytes and succeeds. On a bad digit the bytes before it are already in
// out, so a caller must not use out after a false answer.
bool BytesOfHex(const std::string& s, std::vector<uint8_t>& out) {
  if (s.size() % 2) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  out.reserve(s.size() / 2);
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const int hi = digit(s[i]), lo = digit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // Two digits make one byte: "a0" gives 10 << 4 | 0, which is 160.
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return true;
}

// The exact comparison works across a save and a load because JsonWriter prints the shortest
// digits that read back as the same double, so one third stays one third.
bool DefaultEase(const KVGP_KeyframeEase& e) { return e.speed == 0.0 && e.influence == 1.0 / 3.0; }

// The position in this table is the property's numeric name, so the order must follow those codes.
// Entry 0 is a filler: the lookups in both directions start at 1.
const char* const kVectorNames[] = {"",           "rootVectors",   "vectorGroup", "shapeGroup",
                                    "shape",      "strokeGroup",   "strokeColor", "strokeOpacity",
                                    "strokeWidth", "fillGroup",    "fillColor",   "fillOpacity"};
constexpr int32_t kVectorNameCount = static_cast<int32_t>(sizeof(kVectorNames) / sizeof(kVectorNames[0]));

const char* VectorNameOf(int32_t name) { return name > 0 && name < kVectorNameCount ? kVectorNames[name] : ""; }

// Counterpart of ReadLayerKind; a new kind needs a text in both, since any kind not listed here is
// written as "av".
const char* LayerKindName(LayerKind k) {
  switch (k) {
    case LayerKind::kText: return "text";
    case LayerKind::kBoxText: return "boxText";
    case LayerKind::kShape: return "shape";
    default: return "av";
  }
}

// ---------------------------------------------------------------- writing

// Writes the project member by member as it walks the model.
class ProjectWriter {
public:
  ProjectWriter(std::ostream& out, int indent) : w(out, indent) {}

  // Members go out in a fixed order, but the reader finds them by name and does not depend on it.
  // The result is the stream's state after the last flush, so it also covers a write that failed
  // midway.
  bool Write(const Project& project) {
    w.BeginObject();
    w.Key("format").String("kvhost project");
    w.Key("version").Number(kFormatVersion);
    w.Key("name").String(project.name);
    w.Key("path").String(UTF16ToUTF8(project.path));
    w.Key("bitDepth").Number(project.bitDepth);
    w.Key("soundFormat");
    Sound(project.soundFormat);
    w.Key("activeItem");
    // An active item that no longer exists is written as null, because ReadProject refuses an id
    // that it cannot find.
    if (project.FindItem(project.activeItem) && project.activeItem > 0)
      w.Number(project.activeItem);
    else
      w.Null();
    w.Key("items").BeginArray();
    // Starting one step after FirstItem leaves out the root folder, which the reader does not
    // expect: an item directly under the root has a null parent instead. A folder comes before
    // what it holds, as the reader requires. A negative id ends the walk.
    for (int32_t id = project.NextItem(project.FirstItem()); id >= 0; id = project.NextItem(id))
      Item(project, *project.FindItem(id));
    w.EndArray();
    w.EndObject();
    w.LineBreak();
    return w.Flush();
  }

private:
  JsonWriter w;

  void Time(const KVGP_Time& t) {
    w.BeginArray();
    w.Number(t.value);
    w.Number(t.scale);
    w.EndArray();
  }
  void Ratio(int32_t num, uint32_t den) {
    w.BeginArray();
    w.Number(num);
    w.Number(den);
    w.EndArray();
  }
  void Numbers(const double* v, std::size_t n) {
    w.BeginArray();
    for (std::size_t i = 0; i < n; ++i) w.Double(v[i]);
    w.EndArray();
  }
  // Alpha comes first; Reader::Color takes the four numbers in the same order.
  void Color(const KVGP_Color& c) {
    const double v[] = {c.alpha, c.red, c.green, c.blue};
    Numbers(v, 4);
  }
  void Text(const std::u16string& s) { w.String(UTF16ToUTF8(s)); }

  // Writes a code as four characters when all of them are printable ASCII, so 0x46696C65 becomes
  // "File". One byte outside 0x20 to 0x7E turns the whole code into a number, and Reader::FourCC
  // accepts both forms.
  void FourCC(KVGP_FourCC code) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
      const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
      if (c < 0x20 || c > 0x7E) return w.Number(code);
      s.push_back(c);
    }
    w.String(s);
  }

  void Sound(const KVGP_SoundFormat& s) {
    w.BeginObject();
    w.Key("sampleRate").Double(s.sample_rate);
    w.Key("encoding").Number(s.encoding);
    w.Key("bytesPerSample").Number(s.bytes_per_sample);
    w.Key("channels").Number(s.num_channels);
    w.Key("reserved").Number(s.reserved);
    w.EndObject();
  }

  // Only what differs from an empty marker is written, so a plain one becomes {}. ReadMarker
  // leaves members that are not given at their defaults.
  void Marker(const MarkerData& m) {
    w.BeginObject();
    for (const auto& [kind, text] : m.strings)
      if (const char* key = MarkerKey(kind)) {
        w.Key(key);
        Text(text);
      }
    if (m.duration.value != 0 || m.duration.scale != 1) {
      w.Key("duration");
      Time(m.duration);
    }
    if (!m.flags.empty()) {
      w.Key("flags").BeginArray();
      for (int32_t f : m.flags) w.Number(f);
      w.EndArray();
    }
    if (!m.cuePoints.empty()) {
      w.Key("cuePoints").BeginArray();
      // Cue points are pairs in an array rather than members of an object, which keeps their order
      // and lets one name stand more than once.
      for (const auto& [k, v] : m.cuePoints) {
        w.BeginArray();
        Text(k);
        Text(v);
        w.EndArray();
      }
      w.EndArray();
    }
    w.EndObject();
  }

  void Outline(const OutlineData& o) {
    w.BeginObject();
    w.Key("open").Bool(o.open);
    w.Key("vertices").BeginArray();
    for (const KVGP_MaskVertex& v : o.vertices) {
      // ReadOutline takes these six numbers by position, so the order here and the order there
      // must change together.
      const double x[] = {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y};
      Numbers(x, 6);
    }
    w.EndArray();
    w.EndObject();
  }

  // The stream's type alone decides the JSON form, and nothing in the text tells which form was
  // used. ReadValue must keep a matching case for each type; a type that holds no value is written
  // as null.
  void Value(const StreamInfo& info, const model::Value& v) {
    switch (info.type) {
      case StreamType::kOneD: return w.Double(v.v[0]);
      case StreamType::kTwoD:
      case StreamType::kTwoDSpatial: return Numbers(v.v.data(), 2);
      case StreamType::kThreeD:
      case StreamType::kThreeDSpatial: return Numbers(v.v.data(), 3);
      case StreamType::kColor: return Numbers(v.v.data(), 4);
      case StreamType::kMarker: return Marker(v.Marker());
      case StreamType::kMask: return Outline(v.Outline());
      case StreamType::kTextDocument: return Document(v.Doc());
      case StreamType::kLayerID:
      case StreamType::kMaskID: return w.Number(v.id);
      case StreamType::kArbitrary: return w.String(HexOf(v.Bytes()));
      default: return w.Null();
    }
  }

  void ArgbColor(const TXT_Color& c) {
    const double x[] = {c.alpha, c.red, c.green, c.blue};
    Numbers(x, 4);
  }

  // A plain text, or the text with its orientation, justification and style runs.
  void Document(const TXT_DocData& d) {
    // The reader tells the two forms apart by the JSON type, text or object. The short form is
    // allowed only while orientation, justification and runs are all at their defaults, since it
    // has no place for them.
    if (d.orientation == 0 && d.justification == 0 && d.runs.empty()) return Text(d.text);
    w.BeginObject();
    w.Key("text");
    Text(d.text);
    w.Key("orientation").Number(d.orientation);
    w.Key("justification").Number(d.justification);
    w.Key("runs").BeginArray();
    for (const TXT_StyleRun& r : d.runs) {
      const TXT_StyleSheet& st = r.style;
      // Every style member is written, default or not, because ReadDocument asks for each of them
      // and refuses a run that lacks one.
      w.BeginObject();
      w.Key("start").Number(r.start);
      w.Key("length").Number(r.length);
      w.Key("font").String(st.font);
      w.Key("size").Double(st.size);
      w.Key("tracking").Double(st.tracking);
      w.Key("kerning").Double(st.kerning);
      w.Key("leading").Double(st.leading);
      w.Key("baselineShift").Double(st.baselineShift);
      w.Key("tsume").Double(st.tsume);
      w.Key("fillFirst").Bool(st.fillFirst);
      w.Key("fill").Bool(st.fill);
      w.Key("stroke").Bool(st.stroke);
      w.Key("fillColor");
      ArgbColor(st.fillColor);
      w.Key("strokeColor");
      ArgbColor(st.strokeColor);
      w.Key("outlineWidth").Double(st.outlineWidth);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }

  // A shape layer's vector tree: each property by name, its on switch, its
  // stream or its entries.
  void Vectors(const VectorProperty& p) {
    w.BeginObject();
    w.Key("name").String(VectorNameOf(p.name));
    // Written only when off; without the member, ReadVectors leaves the switch as it finds it.
    if (!p.on) w.Key("on").Bool(false);
    // A stream info marks a leaf with a value; a property without one is a group with entries.
    // ReadVectors makes the same distinction.
    if (p.stream.info) {
      w.Key("value");
      Value(*p.stream.info, p.stream.value);
      if (!p.stream.keyframes.empty()) {
        w.Key("keyframes");
        Keyframes(p.stream);
      }
    } else {
      w.Key("entries").BeginArray();
      for (const VectorProperty& e : p.entries) Vectors(e);
      w.EndArray();
    }
    w.EndObject();
  }

  void Eases(const std::array<KVGP_KeyframeEase, 3>& eases) {
    w.BeginArray();
    for (const KVGP_KeyframeEase& e : eases) {
      const double x[] = {e.speed, e.influence};
      Numbers(x, 2);
    }
    w.EndArray();
  }

  void Keyframe(const StreamInfo& info, const model::Keyframe& k) {
    w.BeginObject();
    w.Key("time");
    Time(k.time);
    w.Key("value");
    Value(info, k.value);
    const int32_t def = DefaultInterpolation(info);
    // Both sides are written if either differs, since the array has no form for one side alone.
    if (k.inInterpolation != def || k.outInterpolation != def) {
      w.Key("interpolation").BeginArray();
      w.Number(k.inInterpolation);
      w.Number(k.outInterpolation);
      w.EndArray();
    }
    bool eased = false;
    // One unusual ease among the six is enough to write all of them, so the reader never has to
    // work out which dimension a pair belongs to.
    for (int i = 0; i < 3; ++i) eased = eased || !DefaultEase(k.easeIn[i]) || !DefaultEase(k.easeOut[i]);
    if (eased) {
      w.Key("easeIn");
      Eases(k.easeIn);
      w.Key("easeOut");
      Eases(k.easeOut);
    }
    // Tangents are left out only when exactly zero; a tiny one is kept.
    const std::array<double, 3> zero{};
    if (k.tangentIn != zero) {
      w.Key("tangentIn");
      Numbers(k.tangentIn.data(), 3);
    }
    if (k.tangentOut != zero) {
      w.Key("tangentOut");
      Numbers(k.tangentOut.data(), 3);
    }
    if (k.flags) w.Key("flags").Number(k.flags);
    w.EndObject();
  }

  void Keyframes(const model::Stream& s) {
    w.BeginArray();
    for (const model::Keyframe& k : s.keyframes) Keyframe(*s.info, k);
    w.EndArray();
  }

  // The key is "kind" for streams of layers and masks, and "index" for an effect's parameters,
  // where it is the position in the parameter list.
  void Stream(const char* key, int32_t kind, const model::Stream& s, bool withKeyframes = true) {
    w.BeginObject();
    w.Key(key).Number(kind);
    w.Key("value");
    Value(*s.info, s.value);
    // A switched-off expression is still written if it has a text, so switching it on later does
    // not need the text typed again.
    if (s.expressionOn || !s.expression.empty()) {
      w.Key("expression").BeginObject();
      w.Key("on").Bool(s.expressionOn);
      w.Key("text").String(s.expression);
      w.EndObject();
    }
    if (withKeyframes && !s.keyframes.empty()) {
      w.Key("keyframes");
      Keyframes(s);
    }
    w.EndObject();
  }

  void Footage(const model::Footage& f) {
    static const char* kKinds[] = {"file", "placeholder", "solid"};
    const KVGP_FootageInterp& in = f.interp;
    w.BeginObject();
    // Indexed by the enumeration's number, so the table must list the kinds in the order the
    // enumeration declares them. PrintItem has a table of its own with the same demand.
    w.Key("kind").String(kKinds[static_cast<int>(f.kind)]);
    w.Key("signature");
    FourCC(f.signature);
    w.Key("path");
    Text(f.path);
    w.Key("width").Number(f.width);
    w.Key("height").Number(f.height);
    w.Key("duration");
    Time(f.duration);
    w.Key("hasVideo").Bool(f.hasVideo);
    w.Key("hasAudio").Bool(f.hasAudio);
    w.Key("still").Bool(f.still);
    if (!f.placeholderName.empty()) w.Key("placeholderName").String(f.placeholderName);
    if (f.platform) w.Key("platform").Number(f.platform);
    if (f.fileType) {
      w.Key("fileType");
      FourCC(f.fileType);
    }
    if (f.kind == FootageKind::kSolid) {
      w.Key("color");
      Color(f.color);
    }
    w.Key("sound");
    Sound(f.sound);
    w.Key("interpretation").BeginObject();
    w.Key("fieldOrder").Number(in.interlace_field_order);
    w.Key("alphaMode").Number(in.alpha_mode);
    w.Key("pixelAspectRatio");
    Ratio(in.pixel_aspect_ratio.num, in.pixel_aspect_ratio.den);
    w.Key("loops").Number(in.loops);
    w.Key("hasConformRate").Bool(in.has_conform_rate != 0);
    w.Key("nativeFps").Double(in.native_fps);
    w.Key("conformFps").Double(in.conform_fps);
    w.Key("depth").Number(in.depth);
    w.Key("motionDetect").Number(in.motion_detect);
    w.EndObject();
    w.Key("layerKey").BeginObject();
    w.Key("id").Number(f.layerKey.layer_id);
    w.Key("index").Number(f.layerKey.layer_index);
    w.Key("name").String(std::string(f.layerKey.name));
    w.Key("drawStyle").Number(f.layerKey.layer_draw_style);
    w.EndObject();
    w.Key("sequenceOptions").BeginObject();
    w.Key("allInFolder").Bool(f.sequenceOptions.all_in_folder != 0);
    w.Key("forceAlphabetical").Bool(f.sequenceOptions.force_alphabetical != 0);
    w.Key("startFrame").Number(f.sequenceOptions.start_frame);
    w.Key("endFrame").Number(f.sequenceOptions.end_frame);
    w.EndObject();
    w.EndObject();
  }

  // Real ids start at 1, so 0 or less stands for no source or parent and becomes null.
  void IdOrNull(int32_t id) {
    if (id > 0)
      w.Number(id);
    else
      w.Null();
  }

  void Layer(const model::Layer& l) {
    w.BeginObject();
    w.Key("id").Number(l.id);
    w.Key("name");
    Text(l.name);
    w.Key("kind").String(LayerKindName(l.kind));
    w.Key("source");
    IdOrNull(l.sourceID);
    // The effects switch has a key of its own, written when off, so a file
    // from before the switch existed reads with its layers' effects on.
    w.Key("flags").Number(l.flags & ~KVGP_LayerFlag_EFFECTS_ACTIVE);
    if (!(l.flags & KVGP_LayerFlag_EFFECTS_ACTIVE)) w.Key("effectsOn").Bool(false);
    w.Key("inPoint");
    Time(l.inPoint);
    w.Key("duration");
    Time(l.duration);
    w.Key("offset");
    Time(l.offset);
    w.Key("stretch");
    Ratio(l.stretch.num, l.stretch.den);
    w.Key("transferMode").BeginObject();
    w.Key("mode").Number(l.transferMode.mode);
    w.Key("flags").Number(l.transferMode.flags);
    w.Key("trackMatte").Number(l.transferMode.track_matte);
    w.EndObject();
    w.Key("parent");
    IdOrNull(l.parentID);
    if (l.selected) w.Key("selected").Bool(true);
    if (l.kind == LayerKind::kBoxText) {
      const double box[] = {l.boxWidth, l.boxHeight};
      w.Key("boxSize");
      Numbers(box, 2);
    }
    // An untouched tree, switched on and without entries, is left out. One that is empty but
    // switched off must still be written, or it would come back switched on.
    if (l.kind == LayerKind::kShape && (!l.vectors.entries.empty() || !l.vectors.on)) {
      w.Key("vectors");
      Vectors(l.vectors);
    }
    w.Key("streams").BeginArray();
    for (const auto& [kind, s] : l.streams) {
      // The marker stream's keyframes are written as the layer's markers.
      if (kind == KVGP_LayerStream_MARKER) {
        // The stream itself appears only if it carries more than keyframes: a changed value or an
        // expression. Passing false keeps the keyframes from being written here as well as under
        // "markers".
        if (s.value != s.info->defaultValue || s.expressionOn || !s.expression.empty()) Stream("kind", kind, s, false);
        continue;
      }
      Stream("kind", kind, s);
    }
    w.EndArray();
    if (!l.effects.empty()) {
      w.Key("effects").BeginArray();
      for (const EffectInstance& e : l.effects) {
        // The effect is saved by its match name, not by its key; ReadLayer looks the name up among
        // the installed effects and takes the key from there.
        const InstalledEffect* installed = FindInstalledEffectByKey(e.key);
        w.BeginObject();
        w.Key("id").Number(e.id);
        w.Key("matchName").String(installed ? installed->matchName : std::string());
        w.Key("flags").Number(e.flags);
        w.Key("params").BeginArray();
        // All parameters are written with their position, including those at their default value.
        for (std::size_t i = 0; i < e.params.size(); ++i) Stream("index", static_cast<int32_t>(i), e.params[i]);
        w.EndArray();
        if (!e.maskIDs.empty()) {
          w.Key("masks").BeginArray();
          for (int32_t id : e.maskIDs) w.Number(id);
          w.EndArray();
        }
        w.EndObject();
      }
      w.EndArray();
    }
    if (!l.masks.empty()) {
      w.Key("masks").BeginArray();
      for (const Mask& m : l.masks) {
        w.BeginObject();
        w.Key("id").Number(m.id);
        w.Key("mode").Number(m.mode);
        w.Key("inverted").Bool(m.inverted);
        w.Key("streams").BeginArray();
        for (const auto& [kind, s] : m.streams) Stream("kind", kind, s);
        w.EndArray();
        w.EndObject();
      }
      w.EndArray();
    }
    int32_t maxMask = 0;
    for (const Mask& m : l.masks) maxMask = std::max(maxMask, m.id);
    // Written only when it cannot be worked out from the masks. With masks 1 and 2 left after mask
    // 3 was deleted, the counter is 4 and not 3, and saving it keeps the id 3 from being given
    // again.
    if (l.nextMaskID != maxMask + 1) w.Key("nextMaskId").Number(l.nextMaskID);
    const auto markers = l.streams.find(KVGP_LayerStream_MARKER);
    if (markers != l.streams.end() && !markers->second.keyframes.empty()) {
      w.Key("markers");
      Keyframes(markers->second);
    }
    w.EndObject();
  }

  void Item(const Project& p, const model::Item& item) {
    const char* type = item.type == KVGP_ItemType_FOLDER ? "folder"
                       : item.type == KVGP_ItemType_COMP ? "composition"
                                                         : "footage";
    w.BeginObject();
    w.Key("id").Number(item.id);
    w.Key("type").String(type);
    w.Key("name");
    Text(item.name);
    w.Key("parent");
    // An item directly under the root gets a null parent, so the root's own id never appears in
    // the text.
    IdOrNull(item.parent > Project::kRootID ? item.parent : 0);
    if (!item.comment.empty()) w.Key("comment").String(item.comment);
    if (item.label) w.Key("label").Number(item.label);
    if (item.selected) w.Key("selected").Bool(true);
    if (item.main) {
      w.Key("footage");
      Footage(*item.main);
    }
    if (item.proxy) {
      w.Key("proxy");
      Footage(*item.proxy);
    }
    if (item.useProxy) w.Key("useProxy").Bool(true);
    if (item.comp) {
      const Comp& c = *item.comp;
      w.Key("width").Number(c.width);
      w.Key("height").Number(c.height);
      w.Key("pixelAspectRatio");
      Ratio(c.pixelAspectRatio.num, c.pixelAspectRatio.den);
      w.Key("duration");
      Time(c.duration);
      w.Key("frameRate").Double(c.frameRate);
      w.Key("frameDuration");
      Time(c.frameDuration);
      w.Key("backgroundColor");
      Color(c.background);
      w.Key("displayStartTime");
      Time(c.displayStart);
      w.Key("dropFrame").Bool(c.dropFrame);
      w.Key("workArea").BeginObject();
      w.Key("start");
      Time(c.workAreaStart);
      w.Key("duration");
      Time(c.workAreaDuration);
      w.EndObject();
      if (!c.markers.keyframes.empty()) {
        w.Key("markers");
        Keyframes(c.markers);
      }
      w.Key("layers").BeginArray();
      // The list holds the bottom layer first; the text shows the top layer first. ReadProject
      // makes the layers from the end of the array to restore the stored order.
      for (auto it = c.layers.rbegin(); it != c.layers.rend(); ++it) Layer(*p.FindLayer(*it));
      w.EndArray();
    }
    w.EndObject();
  }
};

// ---------------------------------------------------------------- reading

struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text's values as the JSON library's event parser meets them, in the
// order they stand: one flat entry each and no tree. A container records
// how many members or entries it has and where it ends, so that any value is
// passed over in one step; a member's value records its name, as a number
// given to each distinct name. Members may stand in any order and may be
// given twice (the last counts), so the reader looks up each member where it
// needs it, in the order its checks run, whatever the order of the text.
struct Entry {
  // The containers come last because Tape::Next tells them by `>= kObject`. The kind has the upper
  // four bits of kindAndSize to itself, so codes up to 15 fit.
  enum Kind : uint32_t { kNull, kBool, kInteger, kUnsigned, kFloat, kString, kObject, kArray };
  // A string's length or a container's members or entries: the text is
  // shorter than 2^28 characters.
  static constexpr int kSizeBits = 28;
  // Kind in the upper 4 bits, size in the lower 28: an array of three entries holds 7 << 28 | 3,
  // or 0x70000003. TapeRecorder counts children by adding 1 to the whole word, which is sound only
  // while the size stays below 2^28.
  uint32_t kindAndSize;
  uint32_t name;  // a member's name: 1 + its index among the names; 0 for an entry of an array
  union {
    bool b;
    int64_t i;
    uint64_t u;
    double d;
    uint64_t at;  // a string's first character; the index past a container's last entry
  };
  Kind kind() const { return static_cast<Kind>(kindAndSize >> kSizeBits); }
  uint32_t size() const { return kindAndSize & ((1u << kSizeBits) - 1); }
};
// The tape's memory is reckoned at 16 bytes a value; a wider field would break the reckoning
// behind kMaxText.
static_assert(sizeof(Entry) == 16);
static_assert(kMaxProjectJsonText <= (std::size_t(1) << Entry::kSizeBits), "sizes fit their field");

class Tape {
public:
  std::vector<Entry> entries;
  std::string chars;  // the characters of every string

  // Steps over a value with all it holds. For [1, [2, 3], 4] the entries are: 0 the outer array, 1
  // the number 1, 2 the inner array, 3 and 4 its numbers, 5 the number 4. The inner array's `at`
  // is 5, so Next(2) is 5.
  uint32_t Next(uint32_t i) const {
    const Entry& e = entries[i];
    return e.kind() >= Entry::kObject ? static_cast<uint32_t>(e.at) : i + 1;
  }
  std::string_view Chars(uint32_t i) const { return std::string_view(chars.data() + entries[i].at, entries[i].size()); }

  // The number of a member name, given when the name is first met.
  uint32_t NameOf(const std::string& name) {
    // The size is taken before the insertion, so the first name gets 1. Zero stays free for array
    // entries and for names the text does not contain.
    return mNumbers.try_emplace(name, static_cast<uint32_t>(mNumbers.size() + 1)).first->second;
  }
  // The number of a name the reader asks for, 0 if the text has none such.
  // The reader asks with the same few literal names over and over: each is
  // looked up once and kept by its address.
  uint32_t NumberOf(const char* name) const {
    // The slot comes from the address, and a hit is judged by the address too, not by the
    // characters. The argument must therefore be a literal or another text that stays unchanged in
    // its place. Two names that share a slot merely push each other out.
    const std::size_t slot = (reinterpret_cast<std::uintptr_t>(name) >> 2) % kLiterals;
    if (mLiterals[slot].first == name) return mLiterals[slot].second;
    const auto it = mNumbers.find(name);
    // A miss is remembered as 0 as well. That is right only because the tape is complete before
    // the first lookup; a name added later could stay unseen.
    const uint32_t number = it == mNumbers.end() ? 0 : it->second;
    mLiterals[slot] = {name, number};
    return number;
  }

private:
  static constexpr std::size_t kLiterals = 512;
  std::unordered_map<std::string, uint32_t> mNumbers;
  mutable std::array<std::pair<const char*, uint32_t>, kLiterals> mLiterals{};
};

// Records the events of a parse on a tape, and stops a text that nests
// deeper than the reader goes.
class TapeRecorder {
public:
  TapeRecorder(Tape& tape, std::size_t textSize) : mTape(tape) {
    // About eight characters of text make an entry; reserving takes no
    // memory until it is used.
    mTape.entries.reserve(textSize / 8 + 1);
    mTape.chars.reserve(textSize / 8 + 1);
  }

  // The parser stops when a handler answers false, so each of these stores its value and then
  // answers true through the comma operator.
  bool null() { return Value(Entry::kNull), true; }
  bool boolean(bool v) { return (Value(Entry::kBool).b = v), true; }
  bool number_integer(int64_t v) { return (Value(Entry::kInteger).i = v), true; }
  bool number_unsigned(uint64_t v) { return (Value(Entry::kUnsigned).u = v), true; }
  bool number_float(double v, const std::string&) { return (Value(Entry::kFloat).d = v), true; }
  // The parser has already resolved the escapes, so chars holds the final characters. Each string
  // is found again by its start and length; no terminator stands between them.
  bool string(std::string& v) {
    Entry& e = Value(Entry::kString, static_cast<uint32_t>(v.size()));
    e.at = mTape.chars.size();
    mTape.chars += v;
    return true;
  }
  bool binary(nlohmann::json::binary_t&) { return true; }  // JSON text holds none
  // The size the parser passes is ignored, since JSON text does not state it in advance. Value
  // counts the children as they arrive.
  bool start_object(std::size_t) { return Open(Entry::kObject); }
  bool start_array(std::size_t) { return Open(Entry::kArray); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& k) {
    // The name waits here until the next value takes it. A nested object may overwrite it freely,
    // because the entry of that object took its own name when it was opened.
    mName = mTape.NameOf(k);
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    // Thrown on as the library's own exception, so that LoadText can tell malformed JSON from a
    // project that breaks a rule.
    throw e;
  }

private:
  Tape& mTape;
  std::vector<uint32_t> mOpen;  // the containers open, outermost first
  uint32_t mName = 0;           // the name of the member whose value comes next

  // A value: a member of the open object, or an entry of the open array.
  Entry& Value(Entry::Kind kind, uint32_t size = 0) {
    uint32_t name = 0;
    if (!mOpen.empty()) {
      // The parent is updated before the new entry is appended: growing the vector may move the
      // entries, after which this reference would point nowhere.
      Entry& open = mTape.entries[mOpen.back()];
      ++open.kindAndSize;
      if (open.kind() == Entry::kObject) name = mName;
    }
    Entry& e = mTape.entries.emplace_back();
    e.kindAndSize = static_cast<uint32_t>(kind) << Entry::kSizeBits | size;
    e.name = name;
    e.u = 0;
    return e;
  }
  bool Open(Entry::Kind kind) {
    // The reader walks what it reads with the machine's stack, as deep as the text nests.
    if (mOpen.size() >= static_cast<std::size_t>(kMaxDepth)) throw Bad("the text nests deeper than " + std::to_string(kMaxDepth));
    Value(kind);
    // An index and not a pointer, because entries move when the vector grows.
    mOpen.push_back(static_cast<uint32_t>(mTape.entries.size() - 1));
    return true;
  }
  bool Close() {
    // Everything appended since the container was opened belongs to it, so the present size is the
    // index just past its last descendant.
    mTape.entries[mOpen.back()].at = mTape.entries.size();
    mOpen.pop_back();
    return true;
  }
};

// A value on the tape, or no value (a member not given).
class Node {
public:
  // A default node means "not given". It must be tested with operator bool first, since the other
  // methods follow mTape without a check.
  Node() = default;
  Node(const Tape& tape, uint32_t index) : mTape(&tape), mIndex(index) {}
  explicit operator bool() const { return mTape != nullptr; }

  bool IsNull() const { return Kind() == Entry::kNull; }
  bool IsBoolean() const { return Kind() == Entry::kBool; }
  bool IsNumber() const { return Kind() == Entry::kInteger || Kind() == Entry::kUnsigned || Kind() == Entry::kFloat; }
  // The library reports whole numbers from 0 up as unsigned and negative ones as signed, so an
  // integer may arrive as either kind.
  bool IsInteger() const { return Kind() == Entry::kInteger || Kind() == Entry::kUnsigned; }
  bool IsUnsigned() const { return Kind() == Entry::kUnsigned; }
  bool IsString() const { return Kind() == Entry::kString; }
  bool IsObject() const { return Kind() == Entry::kObject; }
  bool IsArray() const { return Kind() == Entry::kArray; }

  bool Boolean() const { return E().b; }
  int64_t Integer() const { return E().i; }
  uint64_t Unsigned() const { return E().u; }
  double Number() const {
    return Kind() == Entry::kFloat ? E().d : Kind() == Entry::kUnsigned ? static_cast<double>(E().u) : static_cast<double>(E().i);
  }
  std::string_view Chars() const { return mTape->Chars(mIndex); }

  // A container's number of members or entries.
  std::size_t size() const { return E().size(); }
  bool empty() const { return size() == 0; }

  // An array's entry. The node keeps the last entry it reached, so that a
  // walk over the indices in order takes one step each.
  Node operator[](std::size_t i) const {
    // Zero in mReachedAt means that no walk has begun. Asking for an earlier index starts over at
    // the first entry, so walking backwards costs a full pass for each step. The index is not
    // checked; callers check the size first.
    if (mReachedAt == 0 || i < mReached) {  // the root is no array's entry
      mReached = 0;
      mReachedAt = mIndex + 1;
    }
    for (; mReached < i; ++mReached) mReachedAt = mTape->Next(mReachedAt);
    return Node(*mTape, mReachedAt);
  }

  // An object's member of that name (a literal): the last one given, or none.
  Node Find(const char* key) const {
    Node found;
    const uint32_t name = mTape->NumberOf(key);
    // Returning early matters: entries of arrays carry the name 0 and would match a search for an
    // unknown name.
    if (!name) return found;
    const uint32_t end = mTape->Next(mIndex);
    // The walk goes through to the end even after a match, so a member given twice yields its last
    // value. Next passes over nested containers, so members of inner objects are not met.
    for (uint32_t at = mIndex + 1; at < end; at = mTape->Next(at))
      if (mTape->entries[at].name == name) found = Node(*mTape, at);
    return found;
  }

private:
  const Tape* mTape = nullptr;
  uint32_t mIndex = 0;
  mutable std::size_t mReached = 0;  // the index of the entry operator[] reached last, at mReachedAt
  mutable uint32_t mReachedAt = 0;

  const Entry& E() const { return mTape->entries[mIndex]; }
  Entry::Kind Kind() const { return E().kind(); }
};

// Reads values at one place of the text. The place is a link to the reader
// of the enclosing value plus a member name or an index, and is spelled out
// only for a message: a reader lives no longer than the one it came from
// (Detached makes one that stands alone).
class Reader {
public:
  explicit Reader(std::string path) : mPath(std::make_shared<const std::string>(std::move(path))) {}
  // Throws Bad with the place in front, for example "project.items[3].width: missing".
  [[noreturn]] void Fail(const std::string& what) const { throw Bad(Path() + ": " + what); }
  // Keeps the pointer to the key and a link to this reader, copying neither. Both must outlive the
  // new reader, which holds for literals and for readers in enclosing scopes.
  Reader At(const char* key) const { return Reader(this, key, 0); }
  template <class Index, std::enable_if_t<std::is_integral_v<Index>, int> = 0>
  Reader At(Index i) const {
    return Reader(this, nullptr, static_cast<std::size_t>(i));
  }
  Reader Detached() const { return Reader(Path()); }
  std::string Path() const {
    if (mPath) return *mPath;
    // The path is put together from the outermost reader inwards, and only once a message needs
    // it, so reading a correct text builds no path strings for its members.
    const std::string parent = mParent->Path();
    return mKey ? parent + "." + mKey : parent + "[" + std::to_string(mIndex) + "]";
  }

  Node Member(const Node& obj, const char* key) const {
    const Node m = Optional(obj, key);
    // The message names the missing member itself and not the object around it. A member given as
    // null counts as present, and the caller has to deal with it.
    if (!m) At(key).Fail("missing");
    return m;
  }
  Node Optional(const Node& obj, const char* key) const {
    // Checked here because Find treats the entry as a container, which is wrong for a number or a
    // text.
    if (!obj.IsObject()) Fail("expected an object");
    return obj.Find(key);
  }
  // Accepts whole numbers within lo and hi, both included. A number written with a fraction or an
  // exponent, such as 1.0, is refused because the parser reports it as a float.
  int64_t Int(const Node& j, int64_t lo, int64_t hi) const {
    if (!j.IsInteger()) Fail("expected an integer");
    int64_t v;
    if (j.IsUnsigned()) {
      const uint64_t u = j.Unsigned();
      // Tested before the cast, since a value above the signed maximum would otherwise turn
      // negative and might slip into the range.
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Fail("integer out of range");
      v = static_cast<int64_t>(u);
    } else {
      v = j.Integer();
    }
    if (v < lo || v > hi) Fail("integer out of range");
    return v;
  }
  int32_t I32(const Node& j) const {
    return static_cast<int32_t>(Int(j, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  }
  double Number(const Node& j) const {
    if (!j.IsNumber()) Fail("expected a number");
    const double d = j.Number();
    if (!std::isfinite(d)) Fail("expected a finite number");
    return d;
  }
  bool Bool(const Node& j) const {
    if (!j.IsBoolean()) Fail("expected true or false");
    return j.Boolean();
  }
  std::string String(const Node& j) const {
    if (!j.IsString()) Fail("expected a text");
    return std::string(j.Chars());
  }
  std::u16string Text16(const Node& j) const { return UTF8ToUTF16(String(j)); }
  // Checks type and size and hands the node back, so that a call can be chained. Callers that bind
  // the result to a const reference keep the returned copy alive through that reference.
  Node Array(const Node& j, std::size_t minSize = 0, std::size_t maxSize = SIZE_MAX) const {
    if (!j.IsArray()) Fail("expected an array");
    if (j.size() < minSize || j.size() > maxSize) Fail("wrong number of entries");
    return j;
  }
  KVGP_Time Time(const Node& j) const {
    Array(j, 2, 2);
    const int32_t v = At(0).I32(j[0]);
    // A scale starts at 1, so code that divides by it never meets zero in a time that was read.
    // The value itself may be negative; callers that need a duration check that themselves.
    const int64_t s = At(1).Int(j[1], 1, std::numeric_limits<uint32_t>::max());
    return KVGP_Time{v, static_cast<uint32_t>(s)};
  }
  KVGP_Color Color(const Node& j) const {
    Array(j, 4, 4);
    return KVGP_Color{At(0).Number(j[0]), At(1).Number(j[1]), At(2).Number(j[2]), At(3).Number(j[3])};
  }
  KVGP_FourCC FourCC(const Node& j) const {
    if (j.IsString()) {
      const std::string_view s = j.Chars();
      if (s.size() != 4) Fail("expected four characters");
      uint32_t v = 0;
      // The first character ends up in the highest byte: "R3D " becomes 0x52334420. This mirrors
      // the writer, which takes the bytes from the top down.
      for (char c : s) v = (v << 8) | static_cast<uint8_t>(c);
      return static_cast<KVGP_FourCC>(v);
    }
    return I32(j);
  }
  // Helpers that read an optional member into out.
  template <class F>
  void If(const Node& obj, const char* key, F read) const {
    // If the member is absent, read is not called and the target keeps what it held. Defaults must
    // therefore be in place before the call.
    if (const Node m = Optional(obj, key)) read(At(key), m);
  }

private:
  Reader(const Reader* parent, const char* key, std::size_t index) : mParent(parent), mKey(key), mIndex(index) {}
  std::shared_ptr<const std::string> mPath;  // a reader that stands alone
  const Reader* mParent = nullptr;
  const char* mKey = nullptr;
  std::size_t mIndex = 0;
};

void ReadMarker(const Reader& r, const Node& j, MarkerData& m) {
  if (!j.IsObject()) r.Fail("expected a marker object");
  // Walks the codes as consecutive numbers and looks each one up by its name, so a text that is
  // not given leaves no entry in m.strings.
  for (int32_t kind = KVGP_MarkerString_COMMENT; kind <= KVGP_MarkerString_CUE_POINT_NAME; ++kind)
    r.If(j, MarkerKey(kind), [&](const Reader& at, const Node& v) { m.strings[kind] = at.Text16(v); });
  r.If(j, "duration", [&](const Reader& at, const Node& v) {
    m.duration = at.Time(v);
    if (m.duration.value < 0) at.Fail("a duration cannot be negative");
  });
  r.If(j, "flags", [&](const Reader& at, const Node& v) {
    at.Array(v);
    // Flags are collected in a set, so one given twice counts once.
    for (std::size_t i = 0; i < v.size(); ++i) m.flags.insert(static_cast<int32_t>(at.At(i).Int(v[i], 0, 31)));
  });
  r.If(j, "cuePoints", [&](const Reader& at, const Node& v) {
    at.Array(v, 0, 1 << 16);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const Reader e = at.At(i);
      e.Array(v[i], 2, 2);
      m.cuePoints.emplace_back(e.At(0).Text16(v[i][0]), e.At(1).Text16(v[i][1]));
    }
  });
}

void ReadOutline(const Reader& r, const Node& j, OutlineData& o) {
  // Both members of an outline are required. The vertices may be an empty array.
  o.open = r.At("open").Bool(r.Member(j, "open"));
  const Node& vs = r.At("vertices").Array(r.Member(j, "vertices"), 0, 1 << 20);
  const Reader at = r.At("vertices");
  for (std::size_t i = 0; i < vs.size(); ++i) {
    const Reader e = at.At(i);
    // Checked for each vertex, because the loop below reads exactly six positions.
    e.Array(vs[i], 6, 6);
    double x[6];
    for (std::size_t k = 0; k < 6; ++k) x[k] = e.At(k).Number(vs[i][k]);
    o.vertices.push_back(KVGP_MaskVertex{x[0], x[1], x[2], x[3], x[4], x[5]});
  }
}

TXT_Color ReadArgb(const Reader& r, const Node& j) {
  r.Array(j, 4, 4);
  float x[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const double d = r.At(i).Number(j[i]);
    // Text colours must lie between 0 and 1, unlike those read by Reader::Color, which takes any
    // finite number. The test comes before the value is narrowed to float.
    if (d < 0.0 || d > 1.0) r.At(i).Fail("expected a number from 0 to 1");
    x[i] = static_cast<float>(d);
  }
  return TXT_Color{x[0], x[1], x[2], x[3]};
}

// A text document: a plain text, or an object with its styles, whose runs
// must cover the text in order.
void ReadDocument(const Reader& r, const Node& j, TXT_DocData& d) {
  if (j.IsString()) {
    d.text = r.Text16(j);
    return;
  }
  d.text = r.At("text").Text16(r.Member(j, "text"));
  d.orientation = static_cast<int32_t>(r.At("orientation").Int(r.Member(j, "orientation"), 0, 2));
  d.justification = static_cast<int32_t>(r.At("justification").Int(r.Member(j, "justification"), 0, 6));
  const Reader rr = r.At("runs");
  // Each run covers at least one character, so there can be no more runs than characters. Lengths
  // count UTF-16 units, since d.text is already converted.
  const Node& runs = rr.Array(r.Member(j, "runs"), 0, d.text.size());
  int64_t next = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Reader a = rr.At(i);
    const Node& x = runs[i];
    TXT_StyleRun run;
    // Lower and upper bound are the same, so a run must start exactly where the last one ended.
    // With the text "Hello" and a first run of length 2, the second must start at 2 and may have a
    // length of 1 to 3.
    run.start = static_cast<int32_t>(a.At("start").Int(a.Member(x, "start"), next, next));
    run.length = static_cast<int32_t>(a.At("length").Int(a.Member(x, "length"), 1, int64_t(d.text.size()) - next));
    next += run.length;
    TXT_StyleSheet& st = run.style;
    st.font = a.At("font").String(a.Member(x, "font"));
    st.size = a.At("size").Number(a.Member(x, "size"));
    st.tracking = a.At("tracking").Number(a.Member(x, "tracking"));
    st.kerning = a.At("kerning").Number(a.Member(x, "kerning"));
    st.leading = a.At("leading").Number(a.Member(x, "leading"));
    st.baselineShift = a.At("baselineShift").Number(a.Member(x, "baselineShift"));
    st.tsume = a.At("tsume").Number(a.Member(x, "tsume"));
    st.fillFirst = a.At("fillFirst").Bool(a.Member(x, "fillFirst"));
    st.fill = a.At("fill").Bool(a.Member(x, "fill"));
    st.stroke = a.At("stroke").Bool(a.Member(x, "stroke"));
    st.fillColor = ReadArgb(a.At("fillColor"), a.Member(x, "fillColor"));
    st.strokeColor = ReadArgb(a.At("strokeColor"), a.Member(x, "strokeColor"));
    st.outlineWidth = a.At("outlineWidth").Number(a.Member(x, "outlineWidth"));
    d.runs.push_back(std::move(run));
  }
  // No runs at all is allowed. Once there is one, together they must reach the end of the text;
  // gaps and overlaps were already refused at each start.
  if (!runs.empty() && next != static_cast<int64_t>(d.text.size())) rr.Fail("the runs do not cover the text");
}

// Declared ahead because ReadVectors uses both, and ReadKeyframes in turn uses ReadValue.
Value ReadValue(const Reader& r, const StreamInfo& info, const Node& j);
void ReadKeyframes(const Reader& r, const Node& j, Stream& s);

// A vector tree: the property's name must be one its group may hold; a
// stream reads its value and keys, a group its entries.
void ReadVectors(const Reader& r, const Node& j, VectorProperty& p, int depth) {
  // The outermost property has depth 0, so nine levels are accepted. The limit bounds this
  // recursion more tightly than the nesting limit of the text does.
  if (depth > 8) r.Fail("vector groups nested too deep");
  const std::string name = r.At("name").String(r.Member(j, "name"));
  r.If(j, "on", [&](const Reader& a, const Node& v) { p.on = a.Bool(v); });
  // The caller has already made p for a known name, so whether it is a stream or a group is
  // settled before its members are read. The text cannot turn one into the other.
  if (p.stream.info) {
    if (name != VectorNameOf(p.name)) r.At("name").Fail("expected \"" + std::string(VectorNameOf(p.name)) + "\"");
    r.If(j, "value", [&](const Reader& a, const Node& v) { p.stream.value = ReadValue(a, *p.stream.info, v); });
    r.If(j, "keyframes", [&](const Reader& a, const Node& v) { ReadKeyframes(a, v, p.stream); });
    return;
  }
  const Reader er = r.At("entries");
  const Node& entries = er.Array(r.Member(j, "entries"), 0, 1 << 12);
  // A group holds the entries written, in their order.
  p.entries.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Reader a = er.At(i);
    const std::string entryName = a.At("name").String(a.Member(entries[i], "name"));
    // The search starts at 1, so an unknown or empty name leaves 0, and VectorGroupMayHold is
    // asked about that code like any other.
    int32_t code = 0;
    for (int32_t k = 1; k < kVectorNameCount; ++k)
      if (entryName == kVectorNames[k]) code = k;
    if (!VectorGroupMayHold(p.name, code)) a.At("name").Fail("a " + std::string(VectorNameOf(p.name)) + " cannot hold \"" + entryName + "\"");
    VectorProperty e;
    MakeVectorProperty(code, e);
    // The entry is complete, with its name and kind, before its own members are read into it.
    ReadVectors(a, entries[i], e, depth + 1);
    p.entries.push_back(std::move(e));
  }
}

Value ReadValue(const Reader& r, const StreamInfo& info, const Node& j) {
  Value v;
  // Demands exactly n numbers; the components beyond n keep what a new Value holds.
  auto numbers = [&](std::size_t n) {
    r.Array(j, n, n);
    for (std::size_t i = 0; i < n; ++i) v.v[i] = r.At(i).Number(j[i]);
  };
  switch (info.type) {
    case StreamType::kOneD: v.v[0] = r.Number(j); break;
    case StreamType::kTwoD:
    case StreamType::kTwoDSpatial: numbers(2); break;
    case StreamType::kThreeD:
    case StreamType::kThreeDSpatial: numbers(3); break;
    case StreamType::kColor: numbers(4); break;
    case StreamType::kMarker: ReadMarker(r, j, v.Ext().marker); break;
    case StreamType::kMask: ReadOutline(r, j, v.Ext().outline); break;
    case StreamType::kTextDocument: ReadDocument(r, j, v.Ext().doc); break;
    case StreamType::kLayerID:
    case StreamType::kMaskID: v.id = r.I32(j); break;
    case StreamType::kArbitrary:
      if (!BytesOfHex(r.String(j), v.Ext().bytes)) r.Fail("expected bytes as hex digits, two per byte");
      break;
    default:
      // A stream without a value accepts only null, which is what the writer puts there.
      if (!j.IsNull()) r.Fail("this stream holds no value");
      break;
  }
  return v;
}

void ReadEase(const Reader& r, const Node& j, std::array<KVGP_KeyframeEase, 3>& eases) {
  // Up to three pairs may be given; dimensions without one keep the ease a new keyframe starts
  // with.
  r.Array(j, 0, 3);
  for (std::size_t i = 0; i < j.size(); ++i) {
    const Reader e = r.At(i);
    e.Array(j[i], 2, 2);
    const double speed = e.At(0).Number(j[i][0]);
    const double influence = e.At(1).Number(j[i][1]);
    if (influence < 0.0 || influence > 1.0) e.At(1).Fail("an influence is a fraction from 0 to 1");
    eases[i] = KVGP_KeyframeEase{speed, influence};
  }
}

void ReadKeyframes(const Reader& r, const Node& j, Stream& s) {
  const StreamInfo& info = *s.info;
  r.Array(j, 0, 1 << 24);
  // An empty array is accepted even for a stream that cannot be animated.
  if (!j.empty() && !info.canVary) r.Fail("this stream takes no keyframes");
  for (std::size_t i = 0; i < j.size(); ++i) {
    const Reader at = r.At(i);
    const Node& kj = j[i];
    Keyframe k;
    k.time = at.At("time").Time(at.Member(kj, "time"));
    // Each time is compared with the last one kept, so an equal time is refused as well as an
    // earlier one. The list is built by appending and is never sorted, so this test is what
    // guarantees its order.
    if (!s.keyframes.empty() && CompareTimes(s.keyframes.back().time, k.time) >= 0)
      at.At("time").Fail("keyframes must be in increasing time order");
    k.value = ReadValue(at.At("value"), info, at.Member(kj, "value"));
    // Set before the optional member is read, so a keyframe without "interpolation" gets the value
    // the writer left out.
    k.inInterpolation = k.outInterpolation = DefaultInterpolation(info);
    at.If(kj, "interpolation", [&](const Reader& a, const Node& v) {
      a.Array(v, 2, 2);
      k.inInterpolation = static_cast<int32_t>(a.At(0).Int(v[0], KVGP_Interp_LINEAR, KVGP_Interp_HOLD));
      k.outInterpolation = static_cast<int32_t>(a.At(1).Int(v[1], KVGP_Interp_LINEAR, KVGP_Interp_HOLD));
    });
    at.If(kj, "easeIn", [&](const Reader& a, const Node& v) { ReadEase(a, v, k.easeIn); });
    at.If(kj, "easeOut", [&](const Reader& a, const Node& v) { ReadEase(a, v, k.easeOut); });
    auto tangent = [&](const Reader& a, const Node& v, std::array<double, 3>& out) {
      a.Array(v, 3, 3);
      for (std::size_t d = 0; d < 3; ++d) out[d] = a.At(d).Number(v[d]);
    };
    at.If(kj, "tangentIn", [&](const Reader& a, const Node& v) { tangent(a, v, k.tangentIn); });
    at.If(kj, "tangentOut", [&](const Reader& a, const Node& v) { tangent(a, v, k.tangentOut); });
    at.If(kj, "flags", [&](const Reader& a, const Node& v) { k.flags = static_cast<int32_t>(a.Int(v, 0, 15)); });
    s.keyframes.push_back(std::move(k));
  }
}

// Shared by layer, mask and effect streams. The caller must have set s.info and the default value:
// the info tells how to read, and members not given leave the defaults in place.
void ReadStreamBody(const Reader& r, const Node& j, Stream& s) {
  r.If(j, "value", [&](const Reader& at, const Node& v) { s.value = ReadValue(at, *s.info, v); });
  r.If(j, "expression", [&](const Reader& at, const Node& v) {
    // An expression must say whether it is on, while its text may be missing.
    s.expressionOn = at.At("on").Bool(at.Member(v, "on"));
    at.If(v, "text", [&](const Reader& t, const Node& x) { s.expression = t.String(x); });
  });
  r.If(j, "keyframes", [&](const Reader& at, const Node& v) { ReadKeyframes(at, v, s); });
}

void ReadFootage(const Reader& r, const Node& j, Footage& f) {
  // The kind comes first because the Fill functions set every default for it. The members read
  // afterwards overwrite those defaults, so the order cannot be turned round. For a file,
  // FillFileFootage also tries to read the sound from disk, and what the text gives takes
  // precedence over what was found there.
  const std::string kind = r.At("kind").String(r.Member(j, "kind"));
  if (kind == "file")
    FillFileFootage(f, r.At("path").Text16(r.Member(j, "path")));
  else if (kind == "placeholder")
    FillPlaceholderFootage(f, 1920, 1080, KVGP_Time{10, 1});
  else if (kind == "solid")
    FillSolidFootage(f, 1920, 1080, KVGP_Color{1.0, 0.0, 0.0, 0.0});
  else
    r.At("kind").Fail("unknown footage kind \"" + kind + "\"");
  r.If(j, "signature", [&](const Reader& a, const Node& v) { f.signature = a.FourCC(v); });
  r.If(j, "path", [&](const Reader& a, const Node& v) { f.path = a.Text16(v); });
  r.If(j, "placeholderName", [&](const Reader& a, const Node& v) { f.placeholderName = a.String(v); });
  r.If(j, "platform", [&](const Reader& a, const Node& v) { f.platform = a.I32(v); });
  r.If(j, "fileType", [&](const Reader& a, const Node& v) { f.fileType = a.FourCC(v); });
  r.If(j, "width", [&](const Reader& a, const Node& v) { f.width = static_cast<int32_t>(a.Int(v, 0, 30000)); });
  r.If(j, "height", [&](const Reader& a, const Node& v) { f.height = static_cast<int32_t>(a.Int(v, 0, 30000)); });
  r.If(j, "duration", [&](const Reader& a, const Node& v) {
    f.duration = a.Time(v);
    if (f.duration.value < 0) a.Fail("a duration cannot be negative");
  });
  r.If(j, "hasVideo", [&](const Reader& a, const Node& v) { f.hasVideo = a.Bool(v); });
  r.If(j, "hasAudio", [&](const Reader& a, const Node& v) { f.hasAudio = a.Bool(v); });
  r.If(j, "still", [&](const Reader& a, const Node& v) { f.still = a.Bool(v); });
  r.If(j, "color", [&](const Reader& a, const Node& v) { f.color = a.Color(v); });
  r.If(j, "sound", [&](const Reader& a, const Node& v) {
    a.If(v, "sampleRate", [&](const Reader& b, const Node& x) {
      f.sound.sample_rate = b.Number(x);
      if (f.sound.sample_rate < 0.0) b.Fail("a sample rate cannot be negative");
    });
    a.If(v, "encoding", [&](const Reader& b, const Node& x) { f.sound.encoding = b.I32(x); });
    a.If(v, "bytesPerSample", [&](const Reader& b, const Node& x) { f.sound.bytes_per_sample = b.I32(x); });
    a.If(v, "channels", [&](const Reader& b, const Node& x) { f.sound.num_channels = b.I32(x); });
    a.If(v, "reserved", [&](const Reader& b, const Node& x) { f.sound.reserved = b.I32(x); });
  });
  r.If(j, "interpretation", [&](const Reader& a, const Node& v) {
    KVGP_FootageInterp& in = f.interp;
    a.If(v, "fieldOrder", [&](const Reader& b, const Node& x) { in.interlace_field_order = b.I32(x); });
    a.If(v, "alphaMode", [&](const Reader& b, const Node& x) { in.alpha_mode = b.I32(x); });
    a.If(v, "pixelAspectRatio", [&](const Reader& b, const Node& x) {
      b.Array(x, 2, 2);
      // Both parts start at 1, so neither the ratio nor its inverse can divide by zero.
      in.pixel_aspect_ratio.num = static_cast<int32_t>(b.At(0).Int(x[0], 1, std::numeric_limits<int32_t>::max()));
      in.pixel_aspect_ratio.den = static_cast<uint32_t>(b.At(1).Int(x[1], 1, std::numeric_limits<uint32_t>::max()));
    });
    a.If(v, "loops", [&](const Reader& b, const Node& x) { in.loops = b.I32(x); });
    a.If(v, "hasConformRate", [&](const Reader& b, const Node& x) { in.has_conform_rate = b.Bool(x) ? 1 : 0; });
    auto rate = [&](const Reader& b, const Node& x, double& out) {
      out = b.Number(x);
      // Zero is allowed, since stills, solids and sound carry a rate of 0.
      if (out < 0.0 || out > 1000.0) b.Fail("a frame rate is 0 to 1000 frames per second");
    };
    a.If(v, "nativeFps", [&](const Reader& b, const Node& x) { rate(b, x, in.native_fps); });
    a.If(v, "conformFps", [&](const Reader& b, const Node& x) { rate(b, x, in.conform_fps); });
    a.If(v, "depth", [&](const Reader& b, const Node& x) { in.depth = b.I32(x); });
    a.If(v, "motionDetect", [&](const Reader& b, const Node& x) { in.motion_detect = b.I32(x); });
  });
  r.If(j, "layerKey", [&](const Reader& a, const Node& v) {
    a.If(v, "id", [&](const Reader& b, const Node& x) { f.layerKey.layer_id = b.I32(x); });
    a.If(v, "index", [&](const Reader& b, const Node& x) { f.layerKey.layer_index = b.I32(x); });
    a.If(v, "name", [&](const Reader& b, const Node& x) {
      const std::string name = b.String(x);
      // The name must be shorter than the field, which leaves a byte for the closing zero. The
      // count is in UTF-8 bytes, so a name with accents holds fewer than 255 characters.
      if (name.size() >= sizeof(f.layerKey.name)) b.Fail("a layer name has at most 255 bytes");
      std::memcpy(f.layerKey.name, name.data(), name.size());
    });
    a.If(v, "drawStyle", [&](const Reader& b, const Node& x) { f.layerKey.layer_draw_style = b.I32(x); });
  });
  r.If(j, "sequenceOptions", [&](const Reader& a, const Node& v) {
    a.If(v, "allInFolder", [&](const Reader& b, const Node& x) { f.sequenceOptions.all_in_folder = b.Bool(x) ? 1 : 0; });
    a.If(v, "forceAlphabetical",
         [&](const Reader& b, const Node& x) { f.sequenceOptions.force_alphabetical = b.Bool(x) ? 1 : 0; });
    a.If(v, "startFrame", [&](const Reader& b, const Node& x) { f.sequenceOptions.start_frame = b.I32(x); });
    a.If(v, "endFrame", [&](const Reader& b, const Node& x) { f.sequenceOptions.end_frame = b.I32(x); });
  });
  NormalizeRecords(f);
}

LayerKind ReadLayerKind(const Reader& r, const Node& j) {
  const std::string k = r.String(j);
  if (k == "av") return LayerKind::kAV;
  if (k == "text") return LayerKind::kText;
  if (k == "boxText") return LayerKind::kBoxText;
  if (k == "shape") return LayerKind::kShape;
  // Fail does not return, which is why no value follows.
  r.Fail("unknown layer kind \"" + k + "\"");
}

// A layer read, with what the check of its parent needs once every layer
// exists.
struct PendingParent {
  // Must stand alone, since the readers it was derived from are gone by the time the parents are
  // checked. ReadProject passes a Detached one.
  Reader reader;
  Node parent;
  int32_t layerID;
};

// A composition whose layers are read once every item exists.
struct PendingComp {
  std::size_t index;  // in the list of items
  int32_t compID;
  // Points into the tape of ReadProject and is good only while that tape exists.
  Node layers;
};

// What the reading of all layers shares: the effect ids taken and the count
// of layers, effects and masks made.
struct LayerState {
  std::set<int32_t> effectIDs;
  std::size_t objects = 0;
  void Count(const Reader& r) {
    // The count is raised first, so exactly kMaxObjects are accepted and the next one fails.
    if (++objects > kMaxObjects)
      r.Fail("more than " + std::to_string(kMaxObjects) + " layers, effects and masks in the project");
  }
};

// Builds one layer in an order the later steps depend on: kind and source, then the streams made
// from them, then the values for those streams, then masks, and last the effects, which may name
// masks. The order of members in the text has no influence. The parent is left to ReadProject.
int32_t ReadLayer(Project& p, const Reader& r, const Node& j, int32_t compID, LayerState& state) {
  state.Count(r);
  // Mask ids need to differ only within their layer, so this set is local. Effect ids must differ
  // across the project and are kept in LayerState.
  std::set<int32_t> maskIDs;
  const int32_t id = static_cast<int32_t>(r.At("id").Int(r.Member(j, "id"), 1, kMaxObjectID));
  if (p.FindLayer(id)) r.At("id").Fail("layer id " + std::to_string(id) + " is used twice");
  Layer& l = p.NewLayer(compID, id);
  l.kind = LayerKind::kAV;
  r.If(j, "kind", [&](const Reader& a, const Node& v) { l.kind = ReadLayerKind(a, v); });
  r.If(j, "source", [&](const Reader& a, const Node& v) {
    if (v.IsNull()) return;
    const int32_t sourceID = static_cast<int32_t>(a.Int(v, 1, kMaxItemID));
    // Every item exists by now, so a source may stand anywhere in the list of items.
    const Item* s = p.FindItem(sourceID);
    if (!s || s->type == KVGP_ItemType_FOLDER) a.Fail("the source is not a footage item or composition");
    p.SetLayerSource(l, sourceID);
  });
  r.If(j, "name", [&](const Reader& a, const Node& v) { l.name = a.Text16(v); });
  r.If(j, "flags", [&](const Reader& a, const Node& v) {
    // The effects bit in "flags" is ignored and the layer's own setting kept; only "effectsOn" can
    // clear it. That matches the writer, which masks the bit out.
    l.flags = (a.I32(v) & ~KVGP_LayerFlag_EFFECTS_ACTIVE) | (l.flags & KVGP_LayerFlag_EFFECTS_ACTIVE);
  });
  r.If(j, "effectsOn", [&](const Reader& a, const Node& v) {
    if (!a.Bool(v)) l.flags &= ~KVGP_LayerFlag_EFFECTS_ACTIVE;
  });
  r.If(j, "inPoint", [&](const Reader& a, const Node& v) { l.inPoint = a.Time(v); });
  r.If(j, "duration", [&](const Reader& a, const Node& v) {
    l.duration = a.Time(v);
    if (l.duration.value < 0) a.Fail("a duration cannot be negative");
  });
  r.If(j, "offset", [&](const Reader& a, const Node& v) { l.offset = a.Time(v); });
  r.If(j, "stretch", [&](const Reader& a, const Node& v) {
    a.Array(v, 2, 2);
    l.stretch.num = a.At(0).I32(v[0]);
    l.stretch.den = static_cast<uint32_t>(a.At(1).Int(v[1], 1, std::numeric_limits<uint32_t>::max()));
    // A negative stretch is accepted, but zero is not; the denominator is at least 1 by its range.
    if (l.stretch.num == 0) a.Fail("a stretch cannot be zero");
  });
  r.If(j, "transferMode", [&](const Reader& a, const Node& v) {
    a.If(v, "mode", [&](const Reader& b, const Node& x) { l.transferMode.mode = b.I32(x); });
    a.If(v, "flags", [&](const Reader& b, const Node& x) { l.transferMode.flags = b.I32(x); });
    a.If(v, "trackMatte", [&](const Reader& b, const Node& x) { l.transferMode.track_matte = static_cast<int32_t>(b.Int(x, 0, 4)); });
  });
  r.If(j, "selected", [&](const Reader& a, const Node& v) { l.selected = a.Bool(v); });
  r.If(j, "boxSize", [&](const Reader& a, const Node& v) {
    a.Array(v, 2, 2);
    l.boxWidth = a.At(0).Number(v[0]);
    l.boxHeight = a.At(1).Number(v[1]);
  });
  // Comes after kind and source, as in CreateLayer, and before "vectors" and "streams", which fill
  // in what it makes.
  p.AddLayerStreams(l);
  if (l.kind == LayerKind::kShape)
    r.If(j, "vectors", [&](const Reader& a, const Node& v) { ReadVectors(a, v, l.vectors, 0); });
  r.If(j, "streams", [&](const Reader& a, const Node& v) {
    a.Array(v);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const Reader s = a.At(i);
      const int32_t kind = s.At("kind").I32(s.Member(v[i], "kind"));
      auto it = l.streams.find(kind);
      // A nested composition may get its sound from layers read later.
      if (it == l.streams.end() && kind == KVGP_LayerStream_AUDIO && p.AddNestedAudioStream(l)) it = l.streams.find(kind);
      // A kind the layer does not have is an error and not skipped, so no data of the text is lost
      // unnoticed.
      if (it == l.streams.end()) s.At("kind").Fail("this layer has no stream " + std::to_string(kind));
      ReadStreamBody(s, v[i], it->second);
    }
  });
  // Read after "streams", matching the writer, which stores the marker stream's keyframes apart
  // from the stream itself.
  r.If(j, "markers", [&](const Reader& a, const Node& v) {
    auto it = l.streams.find(KVGP_LayerStream_MARKER);
    ReadKeyframes(a, v, it->second);
  });
  r.If(j, "masks", [&](const Reader& a, const Node& v) {
    a.Array(v, 0, 1 << 16);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const Reader mr = a.At(i);
      state.Count(mr);
      Mask m;
      m.id = static_cast<int32_t>(mr.At("id").Int(mr.Member(v[i], "id"), 1, kMaxObjectID));
      if (!maskIDs.insert(m.id).second) mr.At("id").Fail("mask id used twice");
      mr.If(v[i], "mode", [&](const Reader& b, const Node& x) { m.mode = static_cast<int32_t>(b.Int(x, 0, 6)); });
      mr.If(v[i], "inverted", [&](const Reader& b, const Node& x) { m.inverted = b.Bool(x); });
      // All mask streams are made with their defaults first, so the text may give some of them or
      // none. A kind outside this range is then refused below.
      for (int32_t kind = KVGP_MaskStream_OUTLINE; kind <= KVGP_MaskStream_EXPANSION; ++kind) {
        Stream& s = m.streams[kind];
        s.info = MaskStreamInfo(kind);
        s.value = s.info->defaultValue;
      }
      mr.If(v[i], "streams", [&](const Reader& b, const Node& x) {
        b.Array(x);
        for (std::size_t k = 0; k < x.size(); ++k) {
          const Reader s = b.At(k);
          const int32_t kind = s.At("kind").I32(s.Member(x[k], "kind"));
          auto it = m.streams.find(kind);
          if (it == m.streams.end()) s.At("kind").Fail("a mask has no stream " + std::to_string(kind));
          ReadStreamBody(s, x[k], it->second);
        }
      });
      // Keeps the counter above every id read: after masks 2 and 5 it is at least 6, whatever
      // their order.
      l.nextMaskID = std::max(l.nextMaskID, m.id + 1);
      l.masks.push_back(std::move(m));
      p.CountLayerParts(1);
    }
  });
  r.If(j, "nextMaskId", [&](const Reader& a, const Node& v) {
    // The upper bound is one above the highest mask id, since that is the next number after a mask
    // with the id kMaxObjectID. The saved counter can raise the value but not lower it below the
    // ids in use.
    l.nextMaskID = std::max(l.nextMaskID, static_cast<int32_t>(a.Int(v, 1, kMaxObjectID + 1)));
  });
  r.If(j, "effects", [&](const Reader& a, const Node& v) {
    a.Array(v, 0, 1 << 16);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const Reader er = a.At(i);
      state.Count(er);
      const std::string matchName = er.At("matchName").String(er.Member(v[i], "matchName"));
      // An effect that is not installed fails the whole load; it is not dropped from the layer.
      const InstalledEffect* installed = FindInstalledEffectByMatchName(matchName);
      if (!installed) er.At("matchName").Fail("no installed effect \"" + matchName + "\"");
      EffectInstance e;
      e.key = installed->key;
      // An id that is given is reported to the project, while a missing one is taken from the
      // project's own numbering. Both then pass the same test for duplicates.
      if (const Node x = er.Optional(v[i], "id")) {
        e.id = static_cast<int32_t>(er.At("id").Int(x, 1, kMaxObjectID));
        p.NoteEffectID(e.id);
      } else {
        e.id = p.NewEffectID();
        if (e.id > kMaxObjectID) er.Fail("no effect id left");
      }
      if (!state.effectIDs.insert(e.id).second) er.At("id").Fail("effect id used twice");
      er.If(v[i], "flags", [&](const Reader& b, const Node& x) { e.flags = b.I32(x); });
      // One stream is made for each parameter of the installed effect, at its default. The text
      // may therefore give just some of them, in any order, each placed by its index.
      for (const EffectParamInfo& ps : installed->params) {
        Stream s;
        s.info = &ps.stream;
        s.value = ps.stream.defaultValue;
        e.params.push_back(std::move(s));
      }
      er.If(v[i], "params", [&](const Reader& b, const Node& x) {
        b.Array(x);
        for (std::size_t k = 0; k < x.size(); ++k) {
          const Reader pr = b.At(k);
          // For an effect without parameters the upper bound is -1, so every index is refused.
          const int64_t index = pr.At("index").Int(pr.Member(x[k], "index"), 0, static_cast<int64_t>(e.params.size()) - 1);
          ReadStreamBody(pr, x[k], e.params[static_cast<std::size_t>(index)]);
        }
      });
      er.If(v[i], "masks", [&](const Reader& b, const Node& x) {
        b.Array(x, 0, 1 << 16);
        for (std::size_t k = 0; k < x.size(); ++k) {
          const int32_t maskID = b.At(k).I32(x[k]);
          // Needs the complete set of this layer's mask ids, which is why the masks are read
          // before the effects.
          if (!maskIDs.count(maskID))
            b.At(k).Fail("the layer has no mask " + std::to_string(maskID));
          e.maskIDs.push_back(maskID);
        }
      });
      l.effects.push_back(std::move(e));
      p.CountLayerParts(1);
    }
  });
  return id;
}

// Whether a composition holds itself through the compositions in it. The
// walk keeps its own stack, since a chain of nested compositions may be as
// long as the list of items.
bool HasCycle(const Project& p, int32_t compID, std::set<int32_t>& done) {
  // Each entry: a composition on the path and the index of its next layer.
  std::vector<std::pair<int32_t, std::size_t>> path{{compID, 0}};
  // Holds the compositions on the present path, whereas done holds those fully searched. Meeting
  // the first kind again is a cycle; meeting the second only means that a composition is used
  // twice.
  std::set<int32_t> onPath{compID};
  while (!path.empty()) {
    // These refer into path, so neither may be used once the emplace_back below has run, because
    // it can move the elements.
    auto& [id, next] = path.back();
    const std::vector<int32_t>& list = p.FindItem(id)->comp->layers;
    // All layers have been seen without a way back, so the composition is clean for every later
    // walk too.
    if (next == list.size()) {
      onPath.erase(id);
      done.insert(id);
      path.pop_back();
      continue;
    }
    const Layer* l = p.FindLayer(list[next++]);
    const Item* s = l->sourceID > 0 ? p.FindItem(l->sourceID) : nullptr;
    // Footage ends a branch. Skipping what is done means each composition is searched once over
    // all calls, even if many others hold it.
    if (!s || !s->comp || done.count(s->id)) continue;
    // If A holds B and B holds A, the path is A, B; B's layer then asks for A, the insertion
    // fails, and the cycle is found.
    if (!onPath.insert(s->id).second) return true;
    path.emplace_back(s->id, 0);
  }
  return false;
}

// Whether a layer is its own ancestor: each chain of parents is walked once,
// up to a layer already known to be free of cycles.
const Layer* LayerInParentCycle(const Project& p) {
  // Layers whose chain of parents is known to end. A later chain that reaches one of them can stop
  // there.
  std::set<int32_t> free;
  for (const auto& [id, layer] : p.Layers()) {
    std::set<int32_t> chain;
    // With parents 1 to 2, 2 to 3 and 3 to 2, the chain gathers 1, 2, 3 and meets 2 again. The
    // answer is layer 2, which lies on the cycle, and not layer 1, which only leads to it.
    for (const Layer* at = layer.get(); at && !free.count(at->id); at = at->parentID > 0 ? p.FindLayer(at->parentID) : nullptr)
      if (!chain.insert(at->id).second) return at;
    free.insert(chain.begin(), chain.end());
  }
  return nullptr;
}

// Reads a project from the text. A reader that holds the text only to read
// it passes it as `release`, to be freed once parsed: the model is then built
// without the text beside it.
std::unique_ptr<Project> ReadProject(const std::string& text, std::string* release) {
  // Tested before parsing. It also keeps every string length and count within the 28 bits an entry
  // has for its size.
  if (text.size() > kMaxText) throw Bad("the text is too large");
  Tape tape;
  {
    TapeRecorder recorder(tape, text.size());
    nlohmann::json::sax_parse(text, &recorder);
  }
  // Swapping with an empty string gives the memory back, where clear() would keep it. `text` may
  // be the very string that is released, so it must not be read after this line; all that follows
  // uses the tape.
  if (release) std::string().swap(*release);
  // A text that parses has at least one value, and the outermost is the first recorded, so entry 0
  // exists.
  const Node root(tape, 0);
  const Reader r("project");
  if (!root.IsObject()) r.Fail("expected an object");
  r.If(root, "version", [&](const Reader& a, const Node& v) {
    if (a.Int(v, 0, 1000) > kFormatVersion) a.Fail("a newer format than this host reads");
  });
  // Everything is built in a new project that belongs to this function until it returns. Any Fail
  // on the way throws, and the half-made project is destroyed.
  auto p = std::make_unique<Project>();
  r.If(root, "name", [&](const Reader& a, const Node& v) { p->name = a.String(v); });
  r.If(root, "path", [&](const Reader& a, const Node& v) { p->path = a.Text16(v); });
  r.If(root, "bitDepth", [&](const Reader& a, const Node& v) {
    p->bitDepth = static_cast<int32_t>(a.Int(v, 8, 32));
    if (p->bitDepth != 8 && p->bitDepth != 16 && p->bitDepth != 32) a.Fail("bits per channel are 8, 16 or 32");
  });
  r.If(root, "soundFormat", [&](const Reader& a, const Node& v) {
    a.If(v, "sampleRate", [&](const Reader& b, const Node& x) {
      p->soundFormat.sample_rate = b.Number(x);
      if (p->soundFormat.sample_rate < 0.0) b.Fail("a sample rate cannot be negative");
    });
    a.If(v, "encoding", [&](const Reader& b, const Node& x) { p->soundFormat.encoding = b.I32(x); });
    a.If(v, "bytesPerSample", [&](const Reader& b, const Node& x) { p->soundFormat.bytes_per_sample = b.I32(x); });
    a.If(v, "channels", [&](const Reader& b, const Node& x) { p->soundFormat.num_channels = b.I32(x); });
    a.If(v, "reserved", [&](const Reader& b, const Node& x) { p->soundFormat.reserved = b.I32(x); });
  });
  std::vector<PendingComp> comps;
  std::size_t layerCount = 0;
  const Reader ir = r.At("items");
  const Node& items = ir.Array(r.Member(root, "items"), 0, kMaxItemID - 1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Reader at = ir.At(i);
    const Node& j = items[i];
    const int32_t id = static_cast<int32_t>(at.At("id").Int(at.Member(j, "id"), 1, kMaxItemID));
    if (p->FindItem(id)) at.At("id").Fail("item id " + std::to_string(id) + " is used twice");
    const std::string type = at.At("type").String(at.Member(j, "type"));
    int32_t parent = Project::kRootID;
    // The member must be there, but may be null for an item directly under the root.
    const Node& pj = at.Member(j, "parent");
    if (!pj.IsNull()) {
      parent = static_cast<int32_t>(at.At("parent").Int(pj, 1, kMaxItemID));
      // Looking only among the items made so far demands that a folder comes before its contents.
      // That also rules out folders that hold each other, so no separate search for folder cycles
      // is needed.
      const Item* folder = p->FindItem(parent);
      if (!folder || folder->type != KVGP_ItemType_FOLDER)
        at.At("parent").Fail("the parent must be a folder listed before the item");
    }
    const std::u16string name = at.At("name").Text16(at.Member(j, "name"));
    KVGP_ItemType t;
    if (type == "folder")
      t = KVGP_ItemType_FOLDER;
    else if (type == "composition")
      t = KVGP_ItemType_COMP;
    else if (type == "footage")
      t = KVGP_ItemType_FOOTAGE;
    else
      at.At("type").Fail("unknown item type \"" + type + "\"");
    Item& item = p->NewItem(t, name, parent, id);
    at.If(j, "comment", [&](const Reader& a, const Node& v) { item.comment = a.String(v); });
    at.If(j, "label", [&](const Reader& a, const Node& v) { item.label = static_cast<int32_t>(a.Int(v, 0, 16)); });
    at.If(j, "selected", [&](const Reader& a, const Node& v) { item.selected = a.Bool(v); });
    if (t == KVGP_ItemType_FOOTAGE) {
      item.main = std::make_unique<Footage>();
      ReadFootage(at.At("footage"), at.Member(j, "footage"), *item.main);
      p->AttachFootage(*item.main);
      at.If(j, "proxy", [&](const Reader& a, const Node& v) {
        item.proxy = std::make_unique<Footage>();
        ReadFootage(a, v, *item.proxy);
        p->AttachFootage(*item.proxy);
      });
      at.If(j, "useProxy", [&](const Reader& a, const Node& v) {
        item.useProxy = a.Bool(v);
        // Judged after "proxy" has been read, wherever the two stand in the text.
        if (item.useProxy && !item.proxy) a.Fail("no proxy to use");
      });
    }
    if (t == KVGP_ItemType_COMP) {
      item.comp = std::make_unique<Comp>();
      Comp& c = *item.comp;
      c.markers.info = CompMarkerStreamInfo();
      c.width = static_cast<int32_t>(at.At("width").Int(at.Member(j, "width"), 1, 30000));
      c.height = static_cast<int32_t>(at.At("height").Int(at.Member(j, "height"), 1, 30000));
      c.duration = at.At("duration").Time(at.Member(j, "duration"));
      if (c.duration.value < 0) at.At("duration").Fail("a duration cannot be negative");
      // The whole composition is the work area unless the text gives one.
      c.workAreaDuration = c.duration;
      at.If(j, "pixelAspectRatio", [&](const Reader& a, const Node& v) {
        a.Array(v, 2, 2);
        c.pixelAspectRatio.num = static_cast<int32_t>(a.At(0).Int(v[0], 1, std::numeric_limits<int32_t>::max()));
        c.pixelAspectRatio.den = static_cast<uint32_t>(a.At(1).Int(v[1], 1, std::numeric_limits<uint32_t>::max()));
      });
      const Node fps = at.Optional(j, "frameRate");
      const Node fd = at.Optional(j, "frameDuration");
      // Either one is enough, as each can be worked out from the other.
      if (!fps && !fd) at.Fail("a composition needs a frameRate or a frameDuration");
      if (fd) {
        c.frameDuration = at.At("frameDuration").Time(fd);
        if (c.frameDuration.value <= 0) at.At("frameDuration").Fail("a frame duration must be positive");
        c.frameRate = CompFrameRateOf(c.frameDuration);
        // The rate it gives is written, and read back with the rate's range.
        if (!fps && c.frameRate > 999.0) at.At("frameDuration").Fail("a frame lasts at least 1/999 of a second");
      }
      // With both given, each is kept as written. A duration of 1001/30000 thus stays exact beside
      // a frameRate that is only its decimal approximation.
      if (fps) {
        c.frameRate = at.At("frameRate").Number(fps);
        if (c.frameRate <= 0.0 || c.frameRate > 999.0) at.At("frameRate").Fail("a frame rate is above 0 and at most 999");
        if (!fd) {
          // Turns the rate into a fraction with six decimals kept: 25 gives 1000000/25000000 of a
          // second, which is 1/25.
          const auto d = MakeTime(1000000, static_cast<__int128>(std::llround(c.frameRate * 1000000.0)), 0);
          if (!d) at.At("frameRate").Fail("no frame duration for this rate");
          c.frameDuration = *d;
        }
      }
      at.If(j, "backgroundColor", [&](const Reader& a, const Node& v) { c.background = a.Color(v); });
      at.If(j, "displayStartTime", [&](const Reader& a, const Node& v) { c.displayStart = a.Time(v); });
      at.If(j, "dropFrame", [&](const Reader& a, const Node& v) { c.dropFrame = a.Bool(v); });
      at.If(j, "workArea", [&](const Reader& a, const Node& v) {
        c.workAreaStart = a.At("start").Time(a.Member(v, "start"));
        c.workAreaDuration = a.At("duration").Time(a.Member(v, "duration"));
      });
      at.If(j, "markers", [&](const Reader& a, const Node& v) { ReadKeyframes(a, v, c.markers); });
      at.If(j, "layers", [&](const Reader& a, const Node& v) {
        a.Array(v, 0, 1 << 20);
        // Listed top first; made bottom first so each new layer goes on top.
        if (layerCount + v.size() > kMaxObjects)
          a.Fail("more than " + std::to_string(kMaxObjects) + " layers, effects and masks in the project");
        layerCount += v.size();
        // The layers are only noted here, with the position of the composition in the list so that
        // later messages can name the right place.
        comps.push_back(PendingComp{i, id, v});
      });
    }
  }
  // Layers once every item exists, since sources may come later in the list.
  LayerState state;
  std::vector<PendingParent> parents;
  std::vector<Node> list;
  for (const PendingComp& c : comps) {
    const Reader item = ir.At(c.index);
    const Reader a = item.At("layers");
    list.clear();
    // Gathered in a forward walk, because a node starts over when asked for an earlier index.
    // Taking the entries from the end directly would make a long list take quadratic time.
    for (std::size_t k = 0; k < c.layers.size(); ++k) list.push_back(c.layers[k]);
    // Tests k before lowering it, so the unsigned counter runs from the last index down to 0 and
    // does not wrap.
    for (std::size_t k = list.size(); k-- > 0;) {
      const Reader at = a.At(k);
      const int32_t layerID = ReadLayer(*p, at, list[k], c.compID, state);
      // Only noted, since the parent may be a layer that stands higher and has not been made yet.
      const Node parent = at.Optional(list[k], "parent");
      if (parent && !parent.IsNull()) parents.push_back(PendingParent{at.Detached(), parent, layerID});
    }
  }
  // Runs when all layers are known, because whether a nested composition has sound depends on
  // layers that may have been read after the one using it.
  p->AddNestedAudioStreams();
  for (const PendingParent& pl : parents) {
    const Reader a = pl.reader.At("parent");
    const int32_t pid = static_cast<int32_t>(a.Int(pl.parent, 1, std::numeric_limits<int32_t>::max()));
    Layer* layer = p->FindLayer(pl.layerID);
    const Layer* target = p->FindLayer(pid);
    // The layer itself is refused here; longer loops are left to LayerInParentCycle.
    if (!target || target->compID != layer->compID || pid == layer->id)
      a.Fail("the parent must be another layer of the same composition");
    layer->parentID = pid;
  }
  if (const Layer* l = LayerInParentCycle(*p)) r.Fail("layer " + std::to_string(l->id) + " is its own ancestor");
  std::set<int32_t> done;
  // done carries over from one start to the next, so compositions already searched are not used as
  // starting points again.
  for (int32_t id = p->FirstItem(); id >= 0; id = p->NextItem(id)) {
    const Item* item = p->FindItem(id);
    if (item->comp && !done.count(id) && HasCycle(*p, id, done))
      r.Fail("composition " + std::to_string(id) + " holds itself");
  }
  // Read last, since the item must already exist to be accepted.
  r.If(root, "activeItem", [&](const Reader& a, const Node& v) {
    if (v.IsNull()) return;
    p->activeItem = static_cast<int32_t>(a.Int(v, 1, kMaxItemID));
    if (!p->FindItem(p->activeItem)) a.Fail("no such item");
  });
  return p;
}

// ---------------------------------------------------------------- outline

// A number with three decimals. The outline writes a few of them a layer: a
// formatted print costs a fraction of what a string stream set up for one takes.
std::string Fixed(double x) {
  // The largest double has 309 digits before the point; with a sign, the point and three decimals
  // that makes 314 characters.
  char text[400];  // the longest double written with three decimals, and more
  const int n = std::snprintf(text, sizeof text, "%.3f", x);
  return std::string(text, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1) : 0);
}

// A scale of 0 is shown as 0 seconds instead of dividing by it.
std::string Seconds(const KVGP_Time& t) { return Fixed(t.scale ? double(t.value) / double(t.scale) : 0.0) + " s"; }

// A number with at most three decimals, without trailing zeros.
std::string Short(double x) {
  std::string t = Fixed(x);
  // 2.500 becomes 2.5 and 3.000 becomes 3. Without a point, as for an infinity, nothing is cut, so
  // no digits of a whole number are lost.
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  // A small negative number such as -0.0001 is first printed as -0.000 and cut down to -0, which
  // is then shown as plain 0.
  return t == "-0" ? "0" : t;
}

std::string ShortValue(const StreamInfo& info, const model::Value& v) {
  // Colours always show four numbers; other types show as many as they have dimensions. The
  // special types return before n is used.
  const int n = info.type == StreamType::kColor ? 4 : info.ValueDimensions();
  if (info.type == StreamType::kArbitrary) return std::to_string(v.Bytes().size()) + " bytes";
  if (info.type == StreamType::kMask) {
    // A path: its vertices with the tangents of the curved ones, the first few written out.
    constexpr std::size_t kShown = 8;
    const OutlineData& o = v.Outline();
    std::string t = std::string(o.open ? "open" : "closed") + " path of " + std::to_string(o.vertices.size()) + " vertices";
    for (std::size_t i = 0; i < o.vertices.size() && i < kShown; ++i) {
      const KVGP_MaskVertex& x = o.vertices[i];
      t += (i ? " " : ": ") + ("(" + Short(x.x) + ", " + Short(x.y) + ")");
      // Tangents are shown as "in|out" after the vertex, and only if one of the four numbers is
      // not zero, so straight corners stay short.
      if (x.tan_in_x != 0 || x.tan_in_y != 0 || x.tan_out_x != 0 || x.tan_out_y != 0)
        t += "~(" + Short(x.tan_in_x) + ", " + Short(x.tan_in_y) + "|" + Short(x.tan_out_x) + ", " + Short(x.tan_out_y) +
             ")";
    }
    if (o.vertices.size() > kShown) t += " ...";
    return t;
  }
  if (info.type == StreamType::kTextDocument) return "\"" + UTF16ToUTF8(v.Text()) + "\"";
  if (n <= 1) return Short(v.v[0]);
  std::string s = "(";
  for (int i = 0; i < n; ++i) s += (i ? ", " : "") + Short(v.v[static_cast<std::size_t>(i)]);
  return s + ")";
}

const char* InterpolationName(int32_t code) {
  switch (code) {
    case KVGP_Interp_LINEAR: return "linear";
    case KVGP_Interp_BEZIER: return "bezier";
    case KVGP_Interp_HOLD: return "hold";
    default: return "?";
  }
}

// "name N keyframes: time value [interpolation], ..." with the first keyframes
// written out, so that an outline of a long animation stays short.
std::string KeyframeLine(const model::Stream& s) {
  constexpr std::size_t kShown = 8;
  std::string line = s.info->name + " " + std::to_string(s.keyframes.size()) + " keyframes: ";
  for (std::size_t i = 0; i < s.keyframes.size() && i < kShown; ++i) {
    const model::Keyframe& k = s.keyframes[i];
    if (i) line += ", ";
    line += Seconds(k.time) + " " + ShortValue(*s.info, k.value);
    // Linear on both sides goes without saying. Otherwise the incoming side is named, and the
    // outgoing one only if it differs, as in "hold/linear".
    if (k.inInterpolation != KVGP_Interp_LINEAR || k.outInterpolation != KVGP_Interp_LINEAR) {
      line += std::string(" ") + InterpolationName(k.inInterpolation);
      if (k.outInterpolation != k.inInterpolation) line += std::string("/") + InterpolationName(k.outInterpolation);
    }
  }
  if (s.keyframes.size() > kShown) line += ", ...";
  return line;
}

std::string ArgbLine(const TXT_Color& c) {
  return "(" + Short(c.alpha) + ", " + Short(c.red) + ", " + Short(c.green) + ", " + Short(c.blue) + ")";
}

// A text document: its text, layout and each style run with the characters it covers.
void DocumentLines(const TXT_DocData& d, const std::string& indent, std::vector<std::string>& lines) {
  static const char* kOrientations[] = {"horizontal", "vertical", "right to left"};
  // The orientation is used as an index, which relies on its staying within 0 to 2, the range
  // ReadDocument enforces.
  lines.push_back(indent + "text \"" + UTF16ToUTF8(d.text) + "\", " + kOrientations[d.orientation] +
                  ", justification " + std::to_string(d.justification));
  for (const TXT_StyleRun& r : d.runs) {
    const TXT_StyleSheet& st = r.style;
    std::string line = indent + "  run " + std::to_string(r.start) + "+" + std::to_string(r.length) + " \"" +
                       UTF16ToUTF8(d.text.substr(static_cast<std::size_t>(r.start), static_cast<std::size_t>(r.length))) +
                       "\": font \"" + st.font + "\" " + Short(st.size) + ", leading " + Short(st.leading);
    if (st.tracking != 0) line += ", tracking " + Short(st.tracking);
    if (st.kerning != 0) line += ", kerning " + Short(st.kerning);
    if (st.baselineShift != 0) line += ", baseline shift " + Short(st.baselineShift);
    if (st.tsume != 0) line += ", tsume " + Short(st.tsume);
    line += st.fill ? ", fill " + ArgbLine(st.fillColor) : std::string(", no fill");
    if (st.stroke) line += ", stroke " + ArgbLine(st.strokeColor) + " width " + Short(st.outlineWidth);
    if (st.stroke && !st.fillFirst) line += ", fill over stroke";
    lines.push_back(line);
  }
}

// A shape layer's vector tree, one property a line.
void VectorLines(const VectorProperty& p, const std::string& indent, std::vector<std::string>& lines) {
  std::string line = indent + VectorNameOf(p.name) + (p.on ? "" : " (off)");
  if (p.stream.info) {
    if (p.stream.keyframes.empty())
      line += " " + ShortValue(*p.stream.info, p.stream.value);
    else
      line += " " + KeyframeLine(p.stream);
  }
  lines.push_back(line);
  // The entries are listed after their group, two spaces further in.
  for (const VectorProperty& e : p.entries) VectorLines(e, indent + "  ", lines);
}

void PrintItem(const Project& p, const Item& item, std::size_t depth, std::ostream& out) {
  // Folders nested very deep are shown at the deepest indentation, so that
  // the outline grows with the number of items only.
  constexpr std::size_t kMaxIndent = 32;
  const std::string indent(std::min(depth, kMaxIndent) * 2, ' ');
  const std::string name = UTF16ToUTF8(item.name);
  if (item.type == KVGP_ItemType_FOLDER) {
    out << indent << "folder \"" << name << "\" (id " << item.id << ")\n";
  } else if (item.main) {
    const Footage& f = *item.main;
    static const char* kKinds[] = {"file", "placeholder", "solid"};
    out << indent << "footage \"" << name << "\" (id " << item.id << "): " << kKinds[static_cast<int>(f.kind)] << ", "
        << f.width << "x" << f.height << ", " << Seconds(f.duration);
    // A file the host could not read has the size and duration of its extension.
    if (f.kind == FootageKind::kFile && !f.soundRead)
      out << (f.still ? " (size assumed)" : f.hasVideo ? " (size and duration assumed)" : " (duration assumed)");
    if (!f.path.empty()) out << ", \"" << UTF16ToUTF8(f.path) << "\"";
    if (f.hasAudio) out << ", audio " << f.sound.sample_rate << " Hz";
    if (item.proxy) out << ", proxy" << (item.useProxy ? " in use" : "");
    out << "\n";
  } else if (item.comp) {
    const Comp& c = *item.comp;
    out << indent << "composition \"" << name << "\" (id " << item.id << "): " << c.width << "x" << c.height << ", "
        << c.frameRate << " fps, " << Seconds(c.duration) << ", " << c.layers.size() << " layers";
    if (!c.markers.keyframes.empty()) out << ", " << c.markers.keyframes.size() << " markers";
    out << "\n";
    int index = 1;
    // Goes from the top layer down, as the JSON does, so number 1 is the topmost.
    for (auto it = c.layers.rbegin(); it != c.layers.rend(); ++it, ++index) {
      const Layer& l = *p.FindLayer(*it);
      out << indent << "  " << index << ". \"" << UTF16ToUTF8(l.name) << "\" (layer " << l.id << ", "
          << LayerKindName(l.kind);
      if (l.sourceID > 0) out << ", source " << l.sourceID;
      out << "): in " << Seconds(l.inPoint) << ", duration " << Seconds(l.duration) << ", offset "
          << Seconds(l.offset);
      if (l.stretch.num != 1 || l.stretch.den != 1) out << ", stretch " << l.stretch.num << "/" << l.stretch.den;
      // The stream would go on printing in hexadecimal, so it is set back to decimal at once. The
      // effects bit is hidden from the number because it is spelled out after it.
      out << ", flags 0x" << std::hex << (l.flags & ~KVGP_LayerFlag_EFFECTS_ACTIVE) << std::dec
          << ((l.flags & KVGP_LayerFlag_EFFECTS_ACTIVE) ? "" : ", effects off") << "\n";
      std::vector<std::string> details;
      if (l.transferMode.mode != 2) details.push_back("blend mode " + std::to_string(l.transferMode.mode));
      if (l.kind == LayerKind::kShape)
        for (const VectorProperty& e : l.vectors.entries) VectorLines(e, "", details);
      for (const auto& [kind, s] : l.streams) {
        // A text that is not keyed is shown in full with its runs. A keyed one is left to
        // KeyframeLine, which shows only the text at each keyframe.
        if (kind == KVGP_LayerStream_SOURCE_TEXT && s.keyframes.empty()) DocumentLines(s.value.Doc(), "", details);
        if (s.keyframes.empty()) continue;
        if (kind == KVGP_LayerStream_MARKER)
          details.push_back(s.info->name + " " + std::to_string(s.keyframes.size()) + " keyframes");
        else
          details.push_back(KeyframeLine(s));
      }
      for (const EffectInstance& e : l.effects) {
        const InstalledEffect* installed = FindInstalledEffectByKey(e.key);
        details.push_back("effect \"" + (installed ? installed->matchName : std::string("?")) + "\"" +
                          ((e.flags & 1) ? "" : " (off)"));
        // Its parameters that are keyed or hold another value than the effect's default.
        for (const model::Stream& s : e.params) {
          // These parameters have no value worth printing in an outline: one type only refers to a
          // layer and the other holds nothing.
          if (!s.info || s.info->type == StreamType::kLayerID || s.info->type == StreamType::kNoData) continue;
          if (!s.keyframes.empty())
            details.push_back("  " + KeyframeLine(s));
          else if (s.value != s.info->defaultValue)
            details.push_back("  " + s.info->name + " " + ShortValue(*s.info, s.value));
        }
      }
      // Each mask with its mode, and its streams that are keyed or hold another value than the default.
      for (const Mask& m : l.masks) {
        static const char* kModes[] = {"none", "add", "subtract"};
        // Modes above 2 are shown by number. The temporary string behind c_str() lives to the end
        // of the whole expression, long enough to be copied into the line.
        details.push_back("mask " + std::to_string(m.id) + " " +
                          (m.mode >= 0 && m.mode <= 2 ? kModes[m.mode] : std::to_string(m.mode).c_str()) +
                          (m.inverted ? ", inverted" : ""));
        for (const auto& [kind, s] : m.streams) {
          if (!s.keyframes.empty())
            details.push_back("  " + KeyframeLine(s));
          else if (s.value != s.info->defaultValue)
            details.push_back("  " + s.info->name + " " + ShortValue(*s.info, s.value));
        }
      }
      // The lines were gathered without an indentation of their own, so that the one for the
      // item's depth is added in a single place.
      for (const std::string& d : details) out << indent << "     " << d << "\n";
    }
  }
}

// Reads the text into a new open project; see ReadProject for `release`.
bool LoadText(const std::string& text, std::string* error, std::string* release) {
  try {
    // The new project is installed only once ReadProject has returned, so a text that fails to
    // read leaves the open project in place.
    InstallProject(ReadProject(text, release));
    return true;
  } catch (const Bad& e) {
    if (error) *error = e.what();
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = std::string("malformed JSON: ") + e.what();
  } catch (const std::bad_alloc&) {
    if (error) *error = "out of memory";
  } catch (const std::exception& e) {
    // The general handler has to come last: the exceptions above derive from std::exception and
    // would otherwise be caught here, losing their own messages.
    if (error) *error = std::string("cannot read the project: ") + e.what();
  }
  return false;
}

}  // namespace

bool WriteProjectJson(const Project& project, std::ostream& out, int indent) {
  return ProjectWriter(out, indent).Write(project);
}

std::string SaveProjectJson(const Project& project, int indent) {
  std::ostringstream out;
  WriteProjectJson(project, out, indent);
  return std::move(out).str();
}

// Passes no string to release, since the text belongs to the caller and must stay unchanged.
bool LoadProjectJson(const std::string& text, std::string* error) { return LoadText(text, error, nullptr); }

bool SaveProjectFile(const Project& project, const std::string& path, std::string* error, int indent) {
  // Why the file was not written: what the system answered, as callers put it after the file's name.
  const auto fail = [&] {
    // errno is 0 when the system gave no reason, and the fixed text is used then.
    if (error) *error = errno != 0 ? std::strerror(errno) : "the file could not be written completely";
    return false;
  };
  // Library calls set errno but do not clear it, so an old value could otherwise be reported as
  // the reason.
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return fail();
  // The result is not needed here: a failed write leaves the stream in a failed state, which the
  // test after close() sees.
  WriteProjectJson(project, out, indent);
  errno = 0;
  // Closed explicitly because the last buffered bytes are written only now, and a full disk may
  // show itself no earlier. Leaving it to the destructor would hide that failure.
  out.close();
  if (!out) return fail();
  return true;
}

bool LoadProjectFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  // At most one byte past the largest text read, so that a huge file (or a
  // device that never ends) is refused without being read whole.
  std::string text;
  // A file that says its size is read without growing the text as it comes.
  std::error_code sizeUnknown;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeUnknown);
  // Never reserves more than one byte above the limit, however large the file says it is.
  if (!sizeUnknown) text.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kMaxText) + 1));
  char chunk[1 << 16];
  while (text.size() <= kMaxText && in.read(chunk, sizeof chunk)) text.append(chunk, sizeof chunk);
  // Tells a real read error from the normal end of the file, which also makes read() fail.
  if (in.bad()) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  // The last read() usually gets fewer than 65536 bytes and fails, but what it got stands in chunk
  // and is counted by gcount().
  text.append(chunk, static_cast<std::size_t>(in.gcount()));
  // The same string is passed as the text and as the one to release, so its memory is freed after
  // parsing and before the model is built.
  return LoadText(text, error, &text);
}

void PrintOutline(const Project& project, std::ostream& out) {
  out << "project \"" << project.name << "\"";
  if (!project.path.empty()) out << " (" << UTF16ToUTF8(project.path) << ")";
  // The root folder is part of ItemCount but is not shown, hence one less.
  out << ", " << project.ItemCount() - 1 << " items\n";
  // The walk visits a folder before what it holds, so each item's depth is
  // its parent's and one more.
  std::unordered_map<int32_t, std::size_t> depths{{Project::kRootID, 0}};
  for (int32_t id = project.NextItem(project.FirstItem()); id >= 0; id = project.NextItem(id)) {
    const Item& item = *project.FindItem(id);
    const auto parent = depths.find(item.parent);
    // An item whose parent has no recorded depth is shown as if it stood directly under the root.
    // Only folders are recorded, as only they can be parents.
    const std::size_t depth = (parent == depths.end() ? 0 : parent->second) + 1;
    if (item.type == KVGP_ItemType_FOLDER) depths[id] = depth;
    PrintItem(project, item, depth, out);
  }
}

}  // namespace kvhost::model
