#pragma once
// A new stand-in broker for every test, and a stopped client around it.
#include <gtest/gtest.h>

#include "KNB/StandInBroker.h"
#include "textengine/knb/KNBClient.h"

class BrokerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    KNB_T_MT::KNBClientTerminate();
    knbstandin::Reset();
  }
  void TearDown() override { KNB_T_MT::KNBClientTerminate(); }
  void Start() { ASSERT_EQ(KNB_T_MT::KNBClientInitialize(knbstandin::Lookup()), 1); }
};
