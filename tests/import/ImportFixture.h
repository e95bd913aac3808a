#pragma once
// A fresh reference host per test with the module's suite registry over it,
// as the plug-in object holds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/SuiteRegistry.h"
#include "kvhost/Host.h"

class ImportFixture : public ::testing::Test {
protected:
  static constexpr KVGP_PluginID kPluginID = 7;

  void SetUp() override;
  void TearDown() override;

  static kvhost::Host& host() { return kvhost::Host::Get(); }
  SuiteRegistry& registry() { return *mRegistry; }
  /// Writes the project text to a temporary file named after stem and imports
  /// it into the root folder of the host's first project: the import's error, 0 when none.
  int ImportProjectText(const std::string& stem, const std::string& tdproj);
  /// The info-panel lines shown since the test began, without the empty second lines.
  std::vector<std::string> InfoLines() const;

  std::unique_ptr<SuiteRegistry> mRegistry;
};
