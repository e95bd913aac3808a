#pragma once
// The reference host's project model, as the host's tools and tests drive it.
#include <cstdint>
#include <string>

#include "kvgp/KVGP_Types.h"

namespace kvhost::model {

/// Opens a new empty project with the name (the host holds at most one).
KVGP_ProjectH OpenProject(const std::string& name);
/// Closes every open project.
void CloseProjects();
int32_t ProjectCount();
/// The open project at index, or null.
KVGP_ProjectH ProjectByIndex(int32_t index);

}  // namespace kvhost::model
