/*
 * Asks the host about the project, its items, footage, compositions, layers, streams and markers,
 * and hands the answers back as plain values. A typical read fills a local through a suite call,
 * passes the host's result to Check, and converts texts or times on the way out. Reads worth
 * keeping go through Remember, which fills a slot on first use: slots for items, footage and
 * compositions live in the thread's open ItemFactsScope, those for layers in the Layer itself.
 * With no scope open, the item reads still work but ask the host again. The frame duration reads
 * combine several smaller ones.
 */
#include "export/HostReads.h"

#include <cmath>

#include "BE/Types.h"

#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/KvComp.h"
#include "host/KvItem.h"
#include "host/KvLayer.h"
#include "host/KvMemHandle.h"
#include "host/KvProject.h"
#include "host/TimeConversion.h"
#include "kvinternal/U_Strings.h"
#include "qelcore/File.h"

namespace Tandrel::HostReads {
namespace {

// Owns a memory handle the host handed out, so that it is freed on every
// path, also when reading another handle throws first.
KvMemHandle Own(const SuiteRegistry& r, KVGP_MemHandle handle) { return KvMemHandle(handle, r.MemorySuiteHolderRef()); }

// The text of a memory handle that a host call answered together with err;
// the handle is freed whatever happens.
std::u16string TakeText(const SuiteRegistry& r, KVGP_Err err, KVGP_MemHandle handle) {
  // Ownership comes before the check: Check throws on a host error, and a handle not yet owned at
  // that point would leak.
  const KvMemHandle owned = Own(r, handle);
  Check(err);
  return owned.ToUTF16();
}

int64_t Ticks(KVGP_Time t, qelmediatypes::FrameRate frame) { return HostTimeToTicks(frame, t).GetTicks(); }

// The value in slot, read once; without a slot (no facts kept) read each time.
template <class T, class Read>
T Remember(std::optional<T>* slot, Read read) {
  if (!slot) return read();
  // If read throws, nothing is assigned and the slot stays empty, so the next call asks the host
  // again. A null handle or a zero that was read does count as kept, because the optional then
  // holds a value.
  if (!*slot) *slot = read();
  return **slot;
}

template <class T, class Read>
T Remember(ItemFactsScope::Facts* facts, std::optional<T> ItemFactsScope::Facts::*member, Read read) {
  // Null facts, which mean that no scope is open, become a null slot, and the read then goes
  // straight to the host.
  return Remember(facts ? &(facts->*member) : nullptr, read);
}

// The scope in charge on this thread. Being thread-local, it leaves reads on other threads without
// these facts.
thread_local ItemFactsScope* gFacts = nullptr;

// Truncates instead of rounding: 0.5 gives 127.5 and so 127. The negated comparison also sends NaN
// to 0, and 1.0 or more stops at 255, so the cast gets a number in range.
uint32_t ByteOf(double channel) {
  if (!(channel > 0.0)) return 0;
  if (channel >= 1.0) return 255;
  return static_cast<uint32_t>(channel * 255.0) & 0xFF;
}

}  // namespace

// Takes charge if the thread has no scope yet. mOwner is settled before gFacts is set, and the
// destructor relies on it to tell the outer scope from an inner one.
ItemFactsScope::ItemFactsScope() : mOwner(gFacts == nullptr) {
  if (mOwner) gFacts = this;
}

// An inner scope leaves gFacts alone, so the outer one's facts stay in use. The owner has to end
// on the thread that opened it, because the pointer cleared here is that thread's, and later reads
// must not reach into destroyed maps.
ItemFactsScope::~ItemFactsScope() {
  if (mOwner) gFacts = nullptr;
}

// The lookup makes an empty entry for an item not seen before. The pointer stays good while other
// items are added, since unordered_map does not move its elements when it rehashes, but it must
// not be used after the scope ends.
ItemFactsScope::Facts* ItemFactsScope::Of(KVGP_ItemH item) { return gFacts ? &gFacts->mItems[item] : nullptr; }

// Signatures and frame durations have maps of their own, because their readers are given a footage
// or composition handle and no item to look up in mItems.
std::optional<KVGP_FourCC>* ItemFactsScope::SignatureOf(KVGP_FootageH footage) {
  return gFacts ? &gFacts->mSignatures[footage] : nullptr;
}

std::optional<qelmediatypes::FrameRate>* ItemFactsScope::FrameOf(KVGP_CompH comp) {
  return gFacts ? &gFacts->mFrames[comp] : nullptr;
}

// A null stream is skipped. The registry is held by reference, so it has to outlive this object.
OwnedStream::~OwnedStream() {
  if (mStream) mRegistry.StreamSuite()->DisposeStream(mStream);
}

// A host error is not thrown here: the handle starts as null and is returned as the host left it.
KVGP_ProjectH Project(const SuiteRegistry& r) {
  KVGP_ProjectH project = nullptr;
  r.ProjSuite()->GetProjectByIndex(0, &project);
  return project;
}

std::u16string ProjectFileName(const SuiteRegistry& r) {
  const KVGP_ProjectH project = Project(r);
  KVGP_MemHandle pathH = nullptr;
  const KVGP_Err err = r.ProjSuite()->GetProjectPath(r.PluginID(), project, &pathH);
  // An empty path yields an empty file name, which is what leads to the project name below; a host
  // error throws instead and does not reach that fallback.
  const std::u16string name = qelcore::FileUtils::GetPathFileName(TakeText(r, err, pathH));
  if (!name.empty()) return name;
  char buffer[256] = {};
  Check(r.ProjSuite()->GetProjectName(project, buffer, sizeof buffer));
  // Forces an end to the string, so the conversion reads at most 255 characters even if the host
  // filled the whole buffer.
  buffer[sizeof buffer - 1] = 0;
  return U_MBToUTF16String(buffer);
}

KVGP_ItemH RootFolder(const SuiteRegistry& r) {
  KVGP_ItemH root = nullptr;
  Check(r.ProjSuite()->GetProjectRootFolder(Project(r), &root));
  return root;
}

KVGP_SoundFormat ProjectSoundFormat(const SuiteRegistry&) { return KvProject::GetProject().GetSoundFormat(); }

// To walk the project, start with null and pass each result back in until null is returned.
KVGP_ItemH NextItem(const SuiteRegistry& r, KVGP_ItemH item) {
  KVGP_ItemH next = nullptr;
  if (!item)
    Check(r.ItemSuite()->GetFirstProjItem(Project(r), &next));
  else
    Check(r.ItemSuite()->GetNextProjItem(Project(r), item, &next));
  return next;
}

int32_t ItemType(const SuiteRegistry& r, KVGP_ItemH item) {
  // Null is answered before Of is called, so it costs no host call and does not become a key among
  // the kept facts.
  if (!item) return KVGP_ItemType_NONE;
  return Remember(ItemFactsScope::Of(item), &ItemFactsScope::Facts::type, [&] {
    KVGP_ItemType type = KVGP_ItemType_NONE;
    Check(r.ItemSuite()->GetItemType(item, &type));
    return static_cast<int32_t>(type);
  });
}

int32_t ItemID(const SuiteRegistry& r, KVGP_ItemH item) {
  int32_t id = 0;
  Check(r.ItemSuite()->GetItemID(item, &id));
  return id;
}

std::u16string ItemName(const SuiteRegistry& r, KVGP_ItemH item) {
  KVGP_MemHandle nameH = nullptr;
  const KVGP_Err err = r.ItemSuite()->GetItemName(r.PluginID(), item, &nameH);
  return TakeText(r, err, nameH);
}

std::u16string LayerName(const SuiteRegistry& r, KVGP_LayerH layer) {
  KVGP_MemHandle nameH = nullptr, sourceNameH = nullptr;
  const KVGP_Err err = r.LayerSuite()->GetLayerName(r.PluginID(), layer, &nameH, &sourceNameH);
  // The source's name is not used, but its handle still has to be freed. It is owned before
  // TakeText runs, because TakeText throws when err is set.
  const KvMemHandle sourceName = Own(r, sourceNameH);
  return TakeText(r, err, nameH);
}

int32_t ItemFlags(const SuiteRegistry& r, KVGP_ItemH item) {
  if (!item) return 0;
  return Remember(ItemFactsScope::Of(item), &ItemFactsScope::Facts::flags, [&] {
    int32_t flags = 0;
    Check(r.ItemSuite()->GetItemFlags(item, &flags));
    return flags;
  });
}

KVGP_ItemH ItemParentFolder(const SuiteRegistry& r, KVGP_ItemH item) {
  KVGP_ItemH folder = nullptr;
  Check(r.ItemSuite()->GetItemParentFolder(item, &folder));
  return folder;
}

std::pair<int32_t, int32_t> ItemDimensions(const SuiteRegistry& r, KVGP_ItemH item) {
  if (!item) return {0, 0};
  return Remember(ItemFactsScope::Of(item), &ItemFactsScope::Facts::dimensions, [&] {
    int32_t w = 0, h = 0;
    Check(r.ItemSuite()->GetItemDimensions(item, &w, &h));
    return std::make_pair(w, h);
  });
}

KVGP_Ratio ItemPixelAspectRatio(const SuiteRegistry& r, KVGP_ItemH item) {
  KVGP_Ratio par{1, 1};
  // A null item keeps the square ratio 1/1.
  if (item) Check(r.ItemSuite()->GetItemPixelAspectRatio(item, &par));
  return par;
}

int64_t ItemDuration(const SuiteRegistry& r, KVGP_ItemH item, qelmediatypes::FrameRate frame) {
  if (!item) return 0;
  KVGP_Time duration{0, 1};
  Check(r.ItemSuite()->GetItemDuration(item, &duration));
  const int64_t ticks = Ticks(duration, frame);
  // Only a negative duration is replaced by one frame; a duration of zero stays zero.
  return ticks < 0 ? frame.GetTicksPerFrame() : ticks;
}

KVGP_CompH ItemComp(const SuiteRegistry& r, KVGP_ItemH item) {
  if (!item) return nullptr;
  return Remember(ItemFactsScope::Of(item), &ItemFactsScope::Facts::comp, [&] {
    KVGP_CompH comp = nullptr;
    Check(r.CompSuite()->GetCompFromItem(item, &comp));
    return comp;
  });
}

// An item without main footage is an expected case, so the host is asked with its error reports
// silenced. The null answer is kept like any other and not asked for again.
KVGP_FootageH MainFootage(const SuiteRegistry& r, KVGP_ItemH item) {
  if (!item) return nullptr;
  return Remember(ItemFactsScope::Of(item), &ItemFactsScope::Facts::mainFootage, [&] {
    KVGP_ErrReportState state{};
    Check(r.UtilitySuite()->StartQuietErrors(&state));
    KVGP_FootageH footage = nullptr;
    // The result is deliberately not given to Check: a throw here would skip EndQuietErrors and
    // leave the host's error reports silenced.
    r.FootageSuite()->GetMainFootageFromItem(item, &footage);
    Check(r.UtilitySuite()->EndQuietErrors(0, &state));
    return footage;
  });
}

KVGP_FootageH ProxyFootage(const SuiteRegistry& r, KVGP_ItemH item) {
  KVGP_FootageH footage = nullptr;
  Check(r.FootageSuite()->GetProxyFootageFromItem(item, &footage));
  return footage;
}

// Passes the item on without a null test; ItemFrameDuration has already ruled null out when it
// calls this.
KVGP_FootageInterp FootageInterpretation(const SuiteRegistry& r, KVGP_ItemH item) {
  return Remember(ItemFactsScope::Of(item), &ItemFactsScope::Facts::interpretation, [&] {
    KVGP_FootageInterp interp{};
    Check(r.FootageSuite()->GetFootageInterpretation(item, 0, &interp));
    return interp;
  });
}

uint64_t SolidColorPacked(const SuiteRegistry& r, KVGP_ItemH item) {
  KVGP_Color color{};
  Check(r.FootageSuite()->GetSolidFootageColor(item, 0, &color));
  // Red takes the lowest byte. For red 1.0, green 0.5 and blue 0 the bytes are 255, 127 and 0, so
  // rgb is 0x7FFF, and with bit 32 set below the result is 0x100007FFF.
  const uint32_t rgb = ByteOf(color.red) | ByteOf(color.green) << 8 | ByteOf(color.blue) << 16;
  return static_cast<uint64_t>(rgb) | static_cast<uint64_t>(1) << 32;
}

KVGP_SoundFormat ItemSoundFormat(const SuiteRegistry&, KVGP_ItemH item) {
  if (!item) return KVGP_SoundFormat{};
  return Remember(ItemFactsScope::Of(item), &ItemFactsScope::Facts::sound, [&] { return KvItem(item).GetSoundFormat(); });
}

namespace {

bool IsSolid(const SuiteRegistry& r, KVGP_ItemH item) {
  // The type test comes first, so that main footage is asked for footage items alone. It also
  // covers a null item, whose type is NONE.
  if (ItemType(r, item) != KVGP_ItemType_FOOTAGE) return false;
  const KVGP_FootageH footage = MainFootage(r, item);
  return footage && FootageSignature(r, footage) == KVGP_FOOTAGE_SIGNATURE_SOLID;
}

}  // namespace

// Footage other than a solid: its sound's sample rate or its picture's
// conformed rate; a composition: its frame duration; def otherwise, or when
// that gives none.
qelmediatypes::FrameRate ItemFrameDuration(const SuiteRegistry& r, KVGP_ItemH item, bool audio,
                                           qelmediatypes::FrameRate def) {
  if (!item) return def;
  qelmediatypes::FrameRate result = def;
  const int32_t type = ItemType(r, item);
  if (type == KVGP_ItemType_FOOTAGE) {
    const KVGP_FootageH footage = MainFootage(r, item);
    // A solid, or an item without main footage, keeps def. LayerFrameDuration deals with solids
    // itself and does not rely on this branch for them.
    if (footage && FootageSignature(r, footage) != KVGP_FOOTAGE_SIGNATURE_SOLID)
      result = audio ? RateToTickDuration(ItemSoundFormat(r, item).sample_rate)
                     : HostFrameRateToTickDuration(FootageInterpretation(r, item).conform_fps);
  } else if (type == KVGP_ItemType_COMP) {
    // The audio flag plays no part here: a composition gives the same frame duration for sound and
    // picture.
    if (const KVGP_CompH comp = ItemComp(r, item)) result = CompFrameDuration(r, comp);
  }
  return result == qelmediatypes::kFrameRate_Zero ? def : result;
}

std::u16string FootagePath(const SuiteRegistry& r, KVGP_FootageH footage) {
  if (!footage) return std::u16string();
  KVGP_MemHandle pathH = nullptr;
  const KVGP_Err err = r.FootageSuite()->GetFootagePath(r.PluginID(), footage, 0, 0, &pathH);
  return TakeText(r, err, pathH);
}

KVGP_FourCC FootageSignature(const SuiteRegistry& r, KVGP_FootageH footage) {
  if (!footage) return 0;
  return Remember(ItemFactsScope::SignatureOf(footage), [&] {
    KVGP_FourCC signature = 0;
    Check(r.FootageSuite()->GetFootageSignature(footage, &signature));
    return signature;
  });
}

KVGP_FootageLayerKey FootageLayerKey(const SuiteRegistry& r, KVGP_FootageH footage) {
  KVGP_FootageLayerKey key{};
  // Null footage returns this -1, which FillLayeredImageSelection takes as the merged image; a
  // zero would pass for a layer's id.
  key.layer_id = -1;
  if (footage) Check(r.FootageSuite()->GetFootageLayerKey(footage, &key));
  return key;
}

KVGP_FileSequenceImportOptions FootageSequenceOptions(const SuiteRegistry& r, KVGP_FootageH footage) {
  KVGP_FileSequenceImportOptions options{};
  if (footage) Check(r.FootageSuite()->GetFootageSequenceImportOptions(footage, &options));
  return options;
}

// Expects a real composition; ItemFrameDuration and LayerFrameDuration both test the handle for
// null before calling.
qelmediatypes::FrameRate CompFrameDuration(const SuiteRegistry&, KVGP_CompH comp) {
  return Remember(ItemFactsScope::FrameOf(comp), [&] { return KvComp(comp).GetFrameDuration(); });
}

KVGP_ItemH CompItem(const SuiteRegistry& r, KVGP_CompH comp) {
  KVGP_ItemH item = nullptr;
  Check(r.CompSuite()->GetItemFromComp(comp, &item));
  return item;
}

int64_t CompDisplayStart(const SuiteRegistry& r, KVGP_CompH comp, qelmediatypes::FrameRate frame) {
  KVGP_Time start{0, 1};
  Check(r.CompSuite()->GetCompDisplayStartTime(comp, &start));
  return Ticks(start, frame);
}

bool CompDropFrame(const SuiteRegistry& r, KVGP_CompH comp) {
  KVGP_Boolean drop = 0;
  Check(r.CompSuite()->GetCompDisplayDropFrame(comp, &drop));
  return drop != 0;
}

int32_t CompNumLayers(const SuiteRegistry& r, KVGP_CompH comp) {
  int32_t n = 0;
  Check(r.LayerSuite()->GetCompNumLayers(comp, &n));
  return n;
}

KVGP_LayerH CompLayer(const SuiteRegistry& r, KVGP_CompH comp, int32_t index) {
  KVGP_LayerH layer = nullptr;
  Check(r.LayerSuite()->GetCompLayerByIndex(comp, index, &layer));
  return layer;
}

// The caller has to dispose the stream, for which OwnedStream exists.
KVGP_StreamH NewCompMarkerStream(const SuiteRegistry& r, KVGP_CompH comp) {
  KVGP_StreamH stream = nullptr;
  Check(r.CompSuite()->GetNewCompMarkerStream(r.PluginID(), comp, &stream));
  return stream;
}

int32_t LayerFlags(const SuiteRegistry& r, const Layer& layer) {
  // The slot is a mutable field, so a const Layer can fill it. It belongs to that one Layer object
  // and works without an open ItemFactsScope; a second Layer for the same handle reads anew.
  return Remember(&layer.flags, [&] {
    KVGP_LayerFlags flags = 0;
    Check(r.LayerSuite()->GetLayerFlags(layer.handle, &flags));
    return static_cast<int32_t>(flags);
  });
}

KVGP_CompH LayerParentComp(const SuiteRegistry& r, const Layer& layer) {
  return Remember(&layer.parentComp, [&] {
    KVGP_CompH comp = nullptr;
    Check(r.LayerSuite()->GetLayerParentComp(layer.handle, &comp));
    return comp;
  });
}

KVGP_ItemH LayerSource(const SuiteRegistry&, const Layer& layer) {
  return Remember(&layer.source, [&] { return KvLayer(layer.handle, layer.ownFrame).GetSourceItem().GetHandle(); });
}

// A solid takes its composition's frame duration; other sources their own
// for the media type; the layer's own (its composition's) when that gives none.
qelmediatypes::FrameRate LayerFrameDuration(const SuiteRegistry& r, const Layer& layer, bool audio) {
  // Picture and sound have separate slots, 0 and 1, because one source can give different
  // durations for them.
  return Remember(&layer.frames[audio ? 1 : 0], [&] {
    const KVGP_ItemH source = LayerSource(r, layer);
    qelmediatypes::FrameRate result = qelmediatypes::kFrameRate_Zero;
    // A null source is not a solid, so it goes to ItemFrameDuration, which returns the layer's own
    // frame duration for it.
    if (IsSolid(r, source)) {
      if (const KVGP_CompH comp = LayerParentComp(r, layer)) result = CompFrameDuration(r, comp);
    } else {
      result = ItemFrameDuration(r, source, audio, layer.ownFrame);
    }
    return result == qelmediatypes::kFrameRate_Zero ? layer.ownFrame : result;
  });
}

namespace {

// The slot of a time mode in a layer's kept times (none for another mode).
std::optional<std::pair<KVGP_Err, KVGP_Time>>* TimeSlot(
    std::array<std::optional<std::pair<KVGP_Err, KVGP_Time>>, 2>& slots, int32_t timeMode) {
  // The two indexes have to match the order of the arrays in Layer: layer time first, composition
  // time second.
  if (timeMode == KVGP_TimeMode_LAYER) return &slots[0];
  if (timeMode == KVGP_TimeMode_COMP) return &slots[1];
  // A null slot makes Remember ask the host on every call, so another mode still gets its answer,
  // just not a kept one.
  return nullptr;
}

}  // namespace

// The host's result is returned beside the time instead of being checked, so the caller decides
// what an error means. Since nothing throws, a failed answer is kept too and not asked for again.
std::pair<KVGP_Err, KVGP_Time> LayerHostInPoint(const SuiteRegistry& r, const Layer& layer, int32_t timeMode) {
  return Remember(TimeSlot(layer.inPoints, timeMode), [&] {
    // This zero time is what LayerInPoint and LayerOutPoint work with when the host fails without
    // writing one.
    KVGP_Time in{0, 1};
    const KVGP_Err err = r.LayerSuite()->GetLayerInPoint(layer.handle, timeMode, &in);
    return std::make_pair(err, in);
  });
}

std::pair<KVGP_Err, KVGP_Time> LayerHostDuration(const SuiteRegistry& r, const Layer& layer, int32_t timeMode) {
  return Remember(TimeSlot(layer.durations, timeMode), [&] {
    KVGP_Time duration{0, 1};
    const KVGP_Err err = r.LayerSuite()->GetLayerDuration(layer.handle, timeMode, &duration);
    return std::make_pair(err, duration);
  });
}

// The layer road reads the times without consulting the host's answer: a
// time the host does not give counts as zero.
int64_t LayerInPoint(const SuiteRegistry& r, const Layer& layer, int32_t timeMode, qelmediatypes::FrameRate frame) {
  return Ticks(LayerHostInPoint(r, layer, timeMode).second, frame);
}

int64_t LayerOutPoint(const SuiteRegistry& r, const Layer& layer, int32_t timeMode, qelmediatypes::FrameRate frame) {
  const KVGP_Time in = LayerHostInPoint(r, layer, timeMode).second;
  const KVGP_Time duration = LayerHostDuration(r, layer, timeMode).second;
  // In-point and duration are each rounded to frames before they are added, so the sum can differ
  // from rounding the exact end time once.
  const qelmediatypes::TickTime sum = qelmediatypes::TickTime(Ticks(in, frame)) + qelmediatypes::TickTime(Ticks(duration, frame));
  // An in-point of 10 frames and a duration of 5 give 10 + 5 + 1 = 16 frames. A frame duration
  // that is no duration adds nothing.
  return (sum + qelmediatypes::TickTime(frame.IsNoDuration() ? 0 : frame.GetTicksPerFrame())).GetTicks();
}

KVGP_Ratio LayerStretchRatio(const SuiteRegistry& r, const Layer& layer) {
  return Remember(&layer.stretch, [&] {
    KVGP_Ratio stretch{1, 1};
    Check(r.LayerSuite()->GetLayerStretch(layer.handle, &stretch));
    return stretch;
  });
}

// The division turns the host's ratio round: a stretch of 2/1, a layer running twice as long,
// gives 0.5, which is its playing speed.
double LayerStretch(const SuiteRegistry& r, const Layer& layer) {
  const KVGP_Ratio stretch = LayerStretchRatio(r, layer);
  return static_cast<double>(stretch.den) / static_cast<double>(stretch.num);
}

bool LayerAudioOn(const SuiteRegistry& r, const Layer& layer) {
  KVGP_Boolean on = 0;
  Check(r.LayerSuite()->IsLayerAudioOn(layer.handle, &on));
  return on != 0;
}

KVGP_SoundFormat LayerSourceSoundFormat(const SuiteRegistry& r, const Layer& layer) {
  return ItemSoundFormat(r, LayerSource(r, layer));
}

std::pair<int32_t, int32_t> LayerSourceDimensions(const SuiteRegistry& r, const Layer& layer) {
  return ItemDimensions(r, LayerSource(r, layer));
}

// As with the marker stream, disposing the new stream falls to the caller.
KVGP_StreamH NewLayerStream(const SuiteRegistry& r, const Layer& layer, int32_t kind) {
  KVGP_StreamH stream = nullptr;
  Check(r.StreamSuite()->GetNewLayerStream(r.PluginID(), layer.handle, kind, &stream));
  return stream;
}

int32_t NumKeyframes(const SuiteRegistry& r, KVGP_StreamH stream) {
  int32_t n = 0;
  Check(r.KeyframeSuite()->GetStreamNumKFs(stream, &n));
  return n;
}

// The time is read first and stands on its own; the marker's fields are then copied out of a
// keyframe value that lives until this method returns.
MarkerKeyframe ReadMarkerKeyframe(const SuiteRegistry& r, KVGP_StreamH stream, int32_t index, int32_t timeMode,
                                  qelmediatypes::FrameRate frame) {
  MarkerKeyframe out;
  KVGP_Time time{0, 1};
  Check(r.KeyframeSuite()->GetKeyframeTime(stream, index, timeMode, &time));
  out.time = Ticks(time, frame);

  KVGP_StreamValue value{};
  Check(r.KeyframeSuite()->GetNewKeyframeValue(r.PluginID(), stream, index, &value));
  // Disposes the value on each way out, including the early return and a throw from the reads
  // below. It is set up after the Check above, so a value the host failed to give is not disposed.
  struct Dispose {
    const SuiteRegistry& r;
    KVGP_StreamValue& v;
    ~Dispose() { r.StreamSuite()->DisposeStreamValue(&v); }
  } dispose{r, value};
  const KVGP_MarkerSuite2* markers = r.MarkerSuite();
  const KVGP_MarkerH marker = value.val.marker;
  // Without a Marker suite or a marker, the caller gets the time together with a default Marker:
  // no flag, zero duration and empty texts.
  if (!markers || !marker) return out;
  Marker& m = out.marker;
  KVGP_Boolean flag = 0;
  Check(markers->GetMarkerFlag(marker, Constants::kMarkerFlagCuePoint, &flag));
  m.cueFlag = flag != 0;
  Check(markers->GetMarkerDuration(marker, &m.duration));
  const auto text = [&](int32_t kind) {
    KVGP_MemHandle h = nullptr;
    const KVGP_Err err = markers->GetMarkerString(r.PluginID(), marker, kind, &h);
    // Each text has its own handle, freed before the next one is fetched. One failed text throws
    // and abandons the whole keyframe.
    return TakeText(r, err, h);
  };
  m.comment = text(KVGP_MarkerString_COMMENT);
  m.chapter = text(KVGP_MarkerString_CHAPTER);
  m.url = text(KVGP_MarkerString_URL);
  m.frameTarget = text(KVGP_MarkerString_FRAME_TARGET);
  m.cueName = text(KVGP_MarkerString_CUE_POINT_NAME);
  int32_t params = 0;
  Check(markers->CountCuePointParams(marker, &params));
  for (int32_t i = 0; i < params; ++i) {
    KVGP_MemHandle keyH = nullptr, valueH = nullptr;
    const KVGP_Err err = markers->GetIndCuePointParam(r.PluginID(), marker, i, &keyH, &valueH);
    // Both handles are owned before the check, so an error frees whichever of them the host did
    // hand out.
    const KvMemHandle key = Own(r, keyH), value = Own(r, valueH);
    Check(err);
    // Converted in a statement of its own, so that the key is read before the value; the order of
    // two arguments in one call is not fixed.
    std::u16string keyText = key.ToUTF16();
    m.cueParams.emplace_back(std::move(keyText), value.ToUTF16());
  }
  return out;
}

}  // namespace Tandrel::HostReads
