#pragma once
// What the import benchmarks share: project files written once per run, and
// the time of one import of such a file into a fresh host project.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "host/SuiteRegistry.h"
#include "import/ProjectImportSession.h"
#include "kvhost/Host.h"
#include "kvhost/Model.h"
#include "qelcore/utility/TextConversion.h"

namespace bench_import {

// A file per project for the whole run.
inline const std::string& File(const std::string& name, const std::string& text) {
  static std::map<std::string, std::string> files;
  auto it = files.find(name);
  if (it != files.end()) return it->second;
  const std::string path = "/tmp/import_bench_" + std::to_string(::getpid()) + "_" + name + ".tdproj";
  std::ofstream(path) << text;
  return files.emplace(name, path).first->second;
}

// Seconds of one import of the file into a fresh host project.
inline double ImportSeconds(benchmark::State& state, const std::string& file) {
  state.PauseTiming();
  kvhost::Host& host = kvhost::Host::Get();
  host.Reset();
  host.Shell().suppressUI = true;
  kvhost::model::OpenProject("Bench");
  const auto registry = std::make_unique<SuiteRegistry>(host.GetBasicSuite(), 1);
  KVGP_ItemH root = nullptr;
  registry->ProjSuite()->GetProjectRootFolder(kvhost::model::ProjectByIndex(0), &root);
  const std::u16string path = qelcore::utility::UTF8ToUTF16(file);
  state.ResumeTiming();
  const auto t0 = std::chrono::steady_clock::now();
  {
    Tandrel::ProjectImportSession session(1, registry.get(), root, nullptr);
    session.LoadProject(path);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace bench_import
