// kvhost import: run the module's import command on a Tandrel project, as
// the host does when the user chooses File > Import > "Nuvlar Tandrel
// Project...". The open dialog answers the file; the sequence dialog is
// answered by the options, asked on the terminal, or left at its defaults.
// Info-panel texts go to standard error; the host project goes to standard
// output as JSON (or to --save).
#include <algorithm>
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "Commands.h"
#include "HostSession.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"
#include "kvinternal/FILE_OpenDialog.h"
#include "qelcore/File.h"
#include "qelcore/utility/TextConversion.h"
#include "qelui/ModalDriver.h"
#include "qelui/UI_Node.h"

namespace kvtool {
namespace {

struct ImportOptions {
  std::string file;
  int sequence = -1;  // -1: not given; 0: all sequences; k: the k-th sequence
  bool noAudio = false;
  bool cancel = false;
  bool noUI = false;
  std::string save;
  std::string project;  // a host project to import into
  bool indent = false;  // the JSON laid out for people
};

// Answers the sequence dialog as the options say.
int32_t AnswerFromOptions(qelui::UI_Dialog& dialog, const ImportOptions& o, std::ostream& err) {
  if (o.cancel) return qelui::UI_Dialog::kResultCancel;
  auto popup = qelui::NodeCast<qelui::UI_Popup>(dialog.FindNode("sequencePopup"));
  if (popup && o.sequence >= 0 && !popup->SetValue(o.sequence)) {
    err << "kvhost: the project has no sequence " << o.sequence << " (it has " << popup->GetItems().size() - 1
        << "); the dialog is cancelled\n";
    return qelui::UI_Dialog::kResultCancel;
  }
  if (auto audio = qelui::NodeCast<qelui::UI_Checkbox>(dialog.FindNode("audioCheckbox")); audio && o.noAudio)
    audio->SetValue(0);
  return qelui::UI_Dialog::kResultOK;
}

// Asks the sequence dialog on the terminal.
int32_t AnswerOnTerminal(qelui::UI_Dialog& dialog) {
  auto popup = qelui::NodeCast<qelui::UI_Popup>(dialog.FindNode("sequencePopup"));
  auto audio = qelui::NodeCast<qelui::UI_Checkbox>(dialog.FindNode("audioCheckbox"));
  std::cerr << qelcore::utility::UTF16ToUTF8(dialog.GetName()) << "\n";
  if (popup) {
    std::cerr << qelcore::utility::UTF16ToUTF8(popup->GetName()) << "\n";
    for (std::size_t i = 0; i < popup->GetItems().size(); ++i)
      std::cerr << "  " << i << "  " << qelcore::utility::UTF16ToUTF8(popup->GetItems()[i]) << "\n";
    for (;;) {
      std::cerr << "sequence [" << popup->GetValue() << "], or c to cancel: " << std::flush;
      std::string line;
      if (!std::getline(std::cin, line) || line == "c") return qelui::UI_Dialog::kResultCancel;
      if (line.empty()) break;
      try {
        if (popup->SetValue(std::stoi(line))) break;
      } catch (...) {
      }
      std::cerr << "  (a number from the list)\n";
    }
  }
  if (audio) {
    std::cerr << qelcore::utility::UTF16ToUTF8(audio->GetName()) << " [" << (audio->GetValue() ? "Y/n" : "y/N") << "]: "
              << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) return qelui::UI_Dialog::kResultCancel;
    if (line == "n" || line == "N") audio->SetValue(0);
    if (line == "y" || line == "Y") audio->SetValue(1);
  }
  return qelui::UI_Dialog::kResultOK;
}

// Prints the info-panel lines as they come: progress as a bar on a terminal,
// plain lines otherwise.
class InfoPanelPrinter {
public:
  InfoPanelPrinter(std::ostream& err, bool terminal) : mErr(err), mTerminal(terminal) {}
  ~InfoPanelPrinter() { Finish(); }

  void Line(const std::string& line) {
    if (line.empty()) return;
    if (mTerminal && line.find(" % done.") != std::string::npos) {
      const int percent = std::clamp(std::atoi(line.c_str()), 0, 100);
      const int filled = percent / 5;
      mErr << "\r[" << std::string(std::size_t(filled), '#') << std::string(std::size_t(20 - filled), ' ') << "] "
           << line << std::flush;
      mBarOpen = true;
      return;
    }
    Finish();
    mErr << line << "\n";
  }

