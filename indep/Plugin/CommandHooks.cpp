#include "Plugin/CommandHooks.h"

#include "Plugin/ErrorReporter.h"
#include "Plugin/Plugin.h"
#include "kvinternal/PIN_Usage.h"

namespace Tandrel {
namespace {

constexpr const char* kUsageAction = "Menu Command";
constexpr const char16_t* kUsageFormat = u"Nuvlar Tandrel";

// The common end of both command hooks: show the code, mark the command as
// handled and hand the code back to the host.
KVGP_Err Fail(const Plugin* plugin, HostErrorCode code, KVGP_Boolean* handled) {
  ReportError(plugin, code);
  if (handled) *handled = 1;
  return code;
}

}  // namespace

KVGP_Err OnExportCommand(KVGP_GlobalRefcon global, KVGP_CommandRefcon, KVGP_Command, int32_t, KVGP_Boolean,
                         KVGP_Boolean* handled) {
  const auto* plugin = static_cast<const Plugin*>(global);
  try {
    PIN_LantrelTrackFileFormatUsage("Exporters", kUsageAction, kUsageFormat);
    // The project exporter is not part of this build.
    throw kErrorNotAvailable;
  } catch (HostErrorCode code) {
    return Fail(plugin, code, handled);
  } catch (...) {
    return Fail(plugin, kErrorNotAvailable, handled);
  }
}

KVGP_Err OnImportCommand(KVGP_GlobalRefcon global, KVGP_CommandRefcon, KVGP_Command, int32_t, KVGP_Boolean,
                         KVGP_Boolean* handled) {
  const auto* plugin = static_cast<const Plugin*>(global);
  if (handled) *handled = 0;
  try {
    PIN_LantrelTrackFileFormatUsage("Importers", kUsageAction, kUsageFormat);
    // The project import session is not part of this build.
    throw kErrorNotAvailable;
  } catch (HostErrorCode code) {
    return Fail(plugin, code, handled);
  } catch (...) {
    return Fail(plugin, kErrorNotAvailable, handled);
  }
}

KVGP_Err OnUpdateMenu(KVGP_GlobalRefcon global, KVGP_UpdateMenuRefcon, int32_t) {
  const auto* plugin = static_cast<const Plugin*>(global);
  if (!plugin) return 0;
  try {
    const SuiteRegistry& registry = plugin->GetSuiteRegistry();
    int32_t projects = 0;
    if (registry.ProjSuite()->GetNumProjects(&projects) != 0) projects = 0;
    if (projects >= 1) {
      // The results are not consulted: a command the host refuses stays as it was.
      registry.CommandSuite()->EnableCommand(GetExportCommandID());
      registry.CommandSuite()->EnableCommand(kHostCommandEnabledWithExport);
    }
  } catch (...) {
    // The menu update ignores every failure.
  }
  return 0;
}

}  // namespace Tandrel
