// The ".tdproj" and exchange XML formats: the writer and the checked reader.
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "Model.h"
#include "qelcore/utility/TextConversion.h"

namespace BE::impl {
namespace {

// The root name tells the two document kinds apart. Write picks one by whether it is given an
// exchange name, and Read demands the matching one before it looks at the version or any content.
constexpr const char* kProjectRoot = "tdproj";
constexpr const char* kExchangeRoot = "tdexchange";

// ---- text forms shared by writer and reader --------------------------------

/// UTF-16 to UTF-8 for the document: unpaired surrogates become U+FFFD and so
/// do the control characters XML cannot carry.
std::string ToXmlText(std::u16string_view text) {
  // The replacement is made in a copy, one code unit for one, so the length stays the same. Tab,
  // line feed and carriage return are kept, because XML allows those three control characters; a
  // 0x01, for example, comes out as U+FFFD.
  std::u16string clean(text);
  for (char16_t& c : clean)
    if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF) c = 0xFFFD;
  return qelcore::utility::UTF16ToUTF8(clean);
}
// UTF-8 takes the way through UTF-16 so that the same replacement applies to it as to UTF-16 text.
std::string ToXmlText(const std::string& utf8) { return ToXmlText(qelcore::utility::UTF8ToUTF16(utf8)); }

// These names are part of the file format: the writer puts them in type attributes and
// ValueTypeFromName finds them by going through this same switch, so a renamed one makes existing
// documents unreadable. The 64-bit unsigned type is called "color", since its values are read as
// packed colours. A type without a name gives null, which the caller has to handle.
const char* ValueTypeName(uint32_t t) {
  switch (t) {
    case kParamValueType_Int32: return "int32";
    case kParamValueType_UInt32: return "uint32";
    case kParamValueType_Int64: return "int64";
    case kParamValueType_UInt64: return "color";
    case kParamValueType_Float: return "float";
    case kParamValueType_Double: return "double";
    case kParamValueType_String: return "string";
    case kParamValueType_Bool: return "bool";
    case kParamValueType_Guid: return "guid";
    case kParamValueType_BinaryData: return "binary";
    case kParamValueType_Point: return "point";
    default: return nullptr;
  }
}

// Tries each code from Int32 to Point, so those two must stay the lowest and highest of the named
// types; a code in between without a name is skipped. 0 stands for an unknown name and no type may
// use it: "color" gives the UInt64 code, "uint64" gives 0.
uint32_t ValueTypeFromName(std::string_view n) {
  for (uint32_t t = kParamValueType_Int32; t <= kParamValueType_Point; ++t)
    if (const char* name = ValueTypeName(t); name && n == name) return t;
  return 0;
}

// Null means that the code has no name. WriteKeyframe then writes the number itself, and
// ReadKeyframe accepts either form, so an interpolation code not listed here still survives a save
// and a load.
const char* InterpolationName(uint32_t i) {
  switch (i) {
    case TVM::kInterpolation_Linear: return "linear";
    case TVM::kInterpolation_Hold: return "hold";
    case TVM::kInterpolation_Bezier: return "bezier";
    default: return nullptr;
  }
}

// 17 significant digits are enough to get the identical double back when the text is read; 0.1 is
// written as 0.10000000000000001. The longest result, with sign, point and a three-digit exponent,
// has 24 characters and fits the buffer.
std::string FormatDouble(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
// 9 significant digits identify a float in the same way, so 0.1f becomes 0.100000001. Using the 17
// digits of FormatDouble would only add digits that carry no further information.
std::string FormatFloat(float v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// The high half of a byte comes first, as ParseHex expects: the byte 0x3F becomes "3f". Empty data
// gives an empty string, which ParseHex turns back into empty data.
std::string ToHex(const TVM::BinaryData& b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(b.GetSize() * 2);
  for (std::size_t i = 0; i < b.GetSize(); ++i) s += digits[b.GetData()[i] >> 4], s += digits[b.GetData()[i] & 15];
  return s;
}

// Gives the text that ParseValue reads back under the same type. A packed colour goes out as a
// plain decimal number, the form without "#" that ParseColor hands to ParseUInt64, so all 64 bits
// are kept. A value that holds nothing gives an empty string.
std::string FormatValue(const TVM::AnyValue& v) {
  struct V {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int32_t x) const { return std::to_string(x); }
    std::string operator()(uint32_t x) const { return std::to_string(x); }
    std::string operator()(int64_t x) const { return std::to_string(x); }
    std::string operator()(uint64_t x) const { return std::to_string(x); }
    std::string operator()(float x) const { return FormatFloat(x); }
    std::string operator()(double x) const { return FormatDouble(x); }
    std::string operator()(bool x) const { return x ? "true" : "false"; }
    std::string operator()(const TVM::BinaryData& b) const { return ToHex(b); }
    std::string operator()(const TVM::Point& p) const { return FormatDouble(p.x) + "," + FormatDouble(p.y); }
  };
  return std::visit(V{}, v);
}

std::string FormatPar(PixelAspectRatio p) { return std::to_string(p.numerator) + ":" + std::to_string(p.denominator); }
// The order left, top, right, bottom and the single spaces are what ParseRect splits on; the parts
// carry no names, so both functions must change together.
std::string FormatRect(const FrameRect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " + std::to_string(r.bottom);
}
// A layout that is not mono, stereo or 5.1 is written as "multi", which ParseChannels reads as
// kMultiChannel.
const char* ChannelTypeName(TVM::AudioChannelType t) {
  switch (t) {
    case TVM::AudioChannelType::kMono: return "mono";
    case TVM::AudioChannelType::kStereo: return "stereo";
    case TVM::AudioChannelType::k51: return "5.1";
    default: return "multi";
  }
}

// ---- writer ------------------------------------------------------------

class Writer {
public:
  // Keeps a reference, not a copy, so the project has to outlive the writer and stay unchanged
  // while Write runs: the id maps are keyed by the addresses of its objects.
  explicit Writer(const ProjectImpl& p) : mProject(p) {}

  // A null exchangeName gives a project document, any other an exchange document that carries the
  // name. Definitions come before the bins that refer to them, but the reader does not depend on
  // that order, since it makes its own passes over the top-level elements.
  std::string Write(const qelcore::ImmutableString* exchangeName) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(exchangeName ? kExchangeRoot : kProjectRoot);
    root.append_attribute("version") = kProjectFormatVersion;
    if (exchangeName) root.append_attribute("exchange") = ToXmlText(exchangeName->Get()).c_str();
    root.append_attribute("name") = ToXmlText(mProject.name).c_str();
    // Has to run before the first element that carries an id or a reference. The id maps are read
    // with operator[], which would quietly insert an empty id for an object that had not been
    // collected.
    Collect();
    WriteProperties(root, mProject.props);
    WriteSettings(root.append_child("settings"), *mProject.settings);
    for (const MediaImpl* m : mMediaOrder) WriteMedia(root.append_child("media"), *m);
    for (const MasterClipImpl* c : mClipOrder) WriteMasterClip(root.append_child("masterclip"), *c);
    for (const SequenceImpl* s : mSequenceOrder) WriteSequence(root.append_child("sequence"), *s);
    WriteBin(root.append_child("root"), *mProject.root);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
  }

private:
  const ProjectImpl& mProject;
  // Ids are a letter and a running number in the order of discovery: "m1", "m2" for media, "c1"
  // for master clips, "s1" for sequences. They hold within one document only and are made anew at
  // each write.
  std::unordered_map<const MediaImpl*, std::string> mMediaIds;
  std::unordered_map<const MasterClipImpl*, std::string> mClipIds;
  std::unordered_map<const SequenceImpl*, std::string> mSequenceIds;
  // The order lists exist because an unordered_map has no dependable order. Writing from them
  // makes an unchanged project give the same text each time, with the ids ascending.
  std::vector<const MediaImpl*> mMediaOrder;
  std::vector<const MasterClipImpl*> mClipOrder;
  std::vector<const SequenceImpl*> mSequenceOrder;
  // Master clips that have an id but whose media and sequence have not been followed yet. NoteClip
  // fills it and the second loop of Collect empties it.
  std::deque<const MasterClipImpl*> mPending;

  void NoteMedia(const MediaImpl* m) {
    // The emplace both tests and registers. For a media seen before, it changes nothing and the
    // size stays as it was, so no number is skipped; for the first one the size is 0 and the id
    // "m1".
    if (m && mMediaIds.emplace(m, "m" + std::to_string(mMediaIds.size() + 1)).second) mMediaOrder.push_back(m);
  }
  void NoteClip(const MasterClipImpl* c) {
    // A clip enters the queue only together with its first id, so at most once. That is what ends
    // Collect, even when sequences are reached again through clips nested in each other.
    if (c && mClipIds.emplace(c, "c" + std::to_string(mClipIds.size() + 1)).second) {
      mClipOrder.push_back(c);
      mPending.push_back(c);
    }
  }
  // A component can refer to a clip of its own, whose master clip may occur nowhere else in the
  // project. It needs an id all the same, because WriteClipSource refers to it.
  void NoteChain(const ComponentChainImpl* chain) {
    if (!chain) return;
    for (const auto& comp : chain->components)
      if (auto* cc = AsImpl<ChildClipImpl>(comp->clipOfComponent)) NoteClip(cc->master.Get());
  }

  /// Gives ids to everything reachable, in a fixed order: bins first, then
  /// what the master clips and sequences found so far lead to.
  void Collect() {
    // An explicit stack instead of recursion keeps deep bin trees from using up the call stack.
    std::vector<const ProjectItemImpl*> stack{mProject.root.Get()};
    std::vector<const ProjectItemImpl*> order;
    // Depth first in bin order (iterative; children pushed in reverse).
    while (!stack.empty()) {
      const ProjectItemImpl* b = stack.back();
      stack.pop_back();
      if (b->master) NoteClip(b->master.Get());
      // Pushed last to first, so that the first child is popped first and the clips are numbered
      // in the order in which the bins show them.
      for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(it->Get());
    }
    // Works as a queue that grows while it is drained: a sequence found here can add clips that
    // bring further media and sequences. It ends when no new clip turns up.
    while (!mPending.empty()) {
      const MasterClipImpl* c = mPending.front();
      mPending.pop_front();
      for (const auto& m : c->media) NoteMedia(m.Get());
      for (const auto& m : c->proxies) NoteMedia(m.Get());
      const SequenceImpl* s = c->sequence.Get();
      // The emplace gives the sequence its id and tells whether it is new. Several master clips
      // can share one sequence; its tracks are walked for the first of them only.
      if (!s || !mSequenceIds.emplace(s, "s" + std::to_string(mSequenceIds.size() + 1)).second) continue;
      mSequenceOrder.push_back(s);
      for (const auto* g : {s->video.Get(), s->audio.Get()})
        for (const auto& t : g->tracks)
          for (const auto& i : t->items) {
            // A clip item leads to its master clip and to the clips used by its effects; an item
            // without a child has only the transition chain noted below, and NoteChain accepts
            // null for either kind.
            if (i->child) {
              NoteClip(i->child->master.Get());
              NoteChain(i->child->clip->chain.Get());
            }
            NoteChain(i->transitionChain.Get());
          }
    }
  }

  static void WriteProperties(pugi::xml_node parent, const PropertyStore& props) {
    // No empty <properties> is written. With values present, the loop below goes over the values,
    // so a read-only mark is written only for a key that has one.
    if (props.values.empty() && props.readOnly.empty()) return;
    pugi::xml_node list = parent.append_child("properties");
    for (const auto& [key, value] : props.values) {
      pugi::xml_node p = list.append_child("property");
      p.append_attribute("key") = ToXmlText(key.Get()).c_str();
      p.append_attribute("type") = ValueTypeName(value.GetType());
      std::string text;
      int32_t i32;
      uint32_t u32;
      int64_t i64;
      qelcore::Guid g;
      // The typed getters are tried in turn and the first that succeeds supplies the text. Only
      // the string branch goes through ToXmlText, since the digits and the guid text of the others
      // contain nothing it would change.
      if (value.Get(i32)) text = std::to_string(i32);
      else if (value.Get(u32)) text = std::to_string(u32);
      else if (value.Get(i64)) text = std::to_string(i64);
      else if (value.Get(g)) text = g.ToString();
      else value.Get(text), text = ToXmlText(text);
      p.append_attribute("value") = text.c_str();
      // Written only when set; ReadProperties adds a key to the read-only set only if the
      // attribute is there and true.
      if (props.readOnly.count(key)) p.append_attribute("readonly") = true;
    }
  }

  static void WriteSettings(pugi::xml_node n, const ProjectSettingsImpl& s) {
    // In spite of the attribute's name the number is the length of a frame in ticks, not frames
    // per second. The same holds for the other frameRate attributes of the format.
    n.append_attribute("frameRate") = std::to_string(s.video->rate.GetTicksPerFrame()).c_str();
    n.append_attribute("par") = FormatPar(s.video->par).c_str();
    n.append_attribute("frame") = FormatRect(s.video->rect).c_str();
    n.append_attribute("timeDisplay") = s.timeDisplay;
    if (!s.editingMode.IsNull()) n.append_attribute("editingMode") = s.editingMode.ToString().c_str();
    n.append_attribute("fieldType") = s.fieldType;
    n.append_attribute("audioSampleDuration") = std::to_string(s.audioSampleDuration).c_str();
    n.append_attribute("audioChannels") = ChannelTypeName(s.channelType);
    // The presence of <capture> is itself the flag: ReadSettings sets hasCapture as soon as it
    // finds the element, whatever attributes it has.
    if (s.hasCapture) {
      pugi::xml_node c = n.append_child("capture");
      c.append_attribute("frameRate") = std::to_string(s.captureRate.GetTicksPerFrame()).c_str();
      c.append_attribute("format") = s.captureFormat.ToString().c_str();
    }
  }

  // Many attributes are left out when they hold the usual value, and the reader leaves its own
  // default in place for those. Changing a default in the reader's structures therefore changes
  // the meaning of documents that omit the attribute.
  void WriteMedia(pugi::xml_node n, const MediaImpl& m) {
    n.append_attribute("id") = mMediaIds[&m].c_str();
    n.append_attribute("path") = ToXmlText(m.path).c_str();
    n.append_attribute("name") = ToXmlText(m.name).c_str();
    if (!m.importer.IsNull()) n.append_attribute("importer") = m.importer.ToString().c_str();
    if (m.selectedLayer != -1) n.append_attribute("layer") = m.selectedLayer;
    if (m.offline) n.append_attribute("offline") = true;
    if (m.offlineKind) n.append_attribute("offlineKind") = m.offlineKind;
    if (!m.offlineKindID.IsNull()) n.append_attribute("offlineKindId") = m.offlineKindID.ToString().c_str();
    if (m.still) n.append_attribute("still") = true;
    if (m.video) {
      const auto& v = m.video->d;
      pugi::xml_node x = n.append_child("video");
      x.append_attribute("frame") = FormatRect(v.frameRect).c_str();
      x.append_attribute("frameRate") = std::to_string(v.frameDuration).c_str();
      x.append_attribute("duration") = std::to_string(v.duration).c_str();
      x.append_attribute("par") = FormatPar(v.par).c_str();
      // Left out when it equals par, because ReadMedia sets both ratios from par and then lets
      // sourcePar override the second.
      if (v.sourcePar != v.par) x.append_attribute("sourcePar") = FormatPar(v.sourcePar).c_str();
      if (v.wholeSequence) x.append_attribute("wholeSequence") = true;
      if (v.ignoreAlpha) x.append_attribute("ignoreAlpha") = true;
      if (v.invertAlpha) x.append_attribute("invertAlpha") = true;
      if (v.fieldDominance) x.append_attribute("fieldDominance") = v.fieldDominance;
      // The one flag here that is written when false, since a stream without the attribute is to
      // count as progressive.
      if (!v.progressive) x.append_attribute("progressive") = false;
      if (v.interlaceRestriction) x.append_attribute("interlaceRestriction") = true;
      if (v.frameLayout) x.append_attribute("frameLayout") = std::to_string(v.frameLayout).c_str();
    }
    for (const auto& a : m.audio) {
      pugi::xml_node x = n.append_child("audio");
      x.append_attribute("sampleDuration") = std::to_string(a->d.sampleDuration).c_str();
      x.append_attribute("duration") = std::to_string(a->d.duration).c_str();
      // channelValue is one less than the number of channels, so a stream with the value 1 is
      // written as "2"; ReadMedia subtracts the one again.
      x.append_attribute("channels") = a->d.channelValue + 1;
      if (a->d.sampleFormat) x.append_attribute("sampleFormat") = a->d.sampleFormat;
    }
    if (!m.importerData.IsEmpty()) n.append_child("importerData").text() = ToHex(m.importerData).c_str();
  }

  std::string MediaList(const std::vector<Ref<MediaImpl>>& list) {
    std::string s;
    // Ids separated by single spaces, such as "m1 m3". The generated ids contain no space, so the
    // reader's Split gives back the same list in the same order.
    for (const auto& m : list) s += (s.empty() ? "" : " ") + mMediaIds[m.Get()];
    return s;
  }

  void WriteMasterClip(pugi::xml_node n, const MasterClipImpl& c) {
    n.append_attribute("id") = mClipIds[&c].c_str();
    n.append_attribute("name") = ToXmlText(c.name).c_str();
    // ReadMasterClip refuses a clip with both a sequence and media, or with neither, so a project
    // has to keep to exactly one of them for its document to be readable. Proxies do not count for
    // this.
    if (c.sequence) n.append_attribute("sequence") = mSequenceIds[c.sequence.Get()].c_str();
    if (!c.media.empty()) n.append_attribute("media") = MediaList(c.media).c_str();
    if (!c.proxies.empty()) n.append_attribute("proxy") = MediaList(c.proxies).c_str();
    // Depends on hasOffset rather than on the number, so that an offset of 0 that was set stays
    // distinct from having no offset.
    if (c.hasOffset) n.append_attribute("timeOffset") = std::to_string(c.offset).c_str();
    if (c.adjustment) n.append_attribute("adjustment") = true;
  }

  static void WriteKeyframe(pugi::xml_node k, const TVM::AnyKeyframe& f) {
    // Time and value are written for each key, since ReadKeyframe requires both. The other
    // attributes, apart from interp, appear only when they differ from zero or from a default ease
    // or tangent.
    k.append_attribute("time") = std::to_string(f.time.GetTicks()).c_str();
    k.append_attribute("value") = FormatValue(f.value).c_str();
    if (const char* name = InterpolationName(f.interpolation)) k.append_attribute("interp") = name;
    else k.append_attribute("interp") = f.interpolation;
    if (f.temporalMode) k.append_attribute("temporalMode") = f.temporalMode;
    // The pair is speed then influence, joined by a comma so that the reader can take it apart
    // with ParsePoint. A default ease is left out.
    if (f.inEase != TVM::TemporalEase()) k.append_attribute("easeIn") = (FormatDouble(f.inEase.GetSpeed()) + "," + FormatDouble(f.inEase.GetInfluence())).c_str();
    if (f.outEase != TVM::TemporalEase()) k.append_attribute("easeOut") = (FormatDouble(f.outEase.GetSpeed()) + "," + FormatDouble(f.outEase.GetInfluence())).c_str();
    // Spatial interpolation and tangents are written only for point values, so other parameter
    // types do not get attributes for a path.
    if (std::holds_alternative<TVM::Point>(f.value)) {
      if (f.spatialInterpolation) k.append_attribute("spatialInterp") = f.spatialInterpolation;
      if (f.spatialMode) k.append_attribute("spatialMode") = f.spatialMode;
      if (f.inTangent != TVM::Point()) k.append_attribute("tangentIn") = FormatValue(f.inTangent).c_str();
      if (f.outTangent != TVM::Point()) k.append_attribute("tangentOut") = FormatValue(f.outTangent).c_str();
    }
  }

  static void WriteParam(pugi::xml_node p, const ParameterImpl& x) {
    // The type has to be given, because ReadParam cannot interpret the value without it. A type
    // code that has no name is written as "float".
    p.append_attribute("type") = ValueTypeName(x.valueType) ? ValueTypeName(x.valueType) : "float";
    // Written only when it differs from what DefaultKindOf gives for the type, which keeps
    // ordinary parameters short.
    if (x.kind != DefaultKindOf(x.valueType)) p.append_attribute("kind") = x.kind;
    if (!x.name.empty()) p.append_attribute("name") = ToXmlText(x.name).c_str();
    if (x.id != kInvalidParameterID) p.append_attribute("id") = x.id;
    WriteParamBody(p, x);
  }

  /// A parameter's time-varying flag, start value and keys.
  static void WriteParamBody(pugi::xml_node p, const ParameterImpl& x) {
    // The explicit false below is needed for a parameter that has keys but is not time-varying:
    // without the attribute, ReadParamBody takes the presence of keys to mean that it is. With
    // neither keys nor the flag, nothing is written.
    if (x.timeVarying) p.append_attribute("timeVarying") = true;
    else if (!x.keyframes.empty()) p.append_attribute("timeVarying") = false;
    p.append_attribute("value") = FormatValue(x.startValue).c_str();
    for (const auto& k : x.keyframes) WriteKeyframe(p.append_child("key"), k);
  }

  // The components are put straight under the clip or transition, without an element around them,
  // and their order in the document is the order of the chain. A null chain writes nothing.
  void WriteChain(pugi::xml_node parent, const ComponentChainImpl* chain) {
    if (!chain) return;
    for (const auto& c : chain->components) {
      pugi::xml_node n = parent.append_child("component");
      n.append_attribute("match") = ToXmlText(c->matchName.Get()).c_str();
      // Compared with the match name because ReadChainElement uses that as the display name when
      // the attribute is missing.
      if (c->displayName != c->matchName.Get()) n.append_attribute("name") = ToXmlText(c->displayName).c_str();
      if (c->mediaType == kMediaType_Audio) n.append_attribute("media") = "audio";
      if (c->disabled) n.append_attribute("disabled") = true;
      // Unlike the flags around it, this one is written when it is false; a component read without
      // the attribute keeps the value that a new ComponentImpl starts with.
      if (!c->offline) n.append_attribute("offline") = false;
      if (c->marked) n.append_attribute("marked") = true;
      if (c->mediaType == kMediaType_Audio && c->channelType != TVM::AudioChannelType::kStereo)
        n.append_attribute("channels") = ChannelTypeName(c->channelType);
      // Written only if the reference leads to a ChildClipImpl; its master clip has its id from
      // NoteChain.
      if (auto* cc = AsImpl<ChildClipImpl>(c->clipOfComponent)) WriteClipSource(n.append_child("clipsource"), *cc);
      for (const auto& p : c->params) WriteParam(n.append_child("param"), *p);
      for (const auto& m : c->masks) {
        pugi::xml_node mn = n.append_child("mask");
        mn.append_attribute("match") = ToXmlText(m->matchName.Get()).c_str();
        for (const auto& p : m->params) WriteParam(mn.append_child("param"), *p);
      }
      if (!c->binaryData.IsEmpty()) n.append_child("data").text() = ToHex(c->binaryData).c_str();
    }
  }

  // Carries the reference and the timing only. The reader accepts no child but <remap> inside a
  // <clipsource>, so the effects or markers of such a clip cannot be added here without extending
  // ReadChainElement.
  void WriteClipSource(pugi::xml_node n, const ChildClipImpl& cc) {
    n.append_attribute("masterclip") = mClipIds[cc.master.Get()].c_str();
    WriteClipTiming(n, *cc.clip);
  }

  // Serves sequences and clips alike: the markers stand directly under their owner. Cue parameters
  // become elements of their own in list order, so repeated keys keep their number and place.
  static void WriteMarkers(pugi::xml_node parent, const MarkerCollectionImpl& markers) {
    for (const auto& m : markers.markers) {
      pugi::xml_node n = parent.append_child("marker");
      n.append_attribute("start") = std::to_string(m->start).c_str();
      if (m->duration) n.append_attribute("duration") = std::to_string(m->duration).c_str();
      if (!m->name.empty()) n.append_attribute("name") = ToXmlText(m->name).c_str();
      if (!m->comment.empty()) n.append_attribute("comment") = ToXmlText(m->comment).c_str();
      n.append_attribute("type") = ToXmlText(m->type).c_str();
      n.append_attribute("guid") = m->guid.ToString().c_str();
      if (m->chapter) n.append_attribute("chapter") = true;
      if (m->cue) n.append_attribute("cue") = true;
      if (m->webLink) n.append_attribute("webLink") = true;
      WriteProperties(n, m->props);
      if (m->cueData.flag) n.append_attribute("cueFlag") = true;
      for (const auto& [k, v] : m->cueData.params) {
        pugi::xml_node c = n.append_child("cuepoint");
        c.append_attribute("key") = ToXmlText(k).c_str();
        c.append_attribute("value") = ToXmlText(v).c_str();
      }
    }
  }

  // Shared by track clips and clip sources, and read back by MakeChild for both. In and out are
  // written in full; the rest only when it departs from plain playback, for instance a speed other
  // than 1.
  static void WriteClipTiming(pugi::xml_node n, const ClipImpl& k) {
    n.append_attribute("in") = std::to_string(k.in).c_str();
    n.append_attribute("out") = std::to_string(k.out).c_str();
    if (k.speed != 1.0) n.append_attribute("speed") = FormatDouble(k.speed).c_str();
    if (k.reversed) n.append_attribute("reverse") = true;
    if (k.fit) n.append_attribute("fit") = true;
    if (k.hold) n.append_attribute("hold") = k.hold;
    // The attribute form can express just one thing, an active remapping with a constant value. A
    // keyed one goes into the <remap> element further down, and the two must exclude each other,
    // because MakeChild refuses a clip that has both.
    if (!k.remap.inactive && !HasKeyedRemap(k)) n.append_attribute("remap") = FormatDouble(k.remap.value).c_str();
    if (k.gain != 1.0f) n.append_attribute("gain") = FormatFloat(k.gain).c_str();
    if (k.channelFlag) n.append_attribute("channelFlag") = true;
    if (k.mediaType == kMediaType_Audio && k.channelLayout != TVM::AudioChannelType::kStereo)
      n.append_attribute("channels") = ChannelTypeName(k.channelLayout);
    if (HasKeyedRemap(k)) {
      pugi::xml_node r = n.append_child("remap");
      if (k.remap.inactive) r.append_attribute("inactive") = true;
      // Only the body is written, without a type: ReadRemap fixes the type to double itself.
      WriteParamBody(r, *k.remapParam);
    }
  }

  /// A time remapping that only the element form carries: keys, or a time-varying parameter.
  static bool HasKeyedRemap(const ClipImpl& k) { return k.remapParam && (k.remapParam->timeVarying || !k.remapParam->keyframes.empty()); }

  void WriteTrackGroup(pugi::xml_node g, const TrackGroupImpl& group) {
    // Both kinds of group keep their time base in the same field. For video it is a frame
    // duration, for audio a sample duration, so only the attribute name tells the reader which
    // range to check.
    const bool video = group.mediaType == kMediaType_Video;
    if (video) {
      g.append_attribute("frameRate") = std::to_string(group.rate.GetTicksPerFrame()).c_str();
      g.append_attribute("frame") = FormatRect(group.rect).c_str();
      g.append_attribute("par") = FormatPar(group.par).c_str();
    } else {
      g.append_attribute("sampleDuration") = std::to_string(group.rate.GetTicksPerFrame()).c_str();
      g.append_attribute("channels") = ChannelTypeName(group.channelType);
    }
    for (const auto& t : group.tracks) {
      pugi::xml_node tn = g.append_child("track");
      if (t->locked) tn.append_attribute("locked") = true;
      // One flag under two names: a video track whose output is off is "hidden", an audio track
      // "muted". The reader makes the same choice from the group's media type.
      if (t->outputOff) tn.append_attribute(video ? "hidden" : "muted") = true;
      // A rate equal to the group's is left out, so the attribute marks a track that departs from
      // its group.
      if (t->rate != group.rate) tn.append_attribute("rate") = std::to_string(t->rate.GetTicksPerFrame()).c_str();
      if (!video && t->channelType != group.channelType) tn.append_attribute("channels") = ChannelTypeName(t->channelType);
      WriteProperties(tn, t->props);
      for (const auto& i : t->items) {
        if (i->type == kTrackItemType_Clip) {
          pugi::xml_node c = tn.append_child("clip");
          c.append_attribute("start") = std::to_string(i->start).c_str();
          c.append_attribute("end") = std::to_string(i->end).c_str();
          if (i->child) c.append_attribute("masterclip") = mClipIds[i->child->master.Get()].c_str();
          // May already add a <remap> child to the element. Attributes appended afterwards are
          // still fine, since the document is built in memory and turned into text at the end.
          if (i->child) WriteClipTiming(c, *i->child->clip);
          if (i->disabled) c.append_attribute("disabled") = true;
          if (i->linkGroup) c.append_attribute("link") = i->linkGroup;
          if (i->frame != FrameRect()) c.append_attribute("frame") = FormatRect(i->frame).c_str();
          if (i->child) {
            WriteChain(c, i->child->clip->chain.Get());
            WriteMarkers(c, *i->child->clip->markers);
          }
        } else {
          pugi::xml_node c = tn.append_child("transition");
          c.append_attribute("start") = std::to_string(i->start).c_str();
          c.append_attribute("end") = std::to_string(i->end).c_str();
          c.append_attribute("match") = ToXmlText(i->matchName.Get()).c_str();
          if (!i->displayName.empty()) c.append_attribute("name") = ToXmlText(i->displayName).c_str();
          // The fractions default to 0 at the start and 1 at the end, a transition that runs all
          // the way, and only other values are written.
          if (i->startFraction != 0.0f) c.append_attribute("startFraction") = FormatFloat(i->startFraction).c_str();
          if (i->endFraction != 1.0f) c.append_attribute("endFraction") = FormatFloat(i->endFraction).c_str();
          WriteChain(c, i->transitionChain.Get());
        }
      }
    }
  }

  void WriteSequence(pugi::xml_node n, const SequenceImpl& s) {
    n.append_attribute("id") = mSequenceIds[&s].c_str();
    n.append_attribute("name") = ToXmlText(s.name).c_str();
    // The guid and the numeric id are written in any case. Without them ReadSequence would assign
    // new ones, and the sequence would change its identity with each save and load.
    n.append_attribute("guid") = s.guid.ToString().c_str();
    n.append_attribute("numericId") = s.numericID;
    if (s.startTime) n.append_attribute("start") = std::to_string(s.startTime).c_str();
    WriteProperties(n, s.props);
    WriteTrackGroup(n.append_child("video"), *s.video);
    WriteTrackGroup(n.append_child("audio"), *s.audio);
    WriteMarkers(n, *s.markers);
  }

  void WriteBin(pugi::xml_node n, const ProjectItemImpl& root) {
    // Iterative, children in order.
    std::vector<std::pair<const ProjectItemImpl*, pugi::xml_node>> stack{{&root, n}};
    while (!stack.empty()) {
      auto [b, node] = stack.back();
      stack.pop_back();
      std::vector<std::pair<const ProjectItemImpl*, pugi::xml_node>> next;
      // All children of a bin get their elements here, before any of them is entered, so the order
      // among siblings does not depend on the order in which the stack is worked off.
      for (const auto& c : b->children) {
        if (c->type == kProjectItemType_Clip) {
          pugi::xml_node i = node.append_child("item");
          i.append_attribute("masterclip") = mClipIds[c->master.Get()].c_str();
          WriteProperties(i, c->props);
        } else {
          pugi::xml_node bn = node.append_child("bin");
          bn.append_attribute("name") = ToXmlText(c->name).c_str();
          WriteProperties(bn, c->props);
          next.emplace_back(c.Get(), bn);
        }
      }
      // Reversed so that the first child bin is on top of the stack and is filled first.
      for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
    }
  }
};

// ---- reader ------------------------------------------------------------

/// A refusal: the result to answer and what was wrong, in words (the reader adds the place).
struct ParseError {
  // Thrown by Fail and caught in ReadProjectXml, which returns the code and turns the words into
  // the diagnostic through Describe.
  Result code;
  std::string what;
};
// Does not return, so code after a check can rely on it having passed, and the parsing functions
// need no result for the failing case.
[[noreturn]] void Fail(std::string what, Result code = kErrorMalformedProject) { throw ParseError{code, std::move(what)}; }

/// How a value failed: it does not parse at all, or it parses and lies outside its range.
enum class Bad { kNone, kForm, kRange };

/// Refuses the value being read, saying which form was expected.
[[noreturn]] void BadValue(Bad why, const std::string& expected) {
  // Describe recognises the beginning "the value does not parse" and replaces it when the
  // attribute was missing altogether. A change to the wording here has to be made there as well.
  Fail(std::string(why == Bad::kRange ? "the value is out of range" : "the value does not parse") + ": expected " + expected);
}

Bad TryInt(std::string_view s, int64_t lo, int64_t hi, int64_t& v) {
  // std::from_chars does not accept a leading plus, so it is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The form is judged before the range: "12x" is a form error however large its digits are, while
  // twenty nines are well formed and out of range. An empty text is a form error too.
  if (p != s.data() + s.size() || s.empty()) return Bad::kForm;
  if (ec == std::errc::result_out_of_range) return Bad::kRange;
  if (ec != std::errc()) return Bad::kForm;
  // v keeps the parsed number even when it lies outside lo to hi. ParseVideoRate relies on that to
  // recognise its special value after a range error.
  return v < lo || v > hi ? Bad::kRange : Bad::kNone;
}
Bad TryDouble(std::string_view s, double& v) {
  v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // std::from_chars ignores the locale, so the point is the decimal separator everywhere. A number
  // too large or too small for a double, such as 1e999, passes this line and becomes a range error
  // below.
  if (p != s.data() + s.size() || s.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range)) return Bad::kForm;
  // from_chars accepts the words "nan" and "inf". The first counts as no number at all, the second
  // as out of range, so callers receive finite values only.
  if (std::isnan(v)) return Bad::kForm;
  return ec == std::errc::result_out_of_range || std::isinf(v) ? Bad::kRange : Bad::kNone;
}
/// The worse of two outcomes (a form error outweighs a range error).
Bad Worse(Bad a, Bad b) { return a == Bad::kForm || b == Bad::kForm ? Bad::kForm : a == Bad::kRange ? a : b; }

