#pragma once
// The reference host's project: one in-memory project with its folders,
// footage, compositions, layers, streams, keyframes, effects, masks and
// markers, and the handles the suites hand out for them.
//
// Handles are small numbers tagged by kind (never addresses), handed out in
// order from counters that start again with every new project, so the same
// steps give the same handles and ids on every run. A handle of a deleted
// object, or one of another kind, is refused with KVGP_Err_BAD_HANDLE.
#include <algorithm>
#include <array>
#include <deque>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kvgp/KVGP.h"
#include "kvinternal/BEE_Vectors.h"
#include "kvinternal/TXT_Text.h"

namespace kvhost::model {

/// The kinds of value a stream holds (answered by the Stream suite's GetStreamType).
enum class StreamType : int32_t {
  kNoData = 0,
  kThreeDSpatial = 1,
  kThreeD = 2,
  kTwoDSpatial = 3,
  kTwoD = 4,
  kOneD = 5,
  kColor = 6,
  kArbitrary = 7,
  kMarker = 8,
  kLayerID = 9,
  kMaskID = 10,
  kMask = 11,
  kTextDocument = 12,
};

/// The host's effect parameter types (KVGP_EffectParamDef::param_type).
enum EffectParamType : int32_t {
  kParamLayer = 0,
  kParamSlider = 1,
  kParamFixedSlider = 2,
  kParamAngle = 3,
  kParamCheckbox = 4,
  kParamColor = 5,
  kParamPoint = 6,
  kParamPopup = 7,
  kParamCustom = 8,
  kParamNoData = 9,
  kParamFloatSlider = 10,
  kParamArbitrary = 11,
  kParamPath = 12,
  kParamGroupStart = 13,
  kParamGroupEnd = 14,
  kParamButton = 15,
};

/// Handle kinds, the tag in a handle's high bits.
enum class HandleKind : uint32_t {
  kProject = 1, kItem, kComp, kLayer, kFootage, kStream, kEffect, kMask, kMaskOutline, kMarker, kCollection, kTextDocument
};

/// A handle of kind from a serial number (never null for serial > 0), and back.
uint64_t MakeHandleValue(HandleKind kind, uint64_t serial);
/// The serial of a handle of that kind; 0 for null or a handle of another kind.
uint64_t HandleSerial(HandleKind kind, const void* handle);
template <class H>
H MakeHandle(HandleKind kind, uint64_t serial) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(MakeHandleValue(kind, serial)));
}

// ---------------------------------------------------------------- values

/// A marker: its texts by kind (KVGP_MarkerString_*), duration, flags and cue points.
struct MarkerData {
  std::map<int32_t, std::u16string> strings;
  KVGP_Time duration{0, 1};
  std::set<int32_t> flags;  // the flag numbers that are set
  std::vector<std::pair<std::u16string, std::u16string>> cuePoints;
  friend bool operator==(const MarkerData& a, const MarkerData& b) {
    return a.strings == b.strings && a.duration.value == b.duration.value && a.duration.scale == b.duration.scale &&
           a.flags == b.flags && a.cuePoints == b.cuePoints;
  }
};

/// A mask outline: open or closed, and its vertices with their tangents.
struct OutlineData {
  bool open = false;
  std::vector<KVGP_MaskVertex> vertices;
  friend bool operator==(const OutlineData& a, const OutlineData& b);
};

/// What one stream holds at one time. Numbers fill v by the stream's type
/// (one, two or three dimensions; alpha, red, green, blue for colours); ids
/// fill id; markers, outlines and texts live in the extra part.
struct Value {
  std::array<double, 4> v{};
  int32_t id = 0;
  struct Extra {
    MarkerData marker;
    OutlineData outline;
    TXT_DocData doc;  // text documents: the text with its styles
    std::vector<uint8_t> bytes;  // arbitrary data
  };
  std::unique_ptr<Extra> extra;

