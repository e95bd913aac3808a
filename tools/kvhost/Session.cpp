/*
 * Drives one command through a complete run of the module and turns the outcome into an exit
 * status. RunSession owns the order: failure options, prepare, load and entry point, the run or
 * failedStart step, the closing checks, and last the host's log. Problems met on the way set
 * mFailed, which is never cleared, so a later success cannot hide an earlier failure. The host is
 * a shared singleton whose report lists grow during the run; the session remembers how much of
 * them it has printed. Whatever prints messages ends the panel's live line first.
 */
#include "Session.h"

#include <limits.h>
#include <unistd.h>

#include <fstream>
#include <iomanip>
#include <iostream>

#include "BE/Backend.h"
#include "kvhost/ErrorCodes.h"
#include "kvhost/Host.h"
#include "kvhost/Internal.h"
#include "kvhost/Memory.h"

namespace kvtool {

// The terminal test asks about the same stream the panel writes to, so redirecting the other
// stream does not change how progress is drawn. Both references are kept, so options and steps
// must outlive the session.
Session::Session(const GlobalOptions& options, const SessionSteps& steps)
    : mOptions(options), mSteps(steps), mPanel(steps.transcriptOnOutput ? std::cout : std::cerr,
                                               isatty(steps.transcriptOnOutput ? STDOUT_FILENO : STDERR_FILENO)) {}

std::ostream& Session::Out() const { return std::cout; }
std::ostream& Session::Transcript() const { return mSteps.transcriptOnOutput ? std::cout : std::cerr; }

void Session::Fail(const std::string& message) {
  Note(message);
  mFailed = true;
}

// The panel's line is ended and the transcript flushed before the message is written, which keeps
// the texts in order when standard output and standard error share a terminal.
void Session::Note(const std::string& message) {
  mPanel.Finish();
  Transcript() << std::flush;
  std::cerr << "kvhost: " << message << "\n";
}

bool Session::LoadHostProject(const std::string& path) {
  const std::string error = LoadHostProjectFile(path);
  if (error.empty()) return true;
  Fail("cannot read the host project " + path + ": " + error);
  return false;
}

std::string Session::ModulePath() const {
  if (!mOptions.modulePath.empty()) return mOptions.modulePath;
  char self[PATH_MAX];
  // The result is not zero-terminated, hence the explicit length n. For /opt/kv/kvhost the last
  // slash is at 7 and the folder is /opt/kv; if the link cannot be read, the module is looked for
  // in the current folder.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = ".";
  if (n > 0) {
    std::string exe(self, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    if (slash != std::string::npos) dir = exe.substr(0, slash);
  }
  return dir + "/TandrelImport.so";
}

bool Session::ApplyFailureOptions() {
  kvhost::Host& host = kvhost::Host::Get();
  // The reset comes before the settings below, so that it cannot wipe them out.
  host.Reset();
  host.KeepCallLog(!mOptions.callLog.empty());
  for (const std::string& name : mOptions.withoutSuites) host.WithholdSuite(name);
  for (const std::string& failure : mOptions.failProcedures) {
    std::string name;
    int32_t code = 0;
    const std::string problem = ParseFailProcedure(failure, mOptions.failCode, &name, &code);
    if (!problem.empty()) {  // refused on the command line already; kept as a guard
      Fail(problem);
      return false;
    }
    host.FailProcedure(name, code);
  }
  if (mOptions.failCall) host.FailNthCall(mOptions.failCall, mOptions.failCode);
  return true;
}

bool Session::Start() {
  std::string error;
  mModule = kvhost::LoadModule(ModulePath(), &error);
  if (!mModule) {
    Fail(error);
    return false;
  }
  // This is the one moment when Module() is already valid but none of the module's entry point has
  // run.
  if (mSteps.loaded) mSteps.loaded(*this);
  mEntryResult = kvhost::CallEntryPoint(*mModule, kPluginID);
  PrintReports();  // what the module showed while it started
  // A failed entry point marks the run as failed but still answers true: the module is loaded, so
  // RunSession must go on to failedStart and the shutdown. False is kept for a module that did not
  // load.
  if (mEntryResult != 0)
    Fail("the entry point " + mModule->properties.EntryPoint() + " failed with code " + kvhost::DescribeErrorCode(mEntryResult));
  return true;
}

void Session::PrintReports() {
  const kvhost::ShellState& shell = kvhost::Host::Get().Shell();
  // Without verbose the end mark equals the start mark, so the second loop prints nothing and the
  // early return depends on the module's texts alone. That return also leaves the live line
  // undisturbed when there is nothing new.
  const std::size_t hostReports = mOptions.verbose ? shell.errorReports.size() : mHostReportsShown;
  if (mReportsShown == shell.reports.size() && mHostReportsShown == hostReports) return;
  mPanel.Finish();
  // Every text the module shows through the report call is an error it reports.
  for (; mReportsShown < shell.reports.size(); ++mReportsShown) {
    const std::string& text = shell.reports[mReportsShown];
    Transcript() << "host shows: " << (text.empty() ? "(an empty text)" : text) << "\n";
    mFailed = true;
  }
  // The host's own reports of the calls it refused ("Procedure: error N") are
  // its log of what failed, shown on request; what the module made of the
  // failure decides the status.
  for (; mHostReportsShown < hostReports; ++mHostReportsShown)
    Transcript() << "host log: " << shell.errorReports[mHostReportsShown] << "\n";
}

bool Session::RunMenuCommand(KVGP_MenuID menu, const std::string& what) {
  kvhost::Host& host = kvhost::Host::Get();
  KVGP_Command command = 0;
  // The first command found in this menu is taken; an id of 0 stands for none found.
  for (const auto& [id, entry] : host.Shell().commands)
    if (entry.inMenu && entry.menu == menu) {
      command = id;
      break;
    }
  if (command == 0) {
    Fail("the module put no command into the " + what + " menu");
    return false;
  }
  host.RunUpdateMenuHooks();
  const auto [result, handled] = host.RunCommand(command);
  mPanel.Finish();
  PrintReports();
  PrintLoadDiagnostic();
  // Being unhandled is checked before the result, because an unhandled command can carry an error
  // code as well, which then goes into the message.
  if (!handled) {
    Fail("the " + what + " command was not handled" +
         (result != 0 ? " (it answered " + kvhost::DescribeErrorCode(result) + ")" : std::string()));
    return false;
  }
  if (result != 0) {
    MarkFailed();  // the module showed why
    return false;
  }
  return true;
}

// The module shows its own text for a project or exchange text the project
// library refused, or a project it could not save; the library's reason
// (what was wrong, where, what was expected; or why the file was not
// written) goes below it.
void Session::PrintLoadDiagnostic() {
  // RunMenuCommand and the end of RunSession both come here, so the flag keeps one reason from
  // appearing twice. A load reason wins over a save reason, and printing either leaves the exit
  // status alone.
  if (mDiagnosticShown) return;
  std::string diagnostic = BE::LastLoadDiagnostic();
  if (diagnostic.empty()) diagnostic = BE::LastSaveDiagnostic();
  if (diagnostic.empty()) return;
  mDiagnosticShown = true;
  mPanel.Finish();
  Transcript() << std::flush;
  std::cerr << "kvhost: " << (mSteps.input.empty() ? std::string() : mSteps.input + ": ") << diagnostic << "\n";
}

// Brackets the module opens must be closed whatever happened.
void Session::CheckBrackets() {
  const kvhost::ShellState& shell = kvhost::Host::Get().Shell();
  if (shell.undoDepth != 0) Fail("the module left " + std::to_string(shell.undoDepth) + " undo group(s) open");
  if (shell.quietDepth != 0) Fail("the module left the host's error reports held back");
}

void Session::Shutdown() {
  kvhost::Host& host = kvhost::Host::Get();
  const KVGP_Err death = host.RunDeathHooks();
  PrintReports();
  // Problems are gathered before anything is printed, because whether the heading appears at all
  // depends on there being any. The death hooks have already run by now, so what they released is
  // not counted.
  std::vector<std::string> problems;
  if (death) problems.push_back("death hook answered " + kvhost::DescribeErrorCode(death));
  for (const auto& held : host.HeldSuites())
    problems.push_back("still held: \"" + held.name + "\" " + std::to_string(held.version) + " (" +
                       std::to_string(held.count) + "x)");
  for (const auto& bad : host.UnmatchedReleases()) problems.push_back("released without an acquire: " + bad);
  if (host.Shell().liveStringTables > 0)
    problems.push_back("string tables not disposed: " + std::to_string(host.Shell().liveStringTables));
  if (kvhost::LiveMemHandleCount() > 0)
    problems.push_back("memory handles not freed: " + std::to_string(kvhost::LiveMemHandleCount()));
  if (problems.empty() && !mSteps.transcriptOnOutput) return;
  Transcript() << "shutdown:\n";
  for (const std::string& problem : problems) Transcript() << "  " << problem << "\n";
  if (problems.empty()) Transcript() << "  clean: nothing left held\n";
  if (!problems.empty()) mFailed = true;
}

void Session::PrintHostLog() {
  const kvhost::Host& host = kvhost::Host::Get();
  std::cerr << std::flush;
  if (mOptions.verbose) {
    for (const kvhost::InjectedFailure& failure : host.InjectedFailures())
      std::cerr << "host log: call " << failure.call << ", " << failure.procedure << ": injected error " << kvhost::DescribeErrorCode(failure.code)
                << "\n";
    const kvhost::ShellState& shell = host.Shell();
    for (const std::string& text : shell.droppedErrorReports)
      std::cerr << "host log: " << text << " (held back and dropped)\n";
    for (const std::string& text : shell.heldErrorReports) std::cerr << "host log: " << text << " (still held back)\n";
    for (const std::string& event : kvhost::internal::TelemetryEvents()) std::cerr << "host log: telemetry: " << event << "\n";
  }
  if (mOptions.calls) {
    const auto calls = host.CallsByProcedure();
    std::size_t width = 0;
    // The longest name sets the column width, so the counts line up: with names of 5 and 12
    // letters both are padded to 12.
    for (const auto& [name, counts] : calls) width = std::max(width, name.size());
    std::cerr << "host calls: " << host.CallCount() << "\n";
    for (const auto& [name, counts] : calls) {
      std::cerr << "  " << std::left << std::setw(int(width)) << name << std::right << std::setw(10) << counts.calls;
      if (counts.injected) std::cerr << "  (" << counts.injected << " answered an injected error)";
      std::cerr << "\n";
    }
  }
  if (!mOptions.callLog.empty()) {
    std::ofstream log(mOptions.callLog, std::ios::binary | std::ios::trunc);
    uint64_t number = 0;
    for (const std::string& call : host.CallLog()) log << ++number << " " << call << "\n";
    // The flush pushes buffered text out before the stream is tested, so a full disk is noticed as
    // well as a file that could not be opened. RunSession reads Failed() after this, so the
    // failure still reaches the exit status.
    log.flush();
    if (!log) Fail("cannot write the call log to " + mOptions.callLog);
  }
}

namespace {
// Runs one step of a command; what it throws ends the step, not the session,
// so the module is still shut down and checked.
template <typename Step>
bool Guarded(Session& session, const Step& step) {
  try {
    return step();
  } catch (const std::exception& e) {
    session.Fail(std::string("unexpected failure: ") + e.what());
  } catch (...) {
    session.Fail("unexpected failure");
  }
  // Reached only after an exception; the caller sees the same false as from a step that refused.
  return false;
}
}  // namespace

int RunSession(const GlobalOptions& options, const SessionSteps& steps) {
  Session session(options, steps);
  if (!session.ApplyFailureOptions()) return kExitReported;
  kvhost::Host& host = kvhost::Host::Get();
  // The callback holds a reference to the local session, so it is taken out of the host again
  // before this function returns.
  host.Shell().onInfoText = [&session](const std::string& line) { session.Panel().Line(line); };
  const bool prepared = !steps.prepare || Guarded(session, [&] { return steps.prepare(session); });
  // A refused prepare or a failed load skips the closing checks, but the host log below is still
  // printed.
  if (prepared && Guarded(session, [&] { return session.Start(); })) {
    const auto& step = session.EntryResult() == 0 ? steps.run : steps.failedStart;
    // The answer of Guarded is ignored on purpose: a step that throws has already failed the run,
    // and the checks below must follow either way.
    if (step) Guarded(session, [&] {
        step(session);
        return true;
      });
    session.Panel().Finish();
    session.PrintReports();
    session.PrintLoadDiagnostic();
    // Brackets are checked before the death hooks run, so the depths are those the command left
    // behind.
    session.CheckBrackets();
    session.Shutdown();
  }
  host.Shell().onInfoText = nullptr;
  session.Panel().Finish();
  session.PrintHostLog();
  return session.Failed() ? kExitReported : kExitDone;
}

}  // namespace kvtool
