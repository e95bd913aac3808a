/*
 * Puts the shared reference host into a known state, loads the module into it and closes it down
 * again. The constructor has to run first, since it resets the host and then plants the withheld
 * suites and the failures. Start loads the module and calls its entry point, and Shutdown runs the
 * death hooks before it looks for what is still held. PrintReports keeps its place in the host's
 * report list, so calling it again prints just the newer texts.
 */
#include "HostSession.h"

#include <limits.h>
#include <unistd.h>

#include <ostream>

#include "kvhost/Host.h"
#include "kvhost/Memory.h"

namespace kvtool {

HostSession::HostSession(const GlobalOptions& options) : mOptions(options) {
  kvhost::Host& host = kvhost::Host::Get();
  host.Reset();
  for (const std::string& name : options.withoutSuites) host.WithholdSuite(name);
  for (const std::string& failure : options.failProcedures) {
    // Without a '=' the position is npos, so the substr below takes the whole text as the name and
    // the code stays failCode; "Name=7" gives Name and 7.
    const auto eq = failure.find('=');
    int32_t code = options.failCode;
    if (eq != std::string::npos) {
      try {
        code = static_cast<int32_t>(std::stol(failure.substr(eq + 1)));
      } catch (const std::exception&) {
        code = options.failCode;  // not a number: the default code
      }
    }
    host.FailProcedure(failure.substr(0, eq), code);
  }
  if (options.failCall) host.FailNthCall(options.failCall, options.failCode);
}

std::string HostSession::ModulePath() const {
  if (!mOptions.modulePath.empty()) return mOptions.modulePath;
  char self[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the count n. A failed call
  // answers -1 and leaves the folder at ".".
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = ".";
  if (n > 0) {
    std::string exe(self, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    if (slash != std::string::npos) dir = exe.substr(0, slash);
  }
  return dir + "/TandrelImport.so";
}

bool HostSession::Start(std::ostream&, std::ostream& err) {
  std::string error;
  const std::string path = ModulePath();
  mModule = kvhost::LoadModule(path, &error);
  if (!mModule) {
    err << "kvhost: " << error << "\n";
    return false;
  }
  // mModule stays set when the entry point fails, so Module() can be used then, but not after a
  // failed load.
  mEntryResult = kvhost::CallEntryPoint(*mModule, kPluginID);
  if (mEntryResult != 0) {
    err << "kvhost: the entry point " << mModule->properties.EntryPoint() << " failed with code " << mEntryResult << "\n";
    return false;
  }
  return true;
}

void HostSession::PrintReports(std::ostream& out) {
  const auto& reports = kvhost::Host::Get().Shell().reports;
  for (; mReportsShown < reports.size(); ++mReportsShown) out << "host shows: " << reports[mReportsShown] << "\n";
}

bool HostSession::Shutdown(std::ostream& out) {
  kvhost::Host& host = kvhost::Host::Get();
  const KVGP_Err death = host.RunDeathHooks();
  PrintReports(out);
  bool clean = true;
  out << "shutdown:\n";
  if (death) {
    out << "  death hook answered " << death << "\n";
    clean = false;
  }
  for (const auto& held : host.HeldSuites()) {
    out << "  still held: \"" << held.name << "\" " << held.version << " (" << held.count << "x)\n";
    clean = false;
  }
  for (const auto& bad : host.UnmatchedReleases()) {
    out << "  released without an acquire: " << bad << "\n";
    clean = false;
  }
  if (host.Shell().liveStringTables > 0) {
    out << "  string tables not disposed: " << host.Shell().liveStringTables << "\n";
    clean = false;
  }
  if (kvhost::LiveMemHandleCount() > 0) {
    out << "  memory handles not freed: " << kvhost::LiveMemHandleCount() << "\n";
    clean = false;
  }
  if (clean) out << "  clean: nothing left held\n";
  return clean;
}

}  // namespace kvtool
