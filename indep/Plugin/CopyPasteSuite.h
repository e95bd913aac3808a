#pragma once
// "Tandrel Copy Paste Suite" 3, the suite the module adds to the host: copy
// host items or layers into exchange XML, paste exchange XML into a project or
// a composition.
#include "Plugin/public/TandrelCopyPasteSuite.h"

namespace Tandrel {

/// The procedure table handed to the host (the procedures in order, then NULL).
const KVGP_SuiteProc* CopyPasteSuiteProcedures();
/// The number of procedures in the table.
inline constexpr int kCopyPasteProcedureCount = 9;

}  // namespace Tandrel
