#pragma once
// The one plug-in object per load, built by the entry point and handed to the
// host as the plug-in's global reference; torn down by the death hook.
#include <cstdint>

#include "host/SuiteRegistry.h"
#include "kvgp/KVGP.h"
#include "kvgp/KVGP_ShellSuites.h"

extern "C" {
/// The module's entry point: builds the plug-in object into *globalRefconP.
/// Answers 0, the integer error that stopped the construction, or -1.
__attribute__((visibility("default"))) KVGP_Err GPMain_TandrelImport(const KVGP_BasicSuite* basic, int32_t majorVersion,
                                                                     int32_t minorVersion, KVGP_PluginID pluginID,
                                                                     KVGP_GlobalRefcon* globalRefconP);
}

namespace Tandrel {

class Plugin {
public:
  /// Acquires the suites (an integer error leaves the constructor), then
  /// registers the string table, the hooks, the menu commands and the two
  /// added suites, publishes the instance and starts the dialog dispatcher.
  /// A failure in those later steps is shown and ends the construction
  /// early; a command whose hook was not registered is taken out of its menu.
  Plugin(KVGP_PluginID pluginID, const KVGP_BasicSuite* basic);
  ~Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  KVGP_PluginID GetPluginID() const { return mPluginID; }
  SuiteRegistry& GetSuiteRegistry() { return mRegistry; }
  const SuiteRegistry& GetSuiteRegistry() const { return mRegistry; }
  KVGP_StringTableH GetStringTableHandle() const { return mStringTable; }
  /// Where the death hook disposes the string table from.
  KVGP_StringTableH* StringTableHandleAddress() { return &mStringTable; }
  int64_t GetExchangeFrameDuration() const { return mExchangeFrameDuration; }
  /// Whether the death hook was registered, so that the host tears the object down.
  bool HasDeathHook() const { return mSteps.deathHookRegistered; }
  /// Whether the export command's hook stands behind its menu entry.
  bool IsExportCommandHooked() const { return mSteps.exportHooked; }
  /// After a start that stopped before the death hook: disposes the string
  /// table if it was registered (the registry releases the suites when the
  /// object goes).
  void ReleaseAfterFailedStart() noexcept;
  void SetExchangeFrameDuration(int64_t duration) { mExchangeFrameDuration = duration; }

private:
  void Register();
  /// After a failed step: takes out of the menus each command whose hook was not registered.
  void Unwind() noexcept;

  // How far the registration came.
  struct Steps {
    bool stringTableRegistered = false;
    bool deathHookRegistered = false;
    bool exportInMenu = false;
    bool exportHooked = false;
    bool importInMenu = false;
    bool importHooked = false;
  };

  KVGP_PluginID mPluginID;
  SuiteRegistry mRegistry;
  KVGP_StringTableH mStringTable = nullptr;
  int64_t mExchangeFrameDuration = INT64_MAX;
  Steps mSteps;
};

/// The process-wide plug-in object, or null (before construction ends and after the death hook).
Plugin* GetPluginInstance();

/// The death hook: tears the plug-in object down.
KVGP_Err OnDeath(KVGP_GlobalRefcon global, KVGP_DeathRefcon refcon);

/// The command numbers the host handed out for the two menu commands.
KVGP_Command GetExportCommandID();
KVGP_Command GetImportCommandID();

/// The host's command that is enabled together with the export command.
inline constexpr KVGP_Command kHostCommandEnabledWithExport = 2494;

}  // namespace Tandrel
