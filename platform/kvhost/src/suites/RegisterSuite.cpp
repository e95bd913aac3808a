// "KVGP Register Suite" 6: the hooks plug-ins register.
#include "kvhost/Host.h"

namespace {
using kvhost::Host;

// Records the command, menu-update and death hooks of plug-ins by appending them to lists in the
// host's Shell(). A null hook is refused; nothing else is checked, so registering the same hook
// twice leaves two entries.
KVGP_Err RegisterCommandHook(KVGP_PluginID pluginID, int32_t priority, KVGP_Command command, KVGP_CommandHook hook,
                             KVGP_CommandRefcon refcon) {
  KVHOST_ENTER("Register.RegisterCommandHook");
  if (!hook) return KVGP_Err_BAD_PARAMETER;
  // Entries stay in order of registration: the priority is stored with the hook but does not sort
  // the list here.
  Host::Get().Shell().commandHooks.push_back({pluginID, priority, command, hook, refcon});
  return KVGP_Err_NONE;
}

KVGP_Err RegisterUpdateMenuHook(KVGP_PluginID pluginID, KVGP_UpdateMenuHook hook, KVGP_UpdateMenuRefcon refcon) {
  KVHOST_ENTER("Register.RegisterUpdateMenuHook");
  if (!hook) return KVGP_Err_BAD_PARAMETER;
  Host::Get().Shell().updateMenuHooks.push_back({pluginID, hook, refcon});
  return KVGP_Err_NONE;
}

KVGP_Err RegisterDeathHook(KVGP_PluginID pluginID, KVGP_DeathHook hook, KVGP_DeathRefcon refcon) {
  KVHOST_ENTER("Register.RegisterDeathHook");
  if (!hook) return KVGP_Err_BAD_PARAMETER;
  Host::Get().Shell().deathHooks.push_back({pluginID, hook, refcon});
  return KVGP_Err_NONE;
}

const KVGP_RegisterSuite6 kSuite = {RegisterCommandHook, RegisterUpdateMenuHook, RegisterDeathHook};
const kvhost::SuiteRegistration kRegistration(kKVGPRegisterSuite, kKVGPRegisterSuiteVersion6, &kSuite);
}  // namespace
