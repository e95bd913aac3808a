#include "Plugin/CommandHooks.h"

#include "Plugin/ErrorReporter.h"
#include "Plugin/Plugin.h"
#include "Plugin/PluginTexts.h"
#include "export/ExportErrors.h"
#include "export/ProjectExporter.h"
#include "export/ProjectStamp.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/FILE_OpenDialog.h"
#include "kvinternal/PIN_Usage.h"
#include "kvinternal/U_Strings.h"
#include "qelcore/File.h"

namespace Tandrel {
namespace {

using namespace PluginTexts;

// Shows a localisable text, followed by a detail when one is given, through
// the host's report call; never throws.
void ReportText(const Plugin* plugin, const char* zstring, const char* detail = nullptr) noexcept {
  try {
    const std::string text = U_ZStringToMBString(zstring) + (detail ? detail : "");
    plugin->GetSuiteRegistry().UtilitySuite()->ReportInfo(plugin->GetPluginID(), text.c_str());
  } catch (...) {
  }
}

// The common end of both command hooks: show the code, mark the command as
// handled and hand the code back to the host.
KVGP_Err Fail(const Plugin* plugin, HostErrorCode code, KVGP_Boolean* handled) {
  ReportError(plugin, code);
  if (handled) *handled = 1;
  return code;
}

// What is shown for a failure that is not a host error (a project the library
// cannot read as it claims): "Error reading project file."
constexpr HostErrorCode kErrorReadingProject = 3;

// The folder an import goes into: the active item when it is a folder, else
// the root folder of the first project.
KVGP_ItemH ImportTargetFolder(const SuiteRegistry& registry) {
  KVGP_ItemH active = nullptr;
  Check(registry.ItemSuite()->GetActiveItem(&active));
  if (active) {
    KVGP_ItemType type = KVGP_ItemType_NONE;
    Check(registry.ItemSuite()->GetItemType(active, &type));
    if (type == KVGP_ItemType_FOLDER) return active;
  }
  KVGP_ProjectH project = nullptr;
  Check(registry.ProjSuite()->GetProjectByIndex(0, &project));
  KVGP_ItemH root = nullptr;
  Check(registry.ProjSuite()->GetProjectRootFolder(project, &root));
  return root;
}

void RunImportCommand(Plugin& plugin) {
  SuiteRegistry& registry = plugin.GetSuiteRegistry();
  qelui::dialogs::FileDialogFilterList filters{{U_ZStringToUTF16String(kProjectFileType), u"tdproj", u"tdproj"}};
  void* parent = nullptr;
  if (const KVGP_QELSuite1* qel = registry.QELSuite()) {
    KVGP_QELMainWindow* window = nullptr;
    if (qel->GetMainWindow(&window) == 0 && window) parent = window->interfaceNode;
  }
  uint64_t selectedFilter = 0;
  std::vector<std::u16string> files;
  const int32_t response = FILE_DoOpenDialog(parent, u"", U_ZStringToUTF16String(kImportDialogTitle), u"", u"", 0,
                                             filters, &selectedFilter, files);
  if (response != kFILE_OpenDialogChosen || files.empty() || !qelcore::File::Exists(files.front())) return;
  ProjectImportSession session(plugin.GetPluginID(), &registry, ImportTargetFolder(registry),
                               plugin.GetStringTableHandle());
  session.LoadProject(files.front());
}

}  // namespace

KVGP_Err OnExportCommand(KVGP_GlobalRefcon global, KVGP_CommandRefcon, KVGP_Command, int32_t, KVGP_Boolean,
                         KVGP_Boolean* handled) {
  auto* plugin = static_cast<Plugin*>(global);
  if (!plugin) return 0;
  try {
    PIN_LantrelTrackFileFormatUsage(kUsageKindExporters, kUsageAction, kUsageFormat);
    ProjectExporter exporter(plugin->GetPluginID(), &plugin->GetSuiteRegistry(), plugin->GetStringTableHandle());
    exporter.ExportProjectAs();
    if (handled) *handled = 1;
    return 0;
  } catch (HostErrorCode code) {
    return Fail(plugin, code, handled);
  } catch (const ExportRefusedError& failure) {
    // Something the project cannot hold or the library refused: say what, and write nothing.
    ReportText(plugin, kExportRefused, failure.what());
    if (handled) *handled = 1;
    return failure.Code();
  } catch (const ProjectSaveError& failure) {
    // A save the project library refused: say so, rather than an unknown error.
    ReportText(plugin, kExportSaveFailed);
    if (handled) *handled = 1;
    return failure.Code();
  } catch (...) {
    return Fail(plugin, kErrorNotAvailable, handled);
  }
}

KVGP_Err OnImportCommand(KVGP_GlobalRefcon global, KVGP_CommandRefcon, KVGP_Command, int32_t, KVGP_Boolean,
                         KVGP_Boolean* handled) {
  auto* plugin = static_cast<Plugin*>(global);
  if (handled) *handled = 0;
  if (!plugin) return 0;
  const KVGP_UtilitySuite7* utility = plugin->GetSuiteRegistry().UtilitySuite();
  bool undoOpen = false;
  // On a failure the undo group is closed first (its result not consulted), then the code is shown.
  auto failWith = [&](HostErrorCode code) {
    if (undoOpen && utility) utility->EndUndoGroup();
    return Fail(plugin, code, handled);
  };
  try {
    PIN_LantrelTrackFileFormatUsage(kUsageKindImporters, kUsageAction, kUsageFormat);
    if (!utility) throw kErrorMissingSuite;
    Check(utility->StartUndoGroup(U_ZStringToMBString(kImportUndoName).c_str()));
    undoOpen = true;
    RunImportCommand(*plugin);
    undoOpen = false;
    Check(utility->EndUndoGroup());
  } catch (HostErrorCode code) {
    return failWith(code);
  } catch (...) {
    return failWith(kErrorReadingProject);
  }
  if (handled) *handled = 1;
  return 0;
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
      // An export command without its hook (a start that stopped) stays disabled.
      if (plugin->IsExportCommandHooked()) registry.CommandSuite()->EnableCommand(GetExportCommandID());
      registry.CommandSuite()->EnableCommand(kHostCommandEnabledWithExport);
    }
  } catch (...) {
    // The menu update ignores every failure.
  }
  return 0;
}

}  // namespace Tandrel
