// "KVGP Utility Suite" 7: reports, undo groups, quiet errors.
#include <algorithm>

#include "kvhost/Host.h"

namespace {
using kvhost::Host;

// Records plug-ins' messages, undo groups and quiet-error brackets in the host's Shell(). An undo
// group is a depth counter plus a log. A quiet bracket depends on a state the caller keeps from
// StartQuietErrors to EndQuietErrors: it holds the depth and the length of heldErrorReports at the
// start, and the end uses them to restore the depth and pick the bracket's own reports. ReportInfo
// writes to a separate list that the brackets leave alone.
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
  // Logged before the depth check, so an unmatched end still shows in undoLog.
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
  // Stores the depth from before the increment: the outermost bracket keeps 0, one nested directly
  // in it keeps 1.
  stateP->reserved[0] = shell.quietDepth++;
  // Where this bracket's held-back reports begin.
  stateP->reserved[1] = static_cast<int32_t>(shell.heldErrorReports.size());
  shell.quietLog.push_back("start");
  return KVGP_Err_NONE;
}

KVGP_Err EndQuietErrors(KVGP_Boolean report, KVGP_ErrReportState* stateP) {
  KVHOST_ENTER("Utility.EndQuietErrors");
  if (!stateP) return KVGP_Err_BAD_PARAMETER;
  auto& shell = Host::Get().Shell();
  if (shell.quietDepth == 0) return KVGP_Err_GENERIC;
  // Goes back to the stored depth instead of counting down by one, so ending an outer bracket also
  // closes inner ones left open.
  shell.quietDepth = stateP->reserved[0];
  shell.quietLog.push_back(report ? "end 1" : "end 0");
  // The reports held back inside this bracket: dropped, or shown once no
  // outer bracket holds them back any more.
  auto& held = shell.heldErrorReports;
  // Clamped to 0..held.size() to keep the iterators below in range: with 3 held reports, a stored
  // start of 2 selects the third, while 5 becomes 3 and selects none.
  const std::size_t from = std::min(static_cast<std::size_t>(std::max(stateP->reserved[1], 0)), held.size());
  // With report set and an outer bracket still open, neither branch runs: the reports stay held
  // until the outer end decides.
  if (!report) {
    shell.droppedErrorReports.insert(shell.droppedErrorReports.end(), held.begin() + from, held.end());
    held.erase(held.begin() + from, held.end());
  } else if (shell.quietDepth == 0) {
    shell.errorReports.insert(shell.errorReports.end(), held.begin() + from, held.end());
    held.erase(held.begin() + from, held.end());
  }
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
