/*
 * Runs the reference host that plug-ins call into: it hands out suite tables, records what was
 * called and held, and replays menu, command and death hooks. Suite traffic enters through static
 * thunks, passes EnterCall, which counts it and may inject a failure, and only then reaches the
 * tables. One process-wide instance holds all this state, so a caller that wants a clean slate
 * calls Reset first.
 */
#include "kvhost/Host.h"

#include <algorithm>

#include "ZW/UI/DispatchDialog.h"

namespace kvhost {
namespace {
// Objects that stand for the host's main window and drawing supplier.
int gMainWindowNode;
int gDrawingSupplier;
}  // namespace

Host& Host::Get() {
  static Host* host = new Host;  // lives to the end of the process
  return *host;
}

Host::Host() {
  // The suite holds plain function pointers without an object, so the static thunks find the
  // instance through Get.
  mBasic.AcquireSuite = &Host::AcquireThunk;
  mBasic.ReleaseSuite = &Host::ReleaseThunk;
  // The family's UI library shows its dialogs through the host.
  ZW::UI::SetDialogPresenter([](const ZW::UI::DialogRequest& request) {
    Host& host = Host::Get();
    // The null test comes first because MainWindowNode is null in a headless host, where a dialog
    // without a parent would otherwise count as parented to the main window.
    host.mShell.dialogs.push_back(OpenedDialog{request.name, request.parentNode != nullptr && request.parentNode == host.MainWindowNode(),
                                               static_cast<bool>(request.payload)});
  });
}

// Registered suite tables, the reset hooks and the call-log switch survive. The hooks run last and
// so see the state already cleared.
void Host::Reset() {
  mHeld.clear();
  mAcquireLog.clear();
  mUnmatchedReleases.clear();
  mWithheld.clear();
  mAcquireResults.clear();
  mFailAt.reset();
  mFailedProcedures.clear();
  mCallLog.clear();
  mCallCount = 0;
  mCallsByName.clear();
  mCallsByAddress.clear();
  mInjected.clear();
  mShell = ShellState();
  mNoMainWindow = false;
  mNoDrawingSupplier = false;
  for (auto& hook : mResetHooks) hook();
}

void Host::AddResetHook(std::function<void()> hook) { mResetHooks.push_back(std::move(hook)); }

const KVGP_BasicSuite* Host::GetBasicSuite() const { return &mBasic; }

void Host::RegisterSuiteTable(const std::string& name, int32_t version, const void* table) {
  mTables[SuiteKey{name, version}] = table;
}

// Tables registered by the host win over suites added through the shell under the same name and
// version.
const void* Host::FindSuiteTable(const std::string& name, int32_t version) const {
  auto it = mTables.find(SuiteKey{name, version});
  if (it != mTables.end()) return it->second;
  for (const AddedSuite& s : mShell.addedSuites)
    if (s.name == name && s.version == version) return s.procs.data();
  return nullptr;
}

void Host::WithholdSuite(const std::string& name) { mWithheld.insert(name); }
void Host::SetAcquireResult(const std::string& name, KVGP_Err err) { mAcquireResults[name] = err; }
// Counts from now: after 10 calls, n = 1 makes call 11 fail. It fires once, since the call count
// only grows until Reset; n = 0 cancels it.
void Host::FailNthCall(uint64_t n, KVGP_Err err) {
  if (n == 0) {
    mFailAt.reset();
    return;
  }
  mFailAt = std::make_pair(mCallCount + n, err);
}
void Host::FailProcedure(const std::string& procedure, KVGP_Err err) { mFailedProcedures[procedure] = err; }

std::vector<std::string> Host::OfferedSuiteNames() const {
  std::vector<std::string> names;
  for (const auto& [key, table] : mTables)
    if (names.empty() || names.back() != key.name) names.push_back(key.name);
  return names;
}

// Every counted call starts here, and a nonzero answer must be returned at once. The one-shot
// failure is tested before the failures set by procedure name.
KVGP_Err Host::EnterCall(const char* procedure) {
  ++mCallCount;
  auto known = mCallsByAddress.find(procedure);
  // The address is a shortcut past the lookup by name. The text is compared too, because a buffer
  // reused for another name keeps its address. The cache holds iterators into mCallsByName, so
  // both maps must be cleared together.
  if (known == mCallsByAddress.end() || known->second->first != procedure) {
    const auto counts = mCallsByName.try_emplace(procedure).first;
    known = mCallsByAddress.insert_or_assign(procedure, counts).first;
  }
  ProcedureCalls& counts = known->second->second;
  ++counts.calls;
  if (mKeepCallLog) mCallLog.emplace_back(procedure);
  if (mFailAt && mFailAt->first == mCallCount) return Inject(counts, procedure, mFailAt->second);
  if (!mFailedProcedures.empty()) {
    auto it = mFailedProcedures.find(procedure);
    if (it != mFailedProcedures.end()) return Inject(counts, procedure, it->second);
  }
  return KVGP_Err_NONE;
}

KVGP_Err Host::Inject(ProcedureCalls& counts, const char* procedure, KVGP_Err err) {
  ++counts.injected;
  mInjected.push_back(InjectedFailure{mCallCount, procedure, err});
  // Extends the entry EnterCall has just added for this same call.
  if (mKeepCallLog) mCallLog.back() += " -> injected error";
  return err;
}

int Host::CountCalls(const std::string& procedure) const {
  auto it = mCallsByName.find(procedure);
  // Injected failures are left out: 5 calls with 2 injected count as 3.
  return it == mCallsByName.end() ? 0 : static_cast<int>(it->second.calls - it->second.injected);
}

int Host::CountInjected(const std::string& procedure) const {
  auto it = mCallsByName.find(procedure);
  return it == mCallsByName.end() ? 0 : static_cast<int>(it->second.injected);
}

std::vector<HeldSuite> Host::HeldSuites() const {
  std::vector<HeldSuite> held;
  for (const auto& [key, count] : mHeld)
    if (count > 0) held.push_back(HeldSuite{key.name, key.version, count});
  return held;
}

KVGP_Err Host::AcquireThunk(const char* name, int32_t version, const void** suiteP) {
  return Get().Acquire(name, version, suiteP);
}
KVGP_Err Host::ReleaseThunk(const char* name, int32_t version) { return Get().Release(name, version); }

// An injected, bad-parameter or missing-suite failure leaves *suiteP and the hold count untouched.
KVGP_Err Host::Acquire(const char* name, int32_t version, const void** suiteP) {
  if (KVGP_Err err = EnterCall("Basic.AcquireSuite")) return err;
  if (!name || !suiteP) return KVGP_Err_BAD_PARAMETER;
  if (mKeepCallLog) mCallLog.back() += std::string(" ") + name + " " + std::to_string(version);
  const std::string n(name);
  if (mWithheld.count(n)) return KVGP_Err_MISSING_SUITE;
  const void* table = FindSuiteTable(n, version);
  if (!table) return KVGP_Err_MISSING_SUITE;
  *suiteP = table;
  ++mHeld[SuiteKey{n, version}];
  mAcquireLog.emplace_back(n, version);
  // A result set by SetAcquireResult replaces only the return code: the table is already handed
  // over and the hold counted, even when that code is an error.
  auto result = mAcquireResults.find(n);
  return result == mAcquireResults.end() ? KVGP_Err_NONE : result->second;
}

KVGP_Err Host::Release(const char* name, int32_t version) {
  if (KVGP_Err err = EnterCall("Basic.ReleaseSuite")) return err;
  if (!name) return KVGP_Err_BAD_PARAMETER;
  if (mKeepCallLog) mCallLog.back() += std::string(" ") + name + " " + std::to_string(version);
  auto it = mHeld.find(SuiteKey{name, version});
  // Releasing more often than acquiring is recorded and refused, so a count never drops below
  // zero.
  if (it == mHeld.end() || it->second <= 0) {
    mUnmatchedReleases.push_back(std::string(name) + " " + std::to_string(version));
    return KVGP_Err_NOT_FOUND;
  }
  --it->second;
  return KVGP_Err_NONE;
}

void Host::RunUpdateMenuHooks() {
  // Commands start disabled on each update, and a hook has to enable those that apply. The hooks
  // are copied so that one may change the list while it runs.
  for (auto& [id, command] : mShell.commands) command.enabled = false;
  const auto hooks = mShell.updateMenuHooks;
  for (const auto& h : hooks) h.hook(mShell.globals[h.pluginID], h.refcon, 0);
}

std::pair<KVGP_Err, bool> Host::RunCommand(KVGP_Command command) {
  KVGP_Err first = KVGP_Err_NONE;
  KVGP_Boolean handled = 0;
  const auto hooks = mShell.commandHooks;
  // Each hook for the command runs, even after an earlier one handled it or failed; it is told the
  // handled state so far. The first error is the one returned.
  for (const auto& h : hooks) {
    if (h.command != command) continue;
    KVGP_Err err = h.hook(mShell.globals[h.pluginID], h.refcon, command, h.priority, handled, &handled);
    if (err && !first) first = err;
  }
  return {first, handled != 0};
}

KVGP_Err Host::RunDeathHooks() {
  KVGP_Err first = KVGP_Err_NONE;
  // Taking the list out first means each hook runs once: a second call finds it empty, apart from
  // hooks added meanwhile.
  const auto hooks = std::move(mShell.deathHooks);
  mShell.deathHooks.clear();
  for (const auto& h : hooks) {
    KVGP_Err err = h.hook(mShell.globals[h.pluginID], h.refcon);
    if (err && !first) first = err;
  }
  return first;
}

std::string Host::Localize(const std::string& text) {
  std::string out = text;
  if (out.rfind("$$$/", 0) == 0) {
    // Splits at the first equals sign, so "$$$/k=a=b" gives "a=b"; a key without one gives an
    // empty text.
    const auto eq = out.find('=');
    out = eq == std::string::npos ? std::string() : out.substr(eq + 1);
  }
  const std::string rsquo = "#{rsquo}";
  for (std::size_t at = out.find(rsquo); at != std::string::npos; at = out.find(rsquo, at))
    out.replace(at, rsquo.size(), "\xE2\x80\x99");  // U+2019 in UTF-8
  return out;
}

void Host::ReportHostError(const std::string& text) {
  // While quietDepth is above zero, reports are held in a separate list instead of joining the
  // shown ones.
  if (mShell.quietDepth > 0)
    mShell.heldErrorReports.push_back(text);
  else
    mShell.errorReports.push_back(text);
}

// The address serves only as a non-null identity to compare against.
void* Host::MainWindowNode() const { return mNoMainWindow ? nullptr : &gMainWindowNode; }
void* Host::DrawingSupplier() const { return mNoDrawingSupplier ? nullptr : &gDrawingSupplier; }
void Host::SetHeadless(bool noMainWindow, bool noDrawingSupplier) {
  mNoMainWindow = noMainWindow;
  mNoDrawingSupplier = noDrawingSupplier;
}

KVGP_Err NotImplemented(const char* procedure) {
  KVHOST_ENTER(procedure);
  return KVGP_Err_NOT_IMPLEMENTED;
}

}  // namespace kvhost
