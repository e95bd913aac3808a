// kvhost show: read a host project from its JSON file and print an outline of
// it: folders, footage and compositions in the host's order, each
// composition's layers from the top with their times. The module is not loaded.
#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "kvhost/ProjectJson.h"

namespace kvtool {
namespace {

int RunShow(const std::string& path) {
  if (const std::string error = LoadHostProjectFile(path); !error.empty()) {
    std::cerr << "kvhost: " << path << ": " << error << "\n";
    return kExitReported;
  }
  kvhost::model::PrintOutline(*kvhost::model::Current(), std::cout);
  return kExitDone;
}

const CommandRegistration kShow("show", [](CLI::App& app, GlobalOptions&, int& exitCode) {
  CLI::App* sub = app.add_subcommand("show", "print an outline of a host project read from its JSON file");
  auto path = std::make_shared<std::string>();  // kept alive by the callback
  sub->add_option("project", *path, "the host project (JSON)")->required();
  sub->callback([path, &exitCode] { exitCode = RunShow(*path); });
});

}  // namespace
}  // namespace kvtool
