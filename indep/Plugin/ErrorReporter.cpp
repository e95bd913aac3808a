/*
 * Turns error codes into text the host shows, and builds the string table behind that text. The
 * table is laid out at compile time, and its descriptor is reached through a variable that the
 * host later overwrites with a handle. ReportError looks entries up with the handle kept in the
 * plug-in object, so the table has to be registered first.
 */
#include "Plugin/ErrorReporter.h"

#include <array>

#include "Plugin/Plugin.h"
#include "Plugin/PluginTexts.h"
#include "kvinternal/U_Strings.h"

namespace Tandrel {
namespace {


constexpr std::array<KVGP_StringTableEntry, TandrelResources::kStringCount + 1> MakeEntries() {
  std::array<KVGP_StringTableEntry, TandrelResources::kStringCount + 1> entries{};
  for (int i = 0; i < TandrelResources::kStringCount; ++i) entries[i] = {TandrelResources::kStrings[i], {0, 0, 0}};
  entries[TandrelResources::kStringCount] = {nullptr, {-1, -1, 0}};  // the end marker
  return entries;
}

constexpr std::array<KVGP_StringTableEntry, TandrelResources::kStringCount + 1> kEntries = MakeEntries();
// The count includes the end marker, so it is one more than the number of strings.
constexpr KVGP_StringTableDescriptor kDescriptor = {"Tandrel", TandrelResources::kStringCount + 1, kEntries.data(), 0};

// The cast only satisfies the handle type: the descriptor is constant, so this variable may be
// rewritten but not what it first points to.
KVGP_StringTableH gStringTableVariable = const_cast<KVGP_StringTableDescriptor*>(&kDescriptor);

}  // namespace

const KVGP_StringTableDescriptor& TandrelStringTable() { return kDescriptor; }
KVGP_StringTableH* StringTableVariable() { return &gStringTableVariable; }

void ReportError(const Plugin* plugin, HostErrorCode code) noexcept {
  try {
    if (!plugin) return;
    const SuiteRegistry& registry = plugin->GetSuiteRegistry();
    const KVGP_StringSuite3* strings = registry.StringSuite();
    std::string text;
    // These codes double as entry numbers: code 7 shows entry 7, so moving those strings changes
    // the messages.
    if (code >= 2 && code <= 10) {
      const char* entry = strings->GetString(plugin->GetStringTableHandle(), code);
      text = entry ? entry : "";
    } else if (code == kErrorUnsupportedProjectVersion) {
      text = U_ZStringToMBString(PluginTexts::kUnsupportedVersion);
    } else {
      const char* entry = strings->GetString(plugin->GetStringTableHandle(), TandrelResources::kStringUnknownError);
      text = entry ? entry : "";
    }
    registry.UtilitySuite()->ReportInfo(plugin->GetPluginID(), text.c_str());
  } catch (...) {
    // The end of every failure road: nothing further to tell.
  }
}

std::u16string GetHostString(KVGP_StringTableH table, int32_t entry) {
  const char* text = SuiteRegistry::Get().StringSuite()->GetString(table, entry);
  return U_MBToUTF16String(text);
}

}  // namespace Tandrel