  void Finish() {
    if (mBarOpen) mErr << "\n";
    mBarOpen = false;
  }

private:
  std::ostream& mErr;
  bool mTerminal;
  bool mBarOpen = false;
};

KVGP_Command FindImportCommand() {
  for (const auto& [id, c] : kvhost::Host::Get().Shell().commands)
    if (c.inMenu && c.menu == KVGP_Menu_IMPORT) return id;
  return 0;
}

int RunImport(const GlobalOptions& options, const ImportOptions& o) {
  HostSession session(options);
  kvhost::Host& host = kvhost::Host::Get();
  if (!o.project.empty()) {
    std::string error;
    if (!kvhost::model::LoadProjectFile(o.project, &error)) {
      std::cerr << "kvhost: cannot read the host project " << o.project << ": " << error << "\n";
      return 1;
    }
  } else {
    kvhost::model::OpenProject("Untitled Project");
  }
  std::ostringstream startLog;
  if (!session.Start(startLog, std::cerr)) return 1;
  host.Shell().suppressUI = o.noUI;
  host.Shell().infoTexts.clear();
  const std::size_t reportsBefore = host.Shell().reports.size();
  kvhost::internal::ScriptOpenDialogAnswer(std::vector<std::u16string>{qelcore::utility::UTF8ToUTF16(o.file)});

  const bool scripted = o.sequence >= 0 || o.noAudio || o.cancel;
  const bool terminal = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
  InfoPanelPrinter panel(std::cerr, isatty(STDERR_FILENO));
  qelui::SetModalDriver([&](qelui::UI_Dialog& dialog) -> int32_t {
    panel.Finish();  // the dialog starts on a line of its own
    if (scripted) return AnswerFromOptions(dialog, o, std::cerr);
    if (terminal) return AnswerOnTerminal(dialog);
    return qelui::UI_Dialog::kResultOK;  // the dialog's defaults
  });

  const KVGP_Command command = FindImportCommand();
  if (!command) {
    std::cerr << "kvhost: the module put no command into the import menu\n";
    return 1;
  }
  if (!qelcore::File::Exists(qelcore::utility::UTF8ToUTF16(o.file)))
    std::cerr << "kvhost: " << o.file << ": no such file (the open dialog answers it all the same)\n";
  host.Shell().onInfoText = [&panel](const std::string& line) { panel.Line(line); };
  const auto [err, handled] = host.RunCommand(command);
  host.Shell().onInfoText = nullptr;
  qelui::SetModalDriver(nullptr);
  panel.Finish();
  const auto& reports = host.Shell().reports;
  for (std::size_t i = reportsBefore; i < reports.size(); ++i) std::cerr << reports[i] << "\n";
  if (!handled) std::cerr << "kvhost: the import command was not handled\n";
  int status = err != 0 ? 1 : 0;
  // Brackets the module opens must be closed whatever happened.
  if (host.Shell().undoDepth != 0) {
    std::cerr << "kvhost: the module left " << host.Shell().undoDepth << " undo group(s) open\n";
    status = 1;
  }
  if (host.Shell().quietDepth != 0) {
    std::cerr << "kvhost: the module left the host's error reports held back\n";
    status = 1;
  }
  if (!qelcore::File::Exists(qelcore::utility::UTF8ToUTF16(o.file))) status = 1;

  if (const kvhost::model::Project* project = kvhost::model::Current()) {
    if (o.save.empty()) {
      kvhost::model::WriteProjectJson(*project, std::cout, o.indent ? 2 : 0);
    } else {
      std::string error;
      if (!kvhost::model::SaveProjectFile(*project, o.save, &error, o.indent ? 2 : 0)) {
        std::cerr << "kvhost: cannot write " << o.save << ": " << error << "\n";
        status = 1;
      }
    }
  }
  std::ostringstream shutdown;
  if (!session.Shutdown(shutdown)) {
    std::cerr << shutdown.str();
    status = 1;
  }
  return status;
}

const CommandRegistration kImport("import", [](CLI::App& app, GlobalOptions& options, int& exitCode) {
  auto o = std::make_shared<ImportOptions>();
  CLI::App* sub = app.add_subcommand("import", "run the import command on a Tandrel project and print the host project");
  sub->add_option("file", o->file, "the .tdproj file the open dialog answers")->required();
  sub->add_option("--sequence", o->sequence, "answer the sequence dialog: 0 all sequences, k the k-th sequence")
      ->check(CLI::NonNegativeNumber);
  sub->add_flag("--no-audio", o->noAudio, "clear \"Import Audio\" in the sequence dialog");
  sub->add_flag("--cancel", o->cancel, "press Cancel in the sequence dialog");
  sub->add_flag("--no-ui", o->noUI, "the host suppresses interactive dialogs");
  sub->add_option("--save", o->save, "write the host project JSON to this file instead of standard output");
  sub->add_flag("--indent", o->indent, "indent the host project JSON for people (default: compact)");
  sub->add_option("--project", o->project, "a host project JSON to import into (default: a new empty project)");
  sub->callback([&options, &exitCode, o] { exitCode = RunImport(options, *o); });
});

}  // namespace
}  // namespace kvtool
