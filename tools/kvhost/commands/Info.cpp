// kvhost info: load the module, show its property list, its menu commands and
// added suites, run the update-menu hook with a project open, shut it down.
#include <iomanip>
#include <iostream>

#include "Commands.h"
#include "Session.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"

namespace kvtool {
namespace {

// Reports what a module registers by handing RunSession a set of callbacks, each printing to the
// session's output. The printers hold no state of their own: they read the property list or the
// shell of the one Host, so what they show depends on when they are called. The run step prints
// the commands, then opens a project and runs the update hooks, and only then lists what is
// enabled.
const char* MenuName(KVGP_MenuID menu) {
  switch (menu) {
    case KVGP_Menu_IMPORT: return "import";
    case KVGP_Menu_EXPORT: return "export";
    default: return "other";
  }
}

void PrintPropertyList(const kvhost::PropertyList& list, std::ostream& out) {
  out << "property list (version " << list.version << ", " << list.properties.size() << " properties):\n";
  out << "  kind:        " << list.Kind() << "\n";
  out << "  name:        " << list.PascalString("name") << "\n";
  out << "  category:    " << list.PascalString("catg") << "\n";
  const auto version = list.UInt32("vers");
  out << "  version:     " << (version ? std::to_string(*version) : std::string("(missing)")) << "\n";
  out << "  entry point: " << list.EntryPoint() << "\n";
  const auto flags = list.UInt32("kvFL");
  out << "  flags:       " << (flags ? std::to_string(*flags) : std::string("(missing)")) << "\n";
  // Entries with the expected vendor stay silent, so a line appears only for a property whose
  // vendor differs.
  for (const auto& p : list.properties)
    if (p.vendor != "4KQX") out << "  property " << p.key << " has vendor " << p.vendor << "\n";
}

void PrintCommands(std::ostream& out) {
  const auto& shell = kvhost::Host::Get().Shell();
  out << "menu commands:\n";
  // Tracks printed lines, not table size: a table holding only commands outside the menus still
  // ends in "(none)".
  bool any = false;
  for (const auto& [id, c] : shell.commands) {
    if (!c.inMenu) continue;
    any = true;
    out << "  " << id << "  " << MenuName(c.menu) << " menu (" << c.menu << "), position " << c.position << ": \""
        << c.label << "\" " << (c.enabled ? "enabled" : "disabled") << "\n";
  }
  if (!any) out << "  (none)\n";
}

void PrintAddedSuites(std::ostream& out) {
  const auto& shell = kvhost::Host::Get().Shell();
  out << "added suites:\n";
  // The count leaves out one entry of procs, so a suite with five entries is shown with 4
  // procedures.
  for (const auto& s : shell.addedSuites)
    out << "  \"" << s.name << "\" version " << s.version << ", " << s.procs.size() - 1 << " procedures\n";
  if (shell.addedSuites.empty()) out << "  (none)\n";
}

void PrintEnabledCommands(std::ostream& out) {
  out << "update menus with one project open, enabled:\n";
  bool any = false;
  for (const auto& [id, c] : kvhost::Host::Get().Shell().commands) {
    // Unlike PrintCommands, this keeps commands that are in no menu; they have no label to show
    // and are marked as host commands.
    if (!c.enabled) continue;
    any = true;
    out << "  " << id << (c.inMenu ? "  \"" + c.label + "\"" : std::string("  (a host command)")) << "\n";
  }
  if (!any) out << "  (none)\n";
}

int RunInfo(const GlobalOptions& options) {
  SessionSteps steps;
  steps.transcriptOnOutput = true;
  steps.loaded = [](Session& session) {
    session.Out() << "module: " << session.ModulePath() << "\n";
    PrintPropertyList(session.Module().properties, session.Out());
  };
  steps.failedStart = [](Session& session) { PrintCommands(session.Out()); };
  steps.run = [](Session& session) {
    session.Out() << "entry point answered 0\n";
    PrintCommands(session.Out());
    PrintAddedSuites(session.Out());
    // The project has to be open before the hooks run, since the heading of the next list promises
    // the state with one project open.
    kvhost::model::OpenProject("Untitled Project");
    kvhost::Host::Get().RunUpdateMenuHooks();
    PrintEnabledCommands(session.Out());
  };
  return RunSession(options, steps);
}

const CommandRegistration kInfo("info", [](CLI::App& app, GlobalOptions& options, int& exitCode) {
  CLI::App* sub = app.add_subcommand("info", "load the module, show what it registers, shut it down");
  // The callback runs after this lambda has returned, so options and exitCode are captured by
  // reference and must outlive the parse.
  sub->callback([&options, &exitCode] { exitCode = RunInfo(options); });
});

}  // namespace
}  // namespace kvtool
