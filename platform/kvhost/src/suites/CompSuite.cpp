// "KVGP Comp Suite" 25: compositions with their rates, colours, times,
// selections and markers; solid, text and shape layers made in them.
#include <cmath>

#include "model/HandleLookups.h"
#include "model/MediaDefaults.h"

namespace {
using namespace kvhost::model;

// Declares two names in the calling function: a Comp reference called var and an Item pointer
// called var##Item, so COMP_OR_REFUSE(proc, comp, c) gives both c and cItem. The item is needed
// wherever an id is wanted. It expands to several statements, so it cannot be the body of an
// unbraced if. The last step relies on CompItemOf returning only items whose comp is set.
#define COMP_OR_REFUSE(proc, h, var)          \
  Item* var##Item = CompItemOf(h);            \
  if (!var##Item) KVHOST_REFUSE(proc, KVGP_Err_BAD_HANDLE); \
  Comp& var = *var##Item->comp

// Accepts a null pointer and answers false, so callers can pass an optional argument straight in
// and read through it afterwards. Zero length counts as valid; a caller that needs a positive time
// must test for that itself.
bool ValidDuration(const KVGP_Time* t) { return t && t->scale != 0 && t->value >= 0; }
// The test is written as "not inside the range" so that NaN fails: both comparisons are false for
// NaN, and the negation rejects it. Both ends, 0.0 and 1.0, are allowed.
bool ValidColor(const KVGP_Color& c) {
  for (double x : {c.alpha, c.red, c.green, c.blue})
    if (!(x >= 0.0 && x <= 1.0)) return false;
  return true;
}
// Frame rates the host can play, frames per second.
bool ValidRate(double fps) { return std::isfinite(fps) && fps > 0.0 && fps <= 999.0; }

// An item that is not a composition is no error: the call succeeds and hands back a null comp.
// Only an item handle that does not resolve is refused.
KVGP_Err GetCompFromItem(KVGP_ItemH item, KVGP_CompH* compP) {
  KVHOST_ENTER("Comp.GetCompFromItem");
  if (!compP) KVHOST_REFUSE("Comp.GetCompFromItem", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Comp.GetCompFromItem", item, it);
  *compP = it->comp ? CompHandle(it->id) : nullptr;
  return KVGP_Err_NONE;
}

KVGP_Err GetItemFromComp(KVGP_CompH comp, KVGP_ItemH* itemP) {
  KVHOST_ENTER("Comp.GetItemFromComp");
  if (!itemP) KVHOST_REFUSE("Comp.GetItemFromComp", KVGP_Err_BAD_PARAMETER);
  // Only cItem is used here, but the macro declares c as well.
  COMP_OR_REFUSE("Comp.GetItemFromComp", comp, c);
  (void)c;
  *itemP = ItemHandle(cItem->id);
  return KVGP_Err_NONE;
}

KVGP_Err GetCompFramerate(KVGP_CompH comp, double* fpsP) {
  KVHOST_ENTER("Comp.GetCompFramerate");
  if (!fpsP) KVHOST_REFUSE("Comp.GetCompFramerate", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.GetCompFramerate", comp, c);
  *fpsP = c.frameRate;
  return KVGP_Err_NONE;
}

KVGP_Err SetCompFramerate(KVGP_CompH comp, const double* fpsP) {
  KVHOST_ENTER("Comp.SetCompFramerate");
  if (!fpsP || !ValidRate(*fpsP)) KVHOST_REFUSE("Comp.SetCompFramerate", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.SetCompFramerate", comp, c);
  // The frame duration to the nearest millionth of a frame.
  const auto d = MakeTime(1000000, static_cast<__int128>(std::llround(*fpsP * 1000000.0)), 0);
  if (!d) KVHOST_REFUSE("Comp.SetCompFramerate", KVGP_Err_BAD_PARAMETER);
  // The rate and the frame duration describe the same thing, so they are written together and
  // after the last refusal. The rate is kept as given while the duration is rounded: 29.97 becomes
  // 29,970,000 millionths, which makes a frame 1000000/29970000 of a second.
  c.frameRate = *fpsP;
  c.frameDuration = *d;
  return KVGP_Err_NONE;
}

KVGP_Err GetCompBGColor(KVGP_CompH comp, KVGP_Color* colorP) {
  KVHOST_ENTER("Comp.GetCompBGColor");
  if (!colorP) KVHOST_REFUSE("Comp.GetCompBGColor", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.GetCompBGColor", comp, c);
  *colorP = c.background;
  return KVGP_Err_NONE;
}

KVGP_Err SetCompBGColor(KVGP_CompH comp, const KVGP_Color* colorP) {
  KVHOST_ENTER("Comp.SetCompBGColor");
  if (!colorP || !ValidColor(*colorP)) KVHOST_REFUSE("Comp.SetCompBGColor", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.SetCompBGColor", comp, c);
  c.background = *colorP;
  return KVGP_Err_NONE;
}

// Every argument is checked before NewItem runs, so a refused call adds nothing to the project.
// Once the pointers have passed, a refusal also leaves *compP null.
KVGP_Err CreateComp(KVGP_ItemH parentFolder, const KVGP_UTF16Char* nameZ, int32_t width, int32_t height,
                    const KVGP_Ratio* parP, const KVGP_Time* durationP, const KVGP_Ratio* frameRateP,
                    KVGP_CompH* compP) {
  KVHOST_ENTER("Comp.CreateComp");
  if (!nameZ || !parP || !frameRateP || !compP) KVHOST_REFUSE("Comp.CreateComp", KVGP_Err_BAD_PARAMETER);
  *compP = nullptr;
  Project* p = Current();
  if (!p) KVHOST_REFUSE("Comp.CreateComp", KVGP_Err_NOT_FOUND);
  // A null folder means the project root. A handle that does not resolve is a bad handle, while
  // one that resolves to something other than a folder is a bad parameter.
  Item* parent = parentFolder ? ItemOf(parentFolder) : &p->Root();
  if (!parent) KVHOST_REFUSE("Comp.CreateComp", KVGP_Err_BAD_HANDLE);
  // Both sides may be 1 to 30000 inclusive. durationP is missing from the null test above because
  // ValidDuration handles null.
  if (parent->type != KVGP_ItemType_FOLDER || width < 1 || height < 1 || width > 30000 || height > 30000 ||
      parP->num <= 0 || parP->den == 0 || !ValidDuration(durationP) || frameRateP->num <= 0 || frameRateP->den == 0)
    KVHOST_REFUSE("Comp.CreateComp", KVGP_Err_BAD_PARAMETER);
  // The rate is {scale, value} of the frame duration: frames per second = num / den.
  const auto frameDuration = MakeTime(frameRateP->den, frameRateP->num, 0);
  // The stored rate is worked out from the frame duration, not from the ratio, so the two fields
  // agree. When no duration could be made, 0.0 stands in, and ValidRate refuses it.
  const double fps = frameDuration ? CompFrameRateOf(*frameDuration) : 0.0;
  if (!ValidRate(fps) || !frameDuration) KVHOST_REFUSE("Comp.CreateComp", KVGP_Err_BAD_PARAMETER);
  Item& item = p->NewItem(KVGP_ItemType_COMP, ReadUTF16(nameZ), parent->id);
  // Having a Comp is what marks the item as a composition for GetCompFromItem, and the other calls
  // reach their fields through it.
  item.comp = std::make_unique<Comp>();
  Comp& c = *item.comp;
  c.width = width;
  c.height = height;
  c.pixelAspectRatio = *parP;
  c.duration = *durationP;
  c.frameRate = fps;
  c.frameDuration = *frameDuration;
  // The work area starts out as long as the composition; SetCompDuration later keeps it from being
  // longer.
  c.workAreaDuration = *durationP;
  // Gives the marker stream its description at creation, before GetNewCompMarkerStream can hand
  // out a reference to it.
  c.markers.info = CompMarkerStreamInfo();
  *compP = CompHandle(item.id);
  return KVGP_Err_NONE;
}

// Clears first and sets last, because the chosen layer is normally in c.layers too and would
// otherwise be cleared again. Each id in c.layers must resolve, since the result of FindLayer is
// used without a test.
void SelectOnly(Project& p, Comp& c, Layer& layer) {
  for (int32_t id : c.layers) p.FindLayer(id)->selected = false;
  layer.selected = true;
}

// Makes two objects: a footage item holding the solid, placed in the root folder, and a layer in
// the composition that uses that item as its source. The rectangle only supplies the size; its
// position is not carried over.
KVGP_Err CreateSolidInComp(KVGP_CompH comp, const KVGP_UTF16Char* nameZ, const KVGP_Rect* rectP,
                           const KVGP_Color* colorP, const KVGP_Time* frameDurationP, const KVGP_Time* durationP,
                           KVGP_LayerH* layerP) {
  KVHOST_ENTER("Comp.CreateSolidInComp");
  if (!nameZ || !rectP || !colorP || !layerP) KVHOST_REFUSE("Comp.CreateSolidInComp", KVGP_Err_BAD_PARAMETER);
  *layerP = nullptr;
  COMP_OR_REFUSE("Comp.CreateSolidInComp", comp, c);
  (void)c;
  // The subtraction is done in 64 bits because the difference of two int32_t values may not fit in
  // one. A right edge of 2,000,000,000 and a left edge of -2,000,000,000 give 4,000,000,000, which
  // the size limit below then refuses. A reversed rectangle gives a negative size and is refused
  // as well.
  const int64_t w = int64_t(rectP->right) - rectP->left, h = int64_t(rectP->bottom) - rectP->top;
  if (w < 1 || h < 1 || w > 30000 || h > 30000 || !ValidColor(*colorP) || !ValidDuration(durationP) ||
      !frameDurationP || frameDurationP->scale == 0 || frameDurationP->value <= 0)
    KVHOST_REFUSE("Comp.CreateSolidInComp", KVGP_Err_BAD_PARAMETER);
  Project& p = *Current();
  // Tested before the footage item is made, so running out of room does not leave a solid without
  // its layer.
  if (!p.RoomForObject()) KVHOST_REFUSE("Comp.CreateSolidInComp", KVGP_Err_OUT_OF_MEMORY);
  Item& solid = p.NewItem(KVGP_ItemType_FOOTAGE, ReadUTF16(nameZ), Project::kRootID);
  solid.main = std::make_unique<Footage>();
  p.AttachFootage(*solid.main);
  FillSolidFootage(*solid.main, static_cast<int32_t>(w), static_cast<int32_t>(h), *colorP);
  Layer& layer = CreateLayer(p, cItem->id, LayerKind::kAV, solid.id);
  // The layer gets the length the caller asked for, not that of the composition.
  layer.duration = *durationP;
  *layerP = LayerHandle(layer.id);
  return KVGP_Err_NONE;
}

// Does the work for the text, box text and shape calls, which differ only in kind, box size and
// selection. proc is the name of the public call, so that a refusal is reported under that name
// and not under this helper.
KVGP_Err NewTextLayer(const char* proc, KVGP_CompH comp, KVGP_Boolean selectNew, LayerKind kind, double boxW,
                      double boxH, KVGP_LayerH* layerP) {
  if (!layerP) return Refuse(proc, KVGP_Err_BAD_PARAMETER);
  *layerP = nullptr;
  Item* item = CompItemOf(comp);
  if (!item) return Refuse(proc, KVGP_Err_BAD_HANDLE);
  Project& p = *Current();
  if (!p.RoomForObject()) return Refuse(proc, KVGP_Err_OUT_OF_MEMORY);
  // The final 0 means no source item: text and shape layers carry their own content, whereas
  // CreateSolidInComp passes the id of its footage item here.
  Layer& layer = CreateLayer(p, item->id, kind, 0);
  layer.boxWidth = boxW;
  layer.boxHeight = boxH;
  // Selecting the new layer deselects all others in the composition. With selectNew at 0 this
  // function does not touch the selection.
  if (selectNew) SelectOnly(p, *item->comp, layer);
  *layerP = LayerHandle(layer.id);
  return KVGP_Err_NONE;
}

KVGP_Err CreateTextLayerInComp(KVGP_CompH comp, KVGP_Boolean selectNew, KVGP_LayerH* layerP) {
  KVHOST_ENTER("Comp.CreateTextLayerInComp");
  return NewTextLayer("Comp.CreateTextLayerInComp", comp, selectNew, LayerKind::kText, 0.0, 0.0, layerP);
}

KVGP_Err CreateBoxTextLayerInComp(KVGP_CompH comp, KVGP_Boolean selectNew, KVGP_FloatPoint boxSize,
                                  KVGP_LayerH* layerP) {
  KVHOST_ENTER("Comp.CreateBoxTextLayerInComp");
  // The finite tests are needed beside the sign tests, because NaN < 0.0 is false and NaN would
  // slip through. A box of zero size is accepted.
  if (!std::isfinite(boxSize.x) || !std::isfinite(boxSize.y) || boxSize.x < 0.0 || boxSize.y < 0.0)
    KVHOST_REFUSE("Comp.CreateBoxTextLayerInComp", KVGP_Err_BAD_PARAMETER);
  return NewTextLayer("Comp.CreateBoxTextLayerInComp", comp, selectNew, LayerKind::kBoxText, boxSize.x, boxSize.y,
                      layerP);
}

KVGP_Err CreateVectorLayerInComp(KVGP_CompH comp, KVGP_LayerH* layerP) {
  KVHOST_ENTER("Comp.CreateVectorLayerInComp");
  // The shape call has no selection argument, so it passes 0, and no box, so both sizes are 0.
  return NewTextLayer("Comp.CreateVectorLayerInComp", comp, 0, LayerKind::kShape, 0.0, 0.0, layerP);
}

KVGP_Err GetCompDisplayStartTime(KVGP_CompH comp, KVGP_Time* timeP) {
  KVHOST_ENTER("Comp.GetCompDisplayStartTime");
  if (!timeP) KVHOST_REFUSE("Comp.GetCompDisplayStartTime", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.GetCompDisplayStartTime", comp, c);
  *timeP = c.displayStart;
  return KVGP_Err_NONE;
}

KVGP_Err SetCompDisplayStartTime(KVGP_CompH comp, const KVGP_Time* timeP) {
  KVHOST_ENTER("Comp.SetCompDisplayStartTime");
  // Only a zero scale is refused. A negative start is accepted, which is why ValidDuration is not
  // used here.
  if (!timeP || timeP->scale == 0) KVHOST_REFUSE("Comp.SetCompDisplayStartTime", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.SetCompDisplayStartTime", comp, c);
  c.displayStart = *timeP;
  return KVGP_Err_NONE;
}

KVGP_Err SetCompDuration(KVGP_CompH comp, const KVGP_Time* durationP) {
  KVHOST_ENTER("Comp.SetCompDuration");
  // ValidDuration has already ruled out null when the value is read. It lets zero through, so a
  // composition of no length has to be refused separately.
  if (!ValidDuration(durationP) || durationP->value == 0) KVHOST_REFUSE("Comp.SetCompDuration", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.SetCompDuration", comp, c);
  c.duration = *durationP;
  // A shorter composition pulls the work area down with it. Cutting 10 seconds to 5 turns an
  // 8-second work area into 5; going to 20 leaves it at 8. CompareTimes is used because two times
  // may have different scales. The start of the work area is not touched.
  if (CompareTimes(c.workAreaDuration, c.duration) > 0) c.workAreaDuration = c.duration;
  return KVGP_Err_NONE;
}

KVGP_Err GetCompDisplayDropFrame(KVGP_CompH comp, KVGP_Boolean* dropFrameP) {
  KVHOST_ENTER("Comp.GetCompDisplayDropFrame");
  if (!dropFrameP) KVHOST_REFUSE("Comp.GetCompDisplayDropFrame", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.GetCompDisplayDropFrame", comp, c);
  *dropFrameP = c.dropFrame ? 1 : 0;
  return KVGP_Err_NONE;
}

KVGP_Err SetCompDisplayDropFrame(KVGP_CompH comp, KVGP_Boolean dropFrame) {
  KVHOST_ENTER("Comp.SetCompDisplayDropFrame");
  COMP_OR_REFUSE("Comp.SetCompDisplayDropFrame", comp, c);
  c.dropFrame = dropFrame != 0;
  return KVGP_Err_NONE;
}

// Returns a new collection that the plug-in must release through the Collection Suite. With
// nothing selected the call still succeeds, and the collection is empty.
KVGP_Err GetNewCollectionFromCompSelection(KVGP_PluginID, KVGP_CompH comp, KVGP_CollectionH* collectionP) {
  KVHOST_ENTER("Comp.GetNewCollectionFromCompSelection");
  if (!collectionP) KVHOST_REFUSE("Comp.GetNewCollectionFromCompSelection", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.GetNewCollectionFromCompSelection", comp, c);
  Project& p = *Current();
  KVGP_CollectionH h = LiveHandles().NewCollection();
  auto& items = *LiveHandles().FindCollection(h);
  // Layers are handed out in the reverse of their stored order. With stored ids 4, 7, 9 and layers
  // 4 and 9 selected, the collection holds 9, then 4. ReorderCompSelection walks the same way, and
  // the two must agree.
  for (auto it = c.layers.rbegin(); it != c.layers.rend(); ++it) {
    const Layer* layer = p.FindLayer(*it);
    if (!layer->selected) continue;
    KVGP_CollectionItem entry{};
    entry.type = KVGP_CollectionItemType_LAYER;
    entry.u.layer = LayerHandle(layer->id);
    items.push_back(entry);
  }
  *collectionP = h;
  return KVGP_Err_NONE;
}

// Replaces the selection, it does not add to it: an empty collection deselects everything. Both
// handles are resolved before the first flag is cleared, so a refused call leaves the old
// selection in place.
KVGP_Err SetSelection(KVGP_CompH comp, KVGP_CollectionH collection) {
  KVHOST_ENTER("Comp.SetSelection");
  COMP_OR_REFUSE("Comp.SetSelection", comp, c);
  COLLECTION_OR_REFUSE("Comp.SetSelection", collection, items);
  Project& p = *Current();
  for (int32_t id : c.layers) p.FindLayer(id)->selected = false;
  for (const KVGP_CollectionItem& entry : *items) {
    // Collections may mix types, so masks, effects and other entries are passed over without an
    // error.
    if (entry.type != KVGP_CollectionItemType_LAYER) continue;
    Layer* layer = LayerOf(entry.u.layer);
    // A handle that no longer resolves, or a layer of another composition, is skipped and the call
    // still succeeds. Without the compID test, this call could change the selection of a different
    // composition.
    if (layer && layer->compID == cItem->id) layer->selected = true;
  }
  return KVGP_Err_NONE;
}

// Moves the selected layers together as one block. Stored order 4, 5, 7, 9 is seen from the
// outside as 9, 7, 5, 4; with 9 and 5 selected, selected is 9, 5 and rest is 7, 4. Index 1 then
// gives 7, 9, 5, 4. Each group keeps its inner order.
KVGP_Err ReorderCompSelection(KVGP_CompH comp, int32_t index) {
  KVHOST_ENTER("Comp.ReorderCompSelection");
  COMP_OR_REFUSE("Comp.ReorderCompSelection", comp, c);
  Project& p = *Current();
  std::vector<int32_t> selected, rest;
  for (auto it = c.layers.rbegin(); it != c.layers.rend(); ++it)
    (p.FindLayer(*it)->selected ? selected : rest).push_back(*it);
  // The index counts positions among the unselected layers only, and their number is allowed: it
  // puts the block at the end. In the example above, 0, 1 and 2 are valid although there are four
  // layers.
  if (index < 0 || static_cast<std::size_t>(index) > rest.size()) KVHOST_REFUSE("Comp.ReorderCompSelection", KVGP_Err_BAD_PARAMETER);
  rest.insert(rest.begin() + index, selected.begin(), selected.end());
  // The list goes in as it was collected, last stored layer first, and it names each layer of the
  // composition once.
  p.SetLayerOrder(cItem->id, rest);
  return KVGP_Err_NONE;
}

KVGP_Err GetNewCompMarkerStream(KVGP_PluginID, KVGP_CompH comp, KVGP_StreamH* streamP) {
  KVHOST_ENTER("Comp.GetNewCompMarkerStream");
  if (!streamP) KVHOST_REFUSE("Comp.GetNewCompMarkerStream", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.GetNewCompMarkerStream", comp, c);
  (void)c;
  // The reference names the composition by its item id and holds no pointer to the Comp, so the
  // markers are looked up again when the stream is used.
  StreamRef ref;
  ref.owner = StreamRef::Owner::kCompMarkers;
  ref.ownerID = cItem->id;
  ref.kind = KVGP_LayerStream_MARKER;
  *streamP = LiveHandles().NewStream(ref);
  return KVGP_Err_NONE;
}

KVGP_Err GetCompWorkArea(KVGP_CompH comp, KVGP_Time* startP, KVGP_Time* durationP) {
  KVHOST_ENTER("Comp.GetCompWorkArea");
  if (!startP || !durationP) KVHOST_REFUSE("Comp.GetCompWorkArea", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.GetCompWorkArea", comp, c);
  *startP = c.workAreaStart;
  *durationP = c.workAreaDuration;
  return KVGP_Err_NONE;
}

KVGP_Err SetCompWorkArea(KVGP_CompH comp, const KVGP_Time* startP, const KVGP_Time* durationP) {
  KVHOST_ENTER("Comp.SetCompWorkArea");
  // The start goes through ValidDuration as well, so a null or negative start is refused. A work
  // area of zero length is accepted.
  if (!ValidDuration(startP) || !ValidDuration(durationP)) KVHOST_REFUSE("Comp.SetCompWorkArea", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.SetCompWorkArea", comp, c);
  c.workAreaStart = *startP;
  c.workAreaDuration = *durationP;
  return KVGP_Err_NONE;
}

KVGP_Err GetCompFrameDuration(KVGP_CompH comp, KVGP_Time* frameDurationP) {
  KVHOST_ENTER("Comp.GetCompFrameDuration");
  if (!frameDurationP) KVHOST_REFUSE("Comp.GetCompFrameDuration", KVGP_Err_BAD_PARAMETER);
  COMP_OR_REFUSE("Comp.GetCompFrameDuration", comp, c);
  *frameDurationP = c.frameDuration;
  return KVGP_Err_NONE;
}

// Positional, in the member order of KVGP_CompSuite25. GetCompDisplayStartTime and
// GetCompFrameDuration have the same signature, as do SetCompDisplayStartTime and SetCompDuration,
// so the compiler would not notice a swap.
const KVGP_CompSuite25 kSuite = {GetCompFromItem,
                                 GetItemFromComp,
                                 GetCompFramerate,
                                 SetCompFramerate,
                                 GetCompBGColor,
                                 SetCompBGColor,
                                 CreateComp,
                                 CreateSolidInComp,
                                 CreateTextLayerInComp,
                                 CreateBoxTextLayerInComp,
                                 CreateVectorLayerInComp,
                                 GetCompDisplayStartTime,
                                 SetCompDisplayStartTime,
                                 SetCompDuration,
                                 GetCompDisplayDropFrame,
                                 SetCompDisplayDropFrame,
                                 GetNewCollectionFromCompSelection,
                                 SetSelection,
                                 ReorderCompSelection,
                                 GetNewCompMarkerStream,
                                 GetCompWorkArea,
                                 SetCompWorkArea,
                                 GetCompFrameDuration};
const kvhost::SuiteRegistration kRegistration(kKVGPCompSuite, kKVGPCompSuiteVersion25, &kSuite);
}  // namespace