  Value() = default;
  Value(const Value& o) : v(o.v), id(o.id), extra(o.extra ? std::make_unique<Extra>(*o.extra) : nullptr) {}
  Value& operator=(const Value& o) {
    if (this != &o) {
      v = o.v;
      id = o.id;
      extra = o.extra ? std::make_unique<Extra>(*o.extra) : nullptr;
    }
    return *this;
  }
  Value(Value&&) = default;
  Value& operator=(Value&&) = default;
  Extra& Ext() {
    if (!extra) extra = std::make_unique<Extra>();
    return *extra;
  }
  const MarkerData& Marker() const;
  const OutlineData& Outline() const;
  const std::u16string& Text() const;
  const TXT_DocData& Doc() const;
  const std::vector<uint8_t>& Bytes() const;
  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }
};

// ---------------------------------------------------------------- streams

/// What a stream is: its name, value type, range and what it allows.
struct StreamInfo {
  int32_t kind = 0;          // layer stream number, mask stream number, or effect parameter index
  std::string name;
  StreamType type = StreamType::kNoData;
  int32_t flags = 0;         // KVGP_StreamFlag_* bits
  double minValue = 0.0;
  double maxValue = 0.0;
  bool canVary = true;       // whether it takes keyframes and expressions
  int32_t validInterpolations = KVGP_InterpMask_LINEAR | KVGP_InterpMask_BEZIER | KVGP_InterpMask_HOLD;
  Value defaultValue;
  /// Value dimensions and temporal (ease) dimensions of the stream's type.
  int32_t ValueDimensions() const;
  int32_t TemporalDimensions() const;
};

/// One keyframe: time (in the stream's own time: layer time for layer, mask
/// and effect streams, composition time for composition markers), value,
/// interpolation, temporal ease per dimension (influence a fraction 0..1),
/// spatial tangents and flags.
struct Keyframe {
  KVGP_Time time{0, 1};
  Value value;
  int32_t inInterpolation = KVGP_Interp_LINEAR;
  int32_t outInterpolation = KVGP_Interp_LINEAR;
  std::array<KVGP_KeyframeEase, 3> easeIn{{{0.0, 1.0 / 3.0}, {0.0, 1.0 / 3.0}, {0.0, 1.0 / 3.0}}};
  std::array<KVGP_KeyframeEase, 3> easeOut{{{0.0, 1.0 / 3.0}, {0.0, 1.0 / 3.0}, {0.0, 1.0 / 3.0}}};
  std::array<double, 3> tangentIn{};
  std::array<double, 3> tangentOut{};
  int32_t flags = 0;  // KVGP_KeyframeFlag_* bits
  friend bool operator==(const Keyframe& a, const Keyframe& b);
};

/// A stream: its info, value without keyframes, keyframes in time order and expression.
struct Stream {
  const StreamInfo* info = nullptr;
  Value value;
  std::vector<Keyframe> keyframes;  // strictly increasing times
  bool expressionOn = false;
  std::string expression;
  /// The index of the keyframe at exactly t, or where one would go (binary search).
  std::pair<std::size_t, bool> FindKeyframe(const KVGP_Time& t) const;
  /// The value at time t (held between keyframes; linear for numbers).
  Value ValueAt(const KVGP_Time& t) const;
  friend bool operator==(const Stream& a, const Stream& b);
};

// ---------------------------------------------------------------- effects

/// One installed effect: match name, display name, category and parameters.
struct EffectParamInfo {
  StreamInfo stream;
  int32_t paramType = kParamNoData;  // EffectParamType
  double defaultNumber = 0.0;
};
struct InstalledEffect {
  int32_t key = 0;  // 1, 2, ... in catalogue order
  std::string matchName;
  std::string name;
  std::string category;
  std::vector<EffectParamInfo> params;  // params[0] is the input layer
};

struct EffectInstance {
  int32_t id = 0;  // unique in the project
  int32_t key = 0;
  int32_t flags = 1;  // bit 1: on
  std::vector<Stream> params;
  std::vector<int32_t> maskIDs;  // masks the effect refers to
  friend bool operator==(const EffectInstance& a, const EffectInstance& b);
};

// ---------------------------------------------------------------- layers

