/* Suites of the plug-in shell: utility calls, the string table, hook
 * registration, menu commands, memory and data handles, the info panel, the
 * suite that adds suites, the family-UI suite and the file import manager. */
#ifndef KVGP_SHELL_SUITES_H
#define KVGP_SHELL_SUITES_H

#include "kvgp/KVGP_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- "KVGP Utility Suite" 7 ---- */
#define kKVGPUtilitySuite "KVGP Utility Suite"
#define kKVGPUtilitySuiteVersion7 7
typedef struct {
  /* Shows the narrow text to the user under the plug-in's name. */
  KVGP_Err (*ReportInfo)(KVGP_PluginID pluginID, const char* textZ);
  /* Opens an undo group named by the narrow text; groups nest. */
  KVGP_Err (*StartUndoGroup)(const char* undoNameZ);
  /* Closes the innermost undo group. */
  KVGP_Err (*EndUndoGroup)(void);
  /* Holds back the host's error reports; saves the previous state into *stateP. */
  KVGP_Err (*StartQuietErrors)(KVGP_ErrReportState* stateP);
  /* Restores the saved state; report 1 shows the reports held back, 0 drops them. */
  KVGP_Err (*EndQuietErrors)(KVGP_Boolean report, KVGP_ErrReportState* stateP);
  /* *suppressP = 1 when the host runs without interactive dialogs. */
  KVGP_Err (*GetSuppressInteractiveUI)(KVGP_Boolean* suppressP);
  /* *valueP = the platform token of the host's main window (0 when headless). */
  KVGP_Err (*GetMainWindowToken)(uint64_t* valueP);
} KVGP_UtilitySuite7;

/* ---- "KV String Suite" 3 ----
 * A string table is registered from the address of a variable that points at
 * its descriptor; the host rewrites the variable with the table's handle. */
#define kKVStringSuite "KV String Suite"
#define kKVStringSuiteVersion3 3
/* One entry: a zero-terminated narrow localisable text "$$$/key=default". */
typedef struct {
  const char* text;
  int64_t reserved[3];
} KVGP_StringTableEntry;
/* The table: a name, the number of entries including the end marker
 * {NULL, -1, -1, 0}, the entries, and 0. */
typedef struct {
  const char* name;
  int64_t count;
  const KVGP_StringTableEntry* entries;
  int64_t reserved;
} KVGP_StringTableDescriptor;
typedef void* KVGP_StringTableH;
typedef struct {
  /* *tableVarP points at a KVGP_StringTableDescriptor; on success the host stores the table's handle there. */
  KVGP_Err (*RegisterTable)(KVGP_StringTableH* tableVarP, int32_t flags);
  /* The localised narrow text of entry index (owned by the host, valid until dispose); NULL when there is none. */
  const char* (*GetString)(KVGP_StringTableH table, int32_t index);
  /* Disposes the table whose handle *tableP holds and clears it. */
  KVGP_Err (*DisposeTable)(KVGP_StringTableH* tableP);
} KVGP_StringSuite3;

/* ---- "KVGP Register Suite" 6 ---- */
#define kKVGPRegisterSuite "KVGP Register Suite"
#define kKVGPRegisterSuiteVersion6 6
typedef struct {
  /* Calls hook (with refcon) for the command; priority 1 runs before the host's own handling. */
  KVGP_Err (*RegisterCommandHook)(KVGP_PluginID pluginID, int32_t hookPriority, KVGP_Command command,
                                  KVGP_CommandHook hook, KVGP_CommandRefcon refcon);
  /* Calls hook (with refcon) whenever the host updates its menus. */
  KVGP_Err (*RegisterUpdateMenuHook)(KVGP_PluginID pluginID, KVGP_UpdateMenuHook hook, KVGP_UpdateMenuRefcon refcon);
  /* Calls hook (with the global reference and refcon) once at shutdown. */
  KVGP_Err (*RegisterDeathHook)(KVGP_PluginID pluginID, KVGP_DeathHook hook, KVGP_DeathRefcon refcon);
} KVGP_RegisterSuite6;

/* ---- "KVGP Command Suite" 1 ---- */
#define kKVGPCommandSuite "KVGP Command Suite"
#define kKVGPCommandSuiteVersion1 1
typedef struct {
  /* *commandP = a command number no one else uses. */
  KVGP_Err (*GetUniqueCommand)(KVGP_Command* commandP);
  /* Puts the command with the narrow label into the menu at the position (-2 sorted, -1 top, else a host value). */
  KVGP_Err (*InsertMenuCommand)(KVGP_Command command, const char* nameZ, KVGP_MenuID menuID, int32_t position);
  /* Takes the command out of its menu. */
  KVGP_Err (*RemoveMenuCommand)(KVGP_Command command);
  /* Changes the command's narrow label. */
  KVGP_Err (*SetMenuCommandName)(KVGP_Command command, const char* nameZ);
  /* Enables the command until the next menu update. */
  KVGP_Err (*EnableCommand)(KVGP_Command command);
  /* Disables the command. */
  KVGP_Err (*DisableCommand)(KVGP_Command command);
  /* Sets or clears the command's check mark. */
  KVGP_Err (*CheckMarkMenuCommand)(KVGP_Command command, KVGP_Boolean check);
  /* Runs the command as if chosen from its menu. */
  KVGP_Err (*DoCommand)(KVGP_Command command);
} KVGP_CommandSuite1;

