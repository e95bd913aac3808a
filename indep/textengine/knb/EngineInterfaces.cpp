/*
 * Builds a procedure table for a named engine interface when it is first asked for, then hands out
 * the same table on later calls. A name is checked against a fixed list, its pairs are filled from
 * known names or generated ones, and the result is kept in a map under one mutex. Building needs
 * no broker: the procedures start null, and addresses arrive when a caller loads the table through
 * EnsureProcTable or TryLoad. Entries are not removed, so returned pointers stay valid.
 */
#include "textengine/knb/EngineInterfaces.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace KNB_T_MT {
namespace {

// Each number is the length of that interface's table. It must be at least 1, because an optional
// table that fails to load writes null into procedure 0.
constexpr EngineInterfaceInfo kInterfaces[] = {
    // The font engine.
    {"FRBaseInterface", 2}, {"FRCMapInterface", 6}, {"FRCustomKernInterface", 11}, {"FREncodingInterface", 15},
    {"FRFamilyInterface", 2}, {"FRFamilyListInterface", 5}, {"FRFeatureHarvestInterface", 3},
    {"FRFontDictInterface", 204}, {"FRFontDictInterfaceV2", 200}, {"FRFontInstanceInterface", 17},
    {"FRFontInstanceInterfaceV2", 17}, {"FRFontSetInterface", 23}, {"FRGDICacheInterface", 1},
    {"FRGlyphAccessInterface", 7}, {"FRNewPSEmitterInterface", 1}, {"FRNewTextInterface", 4},
    {"FRNewTextInterfaceV2", 4}, {"FRNewTextListInterface", 2}, {"FRNewTextWithCTMListInterface", 2},
    {"FRPSFontGeneratorInterface", 5}, {"FRRasterWarningInterface", 6}, {"FRTranslatorInterface", 5},
    {"FRUniPropertiesInterface", 12}, {"FRUniSupportInterface", 2},
    // The graphics engine.
    {"RPVChangedAreaInterface", 4}, {"RPVColorConvertInfoInterface", 4}, {"RPVColorProfileInterface", 17},
    {"RPVColorSpaceInterface", 37}, {"RPVColorSpaceListInterface", 3}, {"RPVCompositorInterface", 20},
    {"RPVDataSourceInterface", 7}, {"RPVDevicePathInterface", 7}, {"RPVDisplayListInterface", 1},
    {"RPVDisplayListPortInterface", 6}, {"RPVFlatSettingsInterface", 17}, {"RPVFlatteningPortInterface", 6},
    {"RPVFlatteningPortManagerInterface", 7}, {"RPVFunctionInterface", 12}, {"RPVFunctionListInterface", 3},
    {"RPVGDIPortInterface", 6}, {"RPVGraphicBaseInterface", 11}, {"RPVGraphicGroupInterface", 37},
    {"RPVGraphicInterface", 39}, {"RPVGraphicIteratorInterface", 11}, {"RPVGraphicMetadataInterface", 3},
    {"RPVGraphixRasterPortInterface", 2}, {"RPVGraphixResourcePortInterface", 13},
    {"RPVGraphixToGStatePortInterface", 1}, {"RPVHalftoneInterface", 8}, {"RPVHalftoneListInterface", 4},
    {"RPVImageInterface", 28}, {"RPVImageListInterface", 3}, {"RPVLayerInterface", 4},
    {"RPVMultiPlexPortInterface", 4}, {"RPVNewChangedAreaInterface", 1}, {"RPVNewColorConvertInfoInterface", 1},
    {"RPVNewColorProfileInterface", 8}, {"RPVNewColorSpaceInterface", 9}, {"RPVNewColorSpaceListInterface", 1},
    {"RPVNewCompositorInterface", 2}, {"RPVNewDataSourceInterface", 5}, {"RPVNewDevicePathInterface", 2},
    {"RPVNewDictionaryInterface", 1}, {"RPVNewEPSClientInterface", 1}, {"RPVNewFunctionInterface", 5},
    {"RPVNewFunctionListInterface", 1}, {"RPVNewGStatePortInterface", 1}, {"RPVNewGStateToGraphixPortInterface", 1},
    {"RPVNewGraphicGroupInterface", 3}, {"RPVNewGraphicInterface", 5}, {"RPVNewGraphicIteratorInterface", 1},
    {"RPVNewGraphixCapturePortInterface", 1}, {"RPVNewGraphixRasterPortInterface", 2},
    {"RPVNewGraphixResourcePortInterface", 1}, {"RPVNewGraphixToGStatePortInterface", 1},
    {"RPVNewHalftoneInterface", 5}, {"RPVNewHalftoneListInterface", 1}, {"RPVNewImageInterface", 4},
    {"RPVNewImageListInterface", 1}, {"RPVNewOPIInterface", 2}, {"RPVNewPaintInterface", 17},
    {"RPVNewPaintListInterface", 1}, {"RPVNewPathInterface", 2}, {"RPVNewPrintPSResInfoInterface", 1},
    {"RPVNewRasterPortInterface", 4}, {"RPVNewRenderOptionsInterface", 1}, {"RPVNewResourcePortInterface", 1},
    {"RPVNewStripeListInterface", 2}, {"RPVNewStrokeParameterInterface", 2}, {"RPVNewVirtualImageInterface", 3},
    {"RPVOPIInterface", 17}, {"RPVPPDFactoryInterface", 2}, {"RPVPaintInterface", 29}, {"RPVPaintListInterface", 3},
    {"RPVPathInterface", 17}, {"RPVPrintInfoInterface", 2}, {"RPVPrintMarksInterface", 5},
    {"RPVPrintParamsFactoryInterface", 3}, {"RPVPrintRecordInterface", 4}, {"RPVPrintSessionInterface", 25},
    {"RPVPrintTrapPreviewerInterface", 3}, {"RPVRasterPortInterface", 35}, {"RPVRenderOptionsInterface", 15},
    {"RPVResourcePortInterface", 13}, {"RPVSharedBezierPathInterface", 5}, {"RPVStripeListInterface", 4},
    {"RPVStrokeParameterInterface", 7}, {"RPVTrapRecorderPortInterface", 3}, {"RPVUtilsInterface", 42},
    // Line and ink management.
    {"GPInkMgrUtilsInterface", 7}, {"GPLineErrorHandlerInterface", 2}, {"GPLineMgrInterface", 35},
    {"GPLineSegmentListInterface", 5}, {"GPLineUtilsInterface", 25}, {"NewGPLineSegmentInterface", 4}};

// Position matters here: pair n of an entry becomes procedure n of the table, so reordering the
// pairs changes which procedure a caller's index reaches.
struct KnownPairs {
  const char* interfaceName;
  std::vector<NamePair> pairs;
};

// The pairs of the font engine that the font server calls, first in their tables.
const KnownPairs kKnown[] = {
    {"FRBaseInterface", {{"AddRef", "FRBaseAddRefProc"}, {"Release", "FRBaseReleaseProc"}}},
    {"FRFontSetInterface", {{"NewProc", "FRFontSetNewProc"}, {"Sync", "FRFontSetSyncProc"}}},
    {"FRFamilyListInterface",
     {{"NewList", "FRFamilyListNewListProc"},
      {"GetNumFamilies", "FRFamilyListGetNumFamsProc"},
      {"GetNthFamily", "FRFamilyListGetNthFamilyProc"}}},
    {"FRFamilyInterface", {{"GetNumFonts", "FRFamilyGetNumFontsProc"}, {"GetNthFont", "FRFamilyGetNthFontProc"}}},
    {"FRFontDictInterface",
     {{"GetFamilyName", "FRFontDictGetFamilyNameProc"},
      {"GetStyleName", "FRFontDictGetStyleNameProc"},
      {"GetFontName", "FRFontDictGetFontNameProc"},
      {"HasOutlines", "FRFontDictHasOutlinesProc"}}}};

// Owns everything one table points into. The table holds raw pointers to pairs and procs, and the
// generated pairs point into texts, so these must live as long as the table and stay unchanged
// once it is made.
struct Built {
  std::vector<std::string> texts;
  std::vector<NamePair> pairs;
  std::unique_ptr<std::atomic<KNBProc>[]> procs;
  std::unique_ptr<GlobalInterface> table;
};

// Guards the map and the building of its entries. It is released before EngineInterface returns,
// so loading a table happens outside it.
std::mutex g_buildMutex;
std::map<std::string, std::unique_ptr<Built>>& BuiltTables() {
  static auto* tables = new std::map<std::string, std::unique_ptr<Built>>();  // lives to the end
  return *tables;
}

// Compares the exact text, case included, so name must not be null.
const EngineInterfaceInfo* Find(const char* name) {
  for (const EngineInterfaceInfo& info : kInterfaces)
    if (std::strcmp(info.name, name) == 0) return &info;
  return nullptr;
}

std::string SlotMethod(int32_t i) { return "Slot" + std::to_string(i); }
// Cuts out the last "Interface" and keeps what follows, so versions stay distinct:
// "FRFontDictInterfaceV2" with i = 0 gives "FRFontDictV2Slot0Proc".
std::string SlotProc(const char* interfaceName, int32_t i) {
  std::string prefix = interfaceName;
  size_t at = prefix.rfind("Interface");
  if (at != std::string::npos) prefix.erase(at, 9);
  return prefix + "Slot" + std::to_string(i) + "Proc";
}

}  // namespace

