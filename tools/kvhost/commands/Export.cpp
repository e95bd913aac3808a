// kvhost export: load a host project from its JSON, run the module's export
// command with the save dialog answering OUT, and shut the module down. What
// the host shows goes to standard error; a reported error exits with 1.
#include <iostream>
#include <optional>
#include <sstream>

#include "Commands.h"
#include "HostSession.h"
#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"
#include "kvinternal/FILE_SaveDialog.h"
#include "qelcore/utility/TextConversion.h"

namespace kvtool {
namespace {

struct ExportOptions {
  std::string hostProject;
  std::string target;
  bool cancel = false;
};

// The command the module put into the export menu; 0 when there is none.
KVGP_Command FindExportCommand() {
  for (const auto& [id, command] : kvhost::Host::Get().Shell().commands)
    if (command.inMenu && command.menu == KVGP_Menu_EXPORT) return id;
  return 0;
}

int RunExport(const GlobalOptions& options, const ExportOptions& exportOptions) {
  HostSession session(options);
  std::ostringstream quiet;
  if (!session.Start(quiet, std::cerr)) {
    session.PrintReports(std::cerr);
    return 1;
  }
  std::string error;
  if (!kvhost::model::LoadProjectFile(exportOptions.hostProject, &error)) {
    std::cerr << "kvhost: " << exportOptions.hostProject << ": " << error << "\n";
    session.Shutdown(quiet);
    return 2;
  }
  const KVGP_Command command = FindExportCommand();
  if (command == 0) {
    std::cerr << "kvhost: the module put no command into the export menu\n";
    session.Shutdown(quiet);
    return 1;
  }
  if (exportOptions.cancel)
    kvhost::internal::ScriptSaveDialogAnswer(std::nullopt);
  else
    kvhost::internal::ScriptSaveDialogAnswer(qelcore::utility::UTF8ToUTF16(exportOptions.target));

  kvhost::Host::Get().RunUpdateMenuHooks();
  const auto [result, handled] = kvhost::Host::Get().RunCommand(command);
  session.PrintReports(std::cerr);
  int exitCode = 0;
  if (!handled) {
    std::cerr << "kvhost: the export command was not handled\n";
    exitCode = 1;
  } else if (result != 0) {
    exitCode = 1;
  } else if (!exportOptions.cancel) {
    std::cout << "exported " << exportOptions.target << "\n";
  }
  if (!session.Shutdown(quiet)) {
    std::cerr << quiet.str();
    exitCode = 1;
  }
  return exitCode;
}

const CommandRegistration kExport("export", [](CLI::App& app, GlobalOptions& options, int& exitCode) {
  auto exportOptions = std::make_shared<ExportOptions>();
  CLI::App* sub = app.add_subcommand("export", "export a host project (JSON) as a Tandrel project through the module");
  sub->add_option("host-project", exportOptions->hostProject, "the host project, as host-project JSON")->required();
  sub->add_option("target", exportOptions->target, "the .tdproj file the save dialog answers")->required();
  sub->add_flag("--cancel", exportOptions->cancel, "cancel the save dialog instead");
  sub->callback([&options, &exitCode, exportOptions] { exitCode = RunExport(options, *exportOptions); });
});

}  // namespace
}  // namespace kvtool
