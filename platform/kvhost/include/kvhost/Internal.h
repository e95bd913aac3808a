#pragma once
// What the host's internal calls record, for tests and tools.
#include <string>
#include <vector>

namespace kvhost::internal {
/// The usage events recorded, as "kind / action / format".
std::vector<std::string>& UsageEvents();
}  // namespace kvhost::internal
