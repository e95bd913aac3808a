// "PF KV Adv App Suite" 2: the info panel.
#include "kvhost/Host.h"

namespace {
using kvhost::Host;

// A null line still adds an entry, an empty string, so a two-line call always appends two.
void Show(const char* line) {
  auto& shell = Host::Get().Shell();
  shell.infoTexts.push_back(line ? Host::Localize(line) : std::string());
  // Runs after the push, so a handler that reads infoTexts finds this line last.
  if (shell.onInfoText) shell.onInfoText(shell.infoTexts.back());
}

KVGP_Err InfoDrawText(const char* line1Z, const char* line2Z) {
  KVHOST_ENTER("AdvApp.InfoDrawText");
  Show(line1Z);
  Show(line2Z);
  return KVGP_Err_NONE;
}

KVGP_Err InfoDrawText3(const char* line1Z, const char* line2Z, const char* line3Z) {
  KVHOST_ENTER("AdvApp.InfoDrawText3");
  Show(line1Z);
  Show(line2Z);
  Show(line3Z);
  return KVGP_Err_NONE;
}

KVGP_Err SetProjectDirty() {
  KVHOST_ENTER("AdvApp.SetProjectDirty");
  return KVGP_Err_NONE;
}

KVGP_Err RefreshAllWindows() {
  KVHOST_ENTER("AdvApp.RefreshAllWindows");
  // Only counts the request; nothing is redrawn here.
  ++Host::Get().Shell().windowRefreshes;
  return KVGP_Err_NONE;
}

// Filled by position: SetProjectDirty and RefreshAllWindows share a signature, so swapping them
// would still compile.
const KVGP_AdvAppSuite2 kSuite = {InfoDrawText, InfoDrawText3, SetProjectDirty, RefreshAllWindows};
const kvhost::SuiteRegistration kRegistration(kPFKVAdvAppSuite, kPFKVAdvAppSuiteVersion2, &kSuite);
}  // namespace
