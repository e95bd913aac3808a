// "KV String Suite" 3: string tables registered by plug-ins, localised.
#include <memory>
#include <set>

#include "kvhost/Host.h"

namespace {
using kvhost::Host;

// A registered table: its name and the localised texts of its entries.
struct StringTable {
  std::string name;
  std::vector<std::string> texts;
};

std::set<StringTable*>& LiveTables() {
  static std::set<StringTable*> tables;
  return tables;
}

// The descriptor's entries are read up to the end marker (a null text) or the
// count, whichever comes first.
constexpr int64_t kMaxEntries = 100000;

KVGP_Err RegisterTable(KVGP_StringTableH* tableVarP, int32_t) {
  KVHOST_ENTER("String.RegisterTable");
  if (!tableVarP || !*tableVarP) return KVGP_Err_BAD_PARAMETER;
  const auto* descriptor = static_cast<const KVGP_StringTableDescriptor*>(*tableVarP);
  if (descriptor->count < 1 || descriptor->count > kMaxEntries || !descriptor->entries) return KVGP_Err_BAD_PARAMETER;
  auto table = std::make_unique<StringTable>();
  table->name = descriptor->name ? descriptor->name : "";
  for (int64_t i = 0; i < descriptor->count && descriptor->entries[i].text; ++i)
    table->texts.push_back(Host::Localize(descriptor->entries[i].text));
  StringTable* raw = table.release();
  LiveTables().insert(raw);
  ++Host::Get().Shell().liveStringTables;
  *tableVarP = raw;
  return KVGP_Err_NONE;
}

const char* GetString(KVGP_StringTableH tableH, int32_t index) {
  if (Host::Get().EnterCall("String.GetString")) return nullptr;
  auto* table = static_cast<StringTable*>(tableH);
  if (!LiveTables().count(table) || index < 0 || static_cast<std::size_t>(index) >= table->texts.size()) return nullptr;
  return table->texts[static_cast<std::size_t>(index)].c_str();
}

KVGP_Err DisposeTable(KVGP_StringTableH* tableP) {
  KVHOST_ENTER("String.DisposeTable");
  if (!tableP) return KVGP_Err_BAD_PARAMETER;
  auto* table = static_cast<StringTable*>(*tableP);
  if (!table) return KVGP_Err_NONE;
  if (!LiveTables().erase(table)) return KVGP_Err_BAD_HANDLE;
  delete table;
  --Host::Get().Shell().liveStringTables;
  *tableP = nullptr;
  return KVGP_Err_NONE;
}

// A fresh host forgets the tables plug-ins never disposed.
const bool kResetHook = (Host::Get().AddResetHook([] {
                           for (StringTable* table : LiveTables()) delete table;
                           LiveTables().clear();
                         }),
                         true);

const KVGP_StringSuite3 kSuite = {RegisterTable, GetString, DisposeTable};
const kvhost::SuiteRegistration kRegistration(kKVStringSuite, kKVStringSuiteVersion3, &kSuite);
}  // namespace
