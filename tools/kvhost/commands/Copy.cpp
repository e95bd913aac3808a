// kvhost copy: copy items or layers of a host project (JSON) for Tandrel, as
// the host does through the module's copy-paste suite: begin an export, add
// each item or layer, finish, and read the memory handle it answers. The
// handle's text (exchange XML) goes to standard output; what the host shows
// goes to standard error, and a reported error exits with 1.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "Commands.h"
#include "ModuleSuite.h"
#include "TandrelCopyPasteSuite.h"
#include "kvhost/Memory.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"

namespace kvtool {
namespace {

struct CopyOptions {
  std::string hostProject;
  std::vector<int32_t> items;   // item ids
  std::vector<int32_t> layers;  // a composition's id, then layer indices (0 the top)
};

// One export from begin to finish: the handles of what is added, checked first.
struct ExportPlan {
  bool layers = false;
  int32_t width = 0, height = 0, rate16_16 = 0;
  std::vector<std::pair<KVGP_ItemH, KVGP_ItemH>> items;  // (parent folder or null, item)
  std::vector<KVGP_LayerH> layerHandles;
};

// The plan for the options; false (with the reason on err) when an id or index names nothing.
bool MakePlan(const CopyOptions& o, ExportPlan& plan, std::ostream& err) {
  kvhost::model::Project& project = *kvhost::model::Current();
  if (!o.items.empty()) {
    for (const int32_t id : o.items) {
      const kvhost::model::Item* item = project.FindItem(id);
      if (!item || id == kvhost::model::Project::kRootID) {
        err << "copy: the project has no item " << id;
        return false;
      }
      const KVGP_ItemH parent =
          item->parent == kvhost::model::Project::kRootID ? nullptr : kvhost::model::ItemHandle(item->parent);
      plan.items.emplace_back(parent, kvhost::model::ItemHandle(id));
    }
    return true;
  }
  plan.layers = true;
  const int32_t compID = o.layers.front();
  const kvhost::model::Item* item = project.FindItem(compID);
  if (!item || !item->comp) {
    err << "copy: the project has no composition " << compID;
    return false;
  }
  const kvhost::model::Comp& comp = *item->comp;
  plan.width = comp.width;
  plan.height = comp.height;
  plan.rate16_16 = static_cast<int32_t>(std::lround(comp.frameRate * 65536.0));
  const auto count = static_cast<int32_t>(comp.layers.size());
  // The host adds the chosen layers from the bottom up, so that their
  // stacking carries over to the order of the tracks they land on.
  std::vector<int32_t> indices(o.layers.begin() + 1, o.layers.end());
  std::stable_sort(indices.begin(), indices.end(), std::greater<int32_t>());
  for (const int32_t index : indices) {
    if (index < 0 || index >= count) {
      err << "copy: composition " << compID << " has no layer " << index << " (it has " << count << ")";
      return false;
    }
    plan.layerHandles.push_back(kvhost::model::LayerHandle(comp.layers[static_cast<std::size_t>(count - 1 - index)]));
  }
  return true;
}

// Runs the export; the text of the answered handle goes to standard output.
// A procedure that answers an error fails the run (the export is finished
// all the same), and so does a handle that is not the one the suite promises.
void RunExport(Session& session, const TandrelCopyPasteSuite3& suite, const ExportPlan& plan) {
  TandrelExportH exportH = nullptr;
  KVGP_Err result =
      plan.layers ? suite.NewLayersExport(&exportH, plan.width, plan.height, plan.rate16_16) : suite.NewItemsExport(&exportH);
  if (result != 0) return session.MarkFailed();
  if (!exportH) return session.Fail("the module began no export");
  for (const auto& [parent, item] : plan.items)
    if (result == 0) result = suite.AddItemToExport(exportH, parent, item);
  for (const KVGP_LayerH layer : plan.layerHandles)
    if (result == 0) result = suite.AddLayerToExport(exportH, layer);
  // The export is finished exactly once, also after a failed add.
  KVGP_MemHandle memH = nullptr;
  const KVGP_Err finished = plan.layers ? suite.FinishLayersExport(exportH, &memH) : suite.FinishItemsExport(exportH, &memH);
  if (result == 0) result = finished;
  if (result != 0) session.MarkFailed();
  if (!memH) {
    if (result == 0) session.Fail("the module answered no memory handle");
    return;
  }
  const std::optional<kvhost::MemHandleContent> content = kvhost::ReadMemHandle(memH);
  const auto* memory = static_cast<const KVGP_MemorySuite1*>(
      kvhost::Host::Get().FindSuiteTable(kKVGPMemorySuite, kKVGPMemorySuiteVersion1));
  if (memory) memory->FreeMemHandle(memH);
  if (!content) return session.Fail("the module answered a memory handle the host does not know");
  if (content->name != "Tandrel XML") return session.Fail("the memory handle is named \"" + content->name + "\"");
  if (result == 0)
    session.Out().write(reinterpret_cast<const char*>(content->bytes.data()),
                        static_cast<std::streamsize>(content->bytes.size()));
}

int RunCopy(const GlobalOptions& options, const CopyOptions& o) {
  ExportPlan plan;
  SessionSteps steps;
  steps.prepare = [&](Session& session) {
    if (!session.LoadHostProject(o.hostProject)) return false;
    std::ostringstream planProblem;
    if (MakePlan(o, plan, planProblem)) return true;
    session.Fail(planProblem.str());
    return false;
  };
  steps.run = [&](Session& session) {
    const ModuleSuite<TandrelCopyPasteSuite3> suite(kTandrelCopyPasteSuite, kTandrelCopyPasteSuiteVersion3);
    if (suite.Require(session)) RunExport(session, *suite, plan);
  };
  return RunSession(options, steps);
}

const CommandRegistration kCopy("copy", [](CLI::App& app, GlobalOptions& options, int& exitCode) {
  auto o = std::make_shared<CopyOptions>();
  CLI::App* sub = app.add_subcommand("copy", "copy items or layers of a host project as exchange XML (to standard output)");
  sub->add_option("host-project", o->hostProject, "the host project, as host-project JSON")->required();
  CLI::Option* items = sub->add_option("--items", o->items, "the ids of the items to copy")->expected(1, -1);
  CLI::Option* layers =
      sub->add_option("--layers", o->layers, "a composition's id, then the indices of its layers to copy (0 the top)")
          ->type_name("COMP_ID INDEX...")
          ->expected(1, -1);
  items->excludes(layers);
  sub->callback([&options, &exitCode, o] {
    if (o->items.empty() && o->layers.empty()) throw CLI::RequiredError("--items or --layers");
    if (o->layers.size() == 1)
      throw CLI::ValidationError("--layers", "takes a composition's id (COMP_ID) and then at least one layer index "
                                             "(INDEX, 0 the top), as in --layers " + std::to_string(o->layers[0]) + " 0");
    exitCode = RunCopy(options, *o);
  });
});

}  // namespace
}  // namespace kvtool
