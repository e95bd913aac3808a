#pragma once
// The message that asks the host to open one of the family's named dialogs,
// posted on the station "ml.xjportsupport.sdkdialogsuite".
#include <string>
#include <utility>

#include "VRT/Interface.h"
#include "VRT/Messaging.h"

namespace ML {

class SDKCreateNamedDialog : public VRT::Message {
public:
  /// The name senders and listeners hash to agree on this message's type.
  static constexpr const char* kTypeName = ".?AVSDKCreateNamedDialog@ML@@";
  static VRT::MessageID TypeID() {
    static const VRT::MessageID id = VRT::HashMessageTypeNameToMessageID(kTypeName);
    return id;
  }

  SDKCreateNamedDialog(std::u16string dialogName, VRT::InterfaceRef<VRT::IUnknown> payload)
      : VRT::Message(TypeID()), mDialogName(std::move(dialogName)), mPayload(std::move(payload)) {}

  const std::u16string& GetDialogName() const { return mDialogName; }
  const VRT::InterfaceRef<VRT::IUnknown>& GetPayload() const { return mPayload; }

private:
  std::u16string mDialogName;
  VRT::InterfaceRef<VRT::IUnknown> mPayload;
};

}  // namespace ML
