/*
 * Brackets a stretch of work between the host's StartQuietErrors and EndQuietErrors, passing the
 * same mState to both. mOpen records whether an end is still owed.
 */
#include "host/KvQuietErrorsScope.h"

#include "host/SuiteRegistry.h"

KvQuietErrorsScope::KvQuietErrorsScope(bool reportOnEnd) : mReport(reportOnEnd ? 1 : 0) {
  Check(SuiteRegistry::Get().UtilitySuite()->StartQuietErrors(&mState));
  mOpen = true;
}

KvQuietErrorsScope::~KvQuietErrorsScope() {
  if (!mOpen) return;
  try {
    SuiteRegistry::Get().UtilitySuite()->EndQuietErrors(mReport, &mState);
  } catch (...) {
    // No registry any more: nothing left to end.
  }
}

void KvQuietErrorsScope::End() {
  if (!mOpen) return;
  // Cleared before the host call: if Check throws, the destructor must not end the bracket a
  // second time.
  mOpen = false;
  Check(SuiteRegistry::Get().UtilitySuite()->EndQuietErrors(mReport, &mState));
}
