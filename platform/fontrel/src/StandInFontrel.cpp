// The stand-in font engine over an in-memory font set.
#include "Fontrel/StandInFontrel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "Fontrel/FRProcs.h"
#include "KNB/StandInBroker.h"

namespace fontrelstandin {
namespace {

// Serves a tree of families and fonts through C procedures that clients reach by handle. Each
// handle is an object's address. Under one global lock a procedure checks its handle against the
// live objects, counts the call, returns an injected error if one is set, and only then answers.
// Sets and lists are temporaries freed at their last release, while families and fonts stay with
// the shared state. Install must run first, since it fills that state and registers the
// procedures; the test controls then change the same state between calls.
enum class Kind { Set, List, Family, Font };

// The first count belongs to the engine for a family or font, but to the caller for a set or list.
// There is no virtual destructor, so deletion has to go by `kind`.
struct Obj {
  explicit Obj(Kind k) : kind(k) {}
  Kind kind;
  int32_t refs = 1;
  bool dead = false;
};
struct Font : Obj {
  Font() : Obj(Kind::Font) {}
  FontDesc desc;
};
struct Family : Obj {
  Family() : Obj(Kind::Family) {}
  std::vector<std::unique_ptr<Font>> fonts;
};
struct List : Obj {
  List() : Obj(Kind::List) {}
  std::vector<Family*> families;
};

struct State {
  std::recursive_mutex lock;
  std::vector<std::unique_ptr<Family>> families;
  // Lists and clients hold plain pointers to these, so they stay allocated until the next Install.
  std::vector<std::unique_ptr<Family>> retired;  // families replaced while clients may hold them
  std::set<Obj*> temporaries;                    // sets and lists
  bool noFontSet = false;
  uint32_t stamp = 1;
  std::map<std::string, std::pair<std::string, uint32_t>> failures;
  std::map<std::string, uint64_t> calls;
  int32_t reportedLength = -1;
};

// Allocated once and never deleted, so it stays usable while other statics are being destroyed at
// exit.
State& S() {
  static State* state = new State();
  return *state;
}
using Guard = std::lock_guard<std::recursive_mutex>;

// Compares addresses only and never reads through `o`, so a stale or foreign pointer can be
// tested. Callers must hold the lock.
bool IsLive(Obj* o) {
  State& s = S();
  if (s.temporaries.count(o)) return true;
  for (auto* list : {&s.families, &s.retired})
    for (auto& f : *list) {
      if (f.get() == o) return true;
      for (auto& font : f->fonts)
        if (font.get() == o) return true;
    }
  return false;
}

// Liveness is tested before `kind` is read, because the pointer may be dangling. The procedures
// call this before Enter, so a bad handle aborts even when an error is injected.
Obj* Check(void* p, Kind k) {
  auto* o = static_cast<Obj*>(p);
  if (!o || !IsLive(o) || o->kind != k) {
    std::fprintf(stderr, "stand-in font engine: use of an unknown object\n");
    std::abort();
  }
  return o;
}

// Frees a temporary: a set or a list.
void Destroy(Obj* o) {
  // A list must be deleted as its own type so that its vector is freed; a set is a plain Obj.
  if (o->kind == Kind::List)
    delete static_cast<List*>(o);
  else
    delete o;
}

// These overloads let NthEntry treat plain and owning pointers alike. Converting to Obj* first
// matters, as Check casts the handle straight back to Obj*.
Obj* AsObj(Family* family) { return family; }
Obj* AsObj(const std::unique_ptr<Font>& font) { return font.get(); }

// Entry `index` of a list's families or a family's fonts as the engine's
// handle; null for an index outside them.
template <class Handle, class Entries>
Handle NthEntry(const Entries& entries, int32_t index) {
  // With three entries, indexes -1 and 3 both give null, which the procedures pass on as success.
  if (index < 0 || index >= static_cast<int32_t>(entries.size())) return nullptr;
  return reinterpret_cast<Handle>(AsObj(entries[index]));
}

// Counts the call and answers the injected error, if any.
KNBError Enter(const char* proc) {
  // The call is counted before the failure lookup, so calls that fail are counted too.
  State& s = S();
  ++s.calls[proc];
  auto it = s.failures.find(proc);
  if (it == s.failures.end()) return nullptr;
  return knbstandin::MakeError(std::string("font engine failure in ") + proc, it->second.first, it->second.second);
}

// Each object has its own allocation, so its address, and with it the client's handle, survives
// the vectors being moved or regrown.
std::vector<std::unique_ptr<Family>> Build(const std::vector<FamilyDesc>& descs) {
  std::vector<std::unique_ptr<Family>> out;
  for (const FamilyDesc& d : descs) {
    auto fam = std::make_unique<Family>();
    for (const FontDesc& fd : d.fonts) {
      auto font = std::make_unique<Font>();
      font->desc = fd;
      fam->fonts.push_back(std::move(font));
    }
    out.push_back(std::move(fam));
  }
  return out;
}

extern "C" int32_t AddRefImpl(void* p) {
  Guard g(S().lock);
  ++S().calls["FRBaseAddRefProc"];
  auto* o = static_cast<Obj*>(p);
  // A killed font is refused here but still passes Check, so its names and outlines can still be
  // read.
  if (!o || !IsLive(o) || o->dead) return 0;
  ++o->refs;
  return 1;
}
extern "C" void ReleaseImpl(void* p) {
  Guard g(S().lock);
  ++S().calls["FRBaseReleaseProc"];
  auto* o = static_cast<Obj*>(p);
  if (!o || !IsLive(o)) {
    std::fprintf(stderr, "stand-in font engine: release of an unknown object\n");
    std::abort();
  }
  // A family or font may drop to 0 and stay allocated; one more release takes it to -1 and aborts.
  if (--o->refs < 0) {
    std::fprintf(stderr, "stand-in font engine: too many releases\n");
    std::abort();
  }
  // Only temporaries are erased and freed here. Families and fonts are owned by unique_ptr, so
  // deleting them would free them twice.
  if (o->refs == 0 && S().temporaries.erase(o)) Destroy(o);
}
extern "C" KNBError NewSetImpl(FRFontSet* out, int32_t) {
  Guard g(S().lock);
  *out = nullptr;
  if (KNBError e = Enter("FRFontSetNewProc")) return e;
  // Having no font set is a success with a null result, not an error.
  if (S().noFontSet) return nullptr;
  auto* set = new Obj(Kind::Set);
  S().temporaries.insert(set);
  *out = reinterpret_cast<FRFontSet>(set);
  return nullptr;
}
extern "C" KNBError SyncImpl(FRFontSet set, uint32_t* stamp, int32_t) {
  Guard g(S().lock);
  // The set only has to be live: the stamp is global, so a set taken before a change reports the
  // new stamp.
  Check(set, Kind::Set);
  if (KNBError e = Enter("FRFontSetSyncProc")) return e;
  *stamp = S().stamp;
  return nullptr;
}
extern "C" KNBError NewListImpl(FRFontSet set, int32_t, FRFamilyList* out) {
  Guard g(S().lock);
  Check(set, Kind::Set);
  *out = nullptr;
  if (KNBError e = Enter("FRFamilyListNewListProc")) return e;
  auto* list = new List();
  // The list is a snapshot. A later ChangeFamilies leaves it unchanged, and its pointers then lead
  // to retired families.
  for (auto& f : S().families) list->families.push_back(f.get());
  S().temporaries.insert(list);
  *out = reinterpret_cast<FRFamilyList>(static_cast<Obj*>(list));
  return nullptr;
}
extern "C" KNBError NumFamsImpl(FRFamilyList list, int32_t* count) {
  Guard g(S().lock);
  auto* l = static_cast<List*>(Check(list, Kind::List));
  if (KNBError e = Enter("FRFamilyListGetNumFamsProc")) return e;
  *count = static_cast<int32_t>(l->families.size());
  return nullptr;
}
extern "C" KNBError NthFamilyImpl(FRFamilyList list, int32_t index, FRFamily* out) {
  Guard g(S().lock);
  auto* l = static_cast<List*>(Check(list, Kind::List));
  *out = nullptr;
  if (KNBError e = Enter("FRFamilyListGetNthFamilyProc")) return e;
  *out = NthEntry<FRFamily>(l->families, index);
  return nullptr;
}
extern "C" KNBError NumFontsImpl(FRFamily family, int32_t* count) {
  Guard g(S().lock);
  auto* f = static_cast<Family*>(Check(family, Kind::Family));
  if (KNBError e = Enter("FRFamilyGetNumFontsProc")) return e;
  *count = static_cast<int32_t>(f->fonts.size());
  return nullptr;
}
extern "C" KNBError NthFontImpl(FRFamily family, int32_t index, FRFont* out) {
  Guard g(S().lock);
  auto* f = static_cast<Family*>(Check(family, Kind::Family));
  *out = nullptr;
  if (KNBError e = Enter("FRFamilyGetNthFontProc")) return e;
  *out = NthEntry<FRFont>(f->fonts, index);
  return nullptr;
}
KNBError CopyName(const std::u16string& name, char16_t* buffer, int32_t* inOut) {
  int32_t capacity = *inOut;
  // Any negative setting means the name's real length.
  int32_t length = S().reportedLength >= 0 ? S().reportedLength : static_cast<int32_t>(name.size());
  // For a 5-unit name with capacity 3, 3 units are written and 5 is reported. With a reported
  // length of 8 and capacity 6, 5 units are copied, one 'x' follows and 8 is reported.
  int32_t written = std::min<int32_t>(std::min<int32_t>(capacity, length), static_cast<int32_t>(name.size()));
  // A negative capacity would put the end of the range before its start, so it is raised to 0.
  std::copy(name.begin(), name.begin() + std::max(0, written), buffer);
  // A reported length beyond the real name is filled with 'x', within the capacity.
  for (int32_t i = written; i < std::min(capacity, length); ++i) buffer[i] = u'x';
  *inOut = length;
  return nullptr;
}
// The family- and style-name procedures: the font's name that `name` picks.
KNBError NameProc(const char* proc, std::u16string FontDesc::*name, FRFont font, char16_t* buffer, int32_t* inOut) {
  Guard g(S().lock);
  auto* f = static_cast<Font*>(Check(font, Kind::Font));
  // On an injected error the buffer and the length stay as the caller passed them.
  if (KNBError e = Enter(proc)) return e;
  return CopyName(f->desc.*name, buffer, inOut);
}
extern "C" KNBError FamilyNameImpl(FRFont font, char16_t* buffer, int32_t* inOut, int32_t) {
  return NameProc("FRFontDictGetFamilyNameProc", &FontDesc::familyName, font, buffer, inOut);
}
extern "C" KNBError StyleNameImpl(FRFont font, char16_t* buffer, int32_t* inOut, int32_t) {
  return NameProc("FRFontDictGetStyleNameProc", &FontDesc::styleName, font, buffer, inOut);
}
extern "C" KNBError FontNameImpl(FRFont font, KNBStringAtom* out) {
  Guard g(S().lock);
  auto* f = static_cast<Font*>(Check(font, Kind::Font));
  *out = nullptr;
  if (KNBError e = Enter("FRFontDictGetFontNameProc")) return e;
  // The atom is made through the broker's own procedure, looked up on each call, so a string
  // interface must be registered by then.
  auto newAtom = reinterpret_cast<KNBNewStringAtomProcType>(
      knbstandin::Lookup()("KNBStringInterface", "NewStringAtom", "KNBNewStringAtomProc"));
  *out = newAtom(f->desc.fontName.c_str());
  if (!*out) return knbstandin::MakeError("Out of memory", "QOR", 1);
  return nullptr;
}
extern "C" KNBError HasOutlinesImpl(FRFont font, uint32_t* out) {
  Guard g(S().lock);
  auto* f = static_cast<Font*>(Check(font, Kind::Font));
  if (KNBError e = Enter("FRFontDictHasOutlinesProc")) return e;
  *out = f->desc.outlines ? 1 : 0;
  return nullptr;
}

// Erases the signature for registration; a caller must cast back to the exact procedure type
// before calling.
template <class F>
KNBProc P(F f) {
  return reinterpret_cast<KNBProc>(f);
}

}  // namespace

void Install(std::vector<FamilyDesc> families) {
  Guard g(S().lock);
  State& s = S();
  // Temporaries go whatever their counts, so handles from before an Install must not be used
  // again, not even to release them.
  for (Obj* o : s.temporaries) Destroy(o);
  s.temporaries.clear();
  s.retired.clear();
  s.families = Build(families);
  s.noFontSet = false;
  s.stamp = 1;
  s.failures.clear();
  s.calls.clear();
  s.reportedLength = -1;
  using knbstandin::Register;
  // The third name is the key for CallCount and, for procedures that go through Enter, FailProc:
  // "FRFontSetNewProc", not "NewProc". AddRef and Release count their calls but take no injected
  // error.
  Register("FRBaseInterface", "AddRef", "FRBaseAddRefProc", P(AddRefImpl));
  Register("FRBaseInterface", "Release", "FRBaseReleaseProc", P(ReleaseImpl));
  Register("FRFontSetInterface", "NewProc", "FRFontSetNewProc", P(NewSetImpl));
  Register("FRFontSetInterface", "Sync", "FRFontSetSyncProc", P(SyncImpl));
  Register("FRFamilyListInterface", "NewList", "FRFamilyListNewListProc", P(NewListImpl));
  Register("FRFamilyListInterface", "GetNumFamilies", "FRFamilyListGetNumFamsProc", P(NumFamsImpl));
  Register("FRFamilyListInterface", "GetNthFamily", "FRFamilyListGetNthFamilyProc", P(NthFamilyImpl));
  Register("FRFamilyInterface", "GetNumFonts", "FRFamilyGetNumFontsProc", P(NumFontsImpl));
  Register("FRFamilyInterface", "GetNthFont", "FRFamilyGetNthFontProc", P(NthFontImpl));
  Register("FRFontDictInterface", "GetFamilyName", "FRFontDictGetFamilyNameProc", P(FamilyNameImpl));
  Register("FRFontDictInterface", "GetStyleName", "FRFontDictGetStyleNameProc", P(StyleNameImpl));
  Register("FRFontDictInterface", "GetFontName", "FRFontDictGetFontNameProc", P(FontNameImpl));
  Register("FRFontDictInterface", "HasOutlines", "FRFontDictHasOutlinesProc", P(HasOutlinesImpl));
  // The engine's other procedures are answered with ones that no client may call.
  for (const char* iface : {"FRBaseInterface", "FRFontSetInterface", "FRFamilyListInterface", "FRFamilyInterface",
                            "FRFontDictInterface"})
    knbstandin::AnswerUnknownPairs(iface);
}

void ChangeFamilies(std::vector<FamilyDesc> families) {
  Guard g(S().lock);
  // Moving leaves null entries behind, so the families must be replaced before the lock is
  // released; IsLive would read through them.
  for (auto& f : S().families) S().retired.push_back(std::move(f));
  S().families = Build(families);
  ++S().stamp;
}
void SetNoFontSet(bool none) {
  Guard g(S().lock);
  // Affects later "NewProc" calls only; sets already handed out keep working.
  S().noFontSet = none;
}
void SetChangeStamp(uint32_t stamp) {
  Guard g(S().lock);
  // Leaves the families alone, so a test can move the stamp without a real change. The next
  // ChangeFamilies counts on from here: 41 becomes 42.
  S().stamp = stamp;
}
void FailProc(const std::string& procName, const std::string& component, uint32_t id) {
  Guard g(S().lock);
  // Failures for different procedures add up and last for every call until cleared; the empty name
  // clears them all.
  if (procName.empty())
    S().failures.clear();
  else
    S().failures[procName] = {component, id};
}
uint64_t CallCount(const std::string& procName) {
  Guard g(S().lock);
  // Uses find so that asking about a procedure never called gives 0 without adding an entry.
  auto it = S().calls.find(procName);
  return it == S().calls.end() ? 0 : it->second;
}
void ResetCallCounts() {
  Guard g(S().lock);
  S().calls.clear();
}
void KillFont(int32_t family, int32_t font) {
  Guard g(S().lock);
  // Indexes the current families, not retired ones; an index outside them throws
  // std::out_of_range.
  S().families.at(family)->fonts.at(font)->dead = true;
}
void SetReportedNameLength(int32_t length) {
  Guard g(S().lock);
  S().reportedLength = length;
}
int64_t HeldCounts() {
  Guard g(S().lock);
  int64_t held = 0;
  // A temporary counts in full, because even its first count is the client's. One fresh list plus
  // a font taken once (refs 2) gives 1 + 1 = 2.
  for (Obj* o : S().temporaries) held += o->refs;
  for (auto* list : {&S().families, &S().retired})
    for (auto& f : *list) {
      held += f->refs - 1;
      for (auto& font : f->fonts) held += font->refs - 1;
    }
  return held;
}
int32_t LiveTemporaries() {
  Guard g(S().lock);
  // Counts objects, not references: a list held three times is 1 here.
  return static_cast<int32_t>(S().temporaries.size());
}

}  // namespace fontrelstandin
