#pragma once
// What the copy and paste commands share: the module's copy-paste suite
// acquired the way another part of the host would (through the basic suite).
#include <string>

#include "Session.h"
#include "TandrelCopyPasteSuite.h"
#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"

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

/// Loads the host project a command starts from; fails the run when it cannot.
inline bool LoadHostProject(Session& session, const std::string& path) {
  std::string error = InputFileProblem(path);
  if (error.empty() && kvhost::model::LoadProjectFile(path, &error)) return true;
  session.Fail("cannot read the host project " + path + ": " + error);
  return false;
}

/// Runs work with the module's suite within a session's run step; a module
/// without the suite fails the run.
template <class Work>
void WithCopyPasteSuite(Session& session, Work work) {
  CopyPasteSuiteAccess suite;
  if (!suite) {
    session.Fail(std::string("the module added no \"") + kTandrelCopyPasteSuite + "\"");
    return;
  }
  work(*suite.operator->());
}

}  // namespace kvtool
