#pragma once
// The user of a headless toolkit: a modal dialog is handed to the installed
// driver, which may change its controls and answers how the dialog closed.
// Without a driver a dialog closes with its OK button and the values it was
// given (what a user who only presses Return gets).
#include <cstdint>
#include <functional>

namespace qelui {

class UI_Dialog;

/// Plays the user on a dialog; answers a result code (UI_Dialog::kResultOK, kResultCancel).
using ModalDriver = std::function<int32_t(UI_Dialog& dialog)>;

/// Installs the driver for every later modal run and answers the one it replaces (empty: none).
ModalDriver SetModalDriver(ModalDriver driver);

/// How many dialogs have been run modally in this process.
uint64_t ModalRunCount();

}  // namespace qelui
