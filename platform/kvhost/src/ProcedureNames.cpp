/*
 * Answers whether a name is a host procedure by binary search, so HostProcedureNames.inc must stay
 * sorted in ascending byte order.
 */
#include <algorithm>

#include "kvhost/Host.h"

namespace kvhost {

const std::vector<std::string>& Host::ProcedureNames() {
  static const std::vector<std::string> names = {
#include "HostProcedureNames.inc"
  };
  return names;
}

bool Host::IsProcedure(const std::string& name) {
  const auto& names = ProcedureNames();
  return std::binary_search(names.begin(), names.end(), name);
}

}  // namespace kvhost