std::string IntegerRange(int64_t lo, int64_t hi) { return "an integer from " + std::to_string(lo) + " to " + std::to_string(hi); }

/// A video frame rate: a frame duration from shortest (a sequence's or a
/// media's) to the longest a host's frame rate holds; a media may have none.
FrameRate ParseVideoRate(std::string_view s, int64_t shortest, bool noneAllowed) {
  int64_t v;
  Bad b = TryInt(s, shortest, kMaxVideoFrameDuration, v);
  // The number for "no rate" lies outside the normal range, so TryInt reports it as a range error;
  // this turns the error back into success where a media may have no rate.
  if (b == Bad::kRange && noneAllowed && v == qelmediatypes::kNoTicks) b = Bad::kNone;
  if (b != Bad::kNone) {
    // For the message only: the shortest frame duration expressed as whole frames per second.
    const int64_t fps = qelmediatypes::kTicksPerSecond / shortest;
    BadValue(b, "a frame duration from " + std::to_string(shortest) + " ticks (" + std::to_string(fps) + " frames per second) to " +
                    std::to_string(kMaxVideoFrameDuration) + " ticks (one frame in 65536 seconds)" +
                    (noneAllowed ? ", or " + std::to_string(qelmediatypes::kNoTicks) + " for none" : std::string()));
  }
  return FrameRate(v);
}

