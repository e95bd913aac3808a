#pragma once
// Lines in the host's info panel.
#include <string>

class SuiteRegistry;

namespace Tandrel {

/// Shows the narrow text in the host's info panel with an empty second line;
/// a non-zero result is thrown.
void ShowInfoText(const SuiteRegistry& registry, const std::string& text);

}  // namespace Tandrel
