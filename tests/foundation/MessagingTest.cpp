/*
 * Checks a message queue in which posting and delivery are separate steps. Messages and tasks may
 * be posted from any thread, but they wait until some thread drains the queue, and the listeners
 * then run on that thread. Stations are found by name and counted by registration. A listener is
 * held by plain pointer, so it has to be removed from its station before it is destroyed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "VRT/Messaging.h"

namespace {

// Keeps the types in order of arrival and the thread of the latest delivery, the two things the
// tests compare.
struct Recorder : VRT::Listener {
  std::vector<VRT::MessageID> received;
  std::thread::id thread;
  void OnMessage(const VRT::Message& m) override {
    received.push_back(m.GetType());
    thread = std::this_thread::get_id();
  }
};

// The queue is shared by the whole process, so it is emptied on both sides of each test; a
// leftover message would change the counts that ProcessPendingMessages returns.
class Messaging : public ::testing::Test {
protected:
  void SetUp() override { VRT::DiscardPendingMessages(); }
  void TearDown() override { VRT::DiscardPendingMessages(); }
  // The tests use the same station name, so each must dispose of a station as often as it
  // registers it, or the next test starts with a count above zero.
  const qelcore::ImmutableString name{std::string_view("test.station")};
};

TEST_F(Messaging, DeliversOnlyWhenTheHostDrainsTheQueue) {
  const VRT::StationID station = VRT::StationRegistry::RegisterStation(name);
  Recorder r;
  VRT::StationUtils::AddListener(station, &r);
  VRT::StationUtils::PostMessage(station, std::make_shared<VRT::Message>(5));
  VRT::StationUtils::PostMessage(station, std::make_shared<VRT::Message>(6));
  EXPECT_TRUE(r.received.empty());
  EXPECT_EQ(VRT::ProcessPendingMessages(), 2u);
  EXPECT_EQ(r.received, (std::vector<VRT::MessageID>{5, 6}));
  VRT::StationUtils::RemoveListener(station, &r);
  VRT::StationRegistry::DisposeStation(station);
}

TEST_F(Messaging, PostedFromAnotherThreadIsDeliveredOnTheDrainingThread) {
  const VRT::StationID station = VRT::StationRegistry::RegisterStation(name);
  Recorder r;
  VRT::StationUtils::AddListener(station, &r);
  // Joining first guarantees the message is already queued, so the empty list below shows that
  // posting did not deliver it.
  std::thread([&] { VRT::StationUtils::PostMessage(station, std::make_shared<VRT::Message>(9)); }).join();
  EXPECT_TRUE(r.received.empty());
  VRT::ProcessPendingMessages();
  ASSERT_EQ(r.received.size(), 1u);
  EXPECT_EQ(r.thread, std::this_thread::get_id());
  VRT::StationUtils::RemoveListener(station, &r);
  VRT::StationRegistry::DisposeStation(station);
}

TEST_F(Messaging, ListenerThatLeftReceivesNothingFurther) {
  const VRT::StationID station = VRT::StationRegistry::RegisterStation(name);
  auto r = std::make_unique<Recorder>();
  VRT::StationUtils::AddListener(station, r.get());
  VRT::StationUtils::PostMessage(station, std::make_shared<VRT::Message>(1));
  // The message is already queued at this point, so removal must also hold for messages posted
  // earlier. Delivery to the old pointer would touch a destroyed object.
  VRT::StationUtils::RemoveListener(station, r.get());
  r.reset();  // gone before the queue is drained
  VRT::ProcessPendingMessages();
  VRT::StationRegistry::DisposeStation(station);
}

TEST_F(Messaging, StationsAreCountedByRegistration) {
  const VRT::StationID a = VRT::StationRegistry::RegisterStation(name);
  const VRT::StationID b = VRT::StationRegistry::RegisterStation(name);
  EXPECT_EQ(a, b);
  // Two registrations need two disposals; after the first the name is still registered.
  VRT::StationRegistry::DisposeStation(a);
  EXPECT_TRUE(VRT::StationRegistry::IsRegistered(name));
  VRT::StationRegistry::DisposeStation(b);
  EXPECT_FALSE(VRT::StationRegistry::IsRegistered(name));
  // Posting to a station that is gone delivers nothing and does no harm.
  VRT::StationUtils::PostMessage(a, std::make_shared<VRT::Message>(1));
  // The message still counts as processed although nobody receives it.
  EXPECT_EQ(VRT::ProcessPendingMessages(), 1u);
}

TEST_F(Messaging, TypeIdsAreStableAndNeverZero) {
  const auto id = VRT::HashMessageTypeNameToMessageID(".?AVSDKCreateNamedDialog@ML@@");
  EXPECT_EQ(id, VRT::HashMessageTypeNameToMessageID(".?AVSDKCreateNamedDialog@ML@@"));
  EXPECT_NE(id, VRT::HashMessageTypeNameToMessageID(".?AVOther@ML@@"));
  EXPECT_NE(VRT::HashMessageTypeNameToMessageID(""), 0u);
  // A null name is accepted and also gets an id other than zero.
  EXPECT_NE(VRT::HashMessageTypeNameToMessageID(nullptr), 0u);
}

TEST_F(Messaging, TasksPostedWhileDrainingRunInTheSameDrain) {
  int runs = 0;
  VRT::PostToUIThread([&] {
    ++runs;
    VRT::PostToUIThread([&] { ++runs; });
  });
  // The inner task joins the queue while the outer one runs, and the same call picks it up: 2
  // processed, none left for a later drain.
  EXPECT_EQ(VRT::ProcessPendingMessages(), 2u);
  EXPECT_EQ(runs, 2);
}

}  // namespace