int64_t ParseInt(std::string_view s, int64_t lo, int64_t hi) {
  int64_t v;
  if (const Bad b = TryInt(s, lo, hi, v); b != Bad::kNone) BadValue(b, IntegerRange(lo, hi));
  return v;
}
// Separate from TryInt because the upper half of the range does not fit a signed 64-bit number.
// Neither sign is accepted, so "-1" and "+1" are form errors, while 18446744073709551616, one too
// many, is a range error.
uint64_t ParseUInt64(std::string_view s) {
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (p != s.data() + s.size() || s.empty() || ec != std::errc())
    BadValue(ec == std::errc::result_out_of_range && p == s.data() + s.size() ? Bad::kRange : Bad::kForm,
             "an integer from 0 to 18446744073709551615");
  return v;
}
double ParseDouble(std::string_view s) {
  double v;
  if (const Bad b = TryDouble(s, v); b != Bad::kNone) BadValue(b, "a finite number");
  return v;
}
/// A time: ticks, or seconds with an "s" suffix ("2.5s").
int64_t ParseTime(std::string_view s) {
  static const std::string kForm = "a time: ticks (a 64-bit integer), or seconds ending in s";
  // The last character decides between the two forms: "2.5s" is two and a half times
  // kTicksPerSecond, "2.5" is refused because ticks are whole numbers, and a lone "s" is refused
  // because nothing is left to parse.
  if (!s.empty() && s.back() == 's') {
    double seconds;
    if (const Bad b = TryDouble(s.substr(0, s.size() - 1), seconds); b != Bad::kNone) BadValue(b, kForm);
    // Rounded to the nearest tick rather than cut off, so that a decimal fraction whose double
    // lies just under a tick does not lose that tick.
    const double ticks = std::round(seconds * static_cast<double>(qelmediatypes::kTicksPerSecond));
    // Converting a double beyond the 64-bit range to an integer is undefined. The bound of 9.0e18
    // stays a little below the largest value, about 9.22e18, and therefore has to be tested before
    // the cast.
    if (!(std::fabs(ticks) < 9.0e18)) BadValue(Bad::kRange, kForm);
    return static_cast<int64_t>(ticks);
  }
  int64_t v;
  if (const Bad b = TryInt(s, INT64_MIN, INT64_MAX, v); b != Bad::kNone) BadValue(b, kForm);
  return v;
}
/// A length of time: a time that is not negative.
int64_t ParseDuration(std::string_view s) {
  const int64_t d = ParseTime(s);
  if (d < 0) BadValue(Bad::kRange, "a duration of 0 or more");
  return d;
}
// Exact and case-sensitive: "True" and "yes" are refused instead of being taken for false.
bool ParseBool(std::string_view s) {
  if (s == "true" || s == "1") return true;
  if (s == "false" || s == "0") return false;
  BadValue(Bad::kForm, "true, false, 1 or 0");
}
qelcore::Guid ParseGuid(std::string_view s) {
  auto g = qelcore::Guid::Parse(s);
  if (!g) BadValue(Bad::kForm, "a guid XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX");
  return *g;
}
PixelAspectRatio ParsePar(std::string_view s) {
  static const std::string kForm = "a pixel aspect ratio numerator:denominator, both from 1 to 2147483647";
  const auto colon = s.find(':');
  if (colon == std::string_view::npos) BadValue(Bad::kForm, kForm);
  int64_t n, d;
  // Both halves are parsed before anything is reported, so the message names the worse fault:
  // "0:1" is out of range, "x:0" does not parse. The lower bound of 1 also keeps a zero
  // denominator out of the project.
  const Bad b = Worse(TryInt(s.substr(0, colon), 1, INT32_MAX, n), TryInt(s.substr(colon + 1), 1, INT32_MAX, d));
  if (b != Bad::kNone) BadValue(b, kForm);
  PixelAspectRatio p;
  p.numerator = static_cast<int32_t>(n);
  p.denominator = static_cast<int32_t>(d);
  return p;
}
// Empty parts are dropped, so "m1  m2" with two spaces gives two parts and an empty text gives
// none. The parts are views into s and hold only as long as its characters do.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // The comparison includes s.size(), so that the last part is taken too; after it start is size +
  // 1 and the loop ends.
  while (start <= s.size()) {
    std::size_t end = s.find(sep, start);
    if (end == std::string_view::npos) end = s.size();
    std::string_view part = s.substr(start, end - start);
    if (!part.empty()) out.push_back(part);
    start = end + 1;
  }
  return out;
}
FrameRect ParseRect(std::string_view s) {
  static const std::string kForm = "a rectangle of four integers from -1000000 to 1000000: left top right bottom";
  const auto parts = Split(s, ' ');
  if (parts.size() != 4) BadValue(Bad::kForm, kForm);
  int64_t v[4];
  Bad b = Bad::kNone;
  // Worse gathers the outcome over all four numbers, so one that does not parse is reported ahead
  // of one that is merely out of range. Each number is checked alone; the edges are not compared
  // with each other.
  for (int i = 0; i < 4; ++i) b = Worse(b, TryInt(parts[i], -1000000, 1000000, v[i]));
  if (b != Bad::kNone) BadValue(b, kForm);
  FrameRect r;
  r.left = static_cast<int32_t>(v[0]);
  r.top = static_cast<int32_t>(v[1]);
  r.right = static_cast<int32_t>(v[2]);
  r.bottom = static_cast<int32_t>(v[3]);
  return r;
}
TVM::Point ParsePoint(std::string_view s) {
  static const std::string kForm = "a point x,y of two finite numbers";
  // Splits at the first comma. A second one stays in the y part and makes it unparsable, so
  // "1,2,3" is refused.
  const auto comma = s.find(',');
  if (comma == std::string_view::npos) BadValue(Bad::kForm, kForm);
  TVM::Point p;
  const Bad b = Worse(TryDouble(s.substr(0, comma), p.x), TryDouble(s.substr(comma + 1), p.y));
  if (b != Bad::kNone) BadValue(b, kForm);
  return p;
}
TVM::BinaryData ParseHex(std::string_view s) {
  std::vector<uint8_t> bytes;
  bytes.reserve(s.size() / 2);
  // The first digit of a byte waits here, and -1 means that none is waiting. For "3f" the 3 waits,
  // then the f completes 3 << 4 | 15 = 0x3F. White space leaves it alone, so a pair may even be
  // split across lines.
  int high = -1;
  for (char c : s) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') continue;
    else BadValue(Bad::kForm, "hexadecimal digits in pairs (white space between them is ignored)");
    if (high < 0) high = v;
    else bytes.push_back(static_cast<uint8_t>(high << 4 | v)), high = -1;
  }
  // A digit still waiting at the end means an odd count; the data is refused rather than padded.
  if (high >= 0) BadValue(Bad::kForm, "hexadecimal digits in pairs (an odd count was given)");
  return TVM::BinaryData(std::move(bytes));
}
TVM::AudioChannelType ParseChannels(std::string_view s) {
  if (s == "mono") return TVM::AudioChannelType::kMono;
  if (s == "stereo") return TVM::AudioChannelType::kStereo;
  if (s == "5.1") return TVM::AudioChannelType::k51;
  if (s == "multi") return TVM::AudioChannelType::kMultiChannel;
  BadValue(Bad::kForm, "a channel layout: mono, stereo, 5.1 or multi");
}
/// A packed colour: a decimal 64-bit value, or "#RRGGBB" / "#AARRGGBB" with 8 bits per channel.
TVM::PackedColor ParseColor(std::string_view s) {
  if (!s.empty() && s.front() == '#') {
    // The digits are checked here before ParseHex sees them, because ParseHex would skip white
    // space. After this check it gives exactly 3 or 4 bytes, which the indexing below depends on.
    const std::string_view digits = s.substr(1);
    const bool hex = (digits.size() == 6 || digits.size() == 8) &&
                     digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
    if (!hex) BadValue(Bad::kForm, "a colour #RRGGBB or #AARRGGBB");
    const TVM::BinaryData b = ParseHex(digits);
    const uint8_t* d = b.GetData();
    // Without alpha digits the colour is opaque.
    const uint64_t a = b.GetSize() == 4 ? d[0] : 255;
    const uint8_t* rgb = b.GetSize() == 4 ? d + 1 : d;
    // Multiplying by 257 spreads 8 bits over 16 so that 0 stays 0 and 255 becomes 65535. The
    // channels are packed as alpha, red, green, blue from the top: "#FF8000" gives
    // 0xFFFFFFFF80800000.
    return (a * 257) << 48 | (uint64_t{rgb[0]} * 257) << 32 | (uint64_t{rgb[1]} * 257) << 16 | uint64_t{rgb[2]} * 257;
  }
  return ParseUInt64(s);
}
// The inverse of FormatValue for the types a parameter can have. Strings and guids occur only as
// property values, which ReadProperties parses itself, so here they end in the default case.
TVM::AnyValue ParseValue(uint32_t type, std::string_view s) {
  switch (type) {
    case kParamValueType_Int32: return static_cast<int32_t>(ParseInt(s, INT32_MIN, INT32_MAX));
    case kParamValueType_UInt32: return static_cast<uint32_t>(ParseInt(s, 0, UINT32_MAX));
    case kParamValueType_Int64: return ParseInt(s, INT64_MIN, INT64_MAX);
    case kParamValueType_UInt64: return ParseColor(s);
    case kParamValueType_Float: {
      const double d = ParseDouble(s);
      // The limit lies just under the largest float, about 3.4028e38, so the cast that follows
      // stays within range.
      if (std::fabs(d) > 3.4e38) BadValue(Bad::kRange, "a number within the range of a float");
      return static_cast<float>(d);
    }
    case kParamValueType_Double: return ParseDouble(s);
    case kParamValueType_Bool: return ParseBool(s);
    case kParamValueType_BinaryData: return ParseHex(s);
    case kParamValueType_Point: return ParsePoint(s);
    default: Fail("the parameter type has no values");
  }
}

