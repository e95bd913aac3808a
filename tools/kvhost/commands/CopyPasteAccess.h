#pragma once
// What the copy and paste commands share: the module's copy-paste suite
// acquired the way another part of the host would (through the basic suite),
// and the end-of-command checks of what the module must leave closed.
#include <iostream>
#include <string>

#include <sstream>

#include "HostSession.h"
#include "TandrelCopyPasteSuite.h"
#include "kvhost/Host.h"

namespace kvtool {

/// The suite for the life of the object; null when the host does not offer it.
class CopyPasteSuiteAccess {
public:
  CopyPasteSuiteAccess() {
    const void* suite = nullptr;
    const KVGP_BasicSuite* basic = kvhost::Host::Get().GetBasicSuite();
    if (basic->AcquireSuite(kTandrelCopyPasteSuite, kTandrelCopyPasteSuiteVersion3, &suite) == 0 && suite) {
      mSuite = static_cast<const TandrelCopyPasteSuite3*>(suite);
      mHeld = true;
    }
  }
  ~CopyPasteSuiteAccess() {
    if (mHeld) kvhost::Host::Get().GetBasicSuite()->ReleaseSuite(kTandrelCopyPasteSuite, kTandrelCopyPasteSuiteVersion3);
  }
  CopyPasteSuiteAccess(const CopyPasteSuiteAccess&) = delete;
  CopyPasteSuiteAccess& operator=(const CopyPasteSuiteAccess&) = delete;

  const TandrelCopyPasteSuite3* operator->() const { return mSuite; }
  explicit operator bool() const { return mSuite != nullptr; }

private:
  const TandrelCopyPasteSuite3* mSuite = nullptr;
  bool mHeld = false;
};

/// Says on err when the module left an undo group open or the host's error
/// reports held back; answers false then.
inline bool BracketsClosed(std::ostream& err) {
  const kvhost::ShellState& shell = kvhost::Host::Get().Shell();
  bool closed = true;
  if (shell.undoDepth != 0) {
    err << "kvhost: the module left " << shell.undoDepth << " undo group(s) open\n";
    closed = false;
  }
  if (shell.quietDepth != 0) {
    err << "kvhost: the module left the host's error reports held back\n";
    closed = false;
  }
  return closed;
}

/// Starts the module and hands its suite to work (false: a reported error),
/// shows what the host showed, checks the brackets, runs then (false: a
/// failure) and shuts the module down. Answers the exit status.
template <class Work, class Then>
int RunWithCopyPasteSuite(HostSession& session, Work work, Then then) {
  std::ostringstream quiet;
  if (!session.Start(quiet, std::cerr)) {
    session.PrintReports(std::cerr);
    return 1;
  }
  int status = 0;
  {
    CopyPasteSuiteAccess suite;
    if (!suite) {
      std::cerr << "kvhost: the module added no \"" << kTandrelCopyPasteSuite << "\"\n";
      status = 1;
    } else if (!work(*suite.operator->())) {
      status = 1;
    }
  }
  session.PrintReports(std::cerr);
  if (!BracketsClosed(std::cerr)) status = 1;
  if (!then()) status = 1;
  if (!session.Shutdown(quiet)) {
    std::cerr << quiet.str();
    status = 1;
  }
  return status;
}

}  // namespace kvtool
