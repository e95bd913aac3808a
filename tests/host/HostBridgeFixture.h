#pragma once
// A fresh reference host with one open project and a suite registry over it,
// as the plug-in object holds one.
#include <gtest/gtest.h>

#include <memory>

#include "host/SuiteRegistry.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectModel.h"

class HostBridgeFixture : public ::testing::Test {
protected:
  static constexpr KVGP_PluginID kPluginID = 9;

  void SetUp() override {
    host().Reset();
    kvhost::model::OpenProject("Bridge Test");
    mRegistry = std::make_unique<SuiteRegistry>(host().GetBasicSuite(), kPluginID);
  }
  void TearDown() override { mRegistry.reset(); }

  static kvhost::Host& host() { return kvhost::Host::Get(); }
  static kvhost::model::Project& project() { return *kvhost::model::Current(); }
  static kvhost::model::Handles& handles() { return kvhost::model::LiveHandles(); }
  static int Calls(const std::string& procedure) { return host().CountCalls(procedure); }

  std::unique_ptr<SuiteRegistry> mRegistry;
};