class Reader {
public:
  // The limits are held by reference and must outlive the reader. An object serves one Read, since
  // the id maps, the place and the buffer keep the state of that document.
  explicit Reader(const ReadLimits& limits, const IProgressRef& progress) : mLimits(limits), mProgress(progress) {}
  /// A refused document may hold sequences that contain each other: their
  /// references are cut so that nothing of it outlives the read.
  ~Reader() {
    // After success the project shares these very sequences and clips, so they must be left whole.
    // After a refusal a sequence can hold master clips through its track items while a clip holds
    // the sequence; cutting both links lets the counts reach zero.
    if (mDone) return;
    for (auto& [id, s] : mSequences) s->video->tracks.clear(), s->audio->tracks.clear();
    for (auto& [id, c] : mClips) c->sequence.Reset();
  }

  // Works in passes, because elements may stand in any order but depend on each other: media and
  // empty sequences first, then master clips, then the contents of the sequences, the check for
  // cycles, and the bins last. Any failure leaves by the exception of Fail.
  Ref<ProjectImpl> Read(const char* data, std::size_t size, const qelcore::ImmutableString* exchangeName) {
    // Checked before the copy is made, so that an oversized document costs no further memory.
    if (size > mLimits.maxBytes) Fail("too large: the document is larger than " + std::to_string(mLimits.maxBytes) + " bytes");
    // The caller's bytes stay as they are while the parser alters the copy. Describe counts lines
    // and columns in this view, using offsets taken from the copy.
    mText = std::string_view(data, size);
    // Parsed in place in a copy, so that every name and value points back to
    // its place in the text for the diagnostic of a refusal.
    mBuffer.assign(data, size);
    // Doctype nodes are kept only so that a document that has one is refused;
    // pugixml never reads a DTD. References are left as written and replaced
    // while the shape is checked, so that one that is not well-formed is refused.
    const pugi::xml_parse_result parsed = mDoc.load_buffer_inplace(mBuffer.data(), mBuffer.size(),
                                                                   (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_doctype | pugi::parse_pi,
                                                                   pugi::encoding_utf8);
    if (!parsed) {
      // The parser knows only an offset, and no element is current yet, so the place goes into
      // mFailOffset directly.
      mFailOffset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0));
      Fail(std::string("not well-formed XML: ") + parsed.description());
    }
    // Has to come before any attribute is read: it replaces the references inside the values in
    // place, and the attribute cache remembers values with their lengths.
    CheckShape(mDoc);
    pugi::xml_node root = mDoc.document_element();
    At(root);
    if (exchangeName) {
      if (std::strcmp(root.name(), kExchangeRoot) != 0) Fail(std::string("not an exchange document: expected the root element <") + kExchangeRoot + ">");
      // A different name gets a result code of its own, so that the caller can tell a valid
      // document for another exchange from a damaged one.
      if (qelcore::ImmutableString(Attr(root, "exchange")) != *exchangeName)
        Fail("another exchange: expected the exchange name \"" + ToXmlText(exchangeName->Get()) + "\"", kErrorWrongExchange);
    } else if (std::strcmp(root.name(), kProjectRoot) != 0) {
      Fail(std::string("not a project: expected the root element <") + kProjectRoot + ">");
    }
    const std::string_view version = Attr(root, "version");
    const std::string versions = "a format version from 1 to " + std::to_string(kProjectFormatVersion);
    int64_t v;
    // The range starts at 0 here so that three cases stay apart: text that is no number, a version
    // newer than this code reads, which has its own result code, and a number below 1.
    if (const Bad b = TryInt(version, 0, INT32_MAX, v); b != Bad::kNone) BadValue(b, versions);
    if (v > kProjectFormatVersion)
      Fail("a newer format version: this library reads versions 1 to " + std::to_string(kProjectFormatVersion), kErrorUnsupportedProjectVersion);
    if (v < 1) BadValue(Bad::kRange, versions);

    auto project = VRT::MakeObjectRef<ProjectImpl>();
    project->name = Text(FindAttr(root, "name"));
    // Counts all top-level elements, though only master clips and sequences step as they are read.
    // Finish adds what remains, so the total comes out right.
    std::size_t work = 0;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) ++work;
    Progress progress(mProgress, work);

    for (pugi::xml_node c : root.children()) {
      const std::string_view name = c.name();
      if (name == "properties") ReadProperties(c, project->props);
      else if (name == "settings") ReadSettings(c, *project->settings);
      else if (name == "media") ReadMedia(c);
      else if (name == "sequence") {
        // Only registered here, still empty. Master clips refer to sequences and the tracks of
        // sequences refer to master clips, so neither could be read completely first; with the
        // objects in place the references can be set in either direction.
        auto s = VRT::MakeObjectRef<SequenceImpl>();
        const std::string_view id = Id(c);
        if (!mSequences.emplace(id, s).second) Fail("the sequence id \"" + std::string(id) + "\" is defined twice");
        mSequenceNodes.emplace_back(c, s);
      } else if (name == "masterclip" || name == "root") {
        // read below, once every media and sequence is known
      } else {
        Unexpected(c);
      }
    }
    // Needs all media and all sequence objects to be known, and must itself be complete before the
    // track items in the sequences look up their master clips.
    for (pugi::xml_node c : root.children("masterclip")) ReadMasterClip(c), progress.Step();
    for (auto& [node, seq] : mSequenceNodes) ReadSequence(node, *seq), progress.Step();
    // The nesting is known only once the tracks of all sequences have been read.
    CheckAcyclic();
    int roots = 0;
    for (pugi::xml_node c : root.children("root")) {
      At(c);
      if (++roots > 1) Fail("given twice: a second <root> (a document has one root bin)");
      ReadBin(c, *project->root, 0);
    }
    progress.Finish();
    // Set last, so that an exception from any earlier step makes the destructor cut the
    // references.
    mDone = true;
    return project;
  }

  /// The diagnostic line of a refusal: the place that was being read, then what was wrong.
  std::string Describe(const ParseError& e) const {
    // An offset noted by the code that failed takes precedence; otherwise the position comes from
    // the element or attribute that was being read.
    std::size_t offset = mFailOffset;
    std::string where;
    // Names of absent nodes are empty strings that belong to the parser and lie outside the
    // buffer; no offset may be computed from those.
    auto inText = [&](const char* p) { return p >= mBuffer.data() && p <= mBuffer.data() + mBuffer.size(); };
    if (mPlace.node && inText(mPlace.node.name())) {
      const char* at = mPlace.attr && inText(mPlace.attr.name()) ? mPlace.attr.name() : mPlace.node.name() - 1;  // at "<" of the element
      if (offset == kNoOffset) offset = static_cast<std::size_t>(at - mBuffer.data());
      where = std::string("element <") + mPlace.node.name() + ">";
      if (mPlace.attr) where += std::string(", attribute ") + mPlace.attr.name() + "=\"" + Excerpt(mPlace.attr.value()) + "\"";
      else if (mPlace.missing) where += std::string(", attribute ") + mPlace.missing + " missing";
      where += ": ";
    }
    if (offset == kNoOffset) return e.what;
    std::string what = e.what;
    static const std::string kUnparsed = "the value does not parse";
    // Attr gives an empty value for an absent attribute and the parsing function then reports that
    // it does not parse. A clip without start would be described misleadingly, so the message is
    // turned into one about the missing attribute, with the expected form still following.
    if (mPlace.node && !mPlace.attr && mPlace.missing && what.compare(0, kUnparsed.size(), kUnparsed) == 0)
      what.replace(0, kUnparsed.size(), "a required attribute is missing");
    // Counted in the caller's text, because the parser has put terminators and shorter texts into
    // its copy. Both numbers start at 1.
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < mText.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(mText[i]);
      if (c == '\n') ++line, column = 1;
      else if ((c & 0xC0) != 0x80) ++column;  // columns count characters, not bytes
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + where + what;
  }

