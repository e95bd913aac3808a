/*
 * Holds one process-wide presenter behind a mutex; SetDialogPresenter swaps it and DispatchDialog
 * calls it.
 */
#include "ZW/UI/DispatchDialog.h"

#include <mutex>

namespace ZW::UI {
namespace {
std::mutex gMutex;
DialogPresenter& Presenter() {
  static DialogPresenter presenter;
  return presenter;
}
}  // namespace

DialogPresenter SetDialogPresenter(DialogPresenter presenter) {
  std::lock_guard<std::mutex> lock(gMutex);
  DialogPresenter previous = std::move(Presenter());
  Presenter() = std::move(presenter);
  return previous;
}

int32_t DispatchDialog(const std::u16string& name, const VRT::InterfaceRef<VRT::IUnknown>& payload,
                       void* drawingSupplier, void* parentNode) {
  DialogPresenter presenter;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // Copied so that it runs unlocked: a presenter may open another dialog or replace itself
    // without deadlocking on the mutex.
    presenter = Presenter();
  }
  if (!presenter) return 1;
  presenter(DialogRequest{name, payload, drawingSupplier, parentNode});
  return 0;
}

}  // namespace ZW::UI
