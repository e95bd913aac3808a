// One measured step of the performance run (bench/perf/run_perf.py), in
// process, so that the run can set it beside the kvhost commands:
//
//   perf_probe load FILE.tdproj [REPEATS]    the project library's bare load (and release)
//   perf_probe import FILE.tdproj [REPEATS]  the import through the reference host, no JSON
//   perf_probe export HOST.json [REPEATS]    Export As of a saved host project
//
// Each prints one line of "key=value" pairs: the fastest of the repeats in
// seconds, and for export the reading of the host project apart, the layers
// and the host calls of one run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "BE/BE.h"
#include "export/ProjectExporter.h"
#include "host/SuiteRegistry.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "kvhost/ProjectJson.h"
#include "kvhost/ProjectModel.h"
#include "kvinternal/FILE_SaveDialog.h"
#include "qelcore/utility/TextConversion.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

int Load(const std::u16string& path, int repeats) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    // Loaded and released, as the import loads and releases it.
    const auto t0 = Clock::now();
    {
      BE::IProjectRef project;
      if (BE::GetBackend()->LoadProject(path, {}, project) != BE::kSuccess || !project) {
        std::cerr << "perf_probe: the project library does not load the file\n";
        return 1;
      }
    }
    best = std::min(best, Since(t0));
  }
  std::cout << "seconds=" << best << "\n";
  return 0;
}

int Import(const std::u16string& path, int repeats) {
  kvhost::Host& host = kvhost::Host::Get();
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    host.Reset();
    host.Shell().suppressUI = true;
    kvhost::model::OpenProject("Perf");
    auto registry = std::make_unique<SuiteRegistry>(host.GetBasicSuite(), 1);
    KVGP_ItemH root = nullptr;
    if (registry->ProjSuite()->GetProjectRootFolder(kvhost::model::ProjectByIndex(0), &root) != 0) return 1;
    const auto t0 = Clock::now();
    try {
      Tandrel::ProjectImportSession session(1, registry.get(), root, nullptr);
      session.LoadProject(path);
    } catch (...) {
      std::cerr << "perf_probe: the import failed\n";
      return 1;
    }
    best = std::min(best, Since(t0));
  }
  std::cout << "seconds=" << best << " layers=" << kvhost::model::Current()->Layers().size() << "\n";
  return 0;
}

int Export(const std::string& hostJson, int repeats) {
  kvhost::Host& host = kvhost::Host::Get();
  const std::filesystem::path target =
      std::filesystem::temp_directory_path() / ("perf-probe-" + std::to_string(::getpid()) + ".tdproj");
  double best = 1e300, bestRead = 1e300;
  uint64_t calls = 0;
  std::size_t layers = 0;
  for (int i = 0; i < repeats; ++i) {
    host.Reset();
    std::string error;
    const auto read = Clock::now();
    if (!kvhost::model::LoadProjectFile(hostJson, &error)) {
      std::cerr << "perf_probe: " << error << "\n";
      return 1;
    }
    bestRead = std::min(bestRead, Since(read));
    layers = kvhost::model::Current()->Layers().size();
    auto registry = std::make_unique<SuiteRegistry>(host.GetBasicSuite(), 5);
    kvhost::internal::ScriptSaveDialogAnswer(qelcore::utility::UTF8ToUTF16(target.string()));
    const uint64_t callsBefore = host.CallCount();
    const auto t0 = Clock::now();
    try {
      Tandrel::ProjectExporter exporter(5, registry.get(), nullptr);
      exporter.ExportProjectAs();
    } catch (...) {
      std::cerr << "perf_probe: the export failed\n";
      return 1;
    }
    best = std::min(best, Since(t0));
    calls = host.CallCount() - callsBefore;
  }
  std::filesystem::remove(target);
  std::cout << "seconds=" << best << " read_seconds=" << bestRead << " layers=" << layers << " calls=" << calls << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: perf_probe load|import|export FILE [REPEATS]\n";
    return 2;
  }
  const std::string mode = argv[1], file = argv[2];
  const int repeats = argc == 4 ? std::max(1, std::atoi(argv[3])) : 1;
  if (mode == "load") return Load(qelcore::utility::UTF8ToUTF16(file), repeats);
  if (mode == "import") return Import(qelcore::utility::UTF8ToUTF16(file), repeats);
  if (mode == "export") return Export(file, repeats);
  std::cerr << "perf_probe: unknown mode " << mode << "\n";
  return 2;
}
