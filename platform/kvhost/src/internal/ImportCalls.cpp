// The host's open dialog and classic footage interpretations.
#include <unistd.h>

#include <climits>
#include <deque>
#include <map>
#include <set>

#include "kvhost/Host.h"
#include "kvhost/ProjectModel.h"
#include "kvinternal/FILE_OpenDialog.h"
#include "kvinternal/PIN_Interpretation.h"
#include "qelcore/utility/TextConversion.h"

namespace {

struct OpenDialogState {
  std::deque<std::optional<std::vector<std::u16string>>> answers;
  std::vector<kvhost::internal::OpenDialogCall> calls;
};

OpenDialogState& Dialogs() {
  static OpenDialogState state;
  return state;
}

// The importer data outlives the records it was set from. The live set holds the records handed
// out and not yet disposed of, and is what tells a valid record pointer from a foreign one.
struct InterpretationState {
  std::map<KVGP_FootageH, std::vector<uint8_t>> importerData;
  std::set<const PIN_ClassicInterpretation*> live;
};

InterpretationState& Interpretations() {
  static InterpretationState state;
  return state;
}

// Registered during static initialization; the comma expression merely gives the constant a value.
// Records still live are deleted before the set is replaced, since the set holds the last pointers
// to them here.
const bool kResetHook = (kvhost::Host::Get().AddResetHook([] {
  Dialogs() = OpenDialogState{};
  for (const PIN_ClassicInterpretation* p : Interpretations().live) delete p;
  Interpretations() = InterpretationState{};
}), true);

// Puts the working directory in front and folds nothing: "a.mov" in "/work" becomes "/work/a.mov",
// and "../a.mov" keeps its dots. Empty paths and a failed getcwd leave the path unchanged.
std::u16string MakeAbsolute(const std::u16string& path) {
  if (path.empty() || path[0] == u'/') return path;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return qelcore::utility::UTF8ToUTF16(cwd) + u"/" + path;
}

}  // namespace

int32_t FILE_DoOpenDialog(void* parent, const std::u16string&, const std::u16string& title, const std::u16string&,
                          const std::u16string&, int32_t, const qelui::dialogs::FileDialogFilterList& filters,
                          uint64_t* selectedFilter, std::vector<std::u16string>& chosenFiles) {
  // A refused call is a dialog that never showed: nothing was chosen.
  if (kvhost::Host::Get().EnterCall("FILE.DoOpenDialog") != 0) return 0;
  // Calls refused above are neither recorded nor use up an answer.
  OpenDialogState& state = Dialogs();
  state.calls.push_back({parent, title, filters});
  if (selectedFilter) *selectedFilter = 0;
  if (state.answers.empty()) return 0;
  std::optional<std::vector<std::u16string>> answer = std::move(state.answers.front());
  state.answers.pop_front();
  if (!answer) return 0;
  // Files are added behind whatever the caller's list already holds. An answer with an empty list
  // still counts as chosen, unlike nullopt.
  for (const std::u16string& file : *answer) chosenFiles.push_back(MakeAbsolute(file));
  return kFILE_OpenDialogChosen;
}

// Hands out a new record, filled with the importer data last set for this footage, if there is
// some. The caller gives it back through PIN_DisposeClassicInterpretation, or a host reset deletes
// it.
KVGP_Err PIN_CreateClassicInterpretation(KVGP_FootageH footage, PIN_ClassicInterpretation** interpP) {
  KVHOST_ENTER("PIN.CreateClassicInterpretation");
  if (!footage || !interpP) return KVGP_Err_BAD_PARAMETER;
  auto* record = new PIN_ClassicInterpretation();
  const auto it = Interpretations().importerData.find(footage);
  if (it != Interpretations().importerData.end()) {
    record->importerDataSize = static_cast<uint32_t>(it->second.size());
    // The data fits, because PIN_SetClassicInterpretation, which stores it, refuses more than the
    // record's capacity.
    std::copy(it->second.begin(), it->second.end(), record->importerData);
  }
  Interpretations().live.insert(record);
  *interpP = record;
  return KVGP_Err_NONE;
}

KVGP_Err PIN_SetClassicInterpretation(KVGP_FootageH footage, const PIN_ClassicInterpretation* interp, int32_t, const char*,
                                      bool) {
  KVHOST_ENTER("PIN.SetClassicInterpretation");
  // The live set is asked before the record is read, so a disposed or foreign pointer is refused
  // without being followed.
  if (!footage || !interp || !Interpretations().live.count(interp)) return KVGP_Err_BAD_PARAMETER;
  if (interp->importerDataSize > kPIN_ImporterDataCapacity) return KVGP_Err_BAD_PARAMETER;
  // The bytes are copied, so the record stays the caller's to change and dispose of.
  Interpretations().importerData[footage].assign(interp->importerData, interp->importerData + interp->importerDataSize);
  return KVGP_Err_NONE;
}

KVGP_Err PIN_DisposeClassicInterpretation(PIN_ClassicInterpretation* interp) {
  KVHOST_ENTER("PIN.DisposeClassicInterpretation");
  // Erasing from the set decides whether the record may be deleted, so a second disposal gets an
  // error and no second delete.
  if (!interp || !Interpretations().live.erase(interp)) return KVGP_Err_BAD_HANDLE;
  delete interp;
  return KVGP_Err_NONE;
}

KVGP_Err PIN_GetFootageFileType(KVGP_FootageH footage, KVGP_FourCC* fileTypeP) {
  KVHOST_ENTER("PIN.GetFootageFileType");
  if (!fileTypeP) return KVGP_Err_BAD_PARAMETER;
  const kvhost::model::Footage* f = kvhost::model::FootageOf(footage);
  if (!f) return KVGP_Err_BAD_HANDLE;
  *fileTypeP = f->fileType;
  return KVGP_Err_NONE;
}

namespace kvhost::internal {

void ScriptOpenDialogAnswer(std::optional<std::vector<std::u16string>> files) {
  Dialogs().answers.push_back(std::move(files));
}

const std::vector<OpenDialogCall>& OpenDialogCalls() { return Dialogs().calls; }

// Returns a copy, empty for footage without data, so a later set or reset does not affect it.
std::vector<uint8_t> ClassicImporterData(KVGP_FootageH footage) {
  const auto it = Interpretations().importerData.find(footage);
  return it == Interpretations().importerData.end() ? std::vector<uint8_t>() : it->second;
}

std::size_t LiveClassicInterpretations() { return Interpretations().live.size(); }

}  // namespace kvhost::internal
