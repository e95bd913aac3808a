// "KVGP Layer Mask Suite" 5: the masks of layers, each with its outline,
// opacity, feather and expansion streams, its mode and inversion.
#include "model/HandleLookups.h"

namespace {
using namespace kvhost::model;

// Lets plug-ins list, create, delete and adjust the masks of a layer through opaque handles. A
// mask handle stands for a layer ID and a mask ID rather than a pointer, so calls that touch the
// mask's own data look it up again each time. Disposing of a handle and deleting a mask are
// separate acts: the first leaves the layer alone, the second changes it. Calls check their
// arguments and handles before they change a mask, and return an error code when one is refused.
// The table at the end publishes the functions to the host.
KVGP_Err GetLayerNumMasks(KVGP_LayerH layer, int32_t* numP) {
  KVHOST_ENTER("LayerMask.GetLayerNumMasks");
  if (!numP) KVHOST_REFUSE("LayerMask.GetLayerNumMasks", KVGP_Err_BAD_PARAMETER);
  LAYER_OR_REFUSE("LayerMask.GetLayerNumMasks", layer, l);
  *numP = static_cast<int32_t>(l->masks.size());
  return KVGP_Err_NONE;
}

KVGP_Err GetLayerMaskByIndex(KVGP_LayerH layer, int32_t index, KVGP_MaskH* maskP) {
  KVHOST_ENTER("LayerMask.GetLayerMaskByIndex");
  if (!maskP) KVHOST_REFUSE("LayerMask.GetLayerMaskByIndex", KVGP_Err_BAD_PARAMETER);
  *maskP = nullptr;
  LAYER_OR_REFUSE("LayerMask.GetLayerMaskByIndex", layer, l);
  if (index < 0 || static_cast<std::size_t>(index) >= l->masks.size())
    KVHOST_REFUSE("LayerMask.GetLayerMaskByIndex", KVGP_Err_BAD_PARAMETER);
  *maskP = LiveHandles().NewMask(MaskRef{l->id, l->masks[static_cast<std::size_t>(index)].id});
  return KVGP_Err_NONE;
}

KVGP_Err CreateNewMask(KVGP_LayerH layer, KVGP_MaskH* maskP, int32_t* indexP) {
  KVHOST_ENTER("LayerMask.CreateNewMask");
  if (!maskP || !indexP) KVHOST_REFUSE("LayerMask.CreateNewMask", KVGP_Err_BAD_PARAMETER);
  *maskP = nullptr;
  LAYER_OR_REFUSE("LayerMask.CreateNewMask", layer, l);
  if (!Current()->RoomForObject()) KVHOST_REFUSE("LayerMask.CreateNewMask", KVGP_Err_OUT_OF_MEMORY);
  Mask m;
  // The ID comes from a counter kept by the layer, not from the mask's position, so deleting an
  // earlier mask does not change what existing handles refer to.
  m.id = l->nextMaskID++;
  // Gives each stream kind its description and default value. The loop relies on the kinds being
  // consecutive numbers, with the outline first and the expansion last.
  for (int32_t kind = KVGP_MaskStream_OUTLINE; kind <= KVGP_MaskStream_EXPANSION; ++kind) {
    Stream& s = m.streams[kind];
    s.info = MaskStreamInfo(kind);
    s.value = s.info->defaultValue;
  }
  // The move leaves m without its contents, so the code below reads the ID from the stored mask.
  l->masks.push_back(std::move(m));
  Current()->CountLayerParts(1);
  *indexP = static_cast<int32_t>(l->masks.size() - 1);
  *maskP = LiveHandles().NewMask(MaskRef{l->id, l->masks.back().id});
  return KVGP_Err_NONE;
}

// Duplicates the handle, not the mask: both handles name the same mask, and a change made through
// one is seen through the other.
KVGP_Err DuplicateMask(KVGP_MaskH mask, KVGP_MaskH* duplicateP) {
  KVHOST_ENTER("LayerMask.DuplicateMask");
  if (!duplicateP) KVHOST_REFUSE("LayerMask.DuplicateMask", KVGP_Err_BAD_PARAMETER);
  const MaskRef* ref = LiveHandles().FindMask(mask);
  if (!ref) KVHOST_REFUSE("LayerMask.DuplicateMask", KVGP_Err_BAD_HANDLE);
  // Copied first, so that NewMask does not read through a pointer into the handle table it is
  // adding to.
  const MaskRef copy = *ref;
  *duplicateP = LiveHandles().NewMask(copy);
  return KVGP_Err_NONE;
}

KVGP_Err DisposeMask(KVGP_MaskH mask) {
  KVHOST_ENTER("LayerMask.DisposeMask");
  if (!LiveHandles().DisposeMask(mask)) KVHOST_REFUSE("LayerMask.DisposeMask", KVGP_Err_BAD_HANDLE);
  return KVGP_Err_NONE;
}

KVGP_Err DeleteMaskFromLayer(KVGP_MaskH mask) {
  KVHOST_ENTER("LayerMask.DeleteMaskFromLayer");
  MASK_OR_REFUSE("LayerMask.DeleteMaskFromLayer", mask, m);
  // Saved before the erase, after which m no longer points at the deleted mask.
  const int32_t id = m->id;
  // Subtracting the start of the array turns the pointer into an index: the third mask gives 2.
  // MASK_OR_REFUSE supplies mLayer along with m.
  mLayer->masks.erase(mLayer->masks.begin() + (m - mLayer->masks.data()));
  Current()->CountLayerParts(-1);
  // Effects refer to masks by ID, so every mention of the deleted one is dropped. Mask IDs are
  // counted per layer, hence only this layer's effects are searched.
  for (EffectInstance& e : mLayer->effects) e.maskIDs.erase(std::remove(e.maskIDs.begin(), e.maskIDs.end(), id), e.maskIDs.end());
  return KVGP_Err_NONE;
}

KVGP_Err GetMaskID(KVGP_MaskH mask, int32_t* idP) {
  KVHOST_ENTER("LayerMask.GetMaskID");
  if (!idP) KVHOST_REFUSE("LayerMask.GetMaskID", KVGP_Err_BAD_PARAMETER);
  MASK_OR_REFUSE("LayerMask.GetMaskID", mask, m);
  *idP = m->id;
  return KVGP_Err_NONE;
}

KVGP_Err GetMaskMode(KVGP_MaskH mask, int32_t* modeP) {
  KVHOST_ENTER("LayerMask.GetMaskMode");
  if (!modeP) KVHOST_REFUSE("LayerMask.GetMaskMode", KVGP_Err_BAD_PARAMETER);
  MASK_OR_REFUSE("LayerMask.GetMaskMode", mask, m);
  *modeP = m->mode;
  return KVGP_Err_NONE;
}

KVGP_Err SetMaskMode(KVGP_MaskH mask, int32_t mode) {
  KVHOST_ENTER("LayerMask.SetMaskMode");
  // Accepts KVGP_MaskMode_NONE up to and including 6.
  if (mode < KVGP_MaskMode_NONE || mode > 6) KVHOST_REFUSE("LayerMask.SetMaskMode", KVGP_Err_BAD_PARAMETER);
  MASK_OR_REFUSE("LayerMask.SetMaskMode", mask, m);
  m->mode = mode;
  return KVGP_Err_NONE;
}

KVGP_Err GetMaskInvert(KVGP_MaskH mask, KVGP_Boolean* invertedP) {
  KVHOST_ENTER("LayerMask.GetMaskInvert");
  if (!invertedP) KVHOST_REFUSE("LayerMask.GetMaskInvert", KVGP_Err_BAD_PARAMETER);
  MASK_OR_REFUSE("LayerMask.GetMaskInvert", mask, m);
  *invertedP = m->inverted ? 1 : 0;
  return KVGP_Err_NONE;
}

KVGP_Err SetMaskInvert(KVGP_MaskH mask, KVGP_Boolean inverted) {
  KVHOST_ENTER("LayerMask.SetMaskInvert");
  MASK_OR_REFUSE("LayerMask.SetMaskInvert", mask, m);
  m->inverted = inverted != 0;
  return KVGP_Err_NONE;
}

const KVGP_LayerMaskSuite5 kSuite = {GetLayerNumMasks, GetLayerMaskByIndex, CreateNewMask, DuplicateMask,
                                     DisposeMask,      DeleteMaskFromLayer, GetMaskID,     GetMaskMode,
                                     SetMaskMode,      GetMaskInvert,       SetMaskInvert};
// Built during static initialization, which registers the table without an explicit call. The
// table's entries are positional and must follow the field order of KVGP_LayerMaskSuite5.
const kvhost::SuiteRegistration kRegistration(kKVGPLayerMaskSuite, kKVGPLayerMaskSuiteVersion5, &kSuite);
}  // namespace