struct Mask {
  int32_t id = 0;  // unique in its layer
  int32_t mode = KVGP_MaskMode_ADD;
  bool inverted = false;
  std::map<int32_t, Stream> streams;  // 400 outline, 401 opacity, 402 feather, 403 expansion
  friend bool operator==(const Mask& a, const Mask& b);
};

/// One property of a shape layer's vector tree (named by
/// BEE_VectorStream::StreamName): a group with its entries in order, or a
/// stream (info set); on is its base flag 1.
struct VectorProperty {
  int32_t name = 0;
  bool on = true;
  std::vector<VectorProperty> entries;
  Stream stream;  // info null for a group
  friend bool operator==(const VectorProperty& a, const VectorProperty& b);
};

/// The stream info of a vector stream name; null for a group's name.
const StreamInfo* VectorStreamInfo(int32_t name);
/// A property of that name with the streams its kind holds; false for an unknown name.
bool MakeVectorProperty(int32_t name, VectorProperty& out);
/// The names of the entries a group of that name may hold (streams included).
bool VectorGroupMayHold(int32_t group, int32_t entry);
/// The property at path below root; null when there is none.
VectorProperty* FindVectorProperty(VectorProperty& root, const TDB_StreamIDPath& path,
                                   VectorProperty** parentP = nullptr, std::size_t* indexP = nullptr);

enum class LayerKind : int32_t { kAV = 0, kText = 1, kBoxText = 2, kShape = 3 };

struct Layer {
  int32_t id = 0;  // unique in the project
  int32_t compID = 0;  // the item id of its composition
  std::u16string name;
  LayerKind kind = LayerKind::kAV;
  int32_t sourceID = 0;  // item id of the source; 0 without one
  int32_t flags = KVGP_LayerFlag_VIDEO_ACTIVE | KVGP_LayerFlag_EFFECTS_ACTIVE;
  KVGP_Time inPoint{0, 1};   // layer time
  KVGP_Time duration{0, 1};  // layer time
  KVGP_Time offset{0, 1};    // composition time of layer time 0
  KVGP_Ratio stretch{1, 1};  // composition time per layer time
  KVGP_TransferMode transferMode{2, 0, 0};  // a new layer blends normally (mode 2)
  int32_t parentID = 0;
  bool selected = false;
  double boxWidth = 0.0, boxHeight = 0.0;
  std::map<int32_t, Stream> streams;
  VectorProperty vectors;  // shape layers: the root vectors group
  std::vector<EffectInstance> effects;
  std::vector<Mask> masks;
  int32_t nextMaskID = 1;
  std::size_t position = 0;  // index in the composition's bottom-first list
  friend bool operator==(const Layer& a, const Layer& b);
};

// ---------------------------------------------------------------- items

enum class FootageKind : int32_t { kFile = 0, kPlaceholder = 1, kSolid = 2 };

struct Footage {
  uint64_t serial = 0;
  FootageKind kind = FootageKind::kFile;
  KVGP_FourCC signature = 0;
  std::u16string path;
  int32_t platform = 0;
  KVGP_FourCC fileType = 0;
  std::string placeholderName;
  int32_t width = 0, height = 0;
  KVGP_Time duration{0, 1};
  bool hasVideo = true, hasAudio = false, still = false;
  KVGP_SoundFormat sound{};
  KVGP_FootageInterp interp{};
  KVGP_FootageLayerKey layerKey{};
  KVGP_FileSequenceImportOptions sequenceOptions{};
  KVGP_Color color{1.0, 0.0, 0.0, 0.0};
  // The host read the file's sound; false for a file whose sizes, rates and
  // duration are assumed from its extension (and for placeholders and solids).
  // Found again whenever the footage is made, so not saved and not compared.
  bool soundRead = false;
  friend bool operator==(const Footage& a, const Footage& b);
};

