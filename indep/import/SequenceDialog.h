#pragma once
// The dialog that asks which sequence of a loaded project to import (or all
// of them) and whether audio clips become layers, laid out from the module's
// layout script resource.
#include <memory>
#include <vector>

#include "BE/Sequence.h"
#include "qelui/UI_Node.h"
#include "qelvardo/UI_Vardo.h"

class SuiteRegistry;

namespace Tandrel {

class SequenceDialog : public qelvardo::UI_Vardo {
public:
  /// name: the dialog's name; sequences: the session's (not owned; they must outlive the dialog).
  SequenceDialog(std::string name, void* drawingSupplier, void* parentWindow,
                 const std::vector<BE::ISequenceRef>* sequences, bool importAudio);
  ~SequenceDialog() override;

  /// Fills the popup with "All Sequences" and the sequence names (selecting
  /// "All Sequences"), sets the checkbox, and names the OK and Cancel buttons.
  void OnInit() override;
  /// The popup's value minus 1: -1 for "All Sequences", k for the sequence at k (-2: nothing selected).
  virtual int32_t GetSelectedIndex() const;
  /// True when the checkbox is checked.
  virtual bool GetImportAudio() const;

private:
  std::shared_ptr<qelui::UI_Dialog> mView;
  const std::vector<BE::ISequenceRef>* mSequences;
  bool mInitialImportAudio;
  std::shared_ptr<qelui::UI_Popup> mPopup;
  std::shared_ptr<qelui::UI_Checkbox> mCheckbox;
};

/// Shows the sequence dialog modally on the host's main window. On OK sets
/// selectedIndex (-1: all sequences) and importAudio and answers true; on
/// Cancel leaves both and answers false. A host without the "KV QEL Suite"
/// cannot show the dialog: the defaults stand and the answer is true.
/// A failing host call throws its code; a missing layout resource throws
/// kErrorMissingDialogResource.
bool RunSequenceDialog(const SuiteRegistry& registry, const std::vector<BE::ISequenceRef>& sequences,
                       int32_t& selectedIndex, bool& importAudio);

/// The layout script resource could not be found in the module.
inline constexpr int32_t kErrorMissingDialogResource = 3;

}  // namespace Tandrel
