/*
 * Posts messages to the dialog station and checks what reaches the test host's shell once the
 * queue is drained. A posted request does nothing until ProcessPendingMessages runs, so the tests
 * post, drain and then look at the recorded dialogs. A live count of the payload objects shows
 * whether references were dropped on the paths that open a dialog and on those that don't. The
 * remaining tests cover the listener's lifetime: one per process, gone after the death hook, and
 * holding the station only for itself.
 */
#include "ML/SDKCreateNamedDialog.h"
#include "Plugin/HostDialogDispatcher.h"
#include "PluginFixture.h"
#include "VRT/Messaging.h"
#include "host/Constants.h"
#include "qelcore/Contract.h"

namespace {

// A payload that counts how many of it are alive.
struct IPayload : VRT::IUnknown {
  VRT_INTERFACE_ID("6F0C6E51-2B7A-4C8E-9E61-3B1F0A9D4C21")
};
// Counts constructions minus destructions, so zero after a drain means that no message, queue or
// dialog call still holds a payload.
int gLivePayloads = 0;
struct Payload : VRT::Object<IPayload> {
  Payload() { ++gLivePayloads; }
  ~Payload() override { --gLivePayloads; }
};

// The only reference moves into the message, so the payload's life then depends on the message and
// whoever takes a reference from it.
void PostCreateDialog(const std::u16string& name) {
  VRT::InterfaceRef<VRT::IUnknown> payload(VRT::MakeObject<Payload>());
  VRT::StationUtils::PostMessage(Constants::kDialogStationName,
                                 std::make_shared<ML::SDKCreateNamedDialog>(name, std::move(payload)));
}

class DialogDispatcher : public PluginFixture {
protected:
  void SetUp() override {
    PluginFixture::SetUp();
    gLivePayloads = 0;
  }
};

TEST_F(DialogDispatcher, OpensTheNamedDialogOnTheMainWindow) {
  ASSERT_EQ(Start(), 0);
  ASSERT_NE(Tandrel::HostDialogDispatcher::GetInstance(), nullptr);
  PostCreateDialog(u"TndlSettings");
  EXPECT_TRUE(host().Shell().dialogs.empty());  // delivered only when the host drains its queue
  VRT::ProcessPendingMessages();
  ASSERT_EQ(host().Shell().dialogs.size(), 1u);
  EXPECT_EQ(host().Shell().dialogs[0].name, u"TndlSettings");
  EXPECT_TRUE(host().Shell().dialogs[0].onMainWindow);
  EXPECT_TRUE(host().Shell().dialogs[0].hadPayload);
  EXPECT_EQ(gLivePayloads, 0);  // every reference to the payload was released
}

TEST_F(DialogDispatcher, IgnoresOtherMessagesWithoutAskingTheHost) {
  ASSERT_EQ(Start(), 0);
  VRT::StationUtils::PostMessage(Constants::kDialogStationName, std::make_shared<VRT::Message>(12345));
  VRT::ProcessPendingMessages();
  EXPECT_TRUE(host().Shell().dialogs.empty());
  EXPECT_EQ(host().CountCalls("QEL.GetDrawingSupplier"), 0);
  EXPECT_EQ(host().CountCalls("QEL.GetMainWindow"), 0);
}

TEST_F(DialogDispatcher, NeverOpensWithoutTheQELSuite) {
  // Must come before Start(), so that the plug-in starts up without the suite.
  host().WithholdSuite("KV QEL Suite");
  ASSERT_EQ(Start(), 0);
  PostCreateDialog(u"TndlSettings");
  VRT::ProcessPendingMessages();
  EXPECT_TRUE(host().Shell().dialogs.empty());
  EXPECT_EQ(gLivePayloads, 0);
}

TEST_F(DialogDispatcher, NeedsBothTheSupplierAndTheMainWindow) {
  ASSERT_EQ(Start(), 0);
  // Each round takes away exactly one of the two, so a dispatcher that checked only the other
  // would fail here. The payload must be released in both rounds.
  for (const auto& [noWindow, noSupplier] : {std::pair{true, false}, std::pair{false, true}}) {
    host().SetHeadless(noWindow, noSupplier);
    PostCreateDialog(u"TndlSettings");
    VRT::ProcessPendingMessages();
    EXPECT_TRUE(host().Shell().dialogs.empty());
    EXPECT_EQ(gLivePayloads, 0);
  }
}

TEST_F(DialogDispatcher, DeliversNothingAfterTheDeathHook) {
  ASSERT_EQ(Start(), 0);
  PostCreateDialog(u"Queued");  // queued before death, delivered after it
  ASSERT_EQ(Shutdown(), 0);
  EXPECT_EQ(Tandrel::HostDialogDispatcher::GetInstance(), nullptr);
  EXPECT_EQ(VRT::StationUtils::CountListeners(Constants::kDialogStationName), 0u);
  PostCreateDialog(u"Late");
  VRT::ProcessPendingMessages();
  EXPECT_TRUE(host().Shell().dialogs.empty());
  EXPECT_EQ(gLivePayloads, 0);
}

TEST_F(DialogDispatcher, SecondStartIsAContractViolationAndCreatesNothing) {
  ASSERT_EQ(Start(), 0);
  std::string reported;
  // The reporter writes to a local by reference, so the previous one has to be put back before
  // this test returns.
  auto previous = qelcore::SetContractReporter([&](const std::string& condition, const std::string& place) {
    reported = condition + " @ " + place;
  });
  EXPECT_THROW(Tandrel::HostDialogDispatcher::StartListening(nullptr), qelcore::ContractViolation);
  qelcore::SetContractReporter(previous);
  EXPECT_EQ(reported, "singleton == NULL @ Tandrel::HostDialogDispatcher::StartListening");
  // The failed second start leaves the first listener in place and adds none.
  EXPECT_EQ(VRT::StationUtils::CountListeners(Constants::kDialogStationName), 1u);
}

TEST_F(DialogDispatcher, LeavingKeepsAStationOthersStillHold) {
  const VRT::StationID other = VRT::StationRegistry::RegisterStation(Constants::kDialogStationName);
  ASSERT_EQ(Start(), 0);
  ASSERT_EQ(Shutdown(), 0);
  // Shutdown gave up only the plug-in's own hold; the station disappears when the last holder
  // disposes of it below.
  EXPECT_TRUE(VRT::StationRegistry::IsRegistered(other));
  VRT::StationRegistry::DisposeStation(other);
  EXPECT_FALSE(VRT::StationRegistry::IsRegistered(other));
}

}  // namespace