struct Comp {
  int32_t width = 0, height = 0;
  KVGP_Ratio pixelAspectRatio{1, 1};
  KVGP_Time duration{0, 1};
  double frameRate = 0.0;         // frames per second
  KVGP_Time frameDuration{0, 1};  // the same as a host time
  KVGP_Color background{1.0, 0.0, 0.0, 0.0};
  KVGP_Time displayStart{0, 1};
  bool dropFrame = false;
  KVGP_Time workAreaStart{0, 1};
  KVGP_Time workAreaDuration{0, 1};
  std::vector<int32_t> layers;  // bottom first: index i of the suites is layers[size - 1 - i]
  Stream markers;
  // The compositions its layers use as sources, with how many layers use
  // each, the compositions that use it the same way, how many of its layers
  // have footage with sound as their source, and whether it has sound (all
  // kept by Project::SetLayerSource and DeleteLayer).
  std::unordered_map<int32_t, int32_t> nestedUses;
  std::unordered_map<int32_t, int32_t> nestedIn;
  int32_t soundLayers = 0;
  bool hasSound = false;
};

struct Item {
  int32_t id = 0;
  KVGP_ItemType type = KVGP_ItemType_FOLDER;
  std::u16string name;
  std::string comment;
  int32_t label = 0;
  bool selected = false;
  // The folder tree as linked lists: parent (-1 for the root), children in order.
  int32_t parent = -1, firstChild = -1, lastChild = -1, prevSibling = -1, nextSibling = -1;
  std::unique_ptr<Footage> main;   // footage items
  std::unique_ptr<Footage> proxy;  // optional
  bool useProxy = false;
  std::unique_ptr<Comp> comp;      // compositions
};

/// One installed-effect catalogue entry per match name, offered by the host.
const std::deque<InstalledEffect>& InstalledEffects();
/// The entry of key (1-based); null for none.
const InstalledEffect* FindInstalledEffectByKey(int32_t key);
const InstalledEffect* FindInstalledEffectByMatchName(const std::string& matchName);
/// Adds an installed effect at the end of the catalogue (the catalogue is the
/// host's, not the project's: it stays across projects); answers its key.
int32_t AddInstalledEffect(InstalledEffect effect);

/// The stream info of a layer stream (0..7, 31) or mask stream (400..403); null for another kind.
const StreamInfo* LayerStreamInfo(int32_t kind);
const StreamInfo* MaskStreamInfo(int32_t kind);
const StreamInfo* CompMarkerStreamInfo();

/// The most layers, effects and masks a project holds together. The host
/// refuses to make one more (the call answers out of memory) and the project
/// reader refuses a file with more, so whatever the host holds it saves and
/// reads back, and a short text cannot expand past the machine's memory.
inline constexpr std::size_t kMaxProjectObjects = std::size_t(1) << 18;

/// The project with everything in it, and the handles handed out for it.
class Project {
public:
  Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  std::string name = "Untitled Project";
  std::u16string path;
  int32_t bitDepth = 8;
  KVGP_SoundFormat soundFormat{48000.0, 1, 2, 2, 0};
  int32_t activeItem = -1;

  static constexpr int32_t kRootID = 0;

  // ---- items ----
  Item* FindItem(int32_t id);
  const Item* FindItem(int32_t id) const;
  Item& Root() { return *FindItem(kRootID); }
  /// A new item of type in folder parentID (appended to its children); id 0 or
  /// a used id takes the next free one.
  Item& NewItem(KVGP_ItemType type, std::u16string name, int32_t parentID, int32_t id = -1);
  /// Moves an item to the end of folder's children; false when folder is the item or inside it.
  bool MoveItem(int32_t id, int32_t folderID);
  /// Deletes an item, its contents and the layers that use any of them.
  void DeleteItem(int32_t id);
  /// Walk order: the root folder, then depth first, each folder before its contents.
  int32_t FirstItem() const { return kRootID; }
  int32_t NextItem(int32_t id) const;
  std::size_t ItemCount() const { return mItemCount; }
  int32_t NextItemID() const { return static_cast<int32_t>(mItems.size()); }

