#pragma once
// The host's save dialog and its default folders, imported by plug-ins, with
// the reference host's script of what the user answers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qelui/FileDialogFilterInfo.h"

/// What the save dialog hands back when the user accepts.
struct FILE_SaveTarget {
  std::u16string name;      // the chosen file's name without its folder and last extension
  std::u16string fullPath;  // the chosen file's full path
};

/// The response of an accepted file dialog.
inline constexpr int32_t kFILE_ResponseAccepted = 1;
/// The folder kind of project exports.
inline constexpr int32_t kFILE_DefaultDirProjectExport = 9;

/// Shows the save dialog over parent (may be null) starting in startFolder,
/// with the title, the filters and the default file name. Answers
/// kFILE_ResponseAccepted with target filled, or 0 when the user cancels
/// (target is left alone then). The two texts, options, flag and the two
/// pointers are kept for callers.
int32_t FILE_DoSaveDialog(void* parent, const std::u16string& startFolder, const std::u16string& title,
                          const std::u16string& text1, const std::u16string& text2, int32_t options,
                          const qelui::dialogs::FileDialogFilterList& filters, int32_t selectedFilter,
                          const std::u16string& defaultName, FILE_SaveTarget& target, bool flag, void* reserved1,
                          void* reserved2);

/// The host's default folder of a kind (empty when none was set).
std::u16string GetDefaultDirUTF16Str(int32_t kind);
/// Sets the default folder of a kind to the folder that holds path.
void SetDefaultDirFromUTF16Path(int32_t kind, const std::u16string& path);

/// The host workspace's main top-level window; null when the workspace has none.
void* WS_GetMainTopLevelWindow();

namespace kvhost::internal {

/// One call of the save dialog, as the host saw it.
struct SaveDialogCall {
  void* parent = nullptr;
  std::u16string startFolder;
  std::u16string title;
  qelui::dialogs::FileDialogFilterList filters;
  int32_t selectedFilter = 0;
  std::u16string defaultName;
};

/// The user's next answer to the save dialog: a path accepts (it is made
/// absolute against the working folder), nullopt cancels. Without an answer
/// the dialog is cancelled.
void ScriptSaveDialogAnswer(std::optional<std::u16string> path);
/// Every call of the save dialog since the host was reset.
const std::vector<SaveDialogCall>& SaveDialogCalls();
/// Sets a default folder directly (as the user's preferences would).
void SetDefaultDir(int32_t kind, const std::u16string& folder);

}  // namespace kvhost::internal
