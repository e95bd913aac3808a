#pragma once
// A fresh reference host per test, and the module's entry point called in
// process; whatever the test leaves running is shut down afterwards.
#include <gtest/gtest.h>

#include "Plugin/Plugin.h"
#include "kvhost/Host.h"

class PluginFixture : public ::testing::Test {
protected:
  static constexpr KVGP_PluginID kPluginID = 7;

  void SetUp() override;
  void TearDown() override;

  /// Calls the entry point; on success the host keeps the global reference.
  KVGP_Err Start();
  /// Runs the death hooks as the host does at shutdown.
  KVGP_Err Shutdown();
  /// How often the host showed a text since the test began.
  std::vector<std::string> Reports() const { return host().Shell().reports; }

  static kvhost::Host& host() { return kvhost::Host::Get(); }

  KVGP_GlobalRefcon mGlobal = nullptr;
};
