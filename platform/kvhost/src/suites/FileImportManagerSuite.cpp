// "KVGP File Import Manager Suite" 3: import kinds (kept, never acted on).
#include "kvhost/Host.h"

namespace {
using kvhost::Host;

// Numbering starts at 1 and is shared by all callers in the process, not kept per project.
int32_t gNextFlavor = 1;

KVGP_Err RegisterImportFlavor(const char* nameZ, int32_t* flavorP) {
  KVHOST_ENTER("FileImportManager.RegisterImportFlavor");
  // Checked before the counter moves, so a refused call uses up no number.
  if (!nameZ || !flavorP) return KVGP_Err_BAD_PARAMETER;
  *flavorP = gNextFlavor++;
  return KVGP_Err_NONE;
}

KVGP_Err RegisterImportFlavorExtensions(int32_t, int32_t count, const char* const* extensions) {
  KVHOST_ENTER("FileImportManager.RegisterImportFlavorExtensions");
  // A null list is fine when count is 0. The strings themselves are not read.
  if (count < 0 || (count > 0 && !extensions)) return KVGP_Err_BAD_PARAMETER;
  return KVGP_Err_NONE;
}

KVGP_Err SetImportedItemFolder(KVGP_ItemH) {
  KVHOST_ENTER("FileImportManager.SetImportedItemFolder");
  return KVGP_Err_NONE;
}

const KVGP_FileImportManagerSuite3 kSuite = {RegisterImportFlavor, RegisterImportFlavorExtensions, SetImportedItemFolder};
const kvhost::SuiteRegistration kRegistration(kKVGPFileImportManagerSuite, kKVGPFileImportManagerSuiteVersion3, &kSuite);
}  // namespace
