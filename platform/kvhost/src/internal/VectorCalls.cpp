// The host's vector-shape library calls that plug-ins import directly: the
// vector tree of shape layers, host shapes and keyframe batches.
#include <cmath>
#include <unordered_map>
#include <utility>

#include "kvinternal/BEE_Vectors.h"
#include "model/HandleLookups.h"

namespace {
using namespace kvhost::model;

// What an open batch will write when it ends.
struct Batch {
  // The batch keeps the layer's id and not a pointer, so BEE_EndAddKeyframes looks the layer up
  // afresh instead of trusting an address taken when the batch was opened.
  int32_t layerID = 0;
  TDB_StreamIDPath path;
  bool constant = false;
  // Times are stored as the plug-in gave them, in composition time and in call order. They become
  // layer times only when the batch ends, and of two values at one time the later call wins.
  std::vector<std::pair<KVGP_Time, Value>> values;
};

// Keyed by the address of the TDB_Stream that BEE_StartAddKeyframes made. The setters and the end
// call find their batch by that address alone, so a stream without an entry here counts as a bad
// handle.
std::unordered_map<uint64_t, Batch>& OpenBatches() {
  static std::unordered_map<uint64_t, Batch> batches;
  return batches;
}
// The comma expression lets a constant's initialiser register the hook. After a reset the setters
// answer KVGP_Err_BAD_HANDLE, because their batch is no longer in the map.
const bool kResetHook = (kvhost::Host::Get().AddResetHook([] { OpenBatches().clear(); }), true);

// The vector tree of a shape layer; null for another layer.
VectorProperty* RootOf(KVGP_LayerH layer) {
  Layer* l = LayerOf(layer);
  return l && l->kind == LayerKind::kShape ? &l->vectors : nullptr;
}

// Common last step of the three setters. It only queues the value in the batch; the model stays
// unchanged until BEE_EndAddKeyframes.
KVGP_Err Record(TDB_Stream& stream, const KVGP_Time& time, Value value) {
  auto it = OpenBatches().find(reinterpret_cast<uintptr_t>(&stream));
  if (it == OpenBatches().end()) return KVGP_Err_BAD_HANDLE;
  if (!Finite(time)) return KVGP_Err_BAD_PARAMETER;
  it->second.values.emplace_back(time, std::move(value));
  return KVGP_Err_NONE;
}

}  // namespace

KVGP_Err BEE_CmdAddVectorProperty(KVGP_LayerH layer, const TDB_StreamIDPath& parent, int32_t name, int32_t flags,
                                  TDB_StreamIDPath* addedP) {
  KVHOST_ENTER("BEE.CmdAddVectorProperty");
  (void)flags;
  if (!addedP) KVHOST_REFUSE("BEE.CmdAddVectorProperty", KVGP_Err_BAD_PARAMETER);
  VectorProperty* root = RootOf(layer);
  // A path must name the root vectors group at index 0. RootOf already yields that node, so this
  // first id is cut off before the search below it.
  if (!root || parent.IsEmpty() || parent.ids.front().name != BEE_VectorStream::StreamName_ROOT_VECTORS_GROUP ||
      parent.ids.front().index != 0)
    KVHOST_REFUSE("BEE.CmdAddVectorProperty", KVGP_Err_BAD_HANDLE);
  TDB_StreamIDPath below{{parent.ids.begin() + 1, parent.ids.end()}};
  VectorProperty* group = FindVectorProperty(*root, below);
  if (!group) KVHOST_REFUSE("BEE.CmdAddVectorProperty", KVGP_Err_BAD_HANDLE);
  VectorProperty added;
  // Both tests run before the group is touched, so a refused name leaves its entries as they were.
  if (!VectorGroupMayHold(group->name, name) || !MakeVectorProperty(name, added))
    KVHOST_REFUSE("BEE.CmdAddVectorProperty", KVGP_Err_BAD_PARAMETER);
  // The index counts the siblings of the same name, not the position in the list: in a group with
  // two fill groups and one stroke group, a new fill group gets index 2 although it stands fourth.
  int32_t index = 0;
  for (const VectorProperty& e : group->entries) index += e.name == name;
  group->entries.push_back(std::move(added));
  *addedP = parent.Plus(name, index);
  return KVGP_Err_NONE;
}

namespace {
// The property at a path that starts at the root vectors group.
VectorProperty* Resolve(KVGP_LayerH layer, const TDB_StreamIDPath& path, VectorProperty** parentP = nullptr,
                        std::size_t* indexP = nullptr) {
  VectorProperty* root = RootOf(layer);
  if (!root || path.IsEmpty() || path.ids.front().name != BEE_VectorStream::StreamName_ROOT_VECTORS_GROUP ||
      path.ids.front().index != 0)
    return nullptr;
  // For the root itself parentP and indexP stay unset. BEE_CmdReorderIndexedGroupEntry relies on
  // this: its null parent is how it refuses to move the root.
  if (path.ids.size() == 1) return root;
  return FindVectorProperty(*root, TDB_StreamIDPath{{path.ids.begin() + 1, path.ids.end()}}, parentP, indexP);
}
}  // namespace