private:
  // Marks that no position was noted; 0 cannot serve, since it is the first byte of the document.
  static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);
  /// The element being read and, while one of its attributes is read, that attribute.
  struct Place {
    pugi::xml_node node;
    pugi::xml_attribute attr;
    const char* missing = nullptr;  // the name of a required attribute that is absent
  };

  const ReadLimits& mLimits;
  IProgressRef mProgress;
  bool mDone = false;
  // Refers to the caller's data, which must therefore remain valid until Describe has run.
  std::string_view mText;
  // Nodes, ids and cached attributes point into this string, so it must not grow or be assigned
  // again once it has been parsed.
  std::string mBuffer;
  pugi::xml_document mDoc;
  Place mPlace;
  std::size_t mFailOffset = kNoOffset;
  // Name and value as views, so that their lengths are measured once per element instead of at
  // each look-up.
  struct CachedAttribute {
    std::string_view name, value;
    pugi::xml_attribute attr;
  };
  // The element whose attributes are cached. One cache serves the whole reader: going on to a
  // child replaces it, and asking the parent again afterwards fills it anew, at the cost of one
  // more pass.
  pugi::xml_node mAttributesOf;
  std::vector<CachedAttribute> mAttributes;
  uint64_t mAttributeMarks = 0;
  // Set when two attributes of the element have the same mark, which is the only case in which a
  // name could occur twice and the first one has to be searched for.
  bool mAttributeMarksShared = false;
  std::size_t mNextAttribute = 0;

  /// A value cut to a readable length on a character boundary, kept on one line.
  static std::string Excerpt(std::string_view v) {
    constexpr std::size_t kMax = 48;
    std::string out;
    std::size_t i = 0;
    // Line breaks and other control characters become spaces, so the diagnostic stays on one line.
    for (; i < v.size() && i < kMax; ++i) out += static_cast<unsigned char>(v[i]) < 0x20 ? ' ' : v[i];
    if (i < v.size()) {
      while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
      // The line above removed trailing continuation bytes; this removes the lead byte they
      // belonged to. A character that ended exactly at the cut goes as well, which is simpler than
      // telling whether it was complete.
      if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
      out += "...";
    }
    return out;
  }
  // Also forgets the attribute, so that a failure concerning the element as a whole does not name
  // the one read last.
  void At(pugi::xml_node n) { mPlace = {n, pugi::xml_attribute(), nullptr}; }
  /// Refuses an element that has no meaning where it stands.
  [[noreturn]] void Unexpected(pugi::xml_node n) {
    At(n.parent());
    // The loops over children meet text nodes too. Their name is empty, so they match none of the
    // expected names and end up here; white space alone does not, because the parser drops it by
    // default.
    if (n.type() != pugi::node_element) FailAtText(n.value(), std::string("unexpected text inside <") + n.parent().name() + ">");
    At(n);
    Fail(std::string("unknown element <") + n.name() + "> inside <" + n.parent().name() + ">");
  }
  // Keyed by the ids as they stand in the parsed text, which outlives the read.
  std::unordered_map<std::string_view, Ref<MediaImpl>> mMedia;
  // Filled before the contents are read; a second entry with the same id is refused instead of
  // replacing the first.
  std::unordered_map<std::string_view, Ref<SequenceImpl>> mSequences;
  // Keeps document order, which the map does not, so that sequences are read and faults reported
  // in the same order each time.
  std::vector<std::pair<pugi::xml_node, Ref<SequenceImpl>>> mSequenceNodes;
  std::unordered_map<std::string_view, Ref<MasterClipImpl>> mClips;

  /// Reports progress: one sub-task over the document's top-level elements.
  class Progress {
  public:
    Progress(const IProgressRef& p, std::size_t total) : mP(p), mTotal(total) {
      // A total of 0 is announced as 1, so the sub-task is not opened with an empty range.
      if (mP) mP->BeginSubTask(1, mTotal ? mTotal : 1);
    }
    void Step() {
      // Stops at the total, so that more steps than announced cannot push the progress past its
      // end.
      if (mP && mDone < mTotal) mP->Advance(1), ++mDone;
    }
    void Finish() {
      if (!mP) return;
      if (mDone < mTotal) mP->Advance(mTotal - mDone);
      mP->EndSubTask();
      // Dropping the reference tells the destructor that the sub-task has been ended.
      mP.Reset();
    }
    ~Progress() {
      // Reached with a reference only when an exception cut the read short; the sub-task is then
      // closed without being filled up.
      if (mP) mP->EndSubTask();
    }

  private:
    IProgressRef mP;
    std::size_t mTotal, mDone = 0;
  };

  /// Refuses a doctype, and nesting or texts beyond the limits (walked without recursion).
  void CheckShape(const pugi::xml_document& doc) {
    // No value is longer than the document, and none holds a reference when the
    // document has no "&": the values are measured and searched only when they may.
    const bool measure = mBuffer.size() > mLimits.maxTextBytes;
    const bool references = std::memchr(mText.data(), '&', mText.size()) != nullptr;
    std::vector<std::pair<pugi::xml_node, std::size_t>> stack{{doc, 0}};
    while (!stack.empty()) {
      auto [n, depth] = stack.back();
      stack.pop_back();
      // The document has depth 0 and its root element depth 1, so with a limit of 3 the root may
      // contain two further levels.
      if (depth > mLimits.maxDepth) {
        At(n);
        Fail("nested too deep: elements nest deeper than " + std::to_string(mLimits.maxDepth));
      }
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
          case pugi::node_doctype:
            // FailAtText does not return, so the cases need no break. Its last argument moves the
            // position back to the "<", since the text of the node starts after it.
            FailAtText(c.value(), "not allowed: a DOCTYPE (no DTD is read)", true);
          case pugi::node_pi:
            // The XML declaration at the start of a file does not come here: the parser makes a
            // node of it only when asked to, and Read does not ask.
            FailAtText(c.name(), "not allowed: a processing instruction", true);
          case pugi::node_element:
            if (measure || references)
              for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                mPlace = {c, a, nullptr};
                // Measured before the references are replaced, so the limit applies to the text as
                // written.
                if (measure && std::strlen(a.value()) > mLimits.maxTextBytes)
                  Fail("too large: the value is longer than " + std::to_string(mLimits.maxTextBytes) + " bytes");
                if (references) ReplaceReferences(a.value());
              }
            stack.emplace_back(c, depth + 1);
            break;
          case pugi::node_pcdata:
            // A text has no name to report, so the place is the element around it.
            At(n);
            if (measure && std::strlen(c.value()) > mLimits.maxTextBytes)
              Fail("too large: a text is longer than " + std::to_string(mLimits.maxTextBytes) + " bytes");
            if (references) ReplaceReferences(c.value());
            break;
          case pugi::node_cdata:  // a CDATA section holds no references
            if (measure && std::strlen(c.value()) > mLimits.maxTextBytes) {
              At(n);
              Fail("too large: a text is longer than " + std::to_string(mLimits.maxTextBytes) + " bytes");
            }
            break;
          default: break;
        }
      }
    }
    if (!doc.document_element()) {
      mFailOffset = 0;
      Fail("the document has no root element");
    }
  }

  /// Replaces the references of a value or text in place (the parser leaves
  /// them as written): the five predefined entities and character references
  /// to characters XML allows. Any other "&", an entity that no DTD could
  /// declare here, or a reference to a character XML cannot hold, makes the
  /// document not well-formed; the value is checked whole before it changes.
  void ReplaceReferences(const char* value) {
    const char* first = std::strchr(value, '&');
    // A value outside the buffer is the parser's own empty string and must not be written to. A
    // value without "&" stays untouched.
    if (!first || first < mBuffer.data() || first >= mBuffer.data() + mBuffer.size()) return;
    uint32_t code;
    // First pass: checks each reference and notes where a bad one stands, before a byte is
    // changed.
    for (const char* in = first; in; in = std::strchr(in + 1, '&')) {
      if (const char* why = ReferenceAt(in, code)) {
        mFailOffset = static_cast<std::size_t>(in - mBuffer.data());
        Fail(std::string("not well-formed XML: ") + why);
      }
    }
    // The value is handed over as const, so the writable pointer is derived from the buffer that
    // owns it. Writing in place works because out can never overtake in.
    char* out = mBuffer.data() + (first - mBuffer.data());
    const char* in = first;
    while (*in) {
      if (*in != '&') {
        *out++ = *in++;
        continue;
      }
      // The second call cannot fail, as the first pass went over the same references; only the
      // code is wanted. "&#233;" takes 6 bytes and becomes the two bytes C3 A9. Output is not read
      // again, so "&amp;lt;" gives "&lt;" and not "<".
      ReferenceAt(in, code);
      in = std::strchr(in, ';') + 1;
      // UTF-8 of the code point: never longer than the reference it replaces.
      if (code < 0x80) {
        *out++ = static_cast<char>(code);
      } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | code >> 6);
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | code >> 12);
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
      } else {
        *out++ = static_cast<char>(0xF0 | code >> 18);
        *out++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
      }
    }
    *out = '\0';
  }

  /// The code point of the reference that starts at "&" in; what is wrong with it, or null.
  static const char* ReferenceAt(const char* in, uint32_t& code) {
    // Other entity names would need a DTD, and a document with a DOCTYPE is refused.
    static constexpr std::pair<std::string_view, char> kPredefined[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::size_t n = 1;
    while (in[n] && in[n] != ';' && std::strchr(" \t\n\r&<'\"", in[n]) == nullptr) ++n;
    // The scan ended at a blank, a quote, another "&", "<" or the end of the text, or there was
    // nothing between "&" and ";".
    if (in[n] != ';' || n == 1) return "a & that does not start a reference &...; (write &amp; for the character)";
    const std::string_view ref(in + 1, n - 1);
    for (const auto& [name, c] : kPredefined)
      if (ref == name) return code = static_cast<unsigned char>(c), nullptr;
    if (ref.front() != '#') return "an entity that is not defined (only &amp; &lt; &gt; &quot; &apos; and character references are)";
    // Only a small x starts a hexadecimal reference, as in XML itself; "&#X41;" fails as a number.
    const bool hex = ref.size() > 1 && ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
    if (digits.empty() || p != digits.data() + digits.size()) return "a character reference that is not a number";
    // Leaves out most control characters, the surrogates from D800 to DFFF, and FFFE and FFFF. A
    // number too large even for 64 bits has ec set and is refused by the same test.
    const bool allowed = ec == std::errc() && (v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
                                               (v >= 0x10000 && v <= 0x10FFFF));
    if (!allowed) return "a character reference to a character XML cannot hold";
    code = static_cast<uint32_t>(v);
    return nullptr;
  }

  // An absent attribute has the empty value, so the result is then an empty text and the caller
  // needs no case for it.
  std::u16string Text(pugi::xml_attribute a) { return qelcore::utility::UTF8ToUTF16(a.value()); }
  // Absent and empty ids are both refused, since an empty key would let elements without an id
  // refer to each other. The view stays valid as long as the reader, which lets the maps use it as
  // their key.
  std::string_view Id(pugi::xml_node n) {
    const std::string_view id = Attr(n, "id");
    if (id.empty()) BadValue(Bad::kForm, "an id (a text that is not empty)");
    return id;
  }
  /// The value of an attribute read without a default ("" when absent); the
  /// place is that attribute, or the element with the name that is missing.
  std::string_view Attr(pugi::xml_node n, const char* name) {
    const CachedAttribute* a = Lookup(n, name);
    // The place stays on this attribute after the return, so that a failure in parsing the value,
    // as in ParseTime(Attr(n, "start")), is reported there. A further check on the same value
    // should come before the next Attr.
    mPlace = {n, a ? a->attr : pugi::xml_attribute(), a ? nullptr : name};
    return a ? a->value : std::string_view();
  }
  /// The attribute of that name, or an empty one.
  pugi::xml_attribute FindAttr(pugi::xml_node n, std::string_view name) {
    // Leaves the place as it is; meant for optional attributes whose value cannot be malformed, or
    // for asking whether one is there.
    const CachedAttribute* a = Lookup(n, name);
    return a ? a->attr : pugi::xml_attribute();
  }
  /// The first attribute of n with that name. An element's attributes are
  /// taken once, in one pass over the parser's list, into a small array whose
  /// look-ups compare lengths before bytes; reading the next element replaces them.
  const CachedAttribute* Lookup(pugi::xml_node n, std::string_view name) {
    // The pointer returned below points into this array, so it is valid only until an attribute of
    // another element is looked up.
    if (n != mAttributesOf) {
      mAttributes.clear();
      mAttributeMarks = 0;
      mAttributeMarksShared = false;
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        mAttributes.push_back({a.name(), a.value(), a});
        const uint64_t mark = Mark(mAttributes.back().name);
        // An overlap can also come from two different names, in which case the extra search below
        // simply finds nothing earlier.
        mAttributeMarksShared |= (mAttributeMarks & mark) != 0;  // perhaps a name given twice
        mAttributeMarks |= mark;
      }
      mAttributesOf = n;
      mNextAttribute = 0;
    }
    // Most names asked for are absent, and the others are mostly asked for in
    // the order the writer writes them: a mark of length and first letter
    // answers the first at once, the scan for the others starts after the last found.
    if (!(mAttributeMarks & Mark(name))) return nullptr;
    const std::size_t count = mAttributes.size();
    for (std::size_t k = 0; k < count; ++k) {
      // The scan goes once round the array from the attribute after the last one found. With three
      // attributes and the second found last, the order is 2, 0, 1 by index, so attributes asked
      // for in written order are met at the first try.
      const std::size_t at = (mNextAttribute + k) % count;
      const CachedAttribute& a = mAttributes[at];
      if (a.name.size() != name.size()) continue;
      std::size_t i = 0;  // names are short: compared in place rather than by a library call
      while (i < name.size() && a.name[i] == name[i]) ++i;
      if (i != name.size()) continue;
      // The first of that name, as the parser's own look-up answers.
      if (mAttributeMarksShared)
        for (std::size_t j = 0; j < at; ++j)
          if (mAttributes[j].name == name) return &mAttributes[j];
      // Not set when an earlier duplicate was returned; the position affects speed only, never the
      // answer.
      mNextAttribute = at + 1;
      return &a;
    }
    return nullptr;
  }
  static uint64_t Mark(std::string_view name) {
    // One of 64 bits, chosen by length and first letter. A clear bit proves that the name is
    // absent, a set one does not prove that it is present: "in" and "id" both give 2 * 7 + 105 =
    // 119, bit 55, while "out" gives bit 4.
    return name.empty() ? 1 : uint64_t{1} << ((name.size() * 7 + static_cast<unsigned char>(name.front())) & 63);
  }
  /// Refuses at a place in the text that is not an element or attribute; with
  /// atTag, at the "<" that opens the markup p lies in.
  [[noreturn]] void FailAtText(const char* p, std::string what, bool atTag = false) {
    // Clears the element, so that Describe reports the bare position. A pointer outside the buffer
    // leaves the offset unset and the message without a place.
    mPlace = Place();
    if (p >= mBuffer.data() && p <= mBuffer.data() + mBuffer.size()) {
      std::size_t at = static_cast<std::size_t>(p - mBuffer.data());
      while (atTag && at > 0 && mBuffer[at] != '<') --at;
      mFailOffset = at;
    }
    Fail(std::move(what));
  }
  // Calls f with the value if the attribute exists and otherwise does nothing, which leaves the
  // default of the target in force. While f runs, the place is the attribute, so a refusal inside
  // it is located exactly; afterwards the place is the element again.
  template <class F>
  void IfAttr(pugi::xml_node n, std::string_view name, F f) {
    if (const CachedAttribute* a = Lookup(n, name)) {
      mPlace = {n, a->attr, nullptr};
      f(a->value);
      mPlace.attr = pugi::xml_attribute();
    }
  }

  void ReadProperties(pugi::xml_node list, PropertyStore& store) {
    for (pugi::xml_node p : list.children()) {
      if (std::strcmp(p.name(), "property") != 0) Unexpected(p);
      const qelcore::ImmutableString key{Attr(p, "key")};
      if (key.IsEmpty()) BadValue(Bad::kForm, "a property key (a text that is not empty)");
      const uint32_t type = ValueTypeFromName(Attr(p, "type"));
      // Fewer types than parameters have. An unknown or missing name gives 0 and is refused here
      // too, so the switch below meets only the five types it handles.
      if (type != kParamValueType_Int32 && type != kParamValueType_UInt32 && type != kParamValueType_Int64 && type != kParamValueType_String &&
          type != kParamValueType_Guid)
        BadValue(Bad::kForm, "a property type: int32, uint32, int64, string or guid");
      const std::string_view value = Attr(p, "value");
      PropertyValue v;
      switch (type) {
        case kParamValueType_Int32: v = PropertyValue::Int32(static_cast<int32_t>(ParseInt(value, INT32_MIN, INT32_MAX))); break;
        case kParamValueType_UInt32: v = PropertyValue::UInt32(static_cast<uint32_t>(ParseInt(value, 0, UINT32_MAX))); break;
        case kParamValueType_Int64: v = PropertyValue::Int64(ParseInt(value, INT64_MIN, INT64_MAX)); break;
        case kParamValueType_String: v = PropertyValue::String(std::string(value)); break;
        case kParamValueType_Guid: v = PropertyValue::Guid(ParseGuid(value)); break;
        default: break;
      }
      // A key given again replaces the earlier value.
      store.values[key] = v;
      IfAttr(p, "readonly", [&](std::string_view s) {
        if (ParseBool(s)) store.readOnly.insert(key);
      });
    }
  }

  void ReadSettings(pugi::xml_node n, ProjectSettingsImpl& s) {
    // Each setting is optional and keeps the value the new project came with. Any positive
    // duration is accepted for a rate here; the narrower limits of ParseVideoRate apply to
    // sequences and media.
    IfAttr(n, "frameRate", [&](auto v) { s.video->rate = FrameRate(ParseInt(v, 1, INT64_MAX)); });
    IfAttr(n, "par", [&](auto v) { s.video->par = ParsePar(v); });
    IfAttr(n, "frame", [&](auto v) { s.video->rect = ParseRect(v); });
    IfAttr(n, "timeDisplay", [&](auto v) { s.timeDisplay = static_cast<uint32_t>(ParseInt(v, 0, UINT32_MAX)); });
    IfAttr(n, "editingMode", [&](auto v) { s.editingMode = ParseGuid(v); });
    IfAttr(n, "fieldType", [&](auto v) { s.fieldType = static_cast<int32_t>(ParseInt(v, 0, 2)); });
    IfAttr(n, "audioSampleDuration", [&](auto v) { s.audioSampleDuration = ParseInt(v, 1, INT64_MAX); });
    IfAttr(n, "audioChannels", [&](auto v) { s.channelType = ParseChannels(v); });
    if (pugi::xml_node c = n.child("capture")) {
      s.hasCapture = true;
      IfAttr(c, "frameRate", [&](auto v) { s.captureRate = FrameRate(ParseInt(v, 1, INT64_MAX)); });
      IfAttr(c, "format", [&](auto v) { s.captureFormat = ParseGuid(v); });
    }
  }

  void ReadMedia(pugi::xml_node n) {
    // Collects the whole description first; the media object is made from it at the end, when all
    // streams are known.
    MediaFactory::MediaDescription d;
    const std::string_view id = Id(n);
    d.path = Text(FindAttr(n, "path"));
    // Without a name the media is called after the last part of its path, which is why the path is
    // read first.
    d.name = FindAttr(n, "name") ? Text(FindAttr(n, "name")) : qelcore::FileUtils::GetPathFileName(d.path);
    IfAttr(n, "importer", [&](auto v) { d.importerClassID = ParseGuid(v); });
    IfAttr(n, "layer", [&](auto v) { d.selectedLayerIndex = static_cast<int32_t>(ParseInt(v, -1, INT32_MAX)); });
    IfAttr(n, "offline", [&](auto v) { d.offline = ParseBool(v); });
    IfAttr(n, "offlineKind", [&](auto v) { d.offlineKind = static_cast<int32_t>(ParseInt(v, INT32_MIN, INT32_MAX)); });
    IfAttr(n, "offlineKindId", [&](auto v) { d.offlineKindID = ParseGuid(v); });
    IfAttr(n, "still", [&](auto v) { d.still = ParseBool(v); });
    for (pugi::xml_node c : n.children()) {
      const std::string_view name = c.name();
      if (name == "video") {
        At(c);
        if (d.hasVideo) Fail("given twice: a second <video> in one media (a media has at most one video stream)");
        d.hasVideo = true;
        auto& v = d.video;
        IfAttr(c, "frame", [&](auto s) { v.frameRect = ParseRect(s); });
        IfAttr(c, "frameRate", [&](auto s) { v.frameDuration = ParseVideoRate(s, kMinMediaFrameDuration, true).GetTicksPerFrame(); });
        IfAttr(c, "duration", [&](auto s) { v.duration = ParseDuration(s); });
        // Sets both ratios, so it must stay ahead of sourcePar: with par="16:15" alone both are
        // 16:15, and a sourcePar then changes the second only.
        IfAttr(c, "par", [&](auto s) { v.par = v.sourcePar = ParsePar(s); });
        IfAttr(c, "sourcePar", [&](auto s) { v.sourcePar = ParsePar(s); });
        IfAttr(c, "wholeSequence", [&](auto s) { v.wholeSequence = ParseBool(s); });
        IfAttr(c, "ignoreAlpha", [&](auto s) { v.ignoreAlpha = ParseBool(s); });
        IfAttr(c, "invertAlpha", [&](auto s) { v.invertAlpha = ParseBool(s); });
        IfAttr(c, "fieldDominance", [&](auto s) { v.fieldDominance = static_cast<int32_t>(ParseInt(s, 0, 4)); });
        IfAttr(c, "progressive", [&](auto s) { v.progressive = ParseBool(s); });
        IfAttr(c, "interlaceRestriction", [&](auto s) { v.interlaceRestriction = ParseBool(s); });
        IfAttr(c, "frameLayout", [&](auto s) { v.frameLayout = ParseUInt64(s); });
      } else if (name == "audio") {
        MediaFactory::OfflineAudioStreamInfo a;
        // A stream without attributes counts as 48 kHz with two channels; channelValue below is
        // the channel count less one.
        a.sampleDuration = kAudioSampleDuration48k;
        IfAttr(c, "sampleDuration", [&](auto s) { a.sampleDuration = ParseInt(s, 1, INT64_MAX); });
        IfAttr(c, "duration", [&](auto s) { a.duration = ParseDuration(s); });
        a.channelValue = 1;
        IfAttr(c, "channels", [&](auto s) { a.channelValue = static_cast<int32_t>(ParseInt(s, 1, kMaxAudioChannels)) - 1; });
        IfAttr(c, "sampleFormat", [&](auto s) { a.sampleFormat = static_cast<int32_t>(ParseInt(s, 0, INT32_MAX)); });
        // Makes the element the place again for the check that follows, also when none of its
        // attributes was present.
        At(c);
        if (d.audio.size() >= kMaxAudioStreams) Fail("too many: more than " + std::to_string(kMaxAudioStreams) + " <audio> streams in one media");
        d.audio.push_back(a);
      } else if (name == "importerData") {
        At(c);
        d.importerData = ParseHex(c.text().get());
      } else {
        Unexpected(c);
      }
    }
    // The children moved the place; a duplicate id is to be reported at the media itself.
    At(n);
    if (!mMedia.emplace(id, VRT::MakeObjectRef<MediaImpl>(d)).second) Fail("the media id \"" + std::string(id) + "\" is defined twice");
  }

  std::vector<Ref<MediaImpl>> MediaList(std::string_view ids) {
    std::vector<Ref<MediaImpl>> out;
    // Keeps the order of the list. Called while the attribute is the place, so an unknown id is
    // reported with the attribute that names it.
    for (std::string_view id : Split(ids, ' ')) {
      auto it = mMedia.find(id);
      if (it == mMedia.end()) Fail("the media id \"" + std::string(id) + "\" is not defined");
      out.push_back(it->second);
    }
    return out;
  }

  void ReadMasterClip(pugi::xml_node n) {
    auto c = VRT::MakeObjectRef<MasterClipImpl>();
    const std::string_view id = Id(n);
    IfAttr(n, "media", [&](auto v) { c->media = MediaList(v); });
    IfAttr(n, "proxy", [&](auto v) { c->proxies = MediaList(v); });
    IfAttr(n, "sequence", [&](auto v) {
      auto it = mSequences.find(v);
      if (it == mSequences.end()) Fail("the sequence id \"" + std::string(v) + "\" is not defined");
      c->sequence = it->second;
    });
    At(n);
    // With a sequence the media list must be empty, without one it must not be. Proxies are no
    // content and do not satisfy the condition.
    if (c->sequence ? !c->media.empty() : c->media.empty()) Fail("a master clip needs exactly one content: expected one of the attributes media and sequence");
    IfAttr(n, "timeOffset", [&](auto v) { c->hasOffset = true, c->offset = ParseTime(v); });
    IfAttr(n, "adjustment", [&](auto v) { c->adjustment = ParseBool(v); });
    // Falls back to the name of the first media, so the media attribute has to be read before this
    // point.
    if (FindAttr(n, "name")) c->name = Text(FindAttr(n, "name"));
    else if (!c->media.empty()) c->name = c->media.front()->name;
    // A master clip has attributes only; the first child of any kind is enough to refuse it.
    if (pugi::xml_node child = n.first_child()) {
      if (child.type() == pugi::node_element) Unexpected(child);
      At(n);
      Fail("unexpected text inside <masterclip>");
    }
    if (!mClips.emplace(id, c).second) Fail("the master clip id \"" + std::string(id) + "\" is defined twice");
  }

  Ref<MasterClipImpl> Clip(std::string_view id) {
    auto it = mClips.find(id);
    if (it == mClips.end()) Fail("the master clip id \"" + std::string(id) + "\" is not defined");
    return it->second;
  }

  void ReadKeyframe(pugi::xml_node k, uint32_t type, TVM::AnyKeyframe& f) {
    f.time = TickTime(ParseTime(Attr(k, "time")));
    // Parsed under the type of the parameter the key belongs to, which is why the keys carry no
    // type of their own.
    f.value = ReadValue(k, type);
    IfAttr(k, "interp", [&](std::string_view s) {
      if (s == "linear") f.interpolation = TVM::kInterpolation_Linear;
      else if (s == "hold") f.interpolation = TVM::kInterpolation_Hold;
      else if (s == "bezier") f.interpolation = TVM::kInterpolation_Bezier;
      else {
        // Accepts the number that WriteKeyframe puts down for a code without a name.
        int64_t code;
        if (const Bad b = TryInt(s, 0, UINT32_MAX, code); b != Bad::kNone) BadValue(b, "linear, hold, bezier or a code from 0 to 4294967295");
        f.interpolation = static_cast<uint32_t>(code);
      }
    });
    IfAttr(k, "temporalMode", [&](auto s) { f.temporalMode = static_cast<uint32_t>(ParseInt(s, 0, UINT32_MAX)); });
    auto ease = [](std::string_view s) {
      const TVM::Point p = ParsePoint(s);
      // Parsed as a point, then the second number is checked as the influence; the speed may be
      // any finite number, negative ones included.
      if (!(p.y >= 0.0 && p.y <= 1.0)) BadValue(Bad::kRange, "speed,influence with the influence from 0 to 1");
      return TVM::TemporalEase(p.x, p.y);
    };
    IfAttr(k, "easeIn", [&](auto s) { f.inEase = ease(s); });
    IfAttr(k, "easeOut", [&](auto s) { f.outEase = ease(s); });
    IfAttr(k, "spatialInterp", [&](auto s) { f.spatialInterpolation = static_cast<uint32_t>(ParseInt(s, 0, UINT32_MAX)); });
    IfAttr(k, "spatialMode", [&](auto s) { f.spatialMode = static_cast<uint32_t>(ParseInt(s, 0, UINT32_MAX)); });
    IfAttr(k, "tangentIn", [&](auto s) { f.inTangent = ParsePoint(s); });
    IfAttr(k, "tangentOut", [&](auto s) { f.outTangent = ParsePoint(s); });
  }

  /// The value of a parameter or key: the attribute value, or for binary data
  /// also text, which is stored as a text blob (a 64-bit little-endian byte
  /// count, then the text in UTF-16LE).
  TVM::AnyValue ReadValue(pugi::xml_node n, uint32_t type) {
    // Looked for first, because its presence rules out value; giving both is refused rather than
    // one being preferred.
    if (const pugi::xml_attribute text = FindAttr(n, "text")) {
      mPlace = {n, text, nullptr};
      if (type != kParamValueType_BinaryData) Fail("not allowed: text gives binary values only, expected value");
      if (FindAttr(n, "value")) Fail("given twice: the value (as value and as text)");
      const std::u16string utf16 = qelcore::utility::UTF8ToUTF16(text.value());
      // Counts bytes, not characters. "Hi" has the count 4 and gives the 12 bytes 04 00 00 00 00
      // 00 00 00 48 00 69 00.
      const uint64_t count = utf16.size() * 2;
      std::vector<uint8_t> blob;
      blob.reserve(8 + count);
      // Written byte by byte from the lowest, so the result does not depend on the byte order of
      // the machine.
      for (int i = 0; i < 8; ++i) blob.push_back(static_cast<uint8_t>(count >> (8 * i)));
      for (char16_t c : utf16) blob.push_back(static_cast<uint8_t>(c & 0xFF)), blob.push_back(static_cast<uint8_t>(c >> 8));
      return TVM::BinaryData(std::move(blob));
    }
    return ParseValue(type, Attr(n, "value"));
  }

  Ref<ParameterImpl> ReadParam(pugi::xml_node p) {
    ParameterDescription d;
    d.valueType = ValueTypeFromName(Attr(p, "type"));
    // String and guid are known names but have no form as parameter values, so they are refused
    // here, while the place is still the type attribute.
    if (!d.valueType || d.valueType == kParamValueType_String || d.valueType == kParamValueType_Guid)
      BadValue(Bad::kForm, "a parameter type: int32, uint32, int64, color, float, double, bool, binary or point");
    return ReadParamBody(p, d);
  }

  /// The keyed time remapping of a clip: a double parameter of its own element.
  Ref<ParameterImpl> ReadRemap(pugi::xml_node p, TimeRemapping& remap) {
    ParameterDescription d;
    d.valueType = kParamValueType_Double;
    d.name = kTimeRemappingName;
    // An element without the inactive attribute means an active remapping, matching the writer,
    // which writes the attribute only when it is true.
    remap.inactive = false;
    IfAttr(p, "inactive", [&](auto s) { remap.inactive = ParseBool(s); });
    Ref<ParameterImpl> param = ReadParamBody(p, d);
    // Keeps the constant value of the remapping in step with the parameter's start value. The
    // fetch as double relies on the type set above.
    remap.value = std::get<double>(param->startValue);
    return param;
  }

  Ref<ParameterImpl> ReadParamBody(pugi::xml_node p, ParameterDescription& d) {
    IfAttr(p, "kind", [&](auto s) { d.kind = static_cast<int32_t>(ParseInt(s, 0, 1000)); });
    d.name = Text(FindAttr(p, "name"));
    IfAttr(p, "id", [&](auto s) { d.id = static_cast<int32_t>(ParseInt(s, INT32_MIN, INT32_MAX)); });
    IfAttr(p, "timeVarying", [&](auto s) { d.timeVarying = ParseBool(s); });
    // A parameter may omit its value and then starts at the zero of its type; a key may not.
    d.startValue = FindAttr(p, "value") || FindAttr(p, "text") ? ReadValue(p, d.valueType) : ZeroValueOf(d.valueType);
    auto param = VRT::MakeObjectRef<ParameterImpl>(d);
    for (pugi::xml_node k : p.children()) {
      if (std::strcmp(k.name(), "key") != 0) Unexpected(k);
      TVM::AnyKeyframe f;
      ReadKeyframe(k, d.valueType, f);
      param->InsertKeyframe(f);
    }
    // Keys alone make the parameter time-varying. An explicit attribute, false included, has
    // already been taken over above and is not overruled, which is what lets the writer store keys
    // that are switched off.
    if (!param->keyframes.empty() && !FindAttr(p, "timeVarying")) param->timeVarying = true;
    return param;
  }

  void ReadChainElement(pugi::xml_node n, ComponentChainImpl& chain) {
    auto c = VRT::MakeObjectRef<ComponentImpl>();
    c->matchName = qelcore::ImmutableString(std::string_view(FindAttr(n, "match").value()));
    // The display name falls back to the match name, the counterpart of the writer leaving it out
    // when they are equal.
    c->displayName = FindAttr(n, "name") ? Text(FindAttr(n, "name")) : c->matchName.Get();
    c->mediaType = kMediaType_Video;
    // Must be known before the children are read, since masks are accepted in video components
    // only.
    IfAttr(n, "media", [&](std::string_view s) {
      if (s == "audio") c->mediaType = kMediaType_Audio;
      else if (s != "video") BadValue(Bad::kForm, "video or audio");
    });
    IfAttr(n, "disabled", [&](auto s) { c->disabled = ParseBool(s); });
    IfAttr(n, "offline", [&](auto s) { c->offline = ParseBool(s); });
    IfAttr(n, "marked", [&](auto s) { c->marked = ParseBool(s); });
    IfAttr(n, "channels", [&](auto s) { c->channelType = ParseChannels(s); });
    for (pugi::xml_node x : n.children()) {
      const std::string_view name = x.name();
      if (name == "param") c->params.push_back(ReadParam(x));
      else if (name == "mask") {
        At(x);
        if (c->mediaType != kMediaType_Video) Fail("not allowed: a <mask> in an audio component (masks belong to video components)");
        auto m = VRT::MakeObjectRef<MaskImpl>();
        m->matchName = qelcore::ImmutableString(std::string_view(FindAttr(x, "match").value()));
        for (pugi::xml_node p : x.children()) {
          if (std::strcmp(p.name(), "param") != 0) Unexpected(p);
          m->params.push_back(ReadParam(p));
        }
        c->masks.push_back(m);
      } else if (name == "data") {
        At(x);
        c->binaryData = ParseHex(x.text().get());
      } else if (name == "clipsource") {
        At(x);
        if (c->clipOfComponent) Fail("given twice: a second <clipsource> in one component");
        // Checked here because MakeChild looks for <remap> and passes over other children: for a
        // track clip those are components and markers, which its caller reads.
        for (pugi::xml_node y : x.children())
          if (std::strcmp(y.name(), "remap") != 0) Unexpected(y);
        auto cc = MakeChild(x, kMediaType_Video);
        c->clipOfComponent = IChildClipRef(cc.Get());
      } else Unexpected(x);
    }
    chain.components.push_back(c);
  }

  // Builds the child clip for both a track item and a clip source: reference, timing and channel
  // layout. The caller reads effects and markers, and for a track clip also the attributes that
  // belong to the item.
  Ref<ChildClipImpl> MakeChild(pugi::xml_node n, const qelcore::Guid& mediaType) {
    Ref<MasterClipImpl> mc = Clip(Attr(n, "masterclip"));
    auto child = VRT::MakeObjectRef<ChildClipImpl>();
    child->master = mc;
    child->clip = VRT::MakeObjectRef<ClipImpl>();
    ClipImpl& k = *child->clip;
    k.mediaType = mediaType;
    k.heldSource = mc;
    k.source = mc.Get();
    // Records whether an out point was given, since any number, 0 included, could be a real one.
    bool out = false;
    IfAttr(n, "in", [&](auto s) { k.in = ParseTime(s); });
    IfAttr(n, "out", [&](auto s) {
      k.out = ParseTime(s), out = true;
      // Compares with in, so in has to be read first. Equal points pass and give an empty clip.
      if (k.out < k.in) BadValue(Bad::kRange, "an out point at or after the in point");
    });
    // Without an out point the clip runs to its content's end, and never ends
    // before its in point, so what is written of it reads back.
    if (!out) k.out = std::max<int64_t>(mc->sequence ? 0 : mc->GetContentDuration(), k.in);
    IfAttr(n, "speed", [&](auto s) {
      k.speed = ParseDouble(s);
      // Slower speeds have no stretch a host layer can play.
      if (!(k.speed >= kMinClipSpeed) || k.speed > kMaxClipSpeed)
        BadValue(Bad::kRange, "a speed of at least 1000000/2147483647 and at most 1000000");
    });
    IfAttr(n, "reverse", [&](auto s) { k.reversed = ParseBool(s); });
    IfAttr(n, "fit", [&](auto s) { k.fit = ParseBool(s); });
    IfAttr(n, "hold", [&](auto s) { k.hold = static_cast<int32_t>(ParseInt(s, INT32_MIN, INT32_MAX)); });
    IfAttr(n, "remap", [&](auto s) { k.remap.inactive = false, k.remap.value = ParseDouble(s); });
    for (pugi::xml_node r : n.children("remap")) {
      At(r);
      // The second condition catches a second <remap>, as the first one has set remapParam by
      // then.
      if (FindAttr(n, "remap") || k.remapParam) Fail("given twice: the time remapping (as the attribute remap and a <remap>, or two <remap>)");
      k.remapParam = ReadRemap(r, k.remap);
      At(n);
    }
    IfAttr(n, "gain", [&](auto s) { k.gain = static_cast<float>(ParseDouble(s)); });
    IfAttr(n, "channelFlag", [&](auto s) { k.channelFlag = ParseBool(s); });
    // The layout of the source is the default and must be set before the attribute may replace it.
    // The channel count below follows from the result: 1 for mono, 6 for 5.1 and 2 otherwise.
    k.channelLayout = mc->GetSourceChannelLayout(mediaType, 0);
    IfAttr(n, "channels", [&](auto s) { k.channelLayout = ParseChannels(s); });
    k.channelCount = k.channelLayout == TVM::AudioChannelType::kMono ? 1 : k.channelLayout == TVM::AudioChannelType::k51 ? 6 : 2;
    return child;
  }

  void ReadMarkers(pugi::xml_node m, MarkerCollectionImpl& markers) {
    auto x = VRT::MakeObjectRef<MarkerImpl>();
    // The one attribute a marker must have. Each call reads a single marker and appends it; the
    // caller sorts the collection once after the last.
    x->start = ParseTime(Attr(m, "start"));
    IfAttr(m, "duration", [&](auto s) { x->duration = ParseDuration(s); });
    x->name = Text(FindAttr(m, "name"));
    x->comment = Text(FindAttr(m, "comment"));
    // Read only if present, so that a marker without a type keeps the one a new MarkerImpl has.
    // Name and comment simply become empty.
    if (FindAttr(m, "type")) x->type = Text(FindAttr(m, "type"));
    IfAttr(m, "guid", [&](auto s) { x->guid = ParseGuid(s); });
    IfAttr(m, "chapter", [&](auto s) { x->chapter = ParseBool(s); });
    IfAttr(m, "cue", [&](auto s) { x->cue = ParseBool(s); });
    IfAttr(m, "webLink", [&](auto s) { x->webLink = ParseBool(s); });
    IfAttr(m, "cueFlag", [&](auto s) { x->cueData.flag = ParseBool(s); });
    // Hand-written shortcuts for a web link.
    IfAttr(m, "url", [&](auto s) { x->webLink = true, x->props.values[kMarkerURLKey] = PropertyValue::String(std::string(s)); });
    IfAttr(m, "target", [&](auto s) { x->props.values[kMarkerTargetKey] = PropertyValue::String(std::string(s)); });
    // Read after the url and target shortcuts, so a <properties> entry with the same key replaces
    // what they stored.
    for (pugi::xml_node c : m.children()) {
      const std::string_view name = c.name();
      if (name == "properties") ReadProperties(c, x->props);
      else if (name == "cuepoint") x->cueData.params.emplace_back(Text(FindAttr(c, "key")), Text(FindAttr(c, "value")));
      else Unexpected(c);
    }
    x->owner = &markers;
    markers.markers.push_back(x);
  }

  void ReadTrackGroup(pugi::xml_node g, TrackGroupImpl& group, SequenceImpl& seq) {
    const bool video = group.mediaType == kMediaType_Video;
    if (video) {
      // Defaults go in before the attributes, so a group element without any still has a usable
      // rate and frame. ReadSequence repeats these values for a sequence that has no such group at
      // all.
      group.rate = qelmediatypes::kFrameRate_VideoNTSC;
      group.rect = {0, 0, 1920, 1080};
      IfAttr(g, "frameRate", [&](auto s) { group.rate = ParseVideoRate(s, kMinSequenceFrameDuration, false); });
      IfAttr(g, "frame", [&](auto s) { group.rect = ParseRect(s); });
      IfAttr(g, "par", [&](auto s) { group.par = ParsePar(s); });
    } else {
      group.rate = FrameRate(kAudioSampleDuration48k);
      IfAttr(g, "sampleDuration", [&](auto s) { group.rate = FrameRate(ParseInt(s, 1, INT64_MAX)); });
      IfAttr(g, "channels", [&](auto s) { group.channelType = ParseChannels(s); });
    }
    for (pugi::xml_node tn : g.children()) {
      if (std::strcmp(tn.name(), "track") != 0) Unexpected(tn);
      At(tn);
      // Tested before the track is appended, so the group never holds more than the limit.
      if (group.tracks.size() >= kMaxTracksPerGroup) Fail("too many: more than " + std::to_string(kMaxTracksPerGroup) + " tracks in one group");
      // Comes after the group's attributes, so the group already has its final rate and layout
      // when it makes the track.
      Ref<TrackImpl> t = group.AppendNewTrack();
      IfAttr(tn, "locked", [&](auto s) { t->locked = ParseBool(s); });
      IfAttr(tn, video ? "hidden" : "muted", [&](auto s) { t->outputOff = ParseBool(s); });
      IfAttr(tn, "rate", [&](auto s) { t->rate = FrameRate(ParseInt(s, 1, INT64_MAX)); });
      IfAttr(tn, "channels", [&](auto s) { t->channelType = ParseChannels(s); });
      for (pugi::xml_node in : tn.children()) {
        const std::string_view name = in.name();
        if (name == "properties") {
          ReadProperties(in, t->props);
          continue;
        }
        if (name != "clip" && name != "transition") Unexpected(in);
        auto item = VRT::MakeObjectRef<TrackItemImpl>();
        item->mediaType = group.mediaType;
        item->start = ParseTime(Attr(in, "start"));
        item->end = ParseTime(Attr(in, "end"));
        // Runs while end is still the current attribute, so the refusal names it. An item of
        // length 0 is accepted.
        if (item->end < item->start) BadValue(Bad::kRange, "an end at or after the start");
        if (name == "clip") {
          item->type = kTrackItemType_Clip;
          item->child = MakeChild(in, group.mediaType);
          // A nested sequence may stand on either kind of track without this check; for media, a
          // clip on a track of a kind it does not have is refused.
          if (!item->child->master->sequence && !item->child->master->HasMediaType(group.mediaType))
            Fail(std::string("the master clip has no ") + (video ? "video" : "audio") + " for a clip on a" + (video ? " video" : "n audio") + " track");
          IfAttr(in, "disabled", [&](auto s) { item->disabled = ParseBool(s); });
          IfAttr(in, "link", [&](auto s) {
            // The largest 32-bit number is excluded because the next line adds one, which would
            // wrap to 0. Reading a link 7 raises nextLinkGroup to at least 8, so groups made later
            // do not join one from the document.
            item->linkGroup = static_cast<uint32_t>(ParseInt(s, 0, UINT32_MAX - 1));
            seq.nextLinkGroup = std::max(seq.nextLinkGroup, item->linkGroup + 1);
          });
          IfAttr(in, "frame", [&](auto s) { item->frame = ParseRect(s); });
          for (pugi::xml_node c : in.children()) {
            const std::string_view cn = c.name();
            if (cn == "component") ReadChainElement(c, *item->child->clip->chain);
            else if (cn == "marker") ReadMarkers(c, *item->child->clip->markers);
            else if (cn == "remap") continue;  // read with the clip's timing
            else Unexpected(c);
          }
          // After all markers are in, so their order in the document does not matter.
          item->child->clip->markers->Resort();
        } else if (name == "transition") {
          item->type = kTrackItemType_Transition;
          item->matchName = qelcore::ImmutableString(std::string_view(FindAttr(in, "match").value()));
          item->displayName = Text(FindAttr(in, "name"));
          IfAttr(in, "startFraction", [&](auto s) { item->startFraction = static_cast<float>(ParseDouble(s)); });
          IfAttr(in, "endFraction", [&](auto s) { item->endFraction = static_cast<float>(ParseDouble(s)); });
          // Created even when no component follows, so a transition that was read has a chain.
          item->transitionChain = VRT::MakeObjectRef<ComponentChainImpl>();
          for (pugi::xml_node c : in.children()) {
            if (std::strcmp(c.name(), "component") != 0) Unexpected(c);
            ReadChainElement(c, *item->transitionChain);
          }
        }
        // Appended and sorted once per track, so a file in any order reads in n log n.
        t->Append(item);
      }
      // Puts the items in order once all are appended; until then the track's order is that of the
      // document.
      t->Resort();
    }
  }

  void ReadSequence(pugi::xml_node n, SequenceImpl& s) {
    s.name = Text(FindAttr(n, "name"));
    // A new guid is made only for a sequence without one; otherwise an empty one holds the place
    // until the next line parses the attribute.
    s.guid = FindAttr(n, "guid") ? qelcore::Guid() : NewGuid();
    IfAttr(n, "guid", [&](auto v) { s.guid = ParseGuid(v); });
    if (FindAttr(n, "numericId")) {
      IfAttr(n, "numericId", [&](auto v) { s.numericID = static_cast<uint32_t>(ParseInt(v, 0, UINT32_MAX)); });
      // Makes the id from the document known to the code that hands them out; sequences without an
      // id take theirs from NextSequenceID.
      NoteSequenceID(s.numericID);
    } else {
      s.numericID = NextSequenceID();
    }
    IfAttr(n, "start", [&](auto v) { s.startTime = ParseTime(v); });
    // Each flag serves twice. In the branches below std::exchange returns false for the first
    // group and sets the flag, so a second one falls through to the refusal; after the loop the
    // flags show which group was missing.
    bool video = false, audio = false;
    for (pugi::xml_node c : n.children()) {
      const std::string_view name = c.name();
      if (name == "properties") ReadProperties(c, s.props);
      else if (name == "video" && !std::exchange(video, true)) ReadTrackGroup(c, *s.video, s);
      else if (name == "audio" && !std::exchange(audio, true)) ReadTrackGroup(c, *s.audio, s);
      else if (name == "marker") ReadMarkers(c, *s.markers);
      else if (name == "video" || name == "audio") {
        At(c);
        Fail("given twice: a second <" + std::string(name) + "> track group in one sequence");
      } else Unexpected(c);
    }
    s.markers->Resort();
    // The same defaults as in ReadTrackGroup, which is not called for a missing group.
    if (!video) s.video->rate = qelmediatypes::kFrameRate_VideoNTSC, s.video->rect = {0, 0, 1920, 1080};
    if (!audio) s.audio->rate = FrameRate(kAudioSampleDuration48k);
  }

  /// Refuses a sequence that contains itself, directly or through others (Kahn's order).
  void CheckAcyclic() {
    // The nesting graph in both directions: uses runs from a sequence to those it contains, users
    // runs back. The first is needed to take sequences out, the second to find the cycle.
    std::unordered_map<const SequenceImpl*, std::vector<const SequenceImpl*>> uses;
    std::unordered_map<const SequenceImpl*, std::vector<const SequenceImpl*>> users;
    std::unordered_map<const SequenceImpl*, std::size_t> usedBy;
    // Creates an entry of 0 for each sequence, so that one nobody uses still counts and can start
    // the order.
    for (const auto& [node, s] : mSequenceNodes) usedBy[s.Get()];
    for (const auto& [node, s] : mSequenceNodes) {  // in document order, so that a cycle is reported the same every time
      // A set, so that a sequence placed many times on the tracks of another makes one link and
      // raises its count by one. The link list then matches the count when it is worked off.
      std::unordered_set<const SequenceImpl*> nested;
      auto note = [&](const IChildClipRef& c) {
        if (auto* cc = AsImpl<ChildClipImpl>(c); cc && cc->master->sequence) nested.insert(cc->master->sequence.Get());
      };
      for (const auto* g : {s->video.Get(), s->audio.Get()})
        for (const auto& t : g->tracks)
          for (const auto& i : t->items) {
            if (i->child) note(IChildClipRef(i->child.Get()));
            // Clips inside effects and transitions count as nesting as well; a chain that does not
            // exist is null and is passed over.
            for (const auto* chain : {i->child ? i->child->clip->chain.Get() : nullptr, i->transitionChain.Get()})
              if (chain)
                for (const auto& comp : chain->components) note(comp->clipOfComponent);
          }
      for (const SequenceImpl* x : nested) uses[s.Get()].push_back(x), users[x].push_back(s.Get()), ++usedBy[x];
    }
    // Begins with the sequences that none contains. If A contains B and B contains C, A is ready
    // first, taking it out frees B, then C, and done reaches 3.
    std::vector<const SequenceImpl*> ready;
    for (const auto& [s, n] : usedBy)
      if (n == 0) ready.push_back(s);
    std::size_t done = 0;
    while (!ready.empty()) {
      const SequenceImpl* s = ready.back();
      ready.pop_back();
      ++done;
      for (const SequenceImpl* x : uses[s])
        if (--usedBy[x] == 0) ready.push_back(x);
    }
    // All sequences could be taken out, so none contains itself.
    if (done == usedBy.size()) return;
    // Every sequence left is used by another one left: walking back from any
    // of them over its users comes round to a sequence that contains itself.
    const SequenceImpl* s = nullptr;
    // Takes the first one left in document order. It need not be part of a cycle: if A and B
    // contain each other and B also contains C, then C is left too.
    for (const auto& [node, x] : mSequenceNodes)
      if (!s && usedBy[x.Get()] > 0) s = x.Get();
    // From C in that example the walk goes to B, then A, then B again; the first one met twice
    // lies on the cycle and is the one reported.
    std::unordered_set<const SequenceImpl*> seen;
    while (seen.insert(s).second)
      for (const SequenceImpl* u : users[s])
        if (usedBy[u] > 0) {
          s = u;
          break;
        }
    for (const auto& [node, seq] : mSequenceNodes)
      if (seq.Get() == s) At(node);
    Fail("the sequence contains itself, directly or through other sequences", kErrorCyclicReference);
  }

  void ReadBin(pugi::xml_node n, ProjectItemImpl& bin, std::size_t depth) {
    // The root has depth 0 and its direct bins depth 1. Since this function calls itself for each
    // level, the limit also bounds the use of the call stack.
    if (depth > mLimits.maxBinDepth) {
      At(n);
      Fail("nested too deep: bins nest deeper than " + std::to_string(mLimits.maxBinDepth));
    }
    for (pugi::xml_node c : n.children()) {
      const std::string_view name = c.name();
      if (name == "properties") {
        // The writer puts no properties on the root bin, and here they are refused as an unknown
        // element.
        if (bin.type == kProjectItemType_Root) Unexpected(c);
        ReadProperties(c, bin.props);
      } else if (name == "bin") {
        auto b = VRT::MakeObjectRef<ProjectItemImpl>();
        b->type = kProjectItemType_Bin;
        b->name = Text(FindAttr(c, "name"));
        bin.Append(b);
        ReadBin(c, *b, depth + 1);
      } else if (name == "item") {
        auto i = VRT::MakeObjectRef<ProjectItemImpl>();
        i->type = kProjectItemType_Clip;
        // All master clips are known by now, so an id that is not found is an error in the
        // document.
        i->master = Clip(Attr(c, "masterclip"));
        for (pugi::xml_node p : c.children()) {
          if (std::strcmp(p.name(), "properties") != 0) Unexpected(p);
          ReadProperties(p, i->props);
        }
        bin.Append(i);
      } else {
        Unexpected(c);
      }
    }
  }
};

}  // namespace

