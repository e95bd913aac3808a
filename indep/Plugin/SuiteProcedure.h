#pragma once
// What the procedures of the suites the module adds share: a failure is shown
// under the instance and answered as its code, and no exception leaves a
// procedure.
#include "Plugin/ErrorReporter.h"
#include "Plugin/Plugin.h"
#include "host/HostErrorCode.h"
#include "kvgp/KVGP.h"

namespace Tandrel {
namespace SuiteProcedure {

/// Shows the code under the instance and answers it.
inline KVGP_Err Fail(const Plugin* plugin, HostErrorCode code) {
  ReportError(plugin, code);
  return code;
}

/// Runs the body of a procedure and keeps every exception inside: a thrown
/// code is shown and answered, any other exception as kErrorNotAvailable.
template <class Body>
KVGP_Err Guard(const Plugin* plugin, Body body) {
  try {
    return body();
  } catch (HostErrorCode code) {
    return Fail(plugin, code);
  } catch (...) {
    return Fail(plugin, kErrorNotAvailable);
  }
}

/// A procedure as an entry of a suite's procedure table.
template <class F>
KVGP_SuiteProc Proc(F f) {
  return reinterpret_cast<KVGP_SuiteProc>(f);
}

}  // namespace SuiteProcedure
}  // namespace Tandrel
