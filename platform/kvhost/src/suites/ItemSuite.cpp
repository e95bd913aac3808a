// "KVGP Item Suite" 13: items of the open project, walked depth first (a
// folder before its contents), with their names, flags, folders and sizes.
#include "model/HandleLookups.h"
#include "qelcore/utility/TextConversion.h"

namespace {
using namespace kvhost::model;

// Starts the walk that GetNextProjItem continues. The project handle is checked before Current()
// is dereferenced, so that check must stay first.
KVGP_Err GetFirstProjItem(KVGP_ProjectH proj, KVGP_ItemH* itemP) {
  KVHOST_ENTER("Item.GetFirstProjItem");
  if (!itemP) KVHOST_REFUSE("Item.GetFirstProjItem", KVGP_Err_BAD_PARAMETER);
  if (!IsProjectHandle(proj)) KVHOST_REFUSE("Item.GetFirstProjItem", KVGP_Err_BAD_HANDLE);
  *itemP = ItemHandle(Current()->FirstItem());
  return KVGP_Err_NONE;
}

// Takes one step of the walk from the given item. The end is no error: a negative id from NextItem
// becomes a null handle with KVGP_Err_NONE, so callers loop until the handle is null.
KVGP_Err GetNextProjItem(KVGP_ProjectH proj, KVGP_ItemH item, KVGP_ItemH* nextP) {
  KVHOST_ENTER("Item.GetNextProjItem");
  if (!nextP) KVHOST_REFUSE("Item.GetNextProjItem", KVGP_Err_BAD_PARAMETER);
  if (!IsProjectHandle(proj)) KVHOST_REFUSE("Item.GetNextProjItem", KVGP_Err_BAD_HANDLE);
  ITEM_OR_REFUSE("Item.GetNextProjItem", item, it);
  const int32_t next = Current()->NextItem(it->id);
  *nextP = next >= 0 ? ItemHandle(next) : nullptr;
  return KVGP_Err_NONE;
}

// With no open project, or when activeItem names no existing item, the result is a null handle and
// still KVGP_Err_NONE. The id is looked up first so that no handle is made for an item that is
// gone.
KVGP_Err GetActiveItem(KVGP_ItemH* itemP) {
  KVHOST_ENTER("Item.GetActiveItem");
  if (!itemP) KVHOST_REFUSE("Item.GetActiveItem", KVGP_Err_BAD_PARAMETER);
  Project* p = Current();
  *itemP = p && p->FindItem(p->activeItem) ? ItemHandle(p->activeItem) : nullptr;
  return KVGP_Err_NONE;
}

KVGP_Err IsItemSelected(KVGP_ItemH item, KVGP_Boolean* selectedP) {
  KVHOST_ENTER("Item.IsItemSelected");
  if (!selectedP) KVHOST_REFUSE("Item.IsItemSelected", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.IsItemSelected", item, it);
  *selectedP = it->selected ? 1 : 0;
  return KVGP_Err_NONE;
}

KVGP_Err SelectItem(KVGP_ItemH item, KVGP_Boolean select, KVGP_Boolean deselectOthers) {
  KVHOST_ENTER("Item.SelectItem");
  ITEM_OR_REFUSE("Item.SelectItem", item, it);
  if (deselectOthers) {
    Project* p = Current();
    // Clears the whole walk, the given item included if the walk reaches it; a negative id ends
    // the loop.
    for (int32_t id = p->FirstItem(); id >= 0; id = p->NextItem(id)) p->FindItem(id)->selected = false;
  }
  // Has to come after the loop, which may just have cleared this same item. With select 1 and
  // deselectOthers 1 the item ends up selected; with select 0 and deselectOthers 1 it ends up
  // cleared along with the others.
  it->selected = select != 0;
  return KVGP_Err_NONE;
}

KVGP_Err GetItemType(KVGP_ItemH item, KVGP_ItemType* typeP) {
  KVHOST_ENTER("Item.GetItemType");
  if (!typeP) KVHOST_REFUSE("Item.GetItemType", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.GetItemType", item, it);
  *typeP = it->type;
  return KVGP_Err_NONE;
}

// The name is handed out through a memory handle made by NewTextHandle for this call. The plugin
// ID is accepted but not used.
KVGP_Err GetItemName(KVGP_PluginID, KVGP_ItemH item, KVGP_MemHandle* nameHP) {
  KVHOST_ENTER("Item.GetItemName");
  if (!nameHP) KVHOST_REFUSE("Item.GetItemName", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.GetItemName", item, it);
  *nameHP = NewTextHandle(it->name);
  return KVGP_Err_NONE;
}

KVGP_Err SetItemName(KVGP_ItemH item, const KVGP_UTF16Char* nameZ) {
  KVHOST_ENTER("Item.SetItemName");
  if (!nameZ) KVHOST_REFUSE("Item.SetItemName", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.SetItemName", item, it);
  // The root folder can't be renamed. DeleteItem refuses the same id, so the root keeps both its
  // name and its place.
  if (it->id == Project::kRootID) KVHOST_REFUSE("Item.SetItemName", KVGP_Err_BAD_PARAMETER);
  it->name = ReadUTF16(nameZ);
  return KVGP_Err_NONE;
}

KVGP_Err GetItemID(KVGP_ItemH item, int32_t* idP) {
  KVHOST_ENTER("Item.GetItemID");
  if (!idP) KVHOST_REFUSE("Item.GetItemID", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.GetItemID", item, it);
  *idP = it->id;
  return KVGP_Err_NONE;
}

// Builds the flags from the item's parts on each call instead of storing them, so they follow
// changes to the footage or the composition. An item with no proxy, main or comp, such as a plain
// folder, gives 0.
KVGP_Err GetItemFlags(KVGP_ItemH item, int32_t* flagsP) {
  KVHOST_ENTER("Item.GetItemFlags");
  if (!flagsP) KVHOST_REFUSE("Item.GetItemFlags", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.GetItemFlags", item, it);
  int32_t flags = 0;
  if (it->proxy) flags |= KVGP_ItemFlag_HAS_PROXY;
  if (it->main) {
    if (it->main->hasVideo) flags |= KVGP_ItemFlag_HAS_VIDEO;
    if (it->main->hasAudio) flags |= KVGP_ItemFlag_HAS_AUDIO;
    if (it->main->still) flags |= KVGP_ItemFlag_STILL;
  }
  // A composition counts as having video whatever it contains, while its audio flag is asked of
  // the project each time, since it depends on more than the item.
  if (it->comp) {
    flags |= KVGP_ItemFlag_HAS_VIDEO;
    if (Current()->CompHasSound(it->id)) flags |= KVGP_ItemFlag_HAS_AUDIO;
  }
  *flagsP = flags;
  return KVGP_Err_NONE;
}

KVGP_Err SetItemUseProxy(KVGP_ItemH item, KVGP_Boolean useProxy) {
  KVHOST_ENTER("Item.SetItemUseProxy");
  ITEM_OR_REFUSE("Item.SetItemUseProxy", item, it);
  // Only switching on needs a proxy. Switching off is accepted without one, so a caller can clear
  // the setting without checking first.
  if (useProxy && !it->proxy) KVHOST_REFUSE("Item.SetItemUseProxy", KVGP_Err_BAD_PARAMETER);
  it->useProxy = useProxy != 0;
  return KVGP_Err_NONE;
}

KVGP_Err GetItemParentFolder(KVGP_ItemH item, KVGP_ItemH* folderP) {
  KVHOST_ENTER("Item.GetItemParentFolder");
  if (!folderP) KVHOST_REFUSE("Item.GetItemParentFolder", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.GetItemParentFolder", item, it);
  *folderP = it->parent >= 0 ? ItemHandle(it->parent) : nullptr;
  return KVGP_Err_NONE;
}

KVGP_Err SetItemParentFolder(KVGP_ItemH item, KVGP_ItemH folder) {
  KVHOST_ENTER("Item.SetItemParentFolder");
  ITEM_OR_REFUSE("Item.SetItemParentFolder", item, it);
  // A null folder means the root. A handle that isn't null but names no item is an error, not a
  // move to the root.
  Item* target = folder ? ItemOf(folder) : &Current()->Root();
  if (!target) KVHOST_REFUSE("Item.SetItemParentFolder", KVGP_Err_BAD_HANDLE);
  // MoveItem decides whether the target can take the item; when it declines, the caller gets
  // KVGP_Err_BAD_PARAMETER.
  if (!Current()->MoveItem(it->id, target->id)) KVHOST_REFUSE("Item.SetItemParentFolder", KVGP_Err_BAD_PARAMETER);
  return KVGP_Err_NONE;
}

// A composition's own duration comes first. Otherwise the proxy's duration is used if useProxy is
// set and a proxy exists, else that of main. An item with neither comp nor main reports 0/1, a
// zero time whose scale is still valid to divide by.
KVGP_Err GetItemDuration(KVGP_ItemH item, KVGP_Time* durationP) {
  KVHOST_ENTER("Item.GetItemDuration");
  if (!durationP) KVHOST_REFUSE("Item.GetItemDuration", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.GetItemDuration", item, it);
  if (it->comp)
    *durationP = it->comp->duration;
  else if (it->main)
    *durationP = (it->useProxy && it->proxy ? *it->proxy : *it->main).duration;
  else
    *durationP = KVGP_Time{0, 1};
  return KVGP_Err_NONE;
}

// Both outputs are required and are set to 0 before the item is inspected, so an item with neither
// comp nor main reports 0 by 0 with KVGP_Err_NONE.
KVGP_Err GetItemDimensions(KVGP_ItemH item, int32_t* widthP, int32_t* heightP) {
  KVHOST_ENTER("Item.GetItemDimensions");
  if (!widthP || !heightP) KVHOST_REFUSE("Item.GetItemDimensions", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.GetItemDimensions", item, it);
  *widthP = *heightP = 0;
  if (it->comp) {
    *widthP = it->comp->width;
    *heightP = it->comp->height;
  } else if (it->main) {
    *widthP = it->main->width;
    *heightP = it->main->height;
  }
  return KVGP_Err_NONE;
}

// Falls back to 1/1, square pixels, so that callers can multiply or divide by the ratio without a
// special case for folders.
KVGP_Err GetItemPixelAspectRatio(KVGP_ItemH item, KVGP_Ratio* parP) {
  KVHOST_ENTER("Item.GetItemPixelAspectRatio");
  if (!parP) KVHOST_REFUSE("Item.GetItemPixelAspectRatio", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.GetItemPixelAspectRatio", item, it);
  *parP = KVGP_Ratio{1, 1};
  if (it->comp)
    *parP = it->comp->pixelAspectRatio;
  else if (it->main)
    *parP = it->main->interp.pixel_aspect_ratio;
  return KVGP_Err_NONE;
}

KVGP_Err DeleteItem(KVGP_ItemH item) {
  KVHOST_ENTER("Item.DeleteItem");
  ITEM_OR_REFUSE("Item.DeleteItem", item, it);
  // The root is refused because other code relies on it being there: Root() is the default parent
  // in SetItemParentFolder and CreateNewFolder.
  if (it->id == Project::kRootID) KVHOST_REFUSE("Item.DeleteItem", KVGP_Err_BAD_PARAMETER);
  Current()->DeleteItem(it->id);
  return KVGP_Err_NONE;
}

// Adds a folder under the given parent, or under the root when parentFolder is null. All checks
// run before NewItem, so a refused call leaves the project as it was.
KVGP_Err CreateNewFolder(const KVGP_UTF16Char* nameZ, KVGP_ItemH parentFolder, KVGP_ItemH* folderP) {
  KVHOST_ENTER("Item.CreateNewFolder");
  if (!nameZ || !folderP) KVHOST_REFUSE("Item.CreateNewFolder", KVGP_Err_BAD_PARAMETER);
  Project* p = Current();
  // There is no item handle here whose lookup could fail first, so the open project is tested
  // explicitly before Root() is called on it.
  if (!p) KVHOST_REFUSE("Item.CreateNewFolder", KVGP_Err_NOT_FOUND);
  Item* parent = parentFolder ? ItemOf(parentFolder) : &p->Root();
  if (!parent) KVHOST_REFUSE("Item.CreateNewFolder", KVGP_Err_BAD_HANDLE);
  if (parent->type != KVGP_ItemType_FOLDER) KVHOST_REFUSE("Item.CreateNewFolder", KVGP_Err_BAD_PARAMETER);
  *folderP = ItemHandle(p->NewItem(KVGP_ItemType_FOLDER, ReadUTF16(nameZ), parent->id).id);
  return KVGP_Err_NONE;
}

KVGP_Err SetItemComment(KVGP_ItemH item, const char* commentZ) {
  KVHOST_ENTER("Item.SetItemComment");
  if (!commentZ) KVHOST_REFUSE("Item.SetItemComment", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.SetItemComment", item, it);
  it->comment = commentZ;
  return KVGP_Err_NONE;
}

// The comment is kept as the bytes SetItemComment received and is read here as UTF-8. Names
// differ: SetItemName converts its UTF-16 input when storing it.
KVGP_Err GetItemComment(KVGP_PluginID, KVGP_ItemH item, KVGP_MemHandle* commentHP) {
  KVHOST_ENTER("Item.GetItemComment");
  if (!commentHP) KVHOST_REFUSE("Item.GetItemComment", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.GetItemComment", item, it);
  *commentHP = NewTextHandle(qelcore::utility::UTF8ToUTF16(it->comment));
  return KVGP_Err_NONE;
}

KVGP_Err GetItemLabel(KVGP_ItemH item, int32_t* labelP) {
  KVHOST_ENTER("Item.GetItemLabel");
  if (!labelP) KVHOST_REFUSE("Item.GetItemLabel", KVGP_Err_BAD_PARAMETER);
  ITEM_OR_REFUSE("Item.GetItemLabel", item, it);
  *labelP = it->label;
  return KVGP_Err_NONE;
}

KVGP_Err SetItemLabel(KVGP_ItemH item, int32_t label) {
  KVHOST_ENTER("Item.SetItemLabel");
  ITEM_OR_REFUSE("Item.SetItemLabel", item, it);
  // Labels run from 0 to 16 inclusive: 16 is stored, while -1 and 17 are refused and the old label
  // stays.
  if (label < 0 || label > 16) KVHOST_REFUSE("Item.SetItemLabel", KVGP_Err_BAD_PARAMETER);
  it->label = label;
  return KVGP_Err_NONE;
}

// The entries are matched to the suite's fields by position. GetItemID, GetItemFlags and
// GetItemLabel have the same signature, so swapping them would compile and make plugins call the
// wrong one.
const KVGP_ItemSuite13 kSuite = {
    GetFirstProjItem,    GetNextProjItem, GetActiveItem,   IsItemSelected,      SelectItem,      GetItemType,
    GetItemName,         SetItemName,     GetItemID,       GetItemFlags,        SetItemUseProxy, GetItemParentFolder,
    SetItemParentFolder, GetItemDuration, GetItemDimensions, GetItemPixelAspectRatio, DeleteItem, CreateNewFolder,
    SetItemComment,      GetItemComment,  GetItemLabel,    SetItemLabel};
// Runs during static initialisation, which makes the suite available without a call from
// elsewhere. It keeps to the static kSuite, which lasts as long as the program.
const kvhost::SuiteRegistration kRegistration(kKVGPItemSuite, kKVGPItemSuiteVersion13, &kSuite);
}  // namespace
