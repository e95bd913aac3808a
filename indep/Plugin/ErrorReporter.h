#pragma once
// Shows a thrown error code to the user: codes 2 to 10 as entries of the
// module's string table, 11 as the unsupported-version text, anything else as
// "Unknown error.", through the host's report call under the plug-in id.
#include <string>

#include "host/HostErrorCode.h"
#include "kvgp/KVGP_ShellSuites.h"
#include "resources/TandrelStrings.h"

namespace Tandrel {

class Plugin;

/// Shows the code; never throws.
void ReportError(const Plugin* plugin, HostErrorCode code) noexcept;

/// Entry n of the string table with the given handle, widened to UTF-16 (empty when the host answers none).
std::u16string GetHostString(KVGP_StringTableH table, int32_t entry);

/// The string table's descriptor, as handed to the String suite.
const KVGP_StringTableDescriptor& TandrelStringTable();
/// The variable that holds the descriptor's address until the String suite
/// rewrites it with the table's handle.
KVGP_StringTableH* StringTableVariable();

}  // namespace Tandrel