// Keeps nothing between calls: the writer and its ids exist for this one document.
std::string WriteProjectXml(const ProjectImpl& project, const qelcore::ImmutableString* exchangeName) {
  return Writer(project).Write(exchangeName);
}

Result ReadProjectXml(const char* data, std::size_t size, const qelcore::ImmutableString* exchangeName, const IProgressRef& progress,
                      Ref<ProjectImpl>& out, std::string& diagnostic) {
  // Cleared first, so that after a failure the caller does not find an earlier project or message.
  // On success the diagnostic stays empty.
  out.Reset();
  diagnostic.clear();
  try {
    // Stands outside the inner try so that it still exists when Describe needs its place and text.
    // On leaving, its destructor takes a refused document apart.
    Reader reader(GetReadLimits(), progress);
    try {
      out = reader.Read(data, size, exchangeName);
      return kSuccess;
    } catch (const ParseError& e) {
      diagnostic = reader.Describe(e);
      return e.code;
    }
  } catch (const std::bad_alloc&) {
    // Memory can run out at any point of the read, where no useful place is known, so the message
    // gives none.
    diagnostic = "the document needs more memory than is available";
    return kErrorMalformedProject;
  } catch (const std::exception& e) {
    // Other standard exceptions are turned into a result as well, so callers have a code and a
    // text to deal with instead of an exception from the libraries.
    diagnostic = std::string("the document could not be read: ") + e.what();
    return kErrorMalformedProject;
  }
}

}  // namespace BE::impl
