#include "Plugin/CopyPasteSuite.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Plugin/Plugin.h"
#include "Plugin/PluginTexts.h"
#include "Plugin/SuiteProcedure.h"
#include "export/ProjectExporter.h"
#include "host/KvItem.h"
#include "host/KvMemHandle.h"
#include "host/KvProject.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/TNQ_Build.h"
#include "kvinternal/TimeUtils.h"
#include "kvinternal/U_Strings.h"

namespace Tandrel {
namespace {

using SuiteProcedure::Guard;
using SuiteProcedure::Proc;

// The version text is composed in a buffer of this size, so it is at most one less long.
constexpr std::size_t kVersionBufferSize = 256;

KVGP_Err GetVersionString(int32_t length, char* buffer) {
  const Plugin* plugin = GetPluginInstance();
  // Without an instance, or without room for even the terminating zero, nothing is written.
  if (!plugin || !buffer || length <= 0) return 0;
  buffer[0] = '\0';
  return Guard(plugin, [&]() -> KVGP_Err {
    const char* prefix =
        plugin->GetSuiteRegistry().StringSuite()->GetString(plugin->GetStringTableHandle(), TandrelResources::kStringVersionPrefix);
    std::string text = std::string(prefix ? prefix : "") + TNQ::GetApplicationBuild();
    if (text.size() > kVersionBufferSize - 1) text.resize(kVersionBufferSize - 1);
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(length) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 0;
  });
}

using PluginTexts::kExchangeHandleName;
using PluginTexts::kPasteItemsUndoName;
using PluginTexts::kPasteLayersUndoName;
// What a paste that failed other than with a host code shows: "Error reading project file."
constexpr HostErrorCode kErrorPasteUnreadable = 3;

// Runs a paste inside its undo group. On a failure the group is closed first
// (when it was opened; that call's answer no longer matters), then the code
// is shown and answered.
template <class Body>
KVGP_Err InUndoGroup(const Plugin* plugin, const char* undoName, Body body) {
  const KVGP_UtilitySuite7* utility = plugin->GetSuiteRegistry().UtilitySuite();
  bool open = false;
  const auto fail = [&](HostErrorCode code) -> KVGP_Err {
    if (open) (void)utility->EndUndoGroup();
    return SuiteProcedure::Fail(plugin, code);
  };
  try {
    if (!utility) throw kErrorMissingSuite;
    Check(utility->StartUndoGroup(U_ZStringToMBString(undoName).c_str()));
    open = true;
    body();
    open = false;
    Check(utility->EndUndoGroup());
    return 0;
  } catch (HostErrorCode code) {
    return fail(code);
  } catch (...) {
    return fail(kErrorPasteUnreadable);
  }
}

KVGP_Err PasteLayers(const char* xmlZ, KVGP_CompH comp) {
  Plugin* plugin = GetPluginInstance();
  if (!plugin) return 0;
  return InUndoGroup(plugin, kPasteLayersUndoName, [&] {
    // With no project open there is nothing to paste into; a host that cannot say is an error.
    const KVGP_ProjSuite8* projects = plugin->GetSuiteRegistry().ProjSuite();
    int32_t count = 0;
    Check(projects->GetNumProjects(&count));
    if (count < 1) return;
    KVGP_ProjectH projectH = nullptr;
    Check(projects->GetProjectByIndex(0, &projectH));
    ProjectImportSession session(plugin->GetPluginID(), &plugin->GetSuiteRegistry(),
                                 KvProject(projectH).GetRootFolder().GetHandle(), plugin->GetStringTableHandle());
    session.PasteLayersIntoComposition(xmlZ ? std::string(xmlZ) : std::string(), comp);
  });
}

KVGP_Err PasteItems(const char* xmlZ, KVGP_ProjectH projectH) {
  Plugin* plugin = GetPluginInstance();
  if (!plugin) return 0;
  return InUndoGroup(plugin, kPasteItemsUndoName, [&] {
    const KvProject project(projectH);
    ProjectImportSession session(plugin->GetPluginID(), &plugin->GetSuiteRegistry(),
                                 project.GetRootFolder().GetHandle(), plugin->GetStringTableHandle());
    session.PasteProjectItems(xmlZ ? std::string(xmlZ) : std::string());
  });
}

ProjectExporter* ExporterOf(TandrelExportH exportH) { return reinterpret_cast<ProjectExporter*>(exportH); }

// Stores a begun export in the caller's out handle; without one to store it in, the export ends here.
KVGP_Err HandOut(std::unique_ptr<ProjectExporter> exporter, TandrelExportH* exportP) {
  if (!exportP) return 0;
  *exportP = reinterpret_cast<TandrelExportH>(exporter.release());
  return 0;
}

KVGP_Err NewLayersExport(TandrelExportH* exportP, int32_t width, int32_t height, int32_t frameRate16_16) {
  Plugin* plugin = GetPluginInstance();
  if (exportP) *exportP = nullptr;
  if (!plugin) return 0;
  return Guard(plugin, [&]() -> KVGP_Err {
    const qelmediatypes::FrameRate frame = kv::tndl::timeutils::KVFrameRateToVRTFrameRate(frameRate16_16);
    plugin->SetExchangeFrameDuration(frame.GetTicksPerFrame());
    // Each export keeps its own frame duration, so two copies under way do not mix their timings.
    auto exporter = std::make_unique<ProjectExporter>(
        plugin->GetPluginID(), &plugin->GetSuiteRegistry(), plugin->GetStringTableHandle(),
        static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)), frame, false, false,
        false);
    exporter->CreateCopyPasteSequence();
    return HandOut(std::move(exporter), exportP);
  });
}

