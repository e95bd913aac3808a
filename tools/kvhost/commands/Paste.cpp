// kvhost paste: paste exchange XML (as Tandrel puts it on the clipboard) into
// a host project (JSON), as the host does through the module's copy-paste
// suite: as items into a folder, or as layers into a composition. The host
// project is printed as JSON (or saved); what the host shows goes to
// standard error, and a reported error exits with 1.
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "Commands.h"
#include "ModuleSuite.h"
#include "TandrelCopyPasteSuite.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"

namespace kvtool {
namespace {

struct PasteOptions {
  std::string hostProject;
  std::string clip;
  int32_t folder = -1;  // --into-folder
  int32_t comp = -1;    // --into-comp
  std::string save;
  bool indent = false;  // the JSON laid out for people
};

bool ReadClip(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

// The host pastes items into the project's root; it then files the new
// top-level items under the folder the user pasted into.
void MoveNewItemsInto(kvhost::model::Project& project, int32_t firstNewID, int32_t folder) {
  if (folder == kvhost::model::Project::kRootID) return;
  std::vector<int32_t> moved;
  for (int32_t id = firstNewID; id < project.NextItemID(); ++id)
    if (const kvhost::model::Item* item = project.FindItem(id); item && item->parent == kvhost::model::Project::kRootID)
      moved.push_back(id);
  for (const int32_t id : moved) project.MoveItem(id, folder);
}

// Why a paste the module answered with success made nothing: layers come
// from the copy-paste sequence that a copy of layers carries, items from the
// items of the copy.
std::string NothingPastedBecause(const std::string& xml, bool layers) {
  if (!layers) return "the clip holds no items";
  if (xml.find("CopyPasteSequence") == std::string::npos)
    return "the clip holds no copy-paste sequence, which a copy of layers carries (a copy of items pastes with "
           "--into-folder)";
  return "the clip's copy-paste sequence holds no clips";
}

int RunPaste(const GlobalOptions& options, const PasteOptions& o) {
  const bool layers = o.comp >= 0;
  const int32_t target = layers ? o.comp : o.folder;
  std::string xml;
  SessionSteps steps;
  steps.input = o.clip;
  steps.prepare = [&](Session& session) {
    if (!session.LoadHostProject(o.hostProject)) return false;
    const kvhost::model::Item* item = kvhost::model::Current()->FindItem(target);
    if (!item || (layers ? !item->comp : item->type != KVGP_ItemType_FOLDER)) {
      session.Fail(std::string("paste: the project has no ") + (layers ? "composition " : "folder ") +
                 std::to_string(target));
      return false;
    }
    const std::string error = InputFileProblem(o.clip);
    if (error.empty() && ReadClip(o.clip, xml)) return true;
    session.Fail("cannot read " + o.clip + (error.empty() ? std::string() : ": " + error));
    return false;
  };
  steps.run = [&](Session& session) {
    kvhost::model::Project& project = *kvhost::model::Current();
    if (const ModuleSuite<TandrelCopyPasteSuite3> suite(kTandrelCopyPasteSuite, kTandrelCopyPasteSuiteVersion3);
        suite.Require(session)) {
      const int32_t firstNewID = project.NextItemID();
      const int32_t firstNewLayerID = project.NextLayerID();
      // The clipboard hands the text over zero-terminated.
      const KVGP_Err result = layers ? suite->PasteLayers(xml.c_str(), kvhost::model::CompHandle(target))
                                     : suite->PasteItems(xml.c_str(), kvhost::model::ProjectHandle());
      if (!layers) MoveNewItemsInto(project, firstNewID, target);
      if (result != 0) {
        session.MarkFailed();
        session.PrintReports();
        // Where the project library stopped reading, when that was the failure.
        session.PrintLoadDiagnostic();
      } else if (project.NextItemID() == firstNewID && project.NextLayerID() == firstNewLayerID) {
        session.Note("paste: nothing was pasted: " + NothingPastedBecause(xml, layers));
      }
    }
    if (o.save.empty()) {
      kvhost::model::WriteProjectJson(project, session.Out(), o.indent ? 2 : 0);
      return;
    }
    std::string error;
    if (!kvhost::model::SaveProjectFile(project, o.save, &error, o.indent ? 2 : 0))
      session.Fail("cannot write " + o.save + ": " + error);
  };
  return RunSession(options, steps);
}

const CommandRegistration kPaste("paste", [](CLI::App& app, GlobalOptions& options, int& exitCode) {
  auto o = std::make_shared<PasteOptions>();
  CLI::App* sub = app.add_subcommand("paste", "paste exchange XML into a host project (JSON) and print the project");
  sub->add_option("host-project", o->hostProject, "the host project, as host-project JSON")->required();
  sub->add_option("clip", o->clip, "the exchange XML, as Tandrel puts it on the clipboard")->required();
  CLI::Option* folder = sub->add_option("--into-folder", o->folder, "paste items into this folder (0 the root)")
                            ->check(CLI::NonNegativeNumber);
  CLI::Option* comp =
      sub->add_option("--into-comp", o->comp, "paste layers into this composition")->check(CLI::NonNegativeNumber);
  folder->excludes(comp);
  sub->add_option("--save", o->save, "write the host project JSON to this file instead of standard output")
      ->check(NamedTarget());
  sub->add_flag("--indent", o->indent, "indent the host project JSON for people (default: compact)");
  sub->callback([&options, &exitCode, o] {
    if (o->folder < 0 && o->comp < 0) throw CLI::RequiredError("--into-folder or --into-comp");
    exitCode = RunPaste(options, *o);
  });
});

}  // namespace
}  // namespace kvtool
