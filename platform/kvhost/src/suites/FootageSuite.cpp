// "KVGP Footage Suite" 11: footage read from files, placeholders and solids,
// owned by the plug-in until it is added to the project, and the footage of
// items (main and proxy) with its interpretation.
#include <cmath>

#include "kvhost/ProjectModel.h"
#include "model/HandleLookups.h"
#include "model/MediaDefaults.h"
#include "qelcore/File.h"

namespace {
using namespace kvhost::model;

// Gives null both when the item does not resolve and when it has no footage in the chosen slot.
// Callers cannot tell these apart and answer both with a bad parameter.
Footage* ItemFootage(KVGP_ItemH item, KVGP_Boolean proxy) {
  Item* it = ItemOf(item);
  if (!it) return nullptr;
  return proxy ? it->proxy.get() : it->main.get();
}

KVGP_Err GetMainFootageFromItem(KVGP_ItemH item, KVGP_FootageH* footageP) {
  KVHOST_ENTER("Footage.GetMainFootageFromItem");
  if (!footageP) KVHOST_REFUSE("Footage.GetMainFootageFromItem", KVGP_Err_BAD_PARAMETER);
  *footageP = nullptr;
  ITEM_OR_REFUSE("Footage.GetMainFootageFromItem", item, it);
  // Folders and compositions have no main footage, so asking for it is a bad parameter. A missing
  // proxy is an ordinary state, and GetProxyFootageFromItem reports it as not found.
  if (!it->main) KVHOST_REFUSE("Footage.GetMainFootageFromItem", KVGP_Err_BAD_PARAMETER);
  *footageP = FootageHandle(it->main->serial);
  return KVGP_Err_NONE;
}

KVGP_Err GetProxyFootageFromItem(KVGP_ItemH item, KVGP_FootageH* footageP) {
  KVHOST_ENTER("Footage.GetProxyFootageFromItem");
  if (!footageP) KVHOST_REFUSE("Footage.GetProxyFootageFromItem", KVGP_Err_BAD_PARAMETER);
  *footageP = nullptr;
  ITEM_OR_REFUSE("Footage.GetProxyFootageFromItem", item, it);
  if (!it->proxy) KVHOST_REFUSE("Footage.GetProxyFootageFromItem", KVGP_Err_NOT_FOUND);
  *footageP = FootageHandle(it->proxy->serial);
  return KVGP_Err_NONE;
}

// The new footage is loose: the project stores it, but no item has it yet. The plug-in must then
// pass it to AddFootageToProject or SetItemProxyFootage, or release it with DisposeFootage.
KVGP_Err NewFootage(KVGP_PluginID, const KVGP_UTF16Char* pathZ, const KVGP_FootageLayerKey* layerKeyP,
                    const KVGP_FileSequenceImportOptions* sequenceOptionsP, int32_t, KVGP_FootageH* footageP) {
  KVHOST_ENTER("Footage.NewFootage");
  if (!pathZ || !footageP) KVHOST_REFUSE("Footage.NewFootage", KVGP_Err_BAD_PARAMETER);
  *footageP = nullptr;
  Project* p = Current();
  if (!p) KVHOST_REFUSE("Footage.NewFootage", KVGP_Err_NOT_FOUND);
  const std::u16string path = ReadUTF16(pathZ);
  // The file has to exist. For one that does not, NewPlaceholderFootageWithPath stores a path
  // without looking for it.
  if (path.empty() || !qelcore::File::Exists(path)) KVHOST_REFUSE("Footage.NewFootage", KVGP_Err_NOT_FOUND);
  Footage& f = p->NewLooseFootage();
  FillFileFootage(f, path);
  // The caller's records go in after FillFileFootage, which would otherwise be able to overwrite
  // them. A null pointer keeps what the fill left there.
  if (layerKeyP) f.layerKey = *layerKeyP;
  if (sequenceOptionsP) f.sequenceOptions = *sequenceOptionsP;
  // Has to run last, so that the records supplied by the caller are normalised as well.
  NormalizeRecords(f);
  *footageP = FootageHandle(f.serial);
  return KVGP_Err_NONE;
}

// Shared checks of the two placeholder calls. Success also guarantees a current project, which is
// why both go on to use Current() without a test. Sides may be 1 to 30000, and a duration of zero
// is accepted.
KVGP_Err CheckPlaceholder(const char* proc, int32_t width, int32_t height, const KVGP_Time* durationP) {
  if (!durationP || durationP->scale == 0 || durationP->value < 0) return Refuse(proc, KVGP_Err_BAD_PARAMETER);
  if (width <= 0 || height <= 0 || width > 30000 || height > 30000) return Refuse(proc, KVGP_Err_BAD_PARAMETER);
  if (!Current()) return Refuse(proc, KVGP_Err_NOT_FOUND);
  return KVGP_Err_NONE;
}

KVGP_Err NewPlaceholderFootage(KVGP_PluginID, const char* nameZ, int32_t width, int32_t height,
                               const KVGP_Time* durationP, KVGP_FootageH* footageP) {
  KVHOST_ENTER("Footage.NewPlaceholderFootage");
  if (!nameZ || !footageP) KVHOST_REFUSE("Footage.NewPlaceholderFootage", KVGP_Err_BAD_PARAMETER);
  *footageP = nullptr;
  // The refusal was already reported under the name passed in, so the error is returned as it is.
  // The form works because KVGP_Err_NONE is zero.
  if (KVGP_Err err = CheckPlaceholder("Footage.NewPlaceholderFootage", width, height, durationP)) return err;
  Footage& f = Current()->NewLooseFootage();
  FillPlaceholderFootage(f, width, height, *durationP);
  // This name becomes the item name when the footage is added to the project.
  f.placeholderName = nameZ;
  *footageP = FootageHandle(f.serial);
  return KVGP_Err_NONE;
}

KVGP_Err NewPlaceholderFootageWithPath(KVGP_PluginID, const KVGP_UTF16Char* pathZ, int32_t platform,
                                       KVGP_FourCC fileType, int32_t width, int32_t height,
                                       const KVGP_Time* durationP, KVGP_FootageH* footageP) {
  KVHOST_ENTER("Footage.NewPlaceholderFootageWithPath");
  if (!pathZ || !footageP) KVHOST_REFUSE("Footage.NewPlaceholderFootageWithPath", KVGP_Err_BAD_PARAMETER);
  *footageP = nullptr;
  if (KVGP_Err err = CheckPlaceholder("Footage.NewPlaceholderFootageWithPath", width, height, durationP)) return err;
  Footage& f = Current()->NewLooseFootage();
  FillPlaceholderFootage(f, width, height, *durationP);
  // The path is stored without checking that it exists. No placeholder name is set here, so the
  // item name falls back to the last part of this path.
  f.path = ReadUTF16(pathZ);
  f.platform = platform;
  f.fileType = fileType;
  *footageP = FootageHandle(f.serial);
  return KVGP_Err_NONE;
}

// The item name of new footage: the placeholder's name, else the file name.
std::u16string FootageItemName(const Footage& f) {
  if (!f.placeholderName.empty()) return qelcore::utility::UTF8ToUTF16(f.placeholderName);
  // Both kinds of separator are searched, so paths from either platform work: "media/clip.mov" and
  // "media\clip.mov" both give "clip.mov". A path without a separator is used whole, and one that
  // ends in a separator gives an empty name.
  const std::size_t slash = f.path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? f.path : f.path.substr(slash + 1);
}

KVGP_Err AddFootageToProject(KVGP_FootageH footage, KVGP_ItemH folder, KVGP_ItemH* itemP) {
  KVHOST_ENTER("Footage.AddFootageToProject");
  if (!itemP) KVHOST_REFUSE("Footage.AddFootageToProject", KVGP_Err_BAD_PARAMETER);
  Project* p = Current();
  Footage* f = FootageOf(footage);
  if (!p || !f) KVHOST_REFUSE("Footage.AddFootageToProject", KVGP_Err_BAD_HANDLE);
  // Footage can belong to one item only; once an item has it, it cannot be added a second time.
  if (!p->IsLoose(f->serial)) KVHOST_REFUSE("Footage.AddFootageToProject", KVGP_Err_BAD_PARAMETER);
  Item* target = folder ? ItemOf(folder) : &p->Root();
  if (!target || target->type != KVGP_ItemType_FOLDER) KVHOST_REFUSE("Footage.AddFootageToProject", KVGP_Err_BAD_PARAMETER);
  // From here on the loose list no longer owns the footage, so this must come after every check. A
  // refusal before it leaves the footage with the plug-in, still usable and disposable.
  std::unique_ptr<Footage> owned = p->TakeLooseFootage(f->serial);
  // The name is read from owned before the next line moves the footage into the item and leaves
  // owned empty.
  Item& item = p->NewItem(KVGP_ItemType_FOOTAGE, FootageItemName(*owned), target->id);
  item.main = std::move(owned);
  p->AttachFootage(*item.main);
  *itemP = ItemHandle(item.id);
  return KVGP_Err_NONE;
}

KVGP_Err SetItemProxyFootage(KVGP_FootageH footage, KVGP_ItemH item) {
  KVHOST_ENTER("Footage.SetItemProxyFootage");
  Project* p = Current();
  Footage* f = FootageOf(footage);
  Item* it = ItemOf(item);
  if (!p || !f || !it) KVHOST_REFUSE("Footage.SetItemProxyFootage", KVGP_Err_BAD_HANDLE);
  // The footage must still be loose, so one footage cannot be the proxy of two items. Folders
  // cannot have a proxy.
  if (!p->IsLoose(f->serial) || it->type == KVGP_ItemType_FOLDER)
    KVHOST_REFUSE("Footage.SetItemProxyFootage", KVGP_Err_BAD_PARAMETER);
  // A proxy the item already had is destroyed by this assignment.
  it->proxy = p->TakeLooseFootage(f->serial);
  p->AttachFootage(*it->proxy);
  // The new proxy is switched on at once; no further call is needed.
  it->useProxy = true;
  return KVGP_Err_NONE;
}

KVGP_Err DisposeFootage(KVGP_FootageH footage) {
  KVHOST_ENTER("Footage.DisposeFootage");
  Project* p = Current();
  Footage* f = FootageOf(footage);
  if (!p || !f) KVHOST_REFUSE("Footage.DisposeFootage", KVGP_Err_BAD_HANDLE);
  // Footage that the project holds is not the plug-in's to dispose.
  if (!p->IsLoose(f->serial)) KVHOST_REFUSE("Footage.DisposeFootage", KVGP_Err_BAD_PARAMETER);
  // The footage is gone after this line, so f must not be used any more.
  p->DisposeLooseFootage(f->serial);
  return KVGP_Err_NONE;
}

KVGP_Err GetFootagePath(KVGP_PluginID, KVGP_FootageH footage, int32_t, int32_t fileIndex, KVGP_MemHandle* pathHP) {
  KVHOST_ENTER("Footage.GetFootagePath");
  if (!pathHP) KVHOST_REFUSE("Footage.GetFootagePath", KVGP_Err_BAD_PARAMETER);
  Footage* f = FootageOf(footage);
  if (!f) KVHOST_REFUSE("Footage.GetFootagePath", KVGP_Err_BAD_HANDLE);
  // Only file 0 is accepted, because footage stores a single path, even when it has sequence
  // options.
  if (fileIndex != 0) KVHOST_REFUSE("Footage.GetFootagePath", KVGP_Err_BAD_PARAMETER);
  *pathHP = NewTextHandle(f->path);
  return KVGP_Err_NONE;
}

// Generates a getter that copies one record of the footage. The plug-in gets its own copy, so
// changing that does not change the footage.
#define FOOTAGE_GETTER(Name, Type, member)                      \
  KVGP_Err Name(KVGP_FootageH footage, Type* outP) {            \
    KVHOST_ENTER("Footage." #Name);                             \
    if (!outP) KVHOST_REFUSE("Footage." #Name, KVGP_Err_BAD_PARAMETER); \
    Footage* f = FootageOf(footage);                            \
    if (!f) KVHOST_REFUSE("Footage." #Name, KVGP_Err_BAD_HANDLE); \
    *outP = f->member;                                          \
    return KVGP_Err_NONE;                                       \
  }
FOOTAGE_GETTER(GetFootageSignature, KVGP_FourCC, signature)
FOOTAGE_GETTER(GetFootageLayerKey, KVGP_FootageLayerKey, layerKey)
FOOTAGE_GETTER(GetFootageSequenceImportOptions, KVGP_FileSequenceImportOptions, sequenceOptions)
FOOTAGE_GETTER(GetFootageSoundDataFormat, KVGP_SoundFormat, sound)
#undef FOOTAGE_GETTER

KVGP_Err GetFootageInterpretation(KVGP_ItemH item, KVGP_Boolean proxy, KVGP_FootageInterp* interpP) {
  KVHOST_ENTER("Footage.GetFootageInterpretation");
  if (!interpP) KVHOST_REFUSE("Footage.GetFootageInterpretation", KVGP_Err_BAD_PARAMETER);
  Footage* f = ItemFootage(item, proxy);
  if (!f) KVHOST_REFUSE("Footage.GetFootageInterpretation", KVGP_Err_BAD_PARAMETER);
  *interpP = f->interp;
  return KVGP_Err_NONE;
}

// Replaces the whole record. To change one field, read the record with GetFootageInterpretation,
// edit it and pass it back.
KVGP_Err SetFootageInterpretation(KVGP_ItemH item, KVGP_Boolean proxy, const KVGP_FootageInterp* interpP) {
  KVHOST_ENTER("Footage.SetFootageInterpretation");
  if (!interpP) KVHOST_REFUSE("Footage.SetFootageInterpretation", KVGP_Err_BAD_PARAMETER);
  Footage* f = ItemFootage(item, proxy);
  if (!f) KVHOST_REFUSE("Footage.SetFootageInterpretation", KVGP_Err_BAD_PARAMETER);
  // The checks below test for finite rates first, because NaN compares false with every limit and
  // would pass. Rates from 0 to 1000 are accepted, both ends included.
  const KVGP_FootageInterp& in = *interpP;
  // Rates are frames per second the host can play; a ratio needs a positive denominator.
  if (!std::isfinite(in.native_fps) || !std::isfinite(in.conform_fps) || in.native_fps < 0.0 ||
      in.conform_fps < 0.0 || in.conform_fps > 1000.0 || in.native_fps > 1000.0 || in.pixel_aspect_ratio.den == 0 ||
      in.pixel_aspect_ratio.num <= 0)
    KVHOST_REFUSE("Footage.SetFootageInterpretation", KVGP_Err_BAD_PARAMETER);
  f->interp = in;
  // Normalises after the copy, as NewFootage does, so the stored record can differ from the one
  // passed in.
  NormalizeRecords(*f);
  return KVGP_Err_NONE;
}

// NaN fails because the range test is negated; testing x < 0.0 || x > 1.0 instead would let it
// through.
bool ValidColor(const KVGP_Color& c) {
  for (double x : {c.alpha, c.red, c.green, c.blue})
    if (!(x >= 0.0 && x <= 1.0)) return false;
  return true;
}

KVGP_Err GetSolidFootageColor(KVGP_ItemH item, KVGP_Boolean proxy, KVGP_Color* colorP) {
  KVHOST_ENTER("Footage.GetSolidFootageColor");
  if (!colorP) KVHOST_REFUSE("Footage.GetSolidFootageColor", KVGP_Err_BAD_PARAMETER);
  Footage* f = ItemFootage(item, proxy);
  // The colour is offered only for solids. Files and placeholders are refused with the same error
  // as an item that has no footage.
  if (!f || f->kind != FootageKind::kSolid) KVHOST_REFUSE("Footage.GetSolidFootageColor", KVGP_Err_BAD_PARAMETER);
  *colorP = f->color;
  return KVGP_Err_NONE;
}

KVGP_Err SetSolidFootageColor(KVGP_ItemH item, KVGP_Boolean proxy, const KVGP_Color* colorP) {
  KVHOST_ENTER("Footage.SetSolidFootageColor");
  if (!colorP || !ValidColor(*colorP)) KVHOST_REFUSE("Footage.SetSolidFootageColor", KVGP_Err_BAD_PARAMETER);
  Footage* f = ItemFootage(item, proxy);
  if (!f || f->kind != FootageKind::kSolid) KVHOST_REFUSE("Footage.SetSolidFootageColor", KVGP_Err_BAD_PARAMETER);
  // The colour belongs to the footage, not to a layer, so layers that share this source item share
  // the change.
  f->color = *colorP;
  return KVGP_Err_NONE;
}

// Positional, in the member order of KVGP_FootageSuite11; a new entry must go where the struct
// declares it.
const KVGP_FootageSuite11 kSuite = {GetMainFootageFromItem,
                                    GetProxyFootageFromItem,
                                    NewFootage,
                                    NewPlaceholderFootage,
                                    NewPlaceholderFootageWithPath,
                                    AddFootageToProject,
                                    SetItemProxyFootage,
                                    DisposeFootage,
                                    GetFootagePath,
                                    GetFootageSignature,
                                    GetFootageLayerKey,
                                    GetFootageSequenceImportOptions,
                                    GetFootageSoundDataFormat,
                                    GetFootageInterpretation,
                                    SetFootageInterpretation,
                                    GetSolidFootageColor,
                                    SetSolidFootageColor};
const kvhost::SuiteRegistration kRegistration(kKVGPFootageSuite, kKVGPFootageSuiteVersion11, &kSuite);
}  // namespace
