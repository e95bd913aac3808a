#pragma once
// Opening one of the family's named dialogs. This platform has no windows of
// its own: a dialog is handed to the presenter that the application installs
// (the reference host records what it is given); without one nothing opens.
#include <functional>
#include <string>

#include "VRT/Interface.h"

namespace ZW::UI {

/// What a presenter is given for each dialog.
struct DialogRequest {
  std::u16string name;
  VRT::InterfaceRef<VRT::IUnknown> payload;
  void* drawingSupplier = nullptr;
  void* parentNode = nullptr;
};

using DialogPresenter = std::function<void(const DialogRequest&)>;

/// Installs the presenter (an empty one removes it) and answers the previous one.
DialogPresenter SetDialogPresenter(DialogPresenter presenter);

/// Opens the named dialog with its payload on the parent interface node, drawn
/// by the supplier. Answers 0 when a presenter took it, 1 otherwise.
int32_t DispatchDialog(const std::u16string& name, const VRT::InterfaceRef<VRT::IUnknown>& payload,
                       void* drawingSupplier, void* parentNode);

}  // namespace ZW::UI
