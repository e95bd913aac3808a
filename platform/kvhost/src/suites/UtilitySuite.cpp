// "KVGP Utility Suite" 7: reports, undo groups, quiet errors.
#include "kvhost/Host.h"

namespace {
using kvhost::Host;

KVGP_Err ReportInfo(KVGP_PluginID, const char* textZ) {
  KVHOST_ENTER("Utility.ReportInfo");
  if (!textZ) return KVGP_Err_BAD_PARAMETER;
  Host::Get().Shell().reports.push_back(Host::Localize(textZ));
  return KVGP_Err_NONE;
}

KVGP_Err StartUndoGroup(const char* undoNameZ) {
  KVHOST_ENTER("Utility.StartUndoGroup");
  if (!undoNameZ) return KVGP_Err_BAD_PARAMETER;
  auto& shell = Host::Get().Shell();
  shell.undoLog.push_back("begin " + Host::Localize(undoNameZ));
  ++shell.undoDepth;
  return KVGP_Err_NONE;
}

KVGP_Err EndUndoGroup() {
  KVHOST_ENTER("Utility.EndUndoGroup");
  auto& shell = Host::Get().Shell();
  shell.undoLog.push_back("end");
  if (shell.undoDepth == 0) return KVGP_Err_GENERIC;  // an end without a begin
  --shell.undoDepth;
  return KVGP_Err_NONE;
}

KVGP_Err StartQuietErrors(KVGP_ErrReportState* stateP) {
  KVHOST_ENTER("Utility.StartQuietErrors");
  if (!stateP) return KVGP_Err_BAD_PARAMETER;
  auto& shell = Host::Get().Shell();
  *stateP = KVGP_ErrReportState{};
  stateP->reserved[0] = shell.quietDepth++;
  return KVGP_Err_NONE;
}

KVGP_Err EndQuietErrors(KVGP_Boolean, KVGP_ErrReportState* stateP) {
  KVHOST_ENTER("Utility.EndQuietErrors");
  if (!stateP) return KVGP_Err_BAD_PARAMETER;
  auto& shell = Host::Get().Shell();
  if (shell.quietDepth == 0) return KVGP_Err_GENERIC;
  shell.quietDepth = stateP->reserved[0];
  return KVGP_Err_NONE;
}

KVGP_Err GetSuppressInteractiveUI(KVGP_Boolean* suppressP) {
  KVHOST_ENTER("Utility.GetSuppressInteractiveUI");
  if (!suppressP) return KVGP_Err_BAD_PARAMETER;
  *suppressP = Host::Get().Shell().suppressUI ? 1 : 0;
  return KVGP_Err_NONE;
}

KVGP_Err GetMainWindowToken(uint64_t* valueP) {
  KVHOST_ENTER("Utility.GetMainWindowToken");
  if (!valueP) return KVGP_Err_BAD_PARAMETER;
  *valueP = reinterpret_cast<uintptr_t>(Host::Get().MainWindowNode());
  return KVGP_Err_NONE;
}

const KVGP_UtilitySuite7 kSuite = {ReportInfo,       StartUndoGroup,           EndUndoGroup,      StartQuietErrors,
                                   EndQuietErrors,   GetSuppressInteractiveUI, GetMainWindowToken};
const kvhost::SuiteRegistration kRegistration(kKVGPUtilitySuite, kKVGPUtilitySuiteVersion7, &kSuite);
}  // namespace
