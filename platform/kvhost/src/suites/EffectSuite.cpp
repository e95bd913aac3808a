// "KVGP Effect Suite" 4: the installed-effect catalogue and the effects
// applied to layers, with their parameter definitions, flags and masks.
#include "model/HandleLookups.h"

namespace {
using namespace kvhost::model;

KVGP_Err GetLayerNumEffects(KVGP_LayerH layer, int32_t* numP) {
  KVHOST_ENTER("Effect.GetLayerNumEffects");
  if (!numP) KVHOST_REFUSE("Effect.GetLayerNumEffects", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("Effect.GetLayerNumEffects", layer, l);
  *numP = static_cast<int32_t>(l->effects.size());
  return KVGP_Err_NONE;
}

// The handle is made from the ids of the layer and the effect, not from the index, so it still
// names the same effect after ReorderEffect. Release it with DisposeEffect.
KVGP_Err GetLayerEffectByIndex(KVGP_PluginID, KVGP_LayerH layer, int32_t index, KVGP_EffectH* effectP) {
  KVHOST_ENTER("Effect.GetLayerEffectByIndex");
  if (!effectP) KVHOST_REFUSE("Effect.GetLayerEffectByIndex", KVGP_Err_BAD_PARAMETER);
  *effectP = nullptr;
  LAYER_OR_REFUSE("Effect.GetLayerEffectByIndex", layer, l);
  if (index < 0 || static_cast<std::size_t>(index) >= l->effects.size())
    KVHOST_REFUSE("Effect.GetLayerEffectByIndex", KVGP_Err_BAD_PARAMETER);
  *effectP = LiveHandles().NewEffect(EffectRef{l->id, l->effects[static_cast<std::size_t>(index)].id});
  return KVGP_Err_NONE;
}

KVGP_Err GetInstalledKeyFromLayerEffect(KVGP_EffectH effect, KVGP_InstalledEffectKey* keyP) {
  KVHOST_ENTER("Effect.GetInstalledKeyFromLayerEffect");
  if (!keyP) KVHOST_REFUSE("Effect.GetInstalledKeyFromLayerEffect", KVGP_Err_BAD_PARAMETER);
  EFFECT_OR_REFUSE("Effect.GetInstalledKeyFromLayerEffect", effect, e);
  *keyP = e->key;
  return KVGP_Err_NONE;
}

KVGP_Err GetEffectParamDef(KVGP_PluginID, KVGP_EffectH effect, int32_t index, KVGP_EffectParamDef* defP) {
  KVHOST_ENTER("Effect.GetEffectParamDef");
  if (!defP) KVHOST_REFUSE("Effect.GetEffectParamDef", KVGP_Err_BAD_PARAMETER);
  EFFECT_OR_REFUSE("Effect.GetEffectParamDef", effect, e);
  // The definition comes from the catalogue entry, not from the applied effect, so it shows
  // defaults and limits and never the current values. A key missing from the catalogue gives the
  // same error as an index out of range.
  const InstalledEffect* installed = FindInstalledEffectByKey(e->key);
  if (!installed || index < 0 || static_cast<std::size_t>(index) >= installed->params.size())
    KVHOST_REFUSE("Effect.GetEffectParamDef", KVGP_Err_BAD_PARAMETER);
  const EffectParamInfo& p = installed->params[static_cast<std::size_t>(index)];
  // Starts zeroed, so fields not set below read as zero, and is copied out in one step at the end,
  // so the caller never sees a half-filled definition.
  KVGP_EffectParamDef def{};
  def.param_type = p.paramType;
  def.min_value = p.stream.minValue;
  def.max_value = p.stream.maxValue;
  def.default_value = p.defaultNumber;
  // sizeof gives the room in the field only as long as name is an array; with a pointer it would
  // be the size of the pointer.
  CopyNarrow(p.stream.name, def.name, sizeof(def.name));
  *defP = def;
  return KVGP_Err_NONE;
}

KVGP_Err GetEffectFlags(KVGP_EffectH effect, int32_t* flagsP) {
  KVHOST_ENTER("Effect.GetEffectFlags");
  if (!flagsP) KVHOST_REFUSE("Effect.GetEffectFlags", KVGP_Err_BAD_PARAMETER);
  EFFECT_OR_REFUSE("Effect.GetEffectFlags", effect, e);
  *flagsP = e->flags;
  return KVGP_Err_NONE;
}

KVGP_Err SetEffectFlags(KVGP_EffectH effect, int32_t mask, int32_t flags) {
  KVHOST_ENTER("Effect.SetEffectFlags");
  EFFECT_OR_REFUSE("Effect.SetEffectFlags", effect, e);
  // Only bits in the mask change, and bits in flags outside it are ignored. Old flags 0101 with
  // mask 0011 and flags 0010 give 0100 | 0010 = 0110.
  e->flags = (e->flags & ~mask) | (flags & mask);
  return KVGP_Err_NONE;
}

KVGP_Err ReorderEffect(KVGP_EffectH effect, int32_t index) {
  KVHOST_ENTER("Effect.ReorderEffect");
  EFFECT_OR_REFUSE("Effect.ReorderEffect", effect, e);
  // eLayer, the layer that owns the effect, is declared by EFFECT_OR_REFUSE together with e.
  auto& list = eLayer->effects;
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) KVHOST_REFUSE("Effect.ReorderEffect", KVGP_Err_BAD_PARAMETER);
  // e points into the storage of this list, so the difference is its position. It must be taken
  // before the erase, after which e is no longer valid.
  const std::size_t from = static_cast<std::size_t>(e - list.data());
  EffectInstance moved = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  // The insert comes after the erase, so index is the final position. Moving A to 2 in A B C D
  // leaves B C D and then gives B C A D. The highest index, size - 1, lands at the end of the
  // shortened list.
  list.insert(list.begin() + index, std::move(moved));
  return KVGP_Err_NONE;
}

KVGP_Err ApplyEffect(KVGP_PluginID, KVGP_LayerH layer, KVGP_InstalledEffectKey key, KVGP_EffectH* effectP) {
  KVHOST_ENTER("Effect.ApplyEffect");
  if (!effectP) KVHOST_REFUSE("Effect.ApplyEffect", KVGP_Err_BAD_PARAMETER);
  *effectP = nullptr;
  LAYER_OR_REFUSE("Effect.ApplyEffect", layer, l);
  const InstalledEffect* installed = FindInstalledEffectByKey(key);
  if (!installed) KVHOST_REFUSE("Effect.ApplyEffect", KVGP_Err_NOT_FOUND);
  // All refusals come before an effect id is drawn, so a failed call uses up no id and leaves the
  // layer as it was.
  if (!Current()->RoomForObject()) KVHOST_REFUSE("Effect.ApplyEffect", KVGP_Err_OUT_OF_MEMORY);
  EffectInstance e;
  e.id = Current()->NewEffectID();
  e.key = key;
  // One stream is made per catalogue parameter, in catalogue order, so position i here matches
  // index i in GetEffectParamDef.
  for (const EffectParamInfo& p : installed->params) {
    Stream s;
    // The stream keeps a pointer into the catalogue entry, so that entry's parameter list must
    // stay in place for as long as the effect is applied.
    s.info = &p.stream;
    s.value = p.stream.defaultValue;
    e.params.push_back(std::move(s));
  }
  // Growing the list may move the effects already in it, so pointers to them must not be kept
  // across this line. Handles hold ids and are not affected.
  l->effects.push_back(std::move(e));
  // The project keeps a running count of layer parts. Each effect added here must be taken off
  // again when it is removed, as DeleteLayerEffect does.
  Current()->CountLayerParts(1);
  *effectP = LiveHandles().NewEffect(EffectRef{l->id, l->effects.back().id});
  return KVGP_Err_NONE;
}

// Removes the effect from its layer but does not release the handle; that is left to
// DisposeEffect.
KVGP_Err DeleteLayerEffect(KVGP_EffectH effect) {
  KVHOST_ENTER("Effect.DeleteLayerEffect");
  EFFECT_OR_REFUSE("Effect.DeleteLayerEffect", effect, e);
  auto& list = eLayer->effects;
  // The position is worked out from e before the erase makes it invalid.
  list.erase(list.begin() + (e - list.data()));
  Current()->CountLayerParts(-1);
  return KVGP_Err_NONE;
}

// Releases only the handle. The effect stays on its layer and can be reached again through
// GetLayerEffectByIndex.
KVGP_Err DisposeEffect(KVGP_EffectH effect) {
  KVHOST_ENTER("Effect.DisposeEffect");
  if (!LiveHandles().DisposeEffect(effect)) KVHOST_REFUSE("Effect.DisposeEffect", KVGP_Err_BAD_HANDLE);
  return KVGP_Err_NONE;
}

KVGP_Err GetNumInstalledEffects(int32_t* numP) {
  KVHOST_ENTER("Effect.GetNumInstalledEffects");
  if (!numP) KVHOST_REFUSE("Effect.GetNumInstalledEffects", KVGP_Err_BAD_PARAMETER);
  *numP = static_cast<int32_t>(InstalledEffects().size());
  return KVGP_Err_NONE;
}

// Walks the catalogue: pass 0 to begin and stop when 0 comes back. With three effects installed
// the answers run 0 to 1, 1 to 2, 2 to 3 and 3 to 0, while key 4 is refused. With none installed,
// 0 gives 0 at once.
KVGP_Err GetNextInstalledEffect(KVGP_InstalledEffectKey key, KVGP_InstalledEffectKey* nextP) {
  KVHOST_ENTER("Effect.GetNextInstalledEffect");
  if (!nextP) KVHOST_REFUSE("Effect.GetNextInstalledEffect", KVGP_Err_BAD_PARAMETER);
  if (key < 0 || static_cast<std::size_t>(key) > InstalledEffects().size())
    KVHOST_REFUSE("Effect.GetNextInstalledEffect", KVGP_Err_BAD_PARAMETER);
  *nextP = static_cast<std::size_t>(key) < InstalledEffects().size() ? key + 1 : 0;
  return KVGP_Err_NONE;
}

// Generates a call that copies one text member of a catalogue entry into the caller's buffer. The
// result of CopyNarrow goes through Refuse whether it is success or an error, so Refuse must
// return success unchanged.
#define INSTALLED_TEXT(Name, member)                                             \
  KVGP_Err Name(KVGP_InstalledEffectKey key, char* textZ, int32_t bufferSize) {  \
    KVHOST_ENTER("Effect." #Name);                                               \
    const InstalledEffect* e = FindInstalledEffectByKey(key);                    \
    if (!e) KVHOST_REFUSE("Effect." #Name, KVGP_Err_NOT_FOUND);                  \
    return Refuse("Effect." #Name, CopyNarrow(e->member, textZ, bufferSize));    \
  }
INSTALLED_TEXT(GetEffectName, name)
INSTALLED_TEXT(GetEffectMatchName, matchName)
INSTALLED_TEXT(GetEffectCategory, category)
#undef INSTALLED_TEXT

KVGP_Err GetEffectNumMasks(KVGP_EffectH effect, int32_t* numP) {
  KVHOST_ENTER("Effect.GetEffectNumMasks");
  if (!numP) KVHOST_REFUSE("Effect.GetEffectNumMasks", KVGP_Err_BAD_PARAMETER);
  EFFECT_OR_REFUSE("Effect.GetEffectNumMasks", effect, e);
  *numP = static_cast<int32_t>(e->maskIDs.size());
  return KVGP_Err_NONE;
}

KVGP_Err AddEffectMask(KVGP_EffectH effect, int32_t maskID, KVGP_StreamH* streamP) {
  KVHOST_ENTER("Effect.AddEffectMask");
  if (!streamP) KVHOST_REFUSE("Effect.AddEffectMask", KVGP_Err_BAD_PARAMETER);
  *streamP = nullptr;
  EFFECT_OR_REFUSE("Effect.AddEffectMask", effect, e);
  // A mask can be tied to an effect only if both are on the same layer; the id is looked up among
  // that layer's masks alone.
  const bool known = std::any_of(eLayer->masks.begin(), eLayer->masks.end(), [&](const Mask& m) { return m.id == maskID; });
  if (!known) KVHOST_REFUSE("Effect.AddEffectMask", KVGP_Err_NOT_FOUND);
  // The effect stores the id and not a pointer to the mask. An id added twice is stored twice and
  // counted twice by GetEffectNumMasks.
  e->maskIDs.push_back(maskID);
  // The effect mask's stream is the mask's outline.
  StreamRef ref;
  // Two ids are needed to name the mask: the layer in ownerID and the mask within it in subID.
  ref.owner = StreamRef::Owner::kMask;
  ref.ownerID = eLayer->id;
  ref.subID = maskID;
  ref.kind = KVGP_MaskStream_OUTLINE;
  *streamP = LiveHandles().NewStream(ref);
  return KVGP_Err_NONE;
}

// Positional, in the member order of KVGP_EffectSuite4. The three text calls share one signature,
// so a swap among them would compile and return the wrong text.
const KVGP_EffectSuite4 kSuite = {GetLayerNumEffects, GetLayerEffectByIndex, GetInstalledKeyFromLayerEffect,
                                  GetEffectParamDef,  GetEffectFlags,        SetEffectFlags,
                                  ReorderEffect,      ApplyEffect,           DeleteLayerEffect,
                                  DisposeEffect,      GetNumInstalledEffects, GetNextInstalledEffect,
                                  GetEffectName,      GetEffectMatchName,    GetEffectCategory,
                                  GetEffectNumMasks,  AddEffectMask};
const kvhost::SuiteRegistration kRegistration(kKVGPEffectSuite, kKVGPEffectSuiteVersion4, &kSuite);
}  // namespace
