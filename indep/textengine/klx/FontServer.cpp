/*
 * Opens the system font set through the engine's procedure tables and answers questions about its
 * families and fonts. Engine objects travel as counted FRObjectRef values, and helpers pair the
 * table calls with an error check. BuildCaches gives the families it keeps ordinals of their own,
 * and familyOrder_ leads from an ordinal back to the engine's index, which is needed before a
 * fresh family list is asked. FindFont fills two more maps, for names found and names substituted.
 * SyncFontSet empties and rebuilds the caches when the set's stamp moves, so ordinals taken before
 * it may no longer fit.
 */
#include "textengine/klx/FontServer.h"

#include <algorithm>

#include "Fontrel/FRProcs.h"
#include "textengine/klx/SingletonRoad.h"
#include "textengine/knb/CKNBError.h"
#include "textengine/knb/CoreInterfaces.h"
#include "textengine/knb/EngineInterfaces.h"
#include "textengine/knb/KNBClient.h"
#include "textengine/knb/StringAtomRef.h"
#include "textengine/pnu/Array.h"

namespace KLX {
namespace {

using KNB_T_MT::CallProc;
using KNB_T_MT::CheckKNB;
using KNB_T_MT::GlobalInterface;

// Slot numbers in the procedure tables, one enum per table and each counted from 0. A number has
// meaning only with its own table: 1 is kListCount in FamilyList() but kDictStyleName in
// FontDict().
enum { kBaseAddRef, kBaseRelease };
enum { kSetNew, kSetSync };
enum { kListNew, kListCount, kListNth };
enum { kFamilyCount, kFamilyNth };
enum { kDictFamilyName, kDictStyleName, kDictFontName, kDictHasOutlines };

GlobalInterface& Base() { return *KNB_T_MT::EngineInterface("FRBaseInterface"); }
GlobalInterface& FontSet() { return *KNB_T_MT::EngineInterface("FRFontSetInterface"); }
GlobalInterface& FamilyList() { return *KNB_T_MT::EngineInterface("FRFamilyListInterface"); }
GlobalInterface& Family() { return *KNB_T_MT::EngineInterface("FRFamilyInterface"); }
GlobalInterface& FontDict() { return *KNB_T_MT::EngineInterface("FRFontDictInterface"); }

extern "C" void IgnoreRelease(void*) {}

// After the broker has gone, engine objects that are still held release
// nothing through it.
class FontEngineForget : public KNB_T_MT::LazyTerminate {
public:
  // Releases still go through the table after this, but reach the empty procedure, so ~FRObjectRef
  // needs no test of its own for a broker that has gone.
  void Forget() override { Base().SetProc(kBaseRelease, reinterpret_cast<KNBProc>(&IgnoreRelease)); }
} g_fontEngineForget;

// The engine reports names of at most this many units; one more holds the terminator.
constexpr int32_t kNameCapacity = 1000;

// The new list comes with a count that belongs to the caller, so it is adopted without adding one
// and released when the returned reference goes.
FRObjectRef NewFamilyList(const FRObjectRef& set) {
  FRFamilyList list = nullptr;
  CheckKNB(CallProc<FRFamilyListNewListProcType>(FamilyList(), kListNew, set.As<FRFontSet>(), 0, &list));
  return FRObjectRef::Adopt(list);
}

// The count that a count procedure, (Owner, int32_t* count), answers for `owner`; never negative.
template <class ProcType, class Owner>
int32_t CountOf(GlobalInterface& table, int32_t proc, const FRObjectRef& owner) {
  int32_t count = 0;
  CheckKNB(CallProc<ProcType>(table, proc, owner.As<Owner>(), &count));
  // A count of -1 becomes 0, so callers can test for `== 0` and loop from 0 without a case for
  // negatives.
  return std::max(count, 0);
}

// A shared reference to the entry that an nth procedure, (Owner, int32_t index,
// Item* out), answers for `owner`; empty when it answers none.
template <class ProcType, class Owner, class Item>
FRObjectRef NthOf(GlobalInterface& table, int32_t proc, const FRObjectRef& owner, int32_t index) {
  Item item = nullptr;
  CheckKNB(CallProc<ProcType>(table, proc, owner.As<Owner>(), index, &item));
  // The added count lets the entry outlive `owner`: FindFont keeps fonts in its maps long after
  // the list they came from is released.
  return FRObjectRef::Share(item);
}

int32_t FamilyCount(const FRObjectRef& list) {
  return CountOf<FRFamilyListGetNumFamsProcType, FRFamilyList>(FamilyList(), kListCount, list);
}

FRObjectRef NthFamily(const FRObjectRef& list, int32_t index) {
  return NthOf<FRFamilyListGetNthFamilyProcType, FRFamilyList, FRFamily>(FamilyList(), kListNth, list, index);
}

int32_t FontCount(const FRObjectRef& family) {
  return CountOf<FRFamilyGetNumFontsProcType, FRFamily>(Family(), kFamilyCount, family);
}

FRObjectRef NthFont(const FRObjectRef& family, int32_t index) {
  return NthOf<FRFamilyGetNthFontProcType, FRFamily, FRFont>(Family(), kFamilyNth, family, index);
}

std::u16string DictName(const FRObjectRef& font, int32_t proc) {
  char16_t buffer[kNameCapacity + 1];
  // Passed in as the room available and read back as the name's length. An answer of 1200 is cut
  // to 1000, whose terminator still fits in the last of the 1001 units, and an answer of -5 gives
  // an empty name.
  int32_t length = kNameCapacity;
  CheckKNB(CallProc<FRFontDictGetNameProcType>(FontDict(), proc, font.As<FRFont>(), buffer, &length, 1));
  // A length beyond the buffer is the engine's fault: the name is cut to what the buffer holds.
  length = std::clamp(length, 0, kNameCapacity);
  buffer[length] = 0;
  return std::u16string(buffer, size_t(length));
}

std::u16string FontName(const FRObjectRef& font) {
  // This name arrives as an atom, not in a caller's buffer, so kNameCapacity does not limit it. It
  // is the name that fontPositions_ is keyed by and that FindFont and CheckFontName compare.
  KNBStringAtom atom = nullptr;
  CheckKNB(CallProc<FRFontDictGetFontNameProcType>(FontDict(), kDictFontName, font.As<FRFont>(), &atom));
  KNB_T_MT::StringAtomRef name(atom, true);
  PNU::StaticArray<unsigned short, 32> wide(name.CString());
  return std::u16string(reinterpret_cast<const char16_t*>(wide.Data()), size_t(wide.Count()));
}

bool HasOutlines(const FRObjectRef& font) {
  uint32_t outlines = 0;
  CheckKNB(CallProc<FRFontDictHasOutlinesProcType>(FontDict(), kDictHasOutlines, font.As<FRFont>(), &outlines));
  return outlines != 0;
}

// Walks the fonts of the list's first `families` families in order, until
// `visit` answers true for one; answers whether it did. Families and fonts that
// the engine answers none for are passed over.
template <class Visit>
bool AnyFont(const FRObjectRef& list, int32_t families, Visit visit) {
  for (int32_t f = 0; f < families; ++f) {
    FRObjectRef family = NthFamily(list, f);
    if (!family) continue;
    const int32_t fonts = FontCount(family);
    for (int32_t k = 0; k < fonts; ++k) {
      FRObjectRef font = NthFont(family, k);
      // A true answer ends both loops at once, so the visitor sees no font after the one it
      // accepted.
      if (font && visit(font)) return true;
    }
  }
  return false;
}

using Road = SingletonRoad<FontServer, &ReferenceHolder::GetFontServer, &ReferenceHolder::HasFontServer,
                           &ReferenceHolder::SetFontServer>;

}  // namespace

// ---- counted engine references ----
FRObjectRef FRObjectRef::Adopt(void* object) noexcept {
  // Takes over a count the caller already owns. Use it for objects that a New procedure made; for
  // a borrowed pointer the destructor would release a count that was never added.
  FRObjectRef ref;
  ref.object_ = object;
  return ref;
}

FRObjectRef FRObjectRef::Share(void* object) {
  if (!object) return FRObjectRef();
  // An object whose count could not be raised (the procedure answers 0) gives an empty reference,
  // so the destructor never releases a count that was not taken.
  if (!CallProc<FRBaseAddRefProcType>(Base(), kBaseAddRef, object)) return FRObjectRef();
  return Adopt(object);
}

FRObjectRef::~FRObjectRef() {
  if (object_) KNB_T_MT::CallReleaseProc<FRBaseReleaseProcType>(Base(), kBaseRelease, object_);
}

// ---- the server ----
FontServer::FontServer() {
  FRFontSet set = nullptr;
  CheckKNB(CallProc<FRFontSetNewProcType>(FontSet(), kSetNew, &set, 1));
  FRObjectRef given = FRObjectRef::Adopt(set);
  fontSet_ = given;
  BuildCaches();
}

FontServer::~FontServer() {
  foundNames_.clear();
  substitutedNames_.clear();
  familyNames_.clear();
  familyOrder_.clear();
  fontPositions_.clear();
  fontSet_ = FRObjectRef();
}

bool FontServer::Init() { return Road::Init(); }
void FontServer::Terminate() { Road::Terminate(); }
boost::shared_ptr<FontServer> FontServer::GetInstance() { return Road::GetInstance(); }

void FontServer::BuildCaches() {
  // Without a set the existing caches stay as they are.
  if (!fontSet_) return;
  // Cleared first because the loop appends. The FindFont maps are not touched here; ClearCaches is
  // what drops those.
  familyNames_.clear();
  familyOrder_.clear();
  fontPositions_.clear();
  FRObjectRef list = NewFamilyList(fontSet_);
  const int32_t families = FamilyCount(list);
  // Counts kept families alone, in step with familyNames_ and familyOrder_. If engine family 0 has
  // no outlines and families 1 and 2 do, familyOrder_ becomes {1, 2} and engine family 1 has
  // ordinal 0.
  uint32_t ordinal = 0;
  for (int32_t f = 0; f < families; ++f) {
    FRObjectRef family = NthFamily(list, f);
    if (!family) continue;
    const int32_t fonts = FontCount(family);
    if (fonts == 0) continue;  // a family without fonts is not kept
    // The first font speaks for the whole family: it supplies the family name, and its outlines
    // decide whether the family is kept.
    FRObjectRef first = NthFont(family, 0);
    if (!first) continue;
    std::u16string familyName = DictName(first, kDictFamilyName);
    if (!HasOutlines(first)) continue;
    familyNames_.push_back(std::move(familyName));
    familyOrder_.push_back(uint32_t(f));
    for (int32_t k = 0; k < fonts; ++k) {
      FRObjectRef font = NthFont(family, k);
      if (!font) continue;
      // The pair joins the kept ordinal with the engine's own font index, which is the form
      // GetFontNameAt takes. With the example above, the font at index 3 of engine family 2 is
      // stored as (1, 3).
      fontPositions_.emplace(FontName(font), std::make_pair(ordinal, uint32_t(k)));  // the first one met stays
    }
    // Reached only by a family that was pushed above; a skipped family must not use up an ordinal,
    // or positions would point at the wrong name.
    ++ordinal;
  }
}

// Unlike BuildCaches, this also drops the remembered lookups and with them the font references
// they hold.
void FontServer::ClearCaches() {
  foundNames_.clear();
  substitutedNames_.clear();
  familyNames_.clear();
  familyOrder_.clear();
  fontPositions_.clear();
}

std::u16string FontServer::GetDefaultFontName() {
  std::u16string name;
  GetFontNameAt(0, 0, name);
  return name;
}

void FontServer::GetFontNameAt(int32_t m, int32_t n, std::u16string& name) {
  if (!fontSet_) return;
  FRObjectRef list = NewFamilyList(fontSet_);
  const int32_t families = FamilyCount(list);
  // Ordinal to engine index: with familyOrder_ {1, 2}, 0 becomes 1, while 5 is past the end and
  // stays 5, to be checked against the engine's count on the next line.
  if (m >= 0 && size_t(m) < familyOrder_.size()) m = int32_t(familyOrder_[size_t(m)]);
  if (m < 0 || m >= families) return;
  FRObjectRef family = NthFamily(list, m);
  if (!family) return;
  const int32_t fonts = FontCount(family);
  if (fonts == 0) return;
  if (n < 0 || n >= fonts) n = 0;
  FRObjectRef font = NthFont(family, n);
  if (font) name = FontName(font);
}

std::vector<std::u16string> FontServer::GetFamilyNames() {
  // An empty cache is taken as not built, so a set with no kept families is walked again on each
  // call. The caller gets a copy that a later sync does not change.
  if (familyNames_.empty()) BuildCaches();
  return familyNames_;
}

void FontServer::GetStyleNames(int32_t m, std::vector<std::u16string>& names) {
  if (!fontSet_) return;
  // Emptied before the family is checked, so an unknown family gives an empty list; without a font
  // set the caller's list is left as it was.
  names.clear();
  FRObjectRef list = NewFamilyList(fontSet_);
  const int32_t families = FamilyCount(list);
  if (m >= 0 && size_t(m) < familyOrder_.size()) m = int32_t(familyOrder_[size_t(m)]);
  if (m < 0 || m >= families) return;
  FRObjectRef family = NthFamily(list, m);
  if (!family) return;
  const int32_t fonts = FontCount(family);
  for (int32_t k = 0; k < fonts; ++k)
    if (FRObjectRef font = NthFont(family, k)) names.push_back(DictName(font, kDictStyleName));
}

void FontServer::GetFontPosition(const std::u16string& name, uint32_t& family, uint32_t& font) {
  // Set before the lookup so that a missing name has a defined answer. 0 and 0 is also the place
  // of a real font, so the result alone does not tell the two cases apart.
  family = 0;
  font = 0;
  auto it = fontPositions_.find(name);
  if (it == fontPositions_.end()) return;
  family = it->second.first;
  font = it->second.second;
}

uint32_t FontServer::GetFamilyIndex(int32_t m) {
  if (m >= 0 && size_t(m) < familyOrder_.size()) return familyOrder_[size_t(m)];
  // A negative argument wraps in the conversion: -1 comes back as 4294967295.
  return uint32_t(m);
}

void FontServer::FindFont(FRObjectRef& out, const std::u16string& name) {
  // Remembered answers come first, found names before substitutes, so a repeated name costs no
  // walk through the engine. Both maps hold until ClearCaches.
  if (auto it = foundNames_.find(name); it != foundNames_.end()) {
    out = it->second;
    return;
  }
  if (auto it = substitutedNames_.find(name); it != substitutedNames_.end()) {
    out = it->second;
    return;
  }
  if (!fontSet_) {
    out = FRObjectRef();
    return;
  }
  FRObjectRef list = NewFamilyList(fontSet_);
  const int32_t families = FamilyCount(list);
  const bool found = AnyFont(list, families, [&](const FRObjectRef& font) {
    // The name is compared first, so the engine is asked about outlines just for a matching font.
    // A match without outlines does not end the walk; a later font of the same name can still be
    // taken.
    if (FontName(font) != name || !HasOutlines(font)) return false;
    foundNames_.emplace(name, font);
    out = font;
    return true;
  });
  if (found) return;
  // The substitute is the list's first font; an empty list has none, and nothing is remembered.
  FRObjectRef substitute;
  // Index 0 here is the engine's own, not a kept ordinal. If that family has no fonts there is no
  // substitute, and `out` becomes empty.
  if (families > 0)
    if (FRObjectRef first = NthFamily(list, 0); first && FontCount(first) > 0) substitute = NthFont(first, 0);
  if (substitute) substitutedNames_.emplace(name, substitute);
  out = substitute;
}

bool FontServer::CheckFontName(const std::u16string& name) {
  // FindFont's maps settle the answer without the engine when the name was looked up before. This
  // method reads them but adds nothing.
  if (foundNames_.count(name)) return false;
  if (substitutedNames_.count(name)) return true;
  if (!fontSet_) return true;
  FRObjectRef list = NewFamilyList(fontSet_);
  return !AnyFont(list, FamilyCount(list), [&](const FRObjectRef& font) { return FontName(font) == name; });
}

bool FontServer::SyncFontSet() {
  if (!fontSet_) return false;
  uint32_t stamp = 0;
  CheckKNB(CallProc<FRFontSetSyncProcType>(FontSet(), kSetSync, fontSet_.As<FRFontSet>(), &stamp, 0));
  // The stamp starts at 0, so the first sync that answers another value rebuilds, even though the
  // constructor has already built the caches.
  if (stamp == changeStamp_) return false;
  changeStamp_ = stamp;
  // Needed before BuildCaches, which leaves the FindFont maps alone: a name substituted earlier
  // may now have a font of its own.
  ClearCaches();
  BuildCaches();
  return true;
}

}  // namespace KLX
