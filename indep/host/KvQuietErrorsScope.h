#pragma once
// The host's quiet-errors bracket as a scope: the host holds back its error
// reports from construction to the end, which shows them (report flag 1) or
// drops them (0).
#include <cstdint>

#include "kvgp/KVGP_Types.h"

class KvQuietErrorsScope {
public:
  /// Starts the bracket; throws the host's error when it cannot.
  explicit KvQuietErrorsScope(bool reportOnEnd);
  /// Ends the bracket when End was not called; its result is not checked.
  ~KvQuietErrorsScope();
  KvQuietErrorsScope(const KvQuietErrorsScope&) = delete;
  KvQuietErrorsScope& operator=(const KvQuietErrorsScope&) = delete;

  /// Ends the bracket now (the normal path); throws the host's error.
  void End();

private:
  KVGP_ErrReportState mState{};
  uint8_t mReport = 0;
  bool mOpen = false;
};
