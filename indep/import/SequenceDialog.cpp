/*
 * Offers a choice of one sequence or all of them, plus an audio option, in a dialog laid out by a
 * script from the module's resources. RunSequenceDialog loads the script and hands it to the
 * dialog, OnInit finds the controls by node name and fills them, and the getters read them back
 * after an OK result. The popup's order carries the answer, so its entries have to stay in step
 * with the sequence vector.
 */
#include "import/SequenceDialog.h"

#include <sstream>
#include <string>

#include "Plugin/ModuleHandle.h"
#include "host/Constants.h"
#include "host/SuiteRegistry.h"
#include "import/ImportTexts.h"
#include "kvinternal/U_Strings.h"
#include "qelui/OS_ResourceManager.h"

namespace Tandrel {
namespace {

// The module's resources, as the toolkit's resource manager reads them.
bool LookupModuleResource(const void* handle, const char* type, const char* name, const uint8_t** bytes,
                          std::size_t* size) {
  // The caller gets a pointer to the resource's own bytes, not a copy; when nothing is found both
  // outputs stay untouched.
  const ModuleResource* resource = FindModuleResource(handle, type, name);
  if (!resource) return false;
  *bytes = resource->bytes;
  *size = resource->size;
  return true;
}

}  // namespace

SequenceDialog::SequenceDialog(std::string name, void* drawingSupplier, void* parentWindow,
                               const std::vector<BE::ISequenceRef>* sequences, bool importAudio)
    : qelvardo::UI_Vardo(std::move(name), drawingSupplier, parentWindow),
      mSequences(sequences),
      mInitialImportAudio(importAudio) {}

SequenceDialog::~SequenceDialog() {
  mCheckbox.reset();
  mPopup.reset();
  mView.reset();
}

void SequenceDialog::OnInit() {
  mView = GetDialog();
  // Without a view both controls stay null, and the getters then answer -2 and false.
  if (!mView) return;
  mPopup = qelui::NodeCast<qelui::UI_Popup>(mView->FindNode(Constants::kDialogID_SequencePopup));
  if (mPopup) {
    const std::u16string all = U_ZStringToUTF16String(ImportTexts::kAllSequences);
    mPopup->AddItem(all);
    // A null sequence still gets an entry, with an empty name: skipping it would shift the index
    // of each later one.
    if (mSequences)
      for (const BE::ISequenceRef& sequence : *mSequences) mPopup->AddItem(sequence ? sequence->GetName() : std::u16string());
    mPopup->SelectItemByText(all);
  }
  mCheckbox = qelui::NodeCast<qelui::UI_Checkbox>(mView->FindNode(Constants::kDialogID_AudioCheckbox));
  if (mCheckbox) mCheckbox->SetValue(mInitialImportAudio ? 1 : 0);
  auto ok = qelui::NodeCast<qelui::UI_Button>(mView->FindNode("okButton"));
  auto cancel = qelui::NodeCast<qelui::UI_Button>(mView->FindNode("cancelButton"));
  mView->SetButtons(ok, cancel);
}

// With two sequences the popup values run 0, 1, 2, so choosing the second gives 2 - 1 = 1.
int32_t SequenceDialog::GetSelectedIndex() const { return mPopup ? mPopup->GetValue() - 1 : -2; }

bool SequenceDialog::GetImportAudio() const { return mCheckbox && mCheckbox->GetValue() == 1; }

bool RunSequenceDialog(const SuiteRegistry& registry, const std::vector<BE::ISequenceRef>& sequences,
                       int32_t& selectedIndex, bool& importAudio) {
  const KVGP_QELSuite1* qel = registry.QELSuite();
  // Without the family-UI suite there is no window to show a dialog on: the
  // import goes on with what it was given, as when the host suppresses dialogs.
  if (!qel) return true;

  std::vector<uint8_t> bytes;
  const qelui::utility::OS_ResourceManager resources(GetModuleHandle(), &LookupModuleResource);
  if (!resources.LoadResource(Constants::kDialogID_ScriptResourceType, Constants::kDialogID_ScriptResource, bytes) ||
      bytes.empty())
    throw kErrorMissingDialogResource;
  // The size is taken after this push, so the stream holds the script followed by one zero
  // character.
  bytes.push_back(0);
  std::istringstream script(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

  void* supplier = nullptr;
  Check(qel->GetDrawingSupplier(&supplier));
  KVGP_QELMainWindow* window = nullptr;
  Check(qel->GetMainWindow(&window));

  SequenceDialog dialog(Constants::kDialogID_Dialog, supplier, window ? window->platformWindow : nullptr, &sequences,
                        importAudio);
  // Both outputs are written only past this test, so any result but OK leaves the caller's values
  // alone.
  if (dialog.ParseVardoScript(script) != qelui::UI_Dialog::kResultOK) return false;
  importAudio = dialog.GetImportAudio();
  selectedIndex = dialog.GetSelectedIndex();
  return true;
}

}  // namespace Tandrel
