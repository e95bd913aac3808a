#pragma once
// "Tandrel Copy Paste Suite" 3 as whoever acquires it from the host sees it:
// the suite's name, version and procedure table, for hosts and other
// plug-ins to include.
#include "kvgp/KVGP.h"

#define kTandrelCopyPasteSuite "Tandrel Copy Paste Suite"
#define kTandrelCopyPasteSuiteVersion3 3

extern "C" {
/// An export under way, between its begin and finish procedures.
typedef struct TandrelExport* TandrelExportH;

/// The procedures in table order, as a caller that acquired the suite sees them.
typedef struct {
  /* Copies the version text into buffer (at most length - 1 characters and a zero); always 0. */
  KVGP_Err (*GetVersionString)(int32_t length, char* buffer);
  /* Pastes the layers of the zero-terminated narrow exchange XML into the composition. */
  KVGP_Err (*PasteLayers)(const char* xmlZ, KVGP_CompH comp);
  /* *exportP = a new layers export for a frame of width x height at the 16.16 frame rate. */
  KVGP_Err (*NewLayersExport)(TandrelExportH* exportP, int32_t width, int32_t height, int32_t frameRate16_16);
  /* Adds one layer to a layers export. */
  KVGP_Err (*AddLayerToExport)(TandrelExportH exportH, KVGP_LayerH layer);
  /* Ends a layers export: *memHP = a new "Tandrel XML" memory handle with the XML (no terminating zero). */
  KVGP_Err (*FinishLayersExport)(TandrelExportH exportH, KVGP_MemHandle* memHP);
  /* Pastes the items of the zero-terminated narrow exchange XML into the project. */
  KVGP_Err (*PasteItems)(const char* xmlZ, KVGP_ProjectH project);
  /* *exportP = a new items export. */
  KVGP_Err (*NewItemsExport)(TandrelExportH* exportP);
  /* Adds one item (in parentFolder, NULL for the root) to an items export. */
  KVGP_Err (*AddItemToExport)(TandrelExportH exportH, KVGP_ItemH parentFolder, KVGP_ItemH item);
  /* Ends an items export, as FinishLayersExport. */
  KVGP_Err (*FinishItemsExport)(TandrelExportH exportH, KVGP_MemHandle* memHP);
} TandrelCopyPasteSuite3;
}
