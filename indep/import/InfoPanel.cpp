/*
 * Draws a text in the host's info panel, throwing when the suite is absent or refuses.
 */
#include "import/InfoPanel.h"

#include "host/SuiteRegistry.h"

namespace Tandrel {

void ShowInfoText(const SuiteRegistry& registry, const std::string& text) {
  const KVGP_AdvAppSuite2* suite = registry.AdvAppSuite();
  if (!suite) throw kErrorMissingSuite;
  Check(suite->InfoDrawText(text.c_str(), ""));
}

}  // namespace Tandrel