  // ---- footage ----
  /// New footage that no item holds yet (owned by whoever asked for it).
  Footage& NewLooseFootage();
  Footage* FindFootage(uint64_t serial);
  bool IsLoose(uint64_t serial) const { return mLooseFootage.count(serial) != 0; }
  /// Takes loose footage out of the loose set; null when it is not loose.
  std::unique_ptr<Footage> TakeLooseFootage(uint64_t serial);
  void DisposeLooseFootage(uint64_t serial) { mLooseFootage.erase(serial); }
  std::size_t LooseFootageCount() const { return mLooseFootage.size(); }
  /// Registers footage an item holds, so its handle resolves.
  void AttachFootage(Footage& footage);

  // ---- layers ----
  Layer* FindLayer(int32_t id);
  const Layer* FindLayer(int32_t id) const;
  /// A new layer at the top of the composition; id 0 or a used id takes the next free one.
  Layer& NewLayer(int32_t compID, int32_t id = -1);
  void DeleteLayer(int32_t id);
  /// Sets the layer's source item (0 for none), keeping its composition's
  /// count of the compositions nested in it.
  void SetLayerSource(Layer& layer, int32_t sourceID);
  /// Whether the composition has sound: a layer of it has footage with sound
  /// as its source, or a composition that has sound (at any depth). Kept as
  /// layers change their sources, so asking costs nothing however deep the
  /// nesting.
  bool CompHasSound(int32_t compID) const;
  /// Gives a layer whose source is a composition its audio levels stream
  /// (when it lacks one); false, adding nothing, for any other layer.
  bool AddNestedAudioStream(Layer& layer);
  /// Gives each layer whose source is a composition with sound its audio
  /// levels stream, in one walk of the project (for layers made before what
  /// gave their source its sound, as when a project is read).
  void AddNestedAudioStreams();
  /// Gives the layer its audio levels stream when it lacks one and its source
  /// is a composition that has sound now (what it nests may have gained sound
  /// since the layer was made).
  void AddNestedAudioStreamIfHeard(Layer& layer);
  /// Index of the layer in its composition (0 the top).
  int32_t LayerIndex(const Layer& layer) const;
  /// Puts the composition's layer list in the order given (top first) and renumbers.
  void SetLayerOrder(int32_t compID, const std::vector<int32_t>& topFirst);
  /// Fills a layer's streams for its kind and source.
  void AddLayerStreams(Layer& layer);
  int32_t NewEffectID() { return mNextEffectID++; }
  int32_t NextLayerID() const { return mNextLayerID; }
  void NoteEffectID(int32_t id) { mNextEffectID = std::max(mNextEffectID, id + 1); }

  /// The layers, effects and masks the project holds, and whether one more fits.
  std::size_t ObjectCount() const { return mLayers.size() + mLayerParts; }
  bool RoomForObject() const { return ObjectCount() < mObjectLimit; }
  /// Counts effects or masks put on a layer (n > 0) or taken off (n < 0).
  void CountLayerParts(std::ptrdiff_t n) { mLayerParts = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(mLayerParts) + n); }
  /// Lowers the limit of layers, effects and masks (never above kMaxProjectObjects).
  void LimitObjects(std::size_t limit) { mObjectLimit = std::min(limit, kMaxProjectObjects); }

  /// Every layer, by id.
  const std::unordered_map<int32_t, std::unique_ptr<Layer>>& Layers() const { return mLayers; }

private:
  void Unlink(Item& item);
  void SoundGained(int32_t compID);
  void SoundMayBeLost(int32_t compID);
  bool SoundWithin(int32_t compID) const;
  void Link(Item& item, int32_t parentID);
  void DeleteTree(int32_t id, std::vector<int32_t>& removed);

  std::vector<std::unique_ptr<Item>> mItems;  // by id
  std::size_t mItemCount = 0;
  std::unordered_map<uint64_t, std::unique_ptr<Footage>> mLooseFootage;
  std::unordered_map<uint64_t, Footage*> mFootage;
  uint64_t mNextFootageSerial = 1;
  std::unordered_map<int32_t, std::unique_ptr<Layer>> mLayers;
  int32_t mNextLayerID = 1;
  int32_t mNextEffectID = 1;
  std::size_t mLayerParts = 0;  // effects and masks on the layers
  std::size_t mObjectLimit = kMaxProjectObjects;
};

