// The minimal project model: which projects are open.
#include <memory>
#include <vector>

#include "kvhost/Host.h"
#include "kvhost/Model.h"

namespace kvhost::model {
namespace {

struct Project {
  std::string name;
};

std::vector<std::unique_ptr<Project>>& Projects() {
  static std::vector<std::unique_ptr<Project>> projects;
  return projects;
}

const bool kResetHook = (Host::Get().AddResetHook([] { Projects().clear(); }), true);

}  // namespace

KVGP_ProjectH OpenProject(const std::string& name) {
  Projects().clear();
  Projects().push_back(std::make_unique<Project>(Project{name}));
  return reinterpret_cast<KVGP_ProjectH>(Projects().back().get());
}

void CloseProjects() { Projects().clear(); }

int32_t ProjectCount() { return static_cast<int32_t>(Projects().size()); }

KVGP_ProjectH ProjectByIndex(int32_t index) {
  if (index < 0 || index >= ProjectCount()) return nullptr;
  return reinterpret_cast<KVGP_ProjectH>(Projects()[static_cast<std::size_t>(index)].get());
}

}  // namespace kvhost::model
