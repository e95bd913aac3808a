#include "Plugin/Plugin.h"

#include <new>

#include "Plugin/CommandHooks.h"
#include "Plugin/CopyPasteSuite.h"
#include "Plugin/ErrorReporter.h"
#include "Plugin/HostDialogDispatcher.h"
#include "Plugin/PlaybackSuite.h"
#include "Plugin/PluginTexts.h"
#include "kvinternal/U_Strings.h"

namespace Tandrel {
namespace {

Plugin* gInstance = nullptr;
KVGP_Command gExportCommand = 0;
KVGP_Command gImportCommand = 0;

}  // namespace

Plugin* GetPluginInstance() { return gInstance; }
KVGP_Command GetExportCommandID() { return gExportCommand; }
KVGP_Command GetImportCommandID() { return gImportCommand; }

Plugin::Plugin(KVGP_PluginID pluginID, const KVGP_BasicSuite* basic) : mPluginID(pluginID), mRegistry(basic, pluginID) {
  // Every step from here on runs inside one guard: a failure is shown, the
  // steps after it are skipped and a command left without its hook leaves the
  // menu. The object still stands; the entry point frees it when no death
  // hook was registered to do so.
  try {
    Register();
  } catch (HostErrorCode code) {
    ReportError(this, code);
    Unwind();
  } catch (...) {
    ReportError(this, kErrorNotAvailable);
    Unwind();
  }
}

void Plugin::Unwind() noexcept {
  // A command whose hook was not registered leaves the menu: nothing would
  // answer it. Should the host refuse the removal, the menu update still
  // never enables it.
  const KVGP_CommandSuite1* commands = mRegistry.CommandSuite();
  try {
    if (mSteps.exportInMenu && !mSteps.exportHooked) commands->RemoveMenuCommand(gExportCommand);
    if (mSteps.importInMenu && !mSteps.importHooked) commands->RemoveMenuCommand(gImportCommand);
  } catch (...) {
  }
}

void Plugin::ReleaseAfterFailedStart() noexcept {
  // The failure was shown already; a refused dispose leaves the table with the host.
  try {
    if (mSteps.stringTableRegistered) mRegistry.StringSuite()->DisposeTable(&mStringTable);
  } catch (...) {
  }
}

void Plugin::Register() {
  const KVGP_StringSuite3* strings = mRegistry.StringSuite();
  const KVGP_RegisterSuite6* hooks = mRegistry.RegisterSuite();
  const KVGP_CommandSuite1* commands = mRegistry.CommandSuite();

  // The host rewrites the variable with the table's handle. It is pointed at
  // the descriptor again first, so a second load in the same process does not
  // hand the host the handle of a table it already disposed.
  *StringTableVariable() = const_cast<KVGP_StringTableDescriptor*>(&TandrelStringTable());
  Check(strings->RegisterTable(StringTableVariable(), 0));
  mStringTable = *StringTableVariable();
  mSteps.stringTableRegistered = true;

  Check(hooks->RegisterDeathHook(mPluginID, &OnDeath, nullptr));
  mSteps.deathHookRegistered = true;

  const char* exportLabel = strings->GetString(mStringTable, TandrelResources::kStringExportCommand);
  Check(commands->GetUniqueCommand(&gExportCommand));
  Check(commands->InsertMenuCommand(gExportCommand, exportLabel ? exportLabel : "", KVGP_Menu_EXPORT,
                                    KVGP_MenuPosition_SORTED));
  mSteps.exportInMenu = true;
  Check(hooks->RegisterUpdateMenuHook(mPluginID, &OnUpdateMenu, this));
  Check(hooks->RegisterCommandHook(mPluginID, 1, gExportCommand, &OnExportCommand, this));
  mSteps.exportHooked = true;

  const std::string importLabel = U_ZStringToMBString(PluginTexts::kImportCommand);
  Check(commands->GetUniqueCommand(&gImportCommand));
  // The import command goes after the export command: its position is the export command's number.
  Check(commands->InsertMenuCommand(gImportCommand, importLabel.c_str(), KVGP_Menu_IMPORT, gExportCommand));
  mSteps.importInMenu = true;
  Check(hooks->RegisterCommandHook(mPluginID, 1, gImportCommand, &OnImportCommand, this));
  mSteps.importHooked = true;

  KVGP_AddedSuiteRef ignored = nullptr;
  Check(mRegistry.SuitesSuite()->AddSuite(0, 0, kTandrelCopyPasteSuite, kTandrelCopyPasteSuiteVersion3, 1,
                                          CopyPasteSuiteProcedures(), &ignored));
  Check(mRegistry.SuitesSuite()->AddSuite(0, 0, kCorvixPlaybackSuite, kCorvixPlaybackSuiteVersion2, 1,
                                          PlaybackSuiteProcedures(), &ignored));

  gInstance = this;
  HostDialogDispatcher::StartListening(mRegistry.QELSuite());
}

KVGP_Err OnDeath(KVGP_GlobalRefcon global, KVGP_DeathRefcon) {
  if (!global) return 0;
  auto* plugin = static_cast<Plugin*>(global);
  KVGP_Err result = 0;
  // The dispatcher and the string table go first; whatever they answer, the
  // instance is cleared, the suites are released and the object is freed, so
  // nothing of the plug-in outlives its death hook.
  try {
    HostDialogDispatcher::Stop();
  } catch (HostErrorCode code) {
    result = code;
  } catch (...) {
    result = kErrorNotAvailable;
  }
  try {
    Check(plugin->GetSuiteRegistry().StringSuite()->DisposeTable(plugin->StringTableHandleAddress()));
  } catch (HostErrorCode code) {
    if (!result) result = code;
  } catch (...) {
    if (!result) result = kErrorNotAvailable;
  }
  if (gInstance == plugin) gInstance = nullptr;
  delete plugin;  // the registry's destructor releases every suite
  return result;
}

}  // namespace Tandrel

extern "C" KVGP_Err GPMain_TandrelImport(const KVGP_BasicSuite* basic, int32_t, int32_t, KVGP_PluginID pluginID,
                                         KVGP_GlobalRefcon* globalRefconP) {
  try {
    auto* plugin = new Tandrel::Plugin(pluginID, basic);
    if (!plugin->HasDeathHook()) {
      // The start stopped before the death hook was registered (and was
      // shown): nothing would ever tear the object down, so it goes now with
      // its string table and suites, and the host keeps no reference.
      plugin->ReleaseAfterFailedStart();
      delete plugin;
      if (globalRefconP) *globalRefconP = nullptr;
      return 0;
    }
    if (globalRefconP) *globalRefconP = plugin;
    return 0;
  } catch (HostErrorCode code) {
    return code;
  } catch (...) {
    return -1;
  }
}