/// The open project, or null when none is open.
Project* Current();
/// Opens a new empty project (closing the one open), as OpenProject does.
Project& NewProject(const std::string& name);
/// Makes a project built elsewhere the open one (closing the one open).
Project& InstallProject(std::unique_ptr<Project> project);
/// Clears what the host ignores in records plug-ins hand over (reserved
/// bytes, bytes after a name's terminator), so records compare by content.
void NormalizeRecords(Footage& footage);

// ---- references the suites hand out (streams, effects, masks) and the
// ---- objects that plug-ins own (markers, outlines, text documents, collections)

/// Where a stream reference points.
struct StreamRef {
  enum class Owner : int32_t { kLayer, kMask, kEffect, kCompMarkers } owner = Owner::kLayer;
  int32_t ownerID = 0;  // layer id, or the composition's item id
  int32_t subID = 0;    // mask id or effect id
  int32_t kind = 0;     // stream kind or parameter index
};
struct EffectRef {
  int32_t layerID = 0;
  int32_t effectID = 0;
};
struct MaskRef {
  int32_t layerID = 0;
  int32_t maskID = 0;
};

/// Handles that plug-ins hold and must dispose: counted, for tests of
/// ownership (how often something was disposed, what is left).
class Handles {
public:
  KVGP_StreamH NewStream(const StreamRef& ref);
  const StreamRef* FindStream(KVGP_StreamH h) const;
  bool DisposeStream(KVGP_StreamH h) { return mStreams.erase(HandleSerial(HandleKind::kStream, h)) != 0; }
  /// The stream a reference points at; null when it or its owner is gone.
  Stream* Resolve(KVGP_StreamH h);
  Layer* ResolveLayerOf(KVGP_StreamH h);

  KVGP_EffectH NewEffect(const EffectRef& ref);
  const EffectRef* FindEffect(KVGP_EffectH h) const;
  bool DisposeEffect(KVGP_EffectH h) { return mEffects.erase(HandleSerial(HandleKind::kEffect, h)) != 0; }
  EffectInstance* ResolveEffect(KVGP_EffectH h, Layer** layerP = nullptr);

  KVGP_MaskH NewMask(const MaskRef& ref);
  const MaskRef* FindMask(KVGP_MaskH h) const;
  bool DisposeMask(KVGP_MaskH h) { return mMasks.erase(HandleSerial(HandleKind::kMask, h)) != 0; }
  Mask* ResolveMask(KVGP_MaskH h, Layer** layerP = nullptr);

  KVGP_MarkerH NewMarker(MarkerData data = {});
  MarkerData* FindMarker(KVGP_MarkerH h);
  bool DisposeMarker(KVGP_MarkerH h) { return mMarkers.erase(HandleSerial(HandleKind::kMarker, h)) != 0; }

  KVGP_MaskOutlineH NewOutline(OutlineData data = {});
  OutlineData* FindOutline(KVGP_MaskOutlineH h);
  bool DisposeOutline(KVGP_MaskOutlineH h) { return mOutlines.erase(HandleSerial(HandleKind::kMaskOutline, h)) != 0; }

  KVGP_TextDocumentH NewTextDocument(TXT_DocData doc = {});
  TXT_DocData* FindTextDocument(KVGP_TextDocumentH h);
  bool DisposeTextDocument(KVGP_TextDocumentH h) {
    return mTexts.erase(HandleSerial(HandleKind::kTextDocument, h)) != 0;
  }

  KVGP_CollectionH NewCollection();
  std::vector<KVGP_CollectionItem>* FindCollection(KVGP_CollectionH h);
  bool DisposeCollection(KVGP_CollectionH h) {
    return mCollections.erase(HandleSerial(HandleKind::kCollection, h)) != 0;
  }

  std::size_t LiveStreams() const { return mStreams.size(); }
  std::size_t LiveEffects() const { return mEffects.size(); }
  std::size_t LiveMasks() const { return mMasks.size(); }
  std::size_t LiveMarkers() const { return mMarkers.size(); }
  std::size_t LiveOutlines() const { return mOutlines.size(); }
  std::size_t LiveTextDocuments() const { return mTexts.size(); }
  std::size_t LiveCollections() const { return mCollections.size(); }

