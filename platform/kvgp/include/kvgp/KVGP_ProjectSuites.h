/* Suites over the host's projects and items, and collections. */
#ifndef KVGP_PROJECT_SUITES_H
#define KVGP_PROJECT_SUITES_H

#include "kvgp/KVGP_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- "KVGP Proj Suite" 8 ---- */
#define kKVGPProjSuite "KVGP Proj Suite"
#define kKVGPProjSuiteVersion8 8
typedef struct {
  /* *numP = the number of open projects (0 or 1 on this host). */
  KVGP_Err (*GetNumProjects)(int32_t* numP);
  /* *projP = the project at index. */
  KVGP_Err (*GetProjectByIndex)(int32_t index, KVGP_ProjectH* projP);
  /* Copies the project's narrow name, cut to bufferSize - 1 bytes and terminated. */
  KVGP_Err (*GetProjectName)(KVGP_ProjectH proj, char* nameZ, int32_t bufferSize);
  /* *pathHP = a new memory handle with the project file's UTF-16 path (empty when unsaved); the caller frees it. */
  KVGP_Err (*GetProjectPath)(KVGP_PluginID pluginID, KVGP_ProjectH proj, KVGP_MemHandle* pathHP);
  /* *folderP = the project's root folder item. */
  KVGP_Err (*GetProjectRootFolder)(KVGP_ProjectH proj, KVGP_ItemH* folderP);
  /* Saves the project to the UTF-16 path. */
  KVGP_Err (*SaveProjectToPath)(KVGP_ProjectH proj, const KVGP_UTF16Char* pathZ);
  /* *depthP = the project's bits per channel (8, 16 or 32). */
  KVGP_Err (*GetProjectBitDepth)(KVGP_ProjectH proj, int32_t* depthP);
} KVGP_ProjSuite8;

/* ---- "KVGP Item Suite" 13 ---- */
#define kKVGPItemSuite "KVGP Item Suite"
#define kKVGPItemSuiteVersion13 13
typedef struct {
  /* *itemP = the project's first item in walk order (NULL when it has none). */
  KVGP_Err (*GetFirstProjItem)(KVGP_ProjectH proj, KVGP_ItemH* itemP);
  /* *nextP = the item after item in walk order (NULL at the end). */
  KVGP_Err (*GetNextProjItem)(KVGP_ProjectH proj, KVGP_ItemH item, KVGP_ItemH* nextP);
  /* *itemP = the active item (NULL when none). */
  KVGP_Err (*GetActiveItem)(KVGP_ItemH* itemP);
  /* *selectedP = whether the item is selected. */
  KVGP_Err (*IsItemSelected)(KVGP_ItemH item, KVGP_Boolean* selectedP);
  /* Selects or deselects the item; deselectOthers clears every other selection first. */
  KVGP_Err (*SelectItem)(KVGP_ItemH item, KVGP_Boolean select, KVGP_Boolean deselectOthers);
  /* *typeP = KVGP_ItemType_*. */
  KVGP_Err (*GetItemType)(KVGP_ItemH item, KVGP_ItemType* typeP);
  /* *nameHP = a new memory handle with the item's UTF-16 name; the caller frees it. */
  KVGP_Err (*GetItemName)(KVGP_PluginID pluginID, KVGP_ItemH item, KVGP_MemHandle* nameHP);
  /* Renames the item (UTF-16). */
  KVGP_Err (*SetItemName)(KVGP_ItemH item, const KVGP_UTF16Char* nameZ);
  /* *idP = the item's id, unique in its project. */
  KVGP_Err (*GetItemID)(KVGP_ItemH item, int32_t* idP);
  /* *flagsP = KVGP_ItemFlag_* bits. */
  KVGP_Err (*GetItemFlags)(KVGP_ItemH item, int32_t* flagsP);
  /* Switches the item's proxy use. */
  KVGP_Err (*SetItemUseProxy)(KVGP_ItemH item, KVGP_Boolean useProxy);
  /* *folderP = the folder the item is in (NULL for the root folder). */
  KVGP_Err (*GetItemParentFolder)(KVGP_ItemH item, KVGP_ItemH* folderP);
  /* Moves the item into the folder. */
  KVGP_Err (*SetItemParentFolder)(KVGP_ItemH item, KVGP_ItemH folder);
  /* *durationP = the item's duration. */
  KVGP_Err (*GetItemDuration)(KVGP_ItemH item, KVGP_Time* durationP);
  /* *widthP, *heightP = the item's size in pixels. */
  KVGP_Err (*GetItemDimensions)(KVGP_ItemH item, int32_t* widthP, int32_t* heightP);
  /* *parP = the item's pixel aspect ratio. */
  KVGP_Err (*GetItemPixelAspectRatio)(KVGP_ItemH item, KVGP_Ratio* parP);
  /* Deletes the item (and what it contains). */
  KVGP_Err (*DeleteItem)(KVGP_ItemH item);
  /* *folderP = a new folder named by the UTF-16 text inside parent (NULL: the root folder). */
  KVGP_Err (*CreateNewFolder)(const KVGP_UTF16Char* nameZ, KVGP_ItemH parentFolder, KVGP_ItemH* folderP);
  /* Sets the item's comment (narrow). */
  KVGP_Err (*SetItemComment)(KVGP_ItemH item, const char* commentZ);
  /* *commentHP = a new memory handle with the item's UTF-16 comment; the caller frees it. */
  KVGP_Err (*GetItemComment)(KVGP_PluginID pluginID, KVGP_ItemH item, KVGP_MemHandle* commentHP);
  /* *labelP = the item's label colour number. */
  KVGP_Err (*GetItemLabel)(KVGP_ItemH item, int32_t* labelP);
  /* Sets the item's label colour number. */
  KVGP_Err (*SetItemLabel)(KVGP_ItemH item, int32_t label);
} KVGP_ItemSuite13;

/* ---- "KVGP Collection Suite" 2 ---- */
#define kKVGPCollectionSuite "KVGP Collection Suite"
#define kKVGPCollectionSuiteVersion2 2
typedef struct {
  /* *collectionP = a new empty collection; the caller disposes it. */
  KVGP_Err (*NewCollection)(KVGP_PluginID pluginID, KVGP_CollectionH* collectionP);
  /* Disposes the collection. */
  KVGP_Err (*DisposeCollection)(KVGP_CollectionH collection);
  /* *numP = the number of entries. */
  KVGP_Err (*GetCollectionNumItems)(KVGP_CollectionH collection, int32_t* numP);
  /* *itemP = the entry at index. */
  KVGP_Err (*GetCollectionItemByIndex)(KVGP_CollectionH collection, int32_t index, KVGP_CollectionItem* itemP);
  /* Appends a copy of *itemP. */
  KVGP_Err (*CollectionPushBack)(KVGP_CollectionH collection, const KVGP_CollectionItem* itemP);
  /* Erases the entries from first up to, not including, last. */
  KVGP_Err (*CollectionErase)(KVGP_CollectionH collection, int32_t first, int32_t last);
} KVGP_CollectionSuite2;

#ifdef __cplusplus
}
#endif

#endif /* KVGP_PROJECT_SUITES_H */
