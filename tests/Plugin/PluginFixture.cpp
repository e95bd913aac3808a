#include "PluginFixture.h"

#include "VRT/Messaging.h"

void PluginFixture::SetUp() {
  host().Reset();
  host().KeepCallLog(true);  // the tests read the order of the calls
  VRT::DiscardPendingMessages();
}

void PluginFixture::TearDown() {
  // A construction that stopped before the death hook was registered leaves
  // the object to the host; free it here so that nothing leaks into the next test.
  if (!host().Shell().deathHooks.empty()) Shutdown();
  else if (mGlobal) Tandrel::OnDeath(mGlobal, nullptr);
  mGlobal = nullptr;
  host().KeepCallLog(false);
  VRT::DiscardPendingMessages();
}

KVGP_Err PluginFixture::Start() {
  const KVGP_Err err = GPMain_TandrelImport(host().GetBasicSuite(), 1, 0, kPluginID, &mGlobal);
  if (err == 0) host().Shell().globals[kPluginID] = mGlobal;
  return err;
}

KVGP_Err PluginFixture::Shutdown() {
  const KVGP_Err err = host().RunDeathHooks();
  mGlobal = nullptr;
  return err;
}
