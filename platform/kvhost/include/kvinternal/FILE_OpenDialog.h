#pragma once
// The host's open dialog, imported by plug-ins, with the reference host's
// script of what the user answers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qelui/FileDialogFilterInfo.h"

/// The response of an open dialog in which the user chose files.
inline constexpr int32_t kFILE_OpenDialogChosen = 1;

/// Shows the open dialog over parent (may be null) with the title and the
/// filters. Answers kFILE_OpenDialogChosen with the chosen files' full paths
/// appended to chosenFiles, or 0 when the user cancels (chosenFiles is left
/// alone then). startFolder, the two texts and options are kept for callers;
/// *selectedFilter (when given) is set to the filter the user was on.
int32_t FILE_DoOpenDialog(void* parent, const std::u16string& startFolder, const std::u16string& title,
                          const std::u16string& text1, const std::u16string& text2, int32_t options,
                          const qelui::dialogs::FileDialogFilterList& filters, uint64_t* selectedFilter,
                          std::vector<std::u16string>& chosenFiles);

namespace kvhost::internal {

/// One call of the open dialog, as the host saw it.
struct OpenDialogCall {
  void* parent = nullptr;
  std::u16string title;
  qelui::dialogs::FileDialogFilterList filters;
};

/// The user's next answer to the open dialog: the files chosen (each made
/// absolute against the working folder; an empty list chooses nothing but
/// still confirms), or nullopt to cancel. Without an answer the dialog is
/// cancelled. Answers are used up in order, one per dialog.
void ScriptOpenDialogAnswer(std::optional<std::vector<std::u16string>> files);
/// Every call of the open dialog since the host was reset.
const std::vector<OpenDialogCall>& OpenDialogCalls();

}  // namespace kvhost::internal
