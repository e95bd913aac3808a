// Feeds arbitrary clipboard text to the module's paste procedures, as layers
// into a composition and as items into the project, with the module started
// in the reference host. Every paste must close its undo group and its quiet
// errors; one that is refused as unreadable (code 3) must leave the host
// project as it was; one that succeeds must leave a project that writes and
// reads back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Plugin/CopyPasteSuite.h"
#include "Plugin/Plugin.h"
#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"

namespace {

using namespace kvhost::model;

[[noreturn]] void Stop(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

// A folder (selected, so new footage goes there), footage, and a composition
// with one layer to paste into.
constexpr const char* kHostProject = R"({"format": "kvhost project", "version": 1, "name": "Host", "items": [
  {"id": 1, "type": "folder", "name": "Bin", "parent": null, "selected": true},
  {"id": 2, "type": "footage", "name": "a.mov", "parent": 1,
   "footage": {"kind": "placeholder", "path": "/footage/a.mov", "width": 64, "height": 48, "duration": [5, 1]}},
  {"id": 3, "type": "composition", "name": "Target", "parent": null, "width": 640, "height": 480,
   "duration": [2, 1], "frameDuration": [1, 25],
   "layers": [{"id": 10, "source": 2, "flags": 1, "duration": [2, 1], "selected": true}]}]})";

const TandrelCopyPasteSuite3& Suite() {
  static const TandrelCopyPasteSuite3* suite = [] {
    kvhost::Host& host = kvhost::Host::Get();
    host.Reset();
    KVGP_GlobalRefcon global = nullptr;
    if (GPMain_TandrelImport(host.GetBasicSuite(), 1, 0, 1, &global) != 0) Stop("the module does not start", "");
    host.Shell().globals[1] = global;
    const auto* table = static_cast<const TandrelCopyPasteSuite3*>(
        host.FindSuiteTable(kTandrelCopyPasteSuite, kTandrelCopyPasteSuiteVersion3));
    if (!table) Stop("the module added no copy-paste suite", "");
    return table;
  }();
  return *suite;
}

void Load(const std::string& text) {
  std::string error;
  if (!LoadProjectJson(text, &error)) Stop("a host project does not load", error);
}

void Check(KVGP_Err result, const std::string& before, const char* what) {
  const kvhost::ShellState& shell = kvhost::Host::Get().Shell();
  if (shell.undoDepth != 0) Stop(what, "an undo group was left open");
  if (shell.quietDepth != 0) Stop(what, "the host's error reports were left held back");
  const std::string after = SaveProjectJson(*Current());
  if (result == 3 && after != before) Stop(what, "a refused paste changed the host project");
  if (result == 0) {
    std::string error;
    if (!LoadProjectJson(after, &error)) Stop(what, "the pasted project does not read back: " + error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TandrelCopyPasteSuite3& suite = Suite();
  // The clipboard hands the text over zero-terminated.
  const std::string text(reinterpret_cast<const char*>(data), size);
  kvhost::ShellState& shell = kvhost::Host::Get().Shell();

  Load(kHostProject);
  const std::string before = SaveProjectJson(*Current());
  Check(suite.PasteLayers(text.c_str(), CompHandle(3)), before, "a layers paste");
  shell.reports.clear();

  Load(kHostProject);
  Check(suite.PasteItems(text.c_str(), ProjectHandle()), before, "an items paste");
  shell.reports.clear();
  shell.undoLog.clear();
  return 0;
}