const EngineInterfaceInfo* EngineInterfaceList(int32_t& count) noexcept {
  count = static_cast<int32_t>(sizeof(kInterfaces) / sizeof(kInterfaces[0]));
  return kInterfaces;
}

GlobalInterface* EngineInterface(const char* name) {
  // Needs no lock, as the list is constant. Unknown names stop here and never enter the map.
  const EngineInterfaceInfo* info = Find(name);
  if (!info) return nullptr;
  // Held through the whole build, so two threads asking for the same new name get one table.
  std::lock_guard<std::mutex> lock(g_buildMutex);
  auto& tables = BuiltTables();
  auto it = tables.find(name);
  if (it != tables.end()) return it->second->table.get();
  auto built = std::make_unique<Built>();
  const KnownPairs* known = nullptr;
  for (const KnownPairs& k : kKnown)
    if (std::strcmp(k.interfaceName, name) == 0) known = &k;
  const int32_t knownCount = known ? static_cast<int32_t>(known->pairs.size()) : 0;
  // An upper bound that spares reallocations. Generated numbers count from the start of the table,
  // so the first one after two known pairs is Slot2.
  built->texts.reserve(size_t(info->pairs) * 2);
  for (int32_t i = knownCount; i < info->pairs; ++i) {
    built->texts.push_back(SlotMethod(i));
    built->texts.push_back(SlotProc(name, i));
  }
  // Pointers into texts are taken only now that it has stopped growing, since a reallocation could
  // move short strings. With 5 pairs and 3 known, as in FRFamilyListInterface, pair 4 reads texts
  // 2 and 3.
  for (int32_t i = 0; i < info->pairs; ++i) {
    if (i < knownCount)
      built->pairs.push_back(known->pairs[size_t(i)]);
    else
      built->pairs.push_back(
          {built->texts[size_t(i - knownCount) * 2].c_str(), built->texts[size_t(i - knownCount) * 2 + 1].c_str()});
  }
  // An end marker outside the table's count. It goes in before data() is taken below, because a
  // push may move the array.
  built->pairs.push_back({"", ""});
  built->procs.reset(new std::atomic<KNBProc>[size_t(info->pairs)]);
  for (int32_t i = 0; i < info->pairs; ++i) built->procs[size_t(i)].store(nullptr);
  // Uses the list's own name, which lasts for the whole program, where the caller's string may
  // not.
  built->table = std::make_unique<GlobalInterface>(info->name, built->pairs.data(), info->pairs, built->procs.get(),
                                                   TableKind::Optional);
  // Taken before the move, which leaves built empty. The table itself stays at the same address.
  GlobalInterface* table = built->table.get();
  tables.emplace(name, std::move(built));
  return table;
}

// Resets only the stamps, so the next load resolves again even if a new broker answers the same
// count. Tables not built yet already start as never loaded.
void InvalidateEngineInterfaces() noexcept {
  std::lock_guard<std::mutex> lock(g_buildMutex);
  for (auto& entry : BuiltTables()) entry.second->table->Invalidate();
}

// Builds the table if needed, but does not load it. An unknown interface or an index outside the
// table, the end marker's included, gives two empty strings instead of null pointers.
NamePair EnginePairName(const char* interfaceName, int32_t i) {
  GlobalInterface* table = EngineInterface(interfaceName);
  if (!table || i < 0 || i >= table->Count()) return {"", ""};
  return table->Pairs()[i];
}

}  // namespace KNB_T_MT
