#pragma once
// What the copy and paste commands share: the module's copy-paste suite
// acquired the way another part of the host would (through the basic suite),
// and the end-of-command checks of what the module must leave closed.
#include <iostream>
#include <string>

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

}  // namespace kvtool
