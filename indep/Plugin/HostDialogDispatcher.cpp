#include "Plugin/HostDialogDispatcher.h"

#include "ML/SDKCreateNamedDialog.h"
#include "Plugin/PluginTexts.h"
#include "ZW/UI/DispatchDialog.h"
#include "host/Constants.h"
#include "qelcore/Contract.h"

namespace Tandrel {
namespace {

HostDialogDispatcher* gDispatcher = nullptr;
// The create-named-dialog type id, computed on the first message (0 until then).
VRT::MessageID gCreateNamedDialogType = 0;

}  // namespace

HostDialogDispatcher* HostDialogDispatcher::GetInstance() { return gDispatcher; }

void HostDialogDispatcher::StartListening(const KVGP_QELSuite1* qelSuite) {
  qelcore::CheckInputContract(gDispatcher == nullptr, "singleton == NULL", "Tandrel::HostDialogDispatcher::StartListening");
  auto* dispatcher = new HostDialogDispatcher(qelSuite);
  dispatcher->mStation = VRT::StationRegistry::RegisterStation(Constants::kDialogStationName);
  VRT::StationUtils::AddListener(dispatcher->mStation, dispatcher);
  gDispatcher = dispatcher;
}

void HostDialogDispatcher::Stop() noexcept {
  HostDialogDispatcher* dispatcher = gDispatcher;
  gDispatcher = nullptr;
  delete dispatcher;
}

HostDialogDispatcher::HostDialogDispatcher(const KVGP_QELSuite1* qelSuite) : mQELSuite(qelSuite) {}

HostDialogDispatcher::~HostDialogDispatcher() {
  if (mStation.IsEmpty()) return;
  VRT::StationUtils::RemoveListener(mStation, this);
  // Stations are shared by name and counted: this gives up only the
  // dispatcher's own registration, so other senders keep the station.
  VRT::StationRegistry::DisposeStation(mStation);
}

void HostDialogDispatcher::OnMessage(const VRT::Message& message) {
  if (gCreateNamedDialogType == 0) gCreateNamedDialogType = VRT::HashMessageTypeNameToMessageID(PluginTexts::kCreateNamedDialogTypeName);
  if (message.GetType() != gCreateNamedDialogType) return;
  // The type id names the class: every sender of that id posts this message class.
  const auto* create = static_cast<const ML::SDKCreateNamedDialog*>(&message);
  try {
    OpenNamedDialog(create->GetDialogName(), create->GetPayload());
  } catch (...) {
    // A dialog that cannot be opened is not shown; the sender is not told.
  }
}

void HostDialogDispatcher::OpenNamedDialog(const std::u16string& dialogName, VRT::InterfaceRef<VRT::IUnknown> payload) {
  // The payload reference is released when this returns, on every road.
  if (!mQELSuite) return;
  void* supplier = nullptr;
  KVGP_QELMainWindow* window = nullptr;
  if (mQELSuite->GetDrawingSupplier(&supplier) != 0) supplier = nullptr;
  if (mQELSuite->GetMainWindow(&window) != 0) window = nullptr;
  if (supplier && window) ZW::UI::DispatchDialog(dialogName, payload, supplier, window->interfaceNode);
}

}  // namespace Tandrel
