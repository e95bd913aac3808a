// kvhost export: load a host project from its JSON, run the module's export
// command with the save dialog answering OUT, and shut the module down. What
// the host shows goes to standard error; a reported error exits with 1.
#include <sys/stat.h>

#include <iostream>
#include <memory>
#include <optional>

#include "Commands.h"
#include "Session.h"
#include "kvinternal/FILE_SaveDialog.h"
#include "qelcore/utility/TextConversion.h"

namespace kvtool {
namespace {

struct ExportOptions {
  std::string hostProject;
  std::string target;
  bool cancel = false;
};

int RunExport(const GlobalOptions& options, const ExportOptions& o) {
  SessionSteps steps;
  steps.prepare = [&o](Session& session) { return session.LoadHostProject(o.hostProject); };
  steps.run = [&o](Session& session) {
    if (o.cancel)
      kvhost::internal::ScriptSaveDialogAnswer(std::nullopt);
    else
      kvhost::internal::ScriptSaveDialogAnswer(qelcore::utility::UTF8ToUTF16(o.target));
    if (!session.RunMenuCommand(KVGP_Menu_EXPORT, "export") || o.cancel || session.Failed()) return;
    struct stat written {};
    if (::stat(o.target.c_str(), &written) != 0 || !S_ISREG(written.st_mode)) {
      session.Fail("the export answered success but wrote nothing to " + o.target);
      return;
    }
    session.Out() << "exported " << o.target << "\n";
  };
  return RunSession(options, steps);
}

const CommandRegistration kExport("export", [](CLI::App& app, GlobalOptions& options, int& exitCode) {
  auto o = std::make_shared<ExportOptions>();
  CLI::App* sub = app.add_subcommand("export", "export a host project (JSON) as a Tandrel project through the module");
  sub->add_option("host-project", o->hostProject, "the host project, as host-project JSON")->required();
  sub->add_option("target", o->target, "the .tdproj file the save dialog answers")
      ->required()
      ->check(NamedTarget());
  sub->add_flag("--cancel", o->cancel, "cancel the save dialog instead");
  sub->callback([&options, &exitCode, o] { exitCode = RunExport(options, *o); });
});

}  // namespace
}  // namespace kvtool
