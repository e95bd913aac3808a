// The host's save dialog, default folders and main window, as plug-ins import
// them, answered from the script that tools and tests set.
#include <deque>
#include <filesystem>
#include <map>
#include <system_error>

#include "kvhost/Host.h"
#include "kvinternal/FILE_SaveDialog.h"
#include "kvinternal/TNQ_Version.h"
#include "qelcore/File.h"
#include "qelcore/utility/TextConversion.h"
#include "VRT/PathUtils.h"

namespace {

struct DialogState {
  std::deque<std::optional<std::u16string>> answers;
  std::vector<kvhost::internal::SaveDialogCall> calls;
  std::map<int32_t, std::u16string> defaultDirs;
};

// The first use also registers the reset hook, once. The hook assigns a fresh state to the same
// object, so references to it stay valid while their contents are emptied.
DialogState& State() {
  static DialogState state;
  static const bool hooked = [] {
    kvhost::Host::Get().AddResetHook([] { State() = DialogState(); });
    return true;
  }();
  (void)hooked;
  return state;
}

// Resolves against the working directory and folds dot segments without touching the disk:
// "/a/b/../c" becomes "/a/c". If that fails, the path comes back as given.
std::u16string MakeAbsolute(const std::u16string& path) {
  std::error_code ec;
  const std::filesystem::path native(qelcore::FileUtils::ToNativePath(path));
  const std::filesystem::path absolute = std::filesystem::absolute(native, ec);
  if (ec) return path;
  return qelcore::utility::UTF8ToUTF16(absolute.lexically_normal().string());
}

}  // namespace

// Each call is recorded before an answer is sought, so unanswered dialogs show up in the calls
// too. Answers are used up in the order they were scripted.
int32_t FILE_DoSaveDialog(void* parent, const std::u16string& startFolder, const std::u16string& title,
                          const std::u16string&, const std::u16string&, int32_t,
                          const qelui::dialogs::FileDialogFilterList& filters, int32_t selectedFilter,
                          const std::u16string& defaultName, FILE_SaveTarget& target, bool, void*, void*) {
  DialogState& state = State();
  state.calls.push_back({parent, startFolder, title, filters, selectedFilter, defaultName});
  if (state.answers.empty()) return 0;
  const std::optional<std::u16string> answer = std::move(state.answers.front());
  state.answers.pop_front();
  // A nullopt or empty answer plays a cancelled dialog: it is used up and the target stays
  // untouched.
  if (!answer || answer->empty()) return 0;
  target.fullPath = MakeAbsolute(*answer);
  target.name = VRT::PathUtils::GetFilePart(target.fullPath);
  return kFILE_ResponseAccepted;
}

// A kind that was never set gives an empty string and adds no entry.
std::u16string GetDefaultDirUTF16Str(int32_t kind) {
  const auto& dirs = State().defaultDirs;
  const auto it = dirs.find(kind);
  return it == dirs.end() ? std::u16string() : it->second;
}

// Takes the path of a file and keeps its folder, whereas the scripting call SetDefaultDir stores
// its folder unchanged.
void SetDefaultDirFromUTF16Path(int32_t kind, const std::u16string& path) {
  State().defaultDirs[kind] = qelcore::FileUtils::GetPathFolder(path);
}

void* WS_GetMainTopLevelWindow() { return kvhost::Host::Get().MainWindowNode(); }

namespace TNQ {
const char* GetExactApplicationVersion() { return "1.0.0.1"; }
}  // namespace TNQ

namespace kvhost::internal {

void ScriptSaveDialogAnswer(std::optional<std::u16string> path) { State().answers.push_back(std::move(path)); }

const std::vector<SaveDialogCall>& SaveDialogCalls() { return State().calls; }

void SetDefaultDir(int32_t kind, const std::u16string& folder) { State().defaultDirs[kind] = folder; }

}  // namespace kvhost::internal