  void Clear();

private:
  uint64_t mNext = 1;
  std::unordered_map<uint64_t, StreamRef> mStreams;
  std::unordered_map<uint64_t, EffectRef> mEffects;
  std::unordered_map<uint64_t, MaskRef> mMasks;
  std::unordered_map<uint64_t, MarkerData> mMarkers;
  std::unordered_map<uint64_t, OutlineData> mOutlines;
  std::unordered_map<uint64_t, TXT_DocData> mTexts;
  std::unordered_map<uint64_t, std::vector<KVGP_CollectionItem>> mCollections;
};

/// The handles of the open project (cleared with every new project and host reset).
Handles& LiveHandles();

// ---- handle helpers the suites use ----
KVGP_ProjectH ProjectHandle();
KVGP_ItemH ItemHandle(int32_t id);
KVGP_CompH CompHandle(int32_t itemID);
KVGP_LayerH LayerHandle(int32_t id);
KVGP_FootageH FootageHandle(uint64_t serial);
/// The object of a handle in the open project; null for null, stale or foreign handles.
Item* ItemOf(KVGP_ItemH h);
Item* CompItemOf(KVGP_CompH h);
Layer* LayerOf(KVGP_LayerH h);
Footage* FootageOf(KVGP_FootageH h);
bool IsProjectHandle(KVGP_ProjectH h);

// ---- exact host-time arithmetic ----
/// a < b, a == b for host times (exact, whatever their scales).
int CompareTimes(const KVGP_Time& a, const KVGP_Time& b);
/// The exact rational num / den as a host time, reduced; when it does not fit
/// exactly, the nearest time at scale preferredScale; nullopt when even that
/// value does not fit 32 bits (or den is 0).
std::optional<KVGP_Time> MakeTime(__int128 num, __int128 den, uint32_t preferredScale);
/// The frame rate the host shows and answers for a composition of that frame
/// duration: 29.97, 59.94 and 23.976 for the 1001-based durations, else
/// scale / value.
double CompFrameRateOf(const KVGP_Time& frameDuration);
/// Composition time of a layer time, and back (through offset and stretch).
std::optional<KVGP_Time> LayerToCompTime(const Layer& layer, const KVGP_Time& layerTime);
std::optional<KVGP_Time> CompToLayerTime(const Layer& layer, const KVGP_Time& compTime);

// ---- value exchange with the 32-byte suite records ----
/// Fills a suite record from a stream value; objects it holds (markers,
/// outlines, text documents) become new handles that the record's owner disposes.
KVGP_Err ExportValue(const StreamInfo& info, const Value& value, KVGP_StreamVal* out);
/// Reads a suite record into a value (copying what its handles hold);
/// refuses non-finite numbers and unknown handles.
KVGP_Err ImportValue(const StreamInfo& info, const KVGP_StreamVal& in, Value* out);
/// Disposes what a suite record of that info holds.
void DisposeExportedValue(const StreamInfo& info, KVGP_StreamVal* val);

// ---- handles of arbitrary data ("PF Handle Suite"), which stream values of
// ---- arbitrary data travel in
/// A new data handle holding a copy of bytes (disposed by whoever it is handed to).
KVGP_DataHandle NewDataHandle(const std::vector<uint8_t>& bytes);
/// The bytes of a live data handle; null for an unknown one.
const std::vector<uint8_t>* FindDataHandle(KVGP_DataHandle handle);
bool DisposeDataHandle(KVGP_DataHandle handle);
/// How many data handles are alive (for tests of ownership).
std::size_t LiveDataHandles();

// ---- error reports of the host's own: a refused call shows one, or holds it
// ---- back while quiet errors are on.
/// Answers err after reporting "procedure: error err"; KVGP_Err_NONE unchanged.
KVGP_Err Refuse(const char* procedure, KVGP_Err err);

}  // namespace kvhost::model