KVGP_Err BEE_CmdReorderIndexedGroupEntry(KVGP_LayerH layer, const TDB_StreamIDPath& path, int32_t index) {
  KVHOST_ENTER("BEE.CmdReorderIndexedGroupEntry");
  VectorProperty* parent = nullptr;
  std::size_t at = 0;
  if (!Resolve(layer, path, &parent, &at) || !parent)
    KVHOST_REFUSE("BEE.CmdReorderIndexedGroupEntry", KVGP_Err_BAD_HANDLE);
  // Here the index is a position among all entries of the parent, whatever their names, and is
  // checked against the size before the removal.
  if (index < 0 || static_cast<std::size_t>(index) >= parent->entries.size())
    KVHOST_REFUSE("BEE.CmdReorderIndexedGroupEntry", KVGP_Err_BAD_PARAMETER);
  // The entry is taken out first, so index is its place in the finished list: moving A in [A, B,
  // C] to 2 leaves [B, C] and inserts at the end, giving [B, C, A].
  VectorProperty moved = std::move(parent->entries[at]);
  parent->entries.erase(parent->entries.begin() + static_cast<std::ptrdiff_t>(at));
  parent->entries.insert(parent->entries.begin() + index, std::move(moved));
  return KVGP_Err_NONE;
}

KVGP_Err BEE_CmdSetStreamBaseFlag(KVGP_LayerH layer, const TDB_StreamIDPath& path, int32_t flag, bool on) {
  KVHOST_ENTER("BEE.CmdSetStreamBaseFlag");
  VectorProperty* p = Resolve(layer, path);
  if (!p) KVHOST_REFUSE("BEE.CmdSetStreamBaseFlag", KVGP_Err_BAD_HANDLE);
  if (flag != 1) KVHOST_REFUSE("BEE.CmdSetStreamBaseFlag", KVGP_Err_BAD_PARAMETER);
  p->on = on;
  return KVGP_Err_NONE;
}

OM_Shape* OM_Shape::MakeDefault(bool relative) {
  return new OM_Shape(LiveHandles().NewOutline(), relative);
}

// The shape owns its outline, so the handle that GetOutline gives is good only as long as the
// shape lives.
OM_Shape::~OM_Shape() { LiveHandles().DisposeOutline(mOutline); }

KVGP_Err OM_RelToAbs(OM_Shape* shape, const OM_Rect& rect) {
  if (!shape || !LiveHandles().FindOutline(shape->mOutline)) return KVGP_Err_BAD_PARAMETER;
  // Written as negated comparisons so that a NaN edge is refused too, along with an empty or
  // inverted rectangle.
  if (!(rect.right > rect.left) || !(rect.bottom > rect.top)) return KVGP_Err_BAD_PARAMETER;
  if (OutlineData* o = LiveHandles().FindOutline(shape->mOutline); shape->mRelative) {
    const double w = rect.right - rect.left, h = rect.bottom - rect.top;
    for (KVGP_MaskVertex& v : o->vertices) {
      v.x = rect.left + v.x * w;
      v.y = rect.top + v.y * h;
      v.tan_in_x *= w;
      v.tan_in_y *= h;
      v.tan_out_x *= w;
      v.tan_out_y *= h;
    }
  }
  shape->mRelative = false;
  return KVGP_Err_NONE;
}

TDB_Stream::~TDB_Stream() { OpenBatches().erase(reinterpret_cast<uintptr_t>(this)); }

KVGP_Err TDB_Stream::SetColorValue(const KVGP_Time& time, const double argb[4]) {
  if (mClass != TDB_StreamClass::kFillColor && mClass != TDB_StreamClass::kStrokeColor) return KVGP_Err_BAD_PARAMETER;
  Value v;
  for (int i = 0; i < 4; ++i) {
    // The negated range test also refuses NaN. Nothing is recorded until all four components pass.
    if (!(argb[i] >= 0.0 && argb[i] <= 255.0)) return KVGP_Err_BAD_PARAMETER;
    v.v[static_cast<std::size_t>(i)] = argb[i];
  }
  return Record(*this, time, std::move(v));
}

KVGP_Err TDB_Stream::SetFloatValue(const KVGP_Time& time, double value) {
  if (mClass != TDB_StreamClass::kOpacity && mClass != TDB_StreamClass::kStrokeWidth) return KVGP_Err_BAD_PARAMETER;
  if (!std::isfinite(value) || value < 0.0 || (mClass == TDB_StreamClass::kOpacity && value > 100.0))
    return KVGP_Err_BAD_PARAMETER;
  Value v;
  v.v[0] = value;
  return Record(*this, time, std::move(v));
}

KVGP_Err TDB_Stream::SetShapeValue(const KVGP_Time& time, const OM_Shape& shape) {
  if (mClass != TDB_StreamClass::kShape) return KVGP_Err_BAD_PARAMETER;
  const OutlineData* o = LiveHandles().FindOutline(shape.GetOutline());
  if (!o) return KVGP_Err_BAD_HANDLE;
  Value v;
  // The outline is copied, so the plug-in may change or delete its shape before the batch ends.
  v.Ext().outline = *o;
  return Record(*this, time, std::move(v));
}

