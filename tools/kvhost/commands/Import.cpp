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
#include "Session.h"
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

// Answers the sequence dialog as the options say. A sequence the project does
// not have cancels the dialog and fails the run.
int32_t AnswerFromOptions(qelui::UI_Dialog& dialog, const ImportOptions& o, Session& session) {
  if (o.cancel) return qelui::UI_Dialog::kResultCancel;
  auto popup = qelui::NodeCast<qelui::UI_Popup>(dialog.FindNode("sequencePopup"));
  if (popup && o.sequence >= 0 && !popup->SetValue(o.sequence)) {
    const std::size_t sequences = popup->GetItems().empty() ? 0 : popup->GetItems().size() - 1;
    session.Fail("the project has no sequence " + std::to_string(o.sequence) + " (it has " + std::to_string(sequences) +
                 "); the dialog is cancelled");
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

int RunImport(const GlobalOptions& options, const ImportOptions& o) {
  SessionSteps steps;
  steps.input = o.file;
  steps.prepare = [&o](Session& session) {
    if (o.project.empty()) {
      kvhost::model::OpenProject("Untitled Project");
      return true;
    }
    return session.LoadHostProject(o.project);
  };
  steps.run = [&o](Session& session) {
    kvhost::Host& host = kvhost::Host::Get();
    host.Shell().suppressUI = o.noUI;
    host.Shell().infoTexts.clear();
    kvhost::internal::ScriptOpenDialogAnswer(std::vector<std::u16string>{qelcore::utility::UTF8ToUTF16(o.file)});
    const std::string fileProblem = InputFileProblem(o.file);
    if (!fileProblem.empty()) session.Fail(o.file + ": " + fileProblem + " (the open dialog answers it all the same)");

    const bool scripted = o.sequence >= 0 || o.noAudio || o.cancel;
    const bool terminal = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
    qelui::SetModalDriver([&](qelui::UI_Dialog& dialog) -> int32_t {
      session.Panel().Finish();  // the dialog starts on a line of its own
      if (scripted) return AnswerFromOptions(dialog, o, session);
      if (terminal) return AnswerOnTerminal(dialog);
      return qelui::UI_Dialog::kResultOK;  // the dialog's defaults
    });
    session.RunMenuCommand(KVGP_Menu_IMPORT, "import");
    qelui::SetModalDriver(nullptr);

    const kvhost::model::Project* project = kvhost::model::Current();
    if (!project) return;
    if (o.save.empty()) {
      kvhost::model::WriteProjectJson(*project, std::cout, o.indent ? 2 : 0);
      return;
    }
    std::string error;
    if (!kvhost::model::SaveProjectFile(*project, o.save, &error, o.indent ? 2 : 0))
      session.Fail("cannot write " + o.save + ": " + error);
  };
  const int status = RunSession(options, steps);
  qelui::SetModalDriver(nullptr);
  return status;
}

const CommandRegistration kImport("import", [](CLI::App& app, GlobalOptions& options, int& exitCode) {
  auto o = std::make_shared<ImportOptions>();
  CLI::App* sub = app.add_subcommand("import", "run the import command on a Tandrel project and print the host project");
  sub->add_option("file", o->file, "the .tdproj file the open dialog answers")->required();
  sub->add_option("--sequence", o->sequence, "answer the sequence dialog: 0 all sequences, k the k-th sequence")
      ->check(CLI::Validator(
          [](std::string& text) {
            return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 10
                       ? std::string()
                       : "the sequence is 0 (all sequences) or k for the k-th one, not \"" + text + "\"";
          },
          "N"));
  sub->add_flag("--no-audio", o->noAudio, "clear \"Import Audio\" in the sequence dialog");
  sub->add_flag("--cancel", o->cancel, "press Cancel in the sequence dialog");
  sub->add_flag("--no-ui", o->noUI, "the host suppresses interactive dialogs");
  sub->add_option("--save", o->save, "write the host project JSON to this file instead of standard output")
      ->check(NamedTarget());
  sub->add_flag("--indent", o->indent, "indent the host project JSON for people (default: compact)");
  sub->add_option("--project", o->project, "a host project JSON to import into (default: a new empty project)");
  sub->callback([&options, &exitCode, o] { exitCode = RunImport(options, *o); });
});

}  // namespace
}  // namespace kvtool
