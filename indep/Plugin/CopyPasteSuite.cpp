#include "Plugin/CopyPasteSuite.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Plugin/Plugin.h"
#include "Plugin/SuiteProcedure.h"
#include "kvinternal/TNQ_Build.h"

namespace Tandrel {
namespace {

using SuiteProcedure::Guard;
using SuiteProcedure::NotAvailableProcedure;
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

// Pasting and exporting are work that the exporter and the import session
// carry; not part of this build.
KVGP_Err PasteLayers(const char*, KVGP_CompH) { return NotAvailableProcedure(); }

KVGP_Err NewLayersExport(TandrelExportH* exportP, int32_t, int32_t, int32_t) {
  if (exportP) *exportP = nullptr;
  return NotAvailableProcedure();
}

KVGP_Err AddLayerToExport(TandrelExportH exportH, KVGP_LayerH) { return NotAvailableProcedure(exportH != nullptr); }

KVGP_Err FinishExport(TandrelExportH exportH, KVGP_MemHandle* memHP) {
  if (memHP) *memHP = nullptr;
  return NotAvailableProcedure(exportH != nullptr);
}

KVGP_Err FinishLayersExport(TandrelExportH exportH, KVGP_MemHandle* memHP) { return FinishExport(exportH, memHP); }

KVGP_Err PasteItems(const char*, KVGP_ProjectH) { return NotAvailableProcedure(); }

KVGP_Err NewItemsExport(TandrelExportH* exportP) {
  if (exportP) *exportP = nullptr;
  return NotAvailableProcedure();
}

KVGP_Err AddItemToExport(TandrelExportH exportH, KVGP_ItemH, KVGP_ItemH) {
  return NotAvailableProcedure(exportH != nullptr);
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
