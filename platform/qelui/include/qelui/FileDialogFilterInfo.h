#pragma once
// The file-type filters of the open and save dialogs.
#include <string>
#include <vector>

namespace qelui::dialogs {

/// One filter: its description and the extension (without a dot) in two fields.
struct FileDialogFilterInfo {
  std::u16string description;
  std::u16string extension;
  std::u16string macExtension;
};

using FileDialogFilterList = std::vector<FileDialogFilterInfo>;

}  // namespace qelui::dialogs
