#pragma once
// The timed loop the export benchmarks share: the host project is loaded into
// the reference host once, then each iteration runs Export As into a
// temporary file through the scripted save dialog.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <exception>
#include <memory>
#include <string>

#include "export/ProjectExporter.h"
#include "host/SuiteRegistry.h"
#include "kvhost/Host.h"
#include "kvhost/ProjectJson.h"
#include "kvinternal/FILE_SaveDialog.h"
#include "qelcore/utility/TextConversion.h"

namespace bench {

/// Loads hostProject (JSON) and exports it once per iteration; items is what
/// each iteration counts as processed. A project the host refuses, or an
/// export that stops, skips the run with its reason.
inline void RunExportAs(benchmark::State& state, const std::string& hostProject, int64_t items) {
  kvhost::Host::Get().Reset();
  std::string error;
  if (!kvhost::model::LoadProjectJson(hostProject, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto registry = std::make_unique<SuiteRegistry>(kvhost::Host::Get().GetBasicSuite(), 5);
  const std::filesystem::path target =
      std::filesystem::temp_directory_path() / ("export-bench-" + std::to_string(::getpid()) + ".tdproj");
  for (auto _ : state) {
    kvhost::internal::ScriptSaveDialogAnswer(qelcore::utility::UTF8ToUTF16(target.string()));
    Tandrel::ProjectExporter exporter(5, registry.get(), nullptr);
    try {
      exporter.ExportProjectAs();
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    } catch (...) {
      state.SkipWithError("the export stopped with a host error");
      break;
    }
    benchmark::DoNotOptimize(exporter.GetProject().Get());
  }
  std::filesystem::remove(target);
  state.SetItemsProcessed(state.iterations() * items);
}

}  // namespace bench
