/*
 * Keeps one process-wide reporter behind a mutex and runs it before a failed check throws.
 */
#include "qelcore/Contract.h"

#include <mutex>

namespace qelcore {
namespace {
std::mutex gReporterMutex;
ContractReporter& Reporter() {
  static ContractReporter* reporter = new ContractReporter;
  return *reporter;
}
}  // namespace

ContractReporter SetContractReporter(ContractReporter reporter) {
  std::lock_guard<std::mutex> lock(gReporterMutex);
  std::swap(Reporter(), reporter);
  return reporter;
}

void CheckInputContract(bool condition, const char* conditionText, const char* place) {
  if (condition) return;
  ContractReporter reporter;
  {
    std::lock_guard<std::mutex> lock(gReporterMutex);
    // The call is made on a copy after the lock is released, so a reporter may itself call
    // SetContractReporter without deadlocking.
    reporter = Reporter();
  }
  if (reporter) reporter(conditionText ? conditionText : "", place ? place : "");
  throw ContractViolation();
}

}  // namespace qelcore