KVGP_Err BEE_StartAddKeyframes(KVGP_LayerH layer, const TDB_StreamIDPath& path, bool makeConstant,
                               BEE_AddKeyframesInfo* infoP) {
  KVHOST_ENTER("BEE.StartAddKeyframes");
  if (!infoP) KVHOST_REFUSE("BEE.StartAddKeyframes", KVGP_Err_BAD_PARAMETER);
  VectorProperty* p = Resolve(layer, path);
  if (!p || !p->stream.info) KVHOST_REFUSE("BEE.StartAddKeyframes", KVGP_Err_BAD_HANDLE);
  using namespace BEE_VectorStream;
  // The class decides which setter the stream accepts. A property not listed below keeps kShape,
  // so only SetShapeValue works on it.
  TDB_StreamClass cls = TDB_StreamClass::kShape;
  switch (p->name) {
    case StreamName_FILL_COLOR: cls = TDB_StreamClass::kFillColor; break;
    case StreamName_STROKE_COLOR: cls = TDB_StreamClass::kStrokeColor; break;
    case StreamName_FILL_OPACITY:
    case StreamName_STROKE_OPACITY: cls = TDB_StreamClass::kOpacity; break;
    case StreamName_STROKE_WIDTH: cls = TDB_StreamClass::kStrokeWidth; break;
    default: break;
  }
  // The caller holds this stream through infoP until BEE_EndAddKeyframes deletes it.
  auto* stream = new TDB_Stream(cls);
  OpenBatches()[reinterpret_cast<uintptr_t>(stream)] = Batch{LayerOf(layer)->id, path, makeConstant, {}};
  infoP->stream = stream;
  return KVGP_Err_NONE;
}

KVGP_Err TDB_SetConstant(TDB_Stream* stream, int32_t which, int32_t on) {
  (void)which;
  // A null stream is mapped to the end iterator, so it gets the same answer as an unknown one.
  auto it = stream ? OpenBatches().find(reinterpret_cast<uintptr_t>(stream)) : OpenBatches().end();
  if (it == OpenBatches().end()) return KVGP_Err_BAD_HANDLE;
  it->second.constant = on != 0;
  return KVGP_Err_NONE;
}

KVGP_Err BEE_EndAddKeyframes(BEE_AddKeyframesInfo* infoP) {
  if (!infoP || !infoP->stream) KVHOST_REFUSE("BEE.EndAddKeyframes", KVGP_Err_BAD_PARAMETER);
  auto it = OpenBatches().find(reinterpret_cast<uintptr_t>(infoP->stream));
  if (it == OpenBatches().end()) KVHOST_REFUSE("BEE.EndAddKeyframes", KVGP_Err_BAD_HANDLE);
  // The working stream is the host's once the batch is asked to end, also when the end fails.
  Batch batch = std::move(it->second);
  // The destructor erases the map entry, which ends the life of `it`. The batch therefore has to
  // be moved out before this line.
  delete infoP->stream;
  infoP->stream = nullptr;
  if (KVGP_Err err = kvhost::Host::Get().EnterCall("BEE.EndAddKeyframes")) return err;
  VectorProperty* p = Resolve(LayerHandle(batch.layerID), batch.path);
  if (!p || !p->stream.info) KVHOST_REFUSE("BEE.EndAddKeyframes", KVGP_Err_BAD_HANDLE);
  Stream& s = p->stream;
  const Layer& layer = *LayerOf(LayerHandle(batch.layerID));
  for (auto& [compTime, value] : batch.values) {
    const std::optional<KVGP_Time> layerTime = CompToLayerTime(layer, compTime);
    if (!layerTime) KVHOST_REFUSE("BEE.EndAddKeyframes", KVGP_Err_BAD_PARAMETER);
    const KVGP_Time time = *layerTime;
    // Each value replaces the one before, so a constant batch leaves the last recorded value and
    // no keyframes.
    if (batch.constant) {
      s.keyframes.clear();
      s.value = std::move(value);
      continue;
    }
    // FindKeyframe gives the matching keyframe or the place to insert, which keeps the list in
    // time order. An exact match changes only the value and keeps that keyframe's interpolation
    // and eases.
    const auto [index, exact] = s.FindKeyframe(time);
    if (exact) {
      s.keyframes[index].value = std::move(value);
      continue;
    }
    Keyframe k;
    k.time = time;
    k.value = std::move(value);
    const int32_t interp =
        (s.info->validInterpolations & KVGP_InterpMask_LINEAR) ? KVGP_Interp_LINEAR : KVGP_Interp_HOLD;
    k.inInterpolation = k.outInterpolation = interp;
    s.keyframes.insert(s.keyframes.begin() + static_cast<std::ptrdiff_t>(index), std::move(k));
  }
  return KVGP_Err_NONE;
}
