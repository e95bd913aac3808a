#pragma once
// Opens the family's named dialogs on the host's main window: listens on the
// dialog station for create-named-dialog messages.
#include <string>

#include "VRT/Interface.h"
#include "VRT/Messaging.h"
#include "kvgp/KVGP_ShellSuites.h"

namespace Tandrel {

class HostDialogDispatcher : public VRT::Listener {
public:
  /// Creates the one dispatcher and puts it on the station. A second start
  /// while one exists is an input-contract violation and creates nothing.
  static void StartListening(const KVGP_QELSuite1* qelSuite);
  /// Deletes the dispatcher, if any, and clears its pointer.
  static void Stop() noexcept;
  /// The listening dispatcher, or null.
  static HostDialogDispatcher* GetInstance();

  /// Leaves the station and gives up this dispatcher's registration of it.
  ~HostDialogDispatcher() override;

protected:
  void OnMessage(const VRT::Message& message) override;

private:
  explicit HostDialogDispatcher(const KVGP_QELSuite1* qelSuite);
  void OpenNamedDialog(const std::u16string& dialogName, VRT::InterfaceRef<VRT::IUnknown> payload);

  const KVGP_QELSuite1* mQELSuite;
  VRT::StationID mStation;
};

}  // namespace Tandrel
