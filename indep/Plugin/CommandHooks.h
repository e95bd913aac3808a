#pragma once
// The hooks of the two menu commands and the menu update.
#include "kvgp/KVGP_Types.h"

namespace Tandrel {

/// The export command: exports the open project as a Tandrel project.
KVGP_Err OnExportCommand(KVGP_GlobalRefcon global, KVGP_CommandRefcon refcon, KVGP_Command command,
                         int32_t hookPriority, KVGP_Boolean alreadyHandled, KVGP_Boolean* handled);
/// The import command: imports a Tandrel project chosen in an open dialog.
KVGP_Err OnImportCommand(KVGP_GlobalRefcon global, KVGP_CommandRefcon refcon, KVGP_Command command,
                         int32_t hookPriority, KVGP_Boolean alreadyHandled, KVGP_Boolean* handled);
/// Enables the export command and the host's command 2494 while a project is open.
KVGP_Err OnUpdateMenu(KVGP_GlobalRefcon global, KVGP_UpdateMenuRefcon refcon, int32_t activeWindowType);

}  // namespace Tandrel