/* ---- "KVGP Memory Suite" 1 ---- */
#define kKVGPMemorySuite "KVGP Memory Suite"
#define kKVGPMemorySuiteVersion1 1
enum { KVGP_MemFlag_NONE = 0, KVGP_MemFlag_CLEAR = 1 };
typedef struct {
  /* *memHP = a new handle of size bytes named by the narrow text; flags KVGP_MemFlag_*. The caller frees it. */
  KVGP_Err (*NewMemHandle)(KVGP_PluginID pluginID, const char* whatZ, uint64_t size, int32_t flags, KVGP_MemHandle* memHP);
  /* Frees the handle. */
  KVGP_Err (*FreeMemHandle)(KVGP_MemHandle memH);
  /* *ptrP = the handle's bytes; locks nest. */
  KVGP_Err (*LockMemHandle)(KVGP_MemHandle memH, void** ptrP);
  /* Undoes one lock. */
  KVGP_Err (*UnlockMemHandle)(KVGP_MemHandle memH);
  /* *sizeP = the handle's size in bytes. */
  KVGP_Err (*GetMemHandleSize)(KVGP_MemHandle memH, uint64_t* sizeP);
  /* Resizes an unlocked handle. */
  KVGP_Err (*ResizeMemHandle)(const char* whatZ, uint64_t newSize, KVGP_MemHandle memH);
} KVGP_MemorySuite1;

/* ---- "PF Handle Suite" 2: handles of arbitrary data ---- */
#define kPFHandleSuite "PF Handle Suite"
#define kPFHandleSuiteVersion2 2
typedef struct {
  /* *handleP = a new handle of size bytes (zeroed). */
  KVGP_Err (*NewHandle)(uint64_t size, KVGP_DataHandle* handleP);
  /* *ptrP = the handle's bytes. */
  KVGP_Err (*LockHandle)(KVGP_DataHandle handle, void** ptrP);
  /* Undoes one lock. */
  KVGP_Err (*UnlockHandle)(KVGP_DataHandle handle);
  /* Frees the handle. */
  KVGP_Err (*DisposeHandle)(KVGP_DataHandle handle);
  /* *sizeP = the handle's size in bytes. */
  KVGP_Err (*GetHandleSize)(KVGP_DataHandle handle, uint64_t* sizeP);
  /* Resizes the handle, keeping its first bytes. */
  KVGP_Err (*SetHandleSize)(KVGP_DataHandle handle, uint64_t size);
} KVGP_HandleSuite2;

/* ---- "PF KV Adv App Suite" 2 ---- */
#define kPFKVAdvAppSuite "PF KV Adv App Suite"
#define kPFKVAdvAppSuiteVersion2 2
typedef struct {
  /* Shows two narrow lines in the host's info panel. */
  KVGP_Err (*InfoDrawText)(const char* line1Z, const char* line2Z);
  /* Shows three narrow lines in the host's info panel. */
  KVGP_Err (*InfoDrawText3)(const char* line1Z, const char* line2Z, const char* line3Z);
  /* Marks the open project as changed. */
  KVGP_Err (*SetProjectDirty)(void);
  /* Redraws the info panel (and the host's other windows) at once. */
  KVGP_Err (*RefreshAllWindows)(void);
} KVGP_AdvAppSuite2;

/* ---- "XJ Suites Suite" 2: suites a plug-in adds to the host ----
 * A procedure table is an array of function pointers ending with a NULL
 * entry; the host keeps the pointer, so the table must outlive the host's use
 * of the suite. Whoever acquires the added suite by name and version through
 * the basic suite gets the table. */
#define kXJSuitesSuite "XJ Suites Suite"
#define kXJSuitesSuiteVersion2 2
typedef void (*KVGP_SuiteProc)(void);
typedef struct {
  /* Adds suite (name, version) backed by procs; vendor and flags are 0, tableCount 1; *suiteRefP = its reference. */
  KVGP_Err (*AddSuite)(int32_t vendorID, int32_t flags, const char* nameZ, int32_t version, int32_t tableCount,
                       const KVGP_SuiteProc* procs, KVGP_AddedSuiteRef* suiteRefP);
  /* Whether a suite (name, version) is offered, added or the host's own. */
  KVGP_Err (*HasSuite)(const char* nameZ, int32_t version, KVGP_Boolean* hasP);
} KVGP_SuitesSuite2;

/* ---- "KV QEL Suite" 1: the family's user-interface objects (optional) ---- */
#define kKVQELSuite "KV QEL Suite"
#define kKVQELSuiteVersion1 1
/* The host's main window; dialogs take the interface node as their parent. */
typedef struct {
  void* platformWindow;
  void* interfaceNode;
} KVGP_QELMainWindow;
typedef struct {
  /* *supplierP = the host's drawing supplier (NULL when headless). */
  KVGP_Err (*GetDrawingSupplier)(void** supplierP);
  /* *windowP = the host's main window object (NULL when there is none). */
  KVGP_Err (*GetMainWindow)(KVGP_QELMainWindow** windowP);
} KVGP_QELSuite1;

/* ---- "KVGP File Import Manager Suite" 3 ---- */
#define kKVGPFileImportManagerSuite "KVGP File Import Manager Suite"
#define kKVGPFileImportManagerSuiteVersion3 3
typedef struct {
  /* *flavorP = a new import kind named by the narrow text. */
  KVGP_Err (*RegisterImportFlavor)(const char* nameZ, int32_t* flavorP);
  /* Adds file extensions (narrow, without dot, count of them) to an import kind. */
  KVGP_Err (*RegisterImportFlavorExtensions)(int32_t flavor, int32_t count, const char* const* extensions);
  /* Sets the folder that the next import places its items in. */
  KVGP_Err (*SetImportedItemFolder)(KVGP_ItemH folder);
} KVGP_FileImportManagerSuite3;

#ifdef __cplusplus
}
#endif

#endif /* KVGP_SHELL_SUITES_H */