KVGP_Err AddLayerToExport(TandrelExportH exportH, KVGP_LayerH layer) {
  Plugin* plugin = GetPluginInstance();
  if (!plugin || !exportH) return 0;
  return Guard(plugin, [&]() -> KVGP_Err {
    ProjectExporter& exporter = *ExporterOf(exportH);
    exporter.AddLayer(HostReads::Layer{layer, exporter.GetFrameRate()});
    return 0;
  });
}

// The end of every export: the text goes into a new memory handle that the
// caller owns only once it is filled; the export is destroyed in any case.
KVGP_Err FinishExport(TandrelExportH exportH, KVGP_MemHandle* memHP) {
  Plugin* plugin = GetPluginInstance();
  if (memHP) *memHP = nullptr;
  if (!plugin || !exportH) return 0;
  const std::unique_ptr<ProjectExporter> exporter(ExporterOf(exportH));
  return Guard(plugin, [&]() -> KVGP_Err {
    const std::string xml = exporter->GetExchangeXml();
    const KVGP_MemorySuite1* memory = plugin->GetSuiteRegistry().MemorySuite();
    if (!memory) throw kErrorMissingSuite;
    KVGP_MemHandle made = nullptr;
    Check(memory->NewMemHandle(plugin->GetPluginID(), kExchangeHandleName, xml.size(), 0, &made));
    KvMemHandle handle(made, plugin->GetSuiteRegistry().MemorySuiteHolderRef());
    void* bytes = nullptr;
    Check(memory->LockMemHandle(handle.GetHandle(), &bytes));
    if (!bytes && !xml.empty()) {
      (void)memory->UnlockMemHandle(handle.GetHandle());
      throw kErrorNotAvailable;
    }
    if (!xml.empty()) std::memcpy(bytes, xml.data(), xml.size());
    Check(memory->UnlockMemHandle(handle.GetHandle()));
    if (memHP) *memHP = handle.Release();
    return 0;
  });
}

KVGP_Err FinishLayersExport(TandrelExportH exportH, KVGP_MemHandle* memHP) { return FinishExport(exportH, memHP); }

KVGP_Err NewItemsExport(TandrelExportH* exportP) {
  Plugin* plugin = GetPluginInstance();
  if (exportP) *exportP = nullptr;
  if (!plugin) return 0;
  return Guard(plugin, [&]() -> KVGP_Err {
    auto exporter = std::make_unique<ProjectExporter>(plugin->GetPluginID(), &plugin->GetSuiteRegistry(),
                                                      plugin->GetStringTableHandle());
    exporter->CreateCopyPasteProject();
    return HandOut(std::move(exporter), exportP);
  });
}

KVGP_Err AddItemToExport(TandrelExportH exportH, KVGP_ItemH parentFolder, KVGP_ItemH item) {
  Plugin* plugin = GetPluginInstance();
  if (!plugin || !exportH) return 0;
  return Guard(plugin, [&]() -> KVGP_Err {
    ExporterOf(exportH)->AddProjectItem(parentFolder, item);
    return 0;
  });
}

KVGP_Err FinishItemsExport(TandrelExportH exportH, KVGP_MemHandle* memHP) { return FinishExport(exportH, memHP); }

const KVGP_SuiteProc kProcedures[kCopyPasteProcedureCount + 1] = {
    Proc(&GetVersionString), Proc(&PasteLayers),    Proc(&NewLayersExport),
    Proc(&AddLayerToExport), Proc(&FinishLayersExport), Proc(&PasteItems),
    Proc(&NewItemsExport),   Proc(&AddItemToExport), Proc(&FinishItemsExport),
    nullptr};

}  // namespace

const KVGP_SuiteProc* CopyPasteSuiteProcedures() { return kProcedures; }

}  // namespace Tandrel
