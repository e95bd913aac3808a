// "XJ Suites Suite" 2: suites that plug-ins add; the host keeps their tables.
#include "kvhost/Host.h"

namespace {
using kvhost::Host;

// A table longer than this without its closing NULL is refused.
constexpr std::size_t kMaxProcedures = 1024;

KVGP_Err AddSuite(int32_t, int32_t, const char* nameZ, int32_t version, int32_t tableCount,
                  const KVGP_SuiteProc* procs, KVGP_AddedSuiteRef* suiteRefP) {
  KVHOST_ENTER("Suites.AddSuite");
  if (!nameZ || !procs || tableCount != 1) return KVGP_Err_BAD_PARAMETER;
  Host& host = Host::Get();
  if (host.FindSuiteTable(nameZ, version)) return KVGP_Err_BAD_PARAMETER;  // already offered
  kvhost::AddedSuite suite{nameZ, version, {}};
  std::size_t n = 0;
  while (n < kMaxProcedures && procs[n]) ++n;
  if (n == kMaxProcedures) return KVGP_Err_BAD_PARAMETER;
  suite.procs.assign(procs, procs + n + 1);  // keeps the closing NULL, so the table reads as given
  host.Shell().addedSuites.push_back(std::move(suite));
  if (suiteRefP) *suiteRefP = reinterpret_cast<KVGP_AddedSuiteRef>(static_cast<uintptr_t>(host.Shell().addedSuites.size()));
  return KVGP_Err_NONE;
}

KVGP_Err HasSuite(const char* nameZ, int32_t version, KVGP_Boolean* hasP) {
  KVHOST_ENTER("Suites.HasSuite");
  if (!nameZ || !hasP) return KVGP_Err_BAD_PARAMETER;
  *hasP = Host::Get().FindSuiteTable(nameZ, version) ? 1 : 0;
  return KVGP_Err_NONE;
}

const KVGP_SuitesSuite2 kSuite = {AddSuite, HasSuite};
const kvhost::SuiteRegistration kRegistration(kXJSuitesSuite, kXJSuitesSuiteVersion2, &kSuite);
}  // namespace
