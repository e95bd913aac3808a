// "KVGP Layer Suite" 10: the layers of compositions, top first, with their
// sources, flags, times in layer or composition time, stretch and modes.
#include "model/HandleLookups.h"
#include "model/MediaDefaults.h"

#include <unordered_set>

namespace {
using namespace kvhost::model;

// Gives plug-ins access to the layers of a composition: finding them, reading and changing their
// properties, adding and deleting them, and linking them to parents. Handles are resolved to
// project objects on entry, and relations such as source and parent are held as IDs that are
// looked up when asked for. In point, duration and offset are stored as layer values, while
// composition times are worked out on request from the current stretch. Two rules guard the
// structure: a composition may not end up inside itself, and a layer may not become its own
// ancestor. Setters check their input before storing it.
bool ValidTime(const KVGP_Time* t) { return t && t->scale != 0; }

// Multiplies a time by num/den, keeping the original scale as the one MakeTime is asked for. The
// products are formed in 128 bits so that they do not overflow before MakeTime reduces them. For
// 100/25 and a ratio of 2/1 it passes 200 over 25. The result is empty when MakeTime cannot give a
// time, and callers must test for that.
std::optional<KVGP_Time> Scale(const KVGP_Time& t, __int128 num, __int128 den) {
  return MakeTime(static_cast<__int128>(t.value) * num, static_cast<__int128>(t.scale) * den, t.scale);
}

KVGP_Err GetCompNumLayers(KVGP_CompH comp, int32_t* numP) {
  KVHOST_ENTER("Layer.GetCompNumLayers");
  if (!numP) KVHOST_REFUSE("Layer.GetCompNumLayers", KVGP_Err_BAD_PARAMETER);
  Item* item = CompItemOf(comp);
  if (!item) KVHOST_REFUSE("Layer.GetCompNumLayers", KVGP_Err_BAD_HANDLE);
  *numP = static_cast<int32_t>(item->comp->layers.size());
  return KVGP_Err_NONE;
}

KVGP_Err GetCompLayerByIndex(KVGP_CompH comp, int32_t index, KVGP_LayerH* layerP) {
  KVHOST_ENTER("Layer.GetCompLayerByIndex");
  if (!layerP) KVHOST_REFUSE("Layer.GetCompLayerByIndex", KVGP_Err_BAD_PARAMETER);
  Item* item = CompItemOf(comp);
  if (!item) KVHOST_REFUSE("Layer.GetCompLayerByIndex", KVGP_Err_BAD_HANDLE);
  // Layers are stored bottom first but numbered from the top, so the index is mirrored. With three
  // layers, index 0 reads element 2 and index 2 reads element 0.
  const auto& layers = item->comp->layers;
  if (index < 0 || static_cast<std::size_t>(index) >= layers.size())
    KVHOST_REFUSE("Layer.GetCompLayerByIndex", KVGP_Err_BAD_PARAMETER);
  *layerP = LayerHandle(layers[layers.size() - 1 - static_cast<std::size_t>(index)]);
  return KVGP_Err_NONE;
}

KVGP_Err GetActiveLayer(KVGP_LayerH* layerP) {
  KVHOST_ENTER("Layer.GetActiveLayer");
  if (!layerP) KVHOST_REFUSE("Layer.GetActiveLayer", KVGP_Err_BAD_PARAMETER);
  *layerP = nullptr;  // the reference host has no timeline panel with a focus
  return KVGP_Err_NONE;
}

KVGP_Err GetLayerIndex(KVGP_LayerH layer, int32_t* indexP) {
  KVHOST_ENTER("Layer.GetLayerIndex");
  if (!indexP) KVHOST_REFUSE("Layer.GetLayerIndex", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerIndex", layer, l);
  *indexP = Current()->LayerIndex(*l);
  return KVGP_Err_NONE;
}

// A layer without a source, or whose source is no longer in the project, gives a null item and
// still succeeds. Callers must test the item as well as the error code.
KVGP_Err GetLayerSourceItem(KVGP_LayerH layer, KVGP_ItemH* itemP) {
  KVHOST_ENTER("Layer.GetLayerSourceItem");
  if (!itemP) KVHOST_REFUSE("Layer.GetLayerSourceItem", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerSourceItem", layer, l);
  *itemP = l->sourceID > 0 && Current()->FindItem(l->sourceID) ? ItemHandle(l->sourceID) : nullptr;
  return KVGP_Err_NONE;
}

// Answers the stored ID without looking the item up, so it can name an item for which
// GetLayerSourceItem gives null.
KVGP_Err GetLayerSourceItemID(KVGP_LayerH layer, int32_t* idP) {
  KVHOST_ENTER("Layer.GetLayerSourceItemID");
  if (!idP) KVHOST_REFUSE("Layer.GetLayerSourceItemID", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerSourceItemID", layer, l);
  *idP = l->sourceID;
  return KVGP_Err_NONE;
}

KVGP_Err GetLayerParentComp(KVGP_LayerH layer, KVGP_CompH* compP) {
  KVHOST_ENTER("Layer.GetLayerParentComp");
  if (!compP) KVHOST_REFUSE("Layer.GetLayerParentComp", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerParentComp", layer, l);
  *compP = CompHandle(l->compID);
  return KVGP_Err_NONE;
}

// Either output may be null when the caller wants just one of the names. A missing source gives an
// empty source name rather than an error.
KVGP_Err GetLayerName(KVGP_PluginID, KVGP_LayerH layer, KVGP_MemHandle* nameHP, KVGP_MemHandle* sourceNameHP) {
  KVHOST_ENTER("Layer.GetLayerName");
  LAYER_OR_REFUSE("Layer.GetLayerName", layer, l);
  if (nameHP) *nameHP = NewTextHandle(l->name);
  if (sourceNameHP) {
    const Item* source = Current()->FindItem(l->sourceID);
    *sourceNameHP = NewTextHandle(source && l->sourceID > 0 ? source->name : std::u16string());
  }
  return KVGP_Err_NONE;
}

KVGP_Err SetLayerName(KVGP_LayerH layer, const KVGP_UTF16Char* nameZ) {
  KVHOST_ENTER("Layer.SetLayerName");
  if (!nameZ) KVHOST_REFUSE("Layer.SetLayerName", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.SetLayerName", layer, l);
  l->name = ReadUTF16(nameZ);
  return KVGP_Err_NONE;
}

KVGP_Err GetLayerFlags(KVGP_LayerH layer, KVGP_LayerFlags* flagsP) {
  KVHOST_ENTER("Layer.GetLayerFlags");
  if (!flagsP) KVHOST_REFUSE("Layer.GetLayerFlags", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerFlags", layer, l);
  *flagsP = l->flags;
  return KVGP_Err_NONE;
}

KVGP_Err SetLayerFlag(KVGP_LayerH layer, KVGP_LayerFlags flag, KVGP_Boolean value) {
  KVHOST_ENTER("Layer.SetLayerFlag");
  LAYER_OR_REFUSE("Layer.SetLayerFlag", layer, l);
  // One flag bit at a time.
  if (flag == 0 || (flag & (flag - 1)) != 0) KVHOST_REFUSE("Layer.SetLayerFlag", KVGP_Err_BAD_PARAMETER);
  // The other bits keep their values. With flags 5 and flag 4, a zero value leaves 1, and a
  // nonzero value leaves 5.
  l->flags = value ? (l->flags | flag) : (l->flags & ~flag);
  return KVGP_Err_NONE;
}

// Finishes the calls whose time calculation can fail: an empty result becomes a bad parameter
// error under the caller's name, and the output is written only on success.
KVGP_Err Answer(const char* proc, const std::optional<KVGP_Time>& t, KVGP_Time* out) {
  if (!t) return Refuse(proc, KVGP_Err_BAD_PARAMETER);
  *out = *t;
  return KVGP_Err_NONE;
}

KVGP_Err GetLayerInPoint(KVGP_LayerH layer, KVGP_TimeMode timeMode, KVGP_Time* inPointP) {
  KVHOST_ENTER("Layer.GetLayerInPoint");
  if (!inPointP) KVHOST_REFUSE("Layer.GetLayerInPoint", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerInPoint", layer, l);
  // Any mode other than composition time is treated as layer time, which is the stored value and
  // needs no conversion.
  if (timeMode != KVGP_TimeMode_COMP) {
    *inPointP = l->inPoint;
    return KVGP_Err_NONE;
  }
  // The composition time of the in point: for a reversed layer the later end
  // of its span in the composition (its duration there counts back).
  return Answer("Layer.GetLayerInPoint", LayerToCompTime(*l, l->inPoint), inPointP);
}

// In composition time the stored duration is multiplied by the stretch: 100/25 under a stretch of
// -2/1 becomes -200/25. SetLayerInPointAndDuration reverses this, so the two must be changed
// together.
KVGP_Err GetLayerDuration(KVGP_LayerH layer, KVGP_TimeMode timeMode, KVGP_Time* durationP) {
  KVHOST_ENTER("Layer.GetLayerDuration");
  if (!durationP) KVHOST_REFUSE("Layer.GetLayerDuration", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerDuration", layer, l);
  if (timeMode != KVGP_TimeMode_COMP) {
    *durationP = l->duration;
    return KVGP_Err_NONE;
  }
  // Signed: a reversed layer's duration in the composition is negative, so in
  // point plus duration is where its span in the composition begins.
  return Answer("Layer.GetLayerDuration", Scale(l->duration, l->stretch.num, l->stretch.den), durationP);
}

KVGP_Err GetLayerOffset(KVGP_LayerH layer, KVGP_Time* offsetP) {
  KVHOST_ENTER("Layer.GetLayerOffset");
  if (!offsetP) KVHOST_REFUSE("Layer.GetLayerOffset", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerOffset", layer, l);
  *offsetP = l->offset;
  return KVGP_Err_NONE;
}

KVGP_Err SetLayerOffset(KVGP_LayerH layer, const KVGP_Time* offsetP) {
  KVHOST_ENTER("Layer.SetLayerOffset");
  // A zero scale would make the time a division by zero in later calculations, so it is refused
  // before it can be stored.
  if (!ValidTime(offsetP)) KVHOST_REFUSE("Layer.SetLayerOffset", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.SetLayerOffset", layer, l);
  // Only the offset changes; the stored in point and duration are left as they were.
  l->offset = *offsetP;
  return KVGP_Err_NONE;
}

KVGP_Err SetLayerInPointAndDuration(KVGP_LayerH layer, KVGP_TimeMode timeMode, const KVGP_Time* inPointP,
                                    const KVGP_Time* durationP) {
  KVHOST_ENTER("Layer.SetLayerInPointAndDuration");
  if (!ValidTime(inPointP) || !ValidTime(durationP))
    KVHOST_REFUSE("Layer.SetLayerInPointAndDuration", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.SetLayerInPointAndDuration", layer, l);
  if (timeMode != KVGP_TimeMode_COMP) {
    // Layer durations are stored without a direction, which the stretch carries instead. Zero is
    // allowed.
    if (durationP->value < 0) KVHOST_REFUSE("Layer.SetLayerInPointAndDuration", KVGP_Err_BAD_PARAMETER);
    l->inPoint = *inPointP;
    l->duration = *durationP;
    return KVGP_Err_NONE;
  }
  // The composition times the getters answer: the in point's, and a duration
  // whose sign is the stretch's (negative for a reversed layer).
  if (durationP->value != 0 && (durationP->value < 0) != (l->stretch.num < 0))
    KVHOST_REFUSE("Layer.SetLayerInPointAndDuration", KVGP_Err_BAD_PARAMETER);
  // The ratio is turned over compared with GetLayerDuration. For a stretch of -2/1, a duration of
  // -200/25 becomes -200 over -50, which equals the stored 100/25.
  const auto duration = Scale(*durationP, l->stretch.den, l->stretch.num);
  const auto in = CompToLayerTime(*l, *inPointP);
  // Both conversions must succeed before either field is written, so a refusal leaves the layer
  // with its old in point and duration.
  if (!duration || !in) KVHOST_REFUSE("Layer.SetLayerInPointAndDuration", KVGP_Err_BAD_PARAMETER);
  l->inPoint = *in;
  l->duration = *duration;
  return KVGP_Err_NONE;
}

// Uses the same conversion as GetLayerInPoint in composition time, so passing a layer's stored in
// point gives the same answer as that call.
KVGP_Err ConvertLayerToCompTime(KVGP_LayerH layer, const KVGP_Time* layerTimeP, KVGP_Time* compTimeP) {
  KVHOST_ENTER("Layer.ConvertLayerToCompTime");
  if (!ValidTime(layerTimeP) || !compTimeP) KVHOST_REFUSE("Layer.ConvertLayerToCompTime", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.ConvertLayerToCompTime", layer, l);
  return Answer("Layer.ConvertLayerToCompTime", LayerToCompTime(*l, *layerTimeP), compTimeP);
}

KVGP_Err GetLayerStretch(KVGP_LayerH layer, KVGP_Ratio* stretchP) {
  KVHOST_ENTER("Layer.GetLayerStretch");
  if (!stretchP) KVHOST_REFUSE("Layer.GetLayerStretch", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerStretch", layer, l);
  *stretchP = l->stretch;
  return KVGP_Err_NONE;
}

KVGP_Err SetLayerStretch(KVGP_LayerH layer, const KVGP_Ratio* stretchP) {
  KVHOST_ENTER("Layer.SetLayerStretch");
  // A stretch of zero (or with no denominator) has no layer time.
  if (!stretchP || stretchP->num == 0 || stretchP->den == 0) KVHOST_REFUSE("Layer.SetLayerStretch", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.SetLayerStretch", layer, l);
  // Stored times are not rescaled; composition times change because they are computed from the
  // stretch at each request. Both parts must be nonzero, since den divides in GetLayerDuration and
  // num divides in SetLayerInPointAndDuration.
  l->stretch = *stretchP;
  return KVGP_Err_NONE;
}

KVGP_Err GetLayerTransferMode(KVGP_LayerH layer, KVGP_TransferMode* modeP) {
  KVHOST_ENTER("Layer.GetLayerTransferMode");
  if (!modeP) KVHOST_REFUSE("Layer.GetLayerTransferMode", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerTransferMode", layer, l);
  *modeP = l->transferMode;
  return KVGP_Err_NONE;
}

KVGP_Err SetLayerTransferMode(KVGP_LayerH layer, const KVGP_TransferMode* modeP) {
  KVHOST_ENTER("Layer.SetLayerTransferMode");
  if (!modeP || modeP->track_matte < 0 || modeP->track_matte > 4)
    KVHOST_REFUSE("Layer.SetLayerTransferMode", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.SetLayerTransferMode", layer, l);
  // Replaces the whole structure, so a caller who wants to change one field should start from what
  // GetLayerTransferMode answers.
  l->transferMode = *modeP;
  return KVGP_Err_NONE;
}

// Whether comp (an item id) is item or uses item anywhere below it.
// Whether the composition holds the item, directly or through the
// compositions in it. Each composition is walked once, through the
// compositions its layers use rather than the layers themselves.
bool Contains(const Project& p, int32_t compID, int32_t itemID, std::unordered_set<int32_t>& walked, int depth = 0) {
  // Comes first so that a composition counts as containing itself, which also stops it from being
  // added directly to itself.
  if (compID == itemID) return true;
  if (depth > 1000) return true;  // treat absurd nesting as a cycle
  // A composition reached a second time by another route needs no second walk: had the first one
  // found the item, the search would already have ended with true. The set must therefore be empty
  // at the start of each search.
  if (!walked.insert(compID).second) return false;
  const Item* c = p.FindItem(compID);
  // Missing items and items that are not compositions hold nothing, so the branch ends here.
  if (!c || !c->comp) return false;
  // Only the IDs are followed; the use counts do not matter here. The walk stops at the first
  // nested composition that leads to the item.
  for (const auto& [nested, uses] : c->comp->nestedUses)
    if (Contains(p, nested, itemID, walked, depth + 1)) return true;
  return false;
}

// The question is asked from the added item's side: putting A into B is refused if A already
// contains B. If A holds C and C holds B, the walk goes A, C, B and finds it. Folders are refused
// outright, and items without a composition skip the walk because they cannot form a cycle.
bool CanAdd(const Project& p, const Item* item, const Item* compItem) {
  if (!item || !compItem || item->type == KVGP_ItemType_FOLDER) return false;
  // A composition cannot hold itself, directly or through the compositions in it.
  std::unordered_set<int32_t> walked;
  return !(item->comp && Contains(p, item->id, compItem->id, walked));
}

// An addition that is not allowed is a normal answer of 0 here, whereas AddLayer reports it as a
// bad parameter. Room in the project is not considered, so AddLayer can still fail with out of
// memory after an answer of 1.
KVGP_Err IsAddLayerValid(KVGP_ItemH item, KVGP_CompH comp, KVGP_Boolean* validP) {
  KVHOST_ENTER("Layer.IsAddLayerValid");
  if (!validP) KVHOST_REFUSE("Layer.IsAddLayerValid", KVGP_Err_BAD_PARAMETER);
  Item* it = ItemOf(item);
  Item* c = CompItemOf(comp);
  if (!it || !c) KVHOST_REFUSE("Layer.IsAddLayerValid", KVGP_Err_BAD_HANDLE);
  *validP = CanAdd(*Current(), it, c) ? 1 : 0;
  return KVGP_Err_NONE;
}

KVGP_Err AddLayer(KVGP_ItemH item, KVGP_CompH comp, KVGP_LayerH* layerP) {
  KVHOST_ENTER("Layer.AddLayer");
  if (!layerP) KVHOST_REFUSE("Layer.AddLayer", KVGP_Err_BAD_PARAMETER);
  *layerP = nullptr;
  Item* it = ItemOf(item);
  Item* c = CompItemOf(comp);
  if (!it || !c) KVHOST_REFUSE("Layer.AddLayer", KVGP_Err_BAD_HANDLE);
  if (!CanAdd(*Current(), it, c)) KVHOST_REFUSE("Layer.AddLayer", KVGP_Err_BAD_PARAMETER);
  // Checked last, before anything is created. On this and the earlier handle and validity refusals
  // the caller's layer stays null.
  if (!Current()->RoomForObject()) KVHOST_REFUSE("Layer.AddLayer", KVGP_Err_OUT_OF_MEMORY);
  *layerP = LayerHandle(CreateLayer(*Current(), c->id, LayerKind::kAV, it->id).id);
  return KVGP_Err_NONE;
}

KVGP_Err DeleteLayer(KVGP_LayerH layer) {
  KVHOST_ENTER("Layer.DeleteLayer");
  LAYER_OR_REFUSE("Layer.DeleteLayer", layer, l);
  // Takes the ID by value. Since l points at the layer being removed, nothing after this call
  // should read it.
  Current()->DeleteLayer(l->id);
  return KVGP_Err_NONE;
}

KVGP_Err IsLayerAudioOn(KVGP_LayerH layer, KVGP_Boolean* audioOnP) {
  KVHOST_ENTER("Layer.IsLayerAudioOn");
  if (!audioOnP) KVHOST_REFUSE("Layer.IsLayerAudioOn", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.IsLayerAudioOn", layer, l);
  // Must run before the test below, which looks for an audio stream: one that comes from a nested
  // composition may not have been added yet. This query can therefore add a stream to the layer.
  Current()->AddNestedAudioStreamIfHeard(*l);
  *audioOnP = (l->flags & KVGP_LayerFlag_AUDIO_ACTIVE) && l->streams.count(KVGP_LayerStream_AUDIO) ? 1 : 0;
  return KVGP_Err_NONE;
}

// A parent that can no longer be found is reported as null, just like having no parent.
KVGP_Err GetLayerParent(KVGP_LayerH layer, KVGP_LayerH* parentP) {
  KVHOST_ENTER("Layer.GetLayerParent");
  if (!parentP) KVHOST_REFUSE("Layer.GetLayerParent", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Layer.GetLayerParent", layer, l);
  *parentP = l->parentID > 0 && Current()->FindLayer(l->parentID) ? LayerHandle(l->parentID) : nullptr;
  return KVGP_Err_NONE;
}

KVGP_Err SetLayerParent(KVGP_LayerH layer, KVGP_LayerH parent) {
  KVHOST_ENTER("Layer.SetLayerParent");
  LAYER_OR_REFUSE("Layer.SetLayerParent", layer, l);
  // A null parent is a request to detach, so it has to be handled before the handle check, which
  // would otherwise treat it as a handle to look up.
  if (!parent) {
    l->parentID = 0;
    return KVGP_Err_NONE;
  }
  LAYER_OR_REFUSE("Layer.SetLayerParent", parent, p);
  // Parent links stay within one composition.
  if (p->compID != l->compID) KVHOST_REFUSE("Layer.SetLayerParent", KVGP_Err_BAD_PARAMETER);
  // No layer may become its own ancestor.
  for (const Layer* at = p; at; at = at->parentID > 0 ? Current()->FindLayer(at->parentID) : nullptr)
    if (at->id == l->id) KVHOST_REFUSE("Layer.SetLayerParent", KVGP_Err_BAD_PARAMETER);
  // Reached only if the walk up from p did not meet this layer. If B's parent is A and C's parent
  // is B, making C the parent of A walks C, B, A and is refused. The walk starts at p itself, so a
  // layer cannot be its own parent either.
  l->parentID = p->id;
  return KVGP_Err_NONE;
}

// Entries are matched to the fields of KVGP_LayerSuite10 by position, so the order here is part of
// the interface.
const KVGP_LayerSuite10 kSuite = {GetCompNumLayers,     GetCompLayerByIndex,    GetActiveLayer,
                                  GetLayerIndex,        GetLayerSourceItem,     GetLayerSourceItemID,
                                  GetLayerParentComp,   GetLayerName,           SetLayerName,
                                  GetLayerFlags,        SetLayerFlag,           GetLayerInPoint,
                                  GetLayerDuration,     GetLayerOffset,         SetLayerOffset,
                                  SetLayerInPointAndDuration, ConvertLayerToCompTime, GetLayerStretch,
                                  SetLayerStretch,      GetLayerTransferMode,   SetLayerTransferMode,
                                  IsAddLayerValid,      AddLayer,               DeleteLayer,
                                  IsLayerAudioOn,       GetLayerParent,         SetLayerParent};
// Its constructor runs at static initialization and receives the address of kSuite, which
// therefore has to live as long as the host uses it.
const kvhost::SuiteRegistration kRegistration(kKVGPLayerSuite, kKVGPLayerSuiteVersion10, &kSuite);
}  // namespace
