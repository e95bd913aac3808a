/*
 * Forwards item queries and edits to the host's item, footage and composition suites through a
 * plain handle that is never disposed here. Some methods answer a null item with a default before
 * reaching the host, while others pass the null handle on and leave the outcome to the host and
 * Check. The compound queries, for sound format, frame duration and solids, are built from
 * GetType, GetMainFootage and GetComp, and they ask the host afresh each time. NextItem steps
 * through the project's items.
 */
#include "host/KvItem.h"

#include "BE/Types.h"
#include "host/KvComp.h"
#include "host/KvFootage.h"
#include "host/KvMemHandle.h"
#include "host/KvProject.h"
#include "host/KvQuietErrorsScope.h"
#include "host/SuiteRegistry.h"
#include "host/TimeConversion.h"
#include "kvinternal/U_Strings.h"

using qelmediatypes::FrameRate;

KvItem KvItem::CreateFolder(const KvItem& parent, const std::u16string& name) {
  KVGP_ItemH folder = nullptr;
  Check(SuiteRegistry::Get().ItemSuite()->CreateNewFolder(name.c_str(), parent.mHandle, &folder));
  return KvItem(folder);
}

int32_t KvItem::GetType() const {
  if (!mHandle) return KVGP_ItemType_NONE;
  KVGP_ItemType type = KVGP_ItemType_NONE;
  Check(SuiteRegistry::Get().ItemSuite()->GetItemType(mHandle, &type));
  return type;
}

int32_t KvItem::GetID() const {
  int32_t id = 0;
  Check(SuiteRegistry::Get().ItemSuite()->GetItemID(mHandle, &id));
  return id;
}

std::u16string KvItem::GetName() const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_MemHandle nameH = nullptr;
  Check(registry.ItemSuite()->GetItemName(registry.PluginID(), mHandle, &nameH));
  return KvMemHandle(nameH).ToUTF16();
}

void KvItem::SetName(const std::u16string& name) const {
  if (!mHandle) return;
  Check(SuiteRegistry::Get().ItemSuite()->SetItemName(mHandle, name.c_str()));
}

void KvItem::SetComment(const std::u16string& comment) const {
  const std::string narrow = U_UTF16ToMBString(comment.c_str());
  Check(SuiteRegistry::Get().ItemSuite()->SetItemComment(mHandle, narrow.c_str()));
}

int32_t KvItem::GetFlags() const {
  if (!mHandle) return 0;
  int32_t flags = 0;
  Check(SuiteRegistry::Get().ItemSuite()->GetItemFlags(mHandle, &flags));
  return flags;
}

// A null item has flags 0, so it reports no proxy without a test of its own.
bool KvItem::HasProxy() const { return (GetFlags() & KVGP_ItemFlag_HAS_PROXY) != 0; }

void KvItem::SetUseProxy(bool useProxy) const {
  Check(SuiteRegistry::Get().ItemSuite()->SetItemUseProxy(mHandle, useProxy ? 1 : 0));
}

bool KvItem::IsSelected() const {
  KVGP_Boolean selected = 0;
  Check(SuiteRegistry::Get().ItemSuite()->IsItemSelected(mHandle, &selected));
  return selected != 0;
}

void KvItem::Select(bool select, bool deselectOthers) const {
  Check(SuiteRegistry::Get().ItemSuite()->SelectItem(mHandle, select ? 1 : 0, deselectOthers ? 1 : 0));
}

KvItem KvItem::GetParentFolder() const {
  KVGP_ItemH folder = nullptr;
  Check(SuiteRegistry::Get().ItemSuite()->GetItemParentFolder(mHandle, &folder));
  return KvItem(folder);
}

void KvItem::GetDimensions(int32_t& width, int32_t& height) const {
  // Zeroed before the null test, so the caller's old values never survive the call.
  width = height = 0;
  if (!mHandle) return;
  Check(SuiteRegistry::Get().ItemSuite()->GetItemDimensions(mHandle, &width, &height));
}

qelmediatypes::PixelAspectRatio KvItem::GetPixelAspectRatio() const {
  if (!mHandle) return qelmediatypes::PixelAspectRatio{1, 1};
  KVGP_Ratio par{1, 1};
  Check(SuiteRegistry::Get().ItemSuite()->GetItemPixelAspectRatio(mHandle, &par));
  return qelmediatypes::PixelAspectRatio{par.num, static_cast<int32_t>(par.den)};
}

qelmediatypes::TickTime KvItem::GetDuration(FrameRate d) const {
  if (!mHandle) return qelmediatypes::TickTime(0);
  KVGP_Time duration{0, 1};
  Check(SuiteRegistry::Get().ItemSuite()->GetItemDuration(mHandle, &duration));
  const qelmediatypes::TickTime ticks = HostTimeToTicks(d, duration);
  // Only a negative length is replaced, by one frame: with a frame duration of 100 ticks, -5
  // becomes 100, while 0 stays 0.
  return ticks.GetTicks() < 0 ? d.GetFrameDuration() : ticks;
}

KvComp KvItem::GetComp() const {
  if (!mHandle) return KvComp();
  KVGP_CompH comp = nullptr;
  Check(SuiteRegistry::Get().CompSuite()->GetCompFromItem(mHandle, &comp));
  return KvComp(comp);
}

KvFootage KvItem::GetMainFootage() const {
  if (!mHandle) return KvFootage();
  // The footage suite's result is deliberately not checked, since having no main footage is an
  // ordinary answer here. GetSoundFormat, IsSolid and GetFrameDuration rely on getting a null
  // footage back in that case.
  KvQuietErrorsScope quiet(false);
  KVGP_FootageH footage = nullptr;
  SuiteRegistry::Get().FootageSuite()->GetMainFootageFromItem(mHandle, &footage);
  quiet.End();
  // Marked as not owned, so the returned object's destructor leaves the item's footage alone.
  return KvFootage(footage, false);
}

KvFootage KvItem::GetProxyFootage() const {
  KVGP_FootageH footage = nullptr;
  Check(SuiteRegistry::Get().FootageSuite()->GetProxyFootageFromItem(mHandle, &footage));
  return KvFootage(footage, false);
}

KVGP_FootageInterp KvItem::GetFootageInterpretation() const {
  KVGP_FootageInterp interpretation{};
  Check(SuiteRegistry::Get().FootageSuite()->GetFootageInterpretation(mHandle, 0, &interpretation));
  return interpretation;
}

void KvItem::SetFootageInterpretation(const KVGP_FootageInterp& interpretation) const {
  Check(SuiteRegistry::Get().FootageSuite()->SetFootageInterpretation(mHandle, 0, &interpretation));
}

KVGP_Color KvItem::GetSolidColor() const {
  KVGP_Color color{};
  Check(SuiteRegistry::Get().FootageSuite()->GetSolidFootageColor(mHandle, 0, &color));
  return color;
}

// Without main footage only the sample rate is filled in and the other fields stay zero.
KVGP_SoundFormat KvItem::GetSoundFormat() const {
  KVGP_SoundFormat format{};
  if (!mHandle) return format;
  const double projectRate = KvProject::GetProject().GetSoundFormat().sample_rate;
  format.sample_rate = projectRate;
  const KvFootage footage = GetMainFootage();
  if (!footage.IsNull()) {
    format = footage.GetSoundDataFormat();
    // The assignment above replaced the whole record, including the project rate set earlier, so
    // the rate is put back if the footage has none. In a 48000 project, footage with rate 0 gives
    // 48000 and footage with rate 44100 keeps 44100.
    if (format.sample_rate == 0.0) format.sample_rate = projectRate;
  }
  return format;
}

// The type test comes first so that folders and compositions are turned away without a footage
// request. The null test must precede GetSignature, which would otherwise hand the host a null
// footage.
bool KvItem::IsSolid() const {
  if (GetType() != KVGP_ItemType_FOOTAGE) return false;
  const KvFootage footage = GetMainFootage();
  return !footage.IsNull() && footage.GetSignature() == KVGP_FOOTAGE_SIGNATURE_SOLID;
}

// result starts as def and is replaced only where a branch finds a rate, so folders, solids and
// footage items without main footage all end up with def.
FrameRate KvItem::GetFrameDuration(const qelcore::Guid& mediaType, FrameRate def) const {
  if (!mHandle) return def;
  FrameRate result = def;
  const int32_t type = GetType();
  if (type == KVGP_ItemType_FOOTAGE) {
    const KvFootage footage = GetMainFootage();
    if (!footage.IsNull() && footage.GetSignature() != KVGP_FOOTAGE_SIGNATURE_SOLID) {
      if (mediaType == BE::kMediaType_Audio) {
        // GetSoundFormat falls back to the project's sample rate, so footage without a rate of its
        // own still gets a duration based on the project's.
        result = RateToTickDuration(GetSoundFormat().sample_rate);
      } else {
        result = HostFrameRateToTickDuration(GetFootageInterpretation().conform_fps);
      }
    }
  } else if (type == KVGP_ItemType_COMP) {
    const KvComp comp = GetComp();
    // Compositions give their own frame duration whatever the media type, audio included.
    if (!comp.IsNull()) result = comp.GetFrameDuration();
  }
  // A zero duration counts as no answer, so callers get zero only if def itself is zero.
  return result == qelmediatypes::kFrameRate_Zero ? def : result;
}

bool KvItem::SetProxyFromFile(const std::u16string& path) const {
  if (!mHandle) return false;
  KvFootage footage = KvFootage::New(path, nullptr, nullptr, KVGP_InterpretationStyle_NO_DIALOG_GUESS);
  if (footage.IsNull()) return false;
  // On a refusal the footage is still owned, so leaving the function disposes it.
  if (SuiteRegistry::Get().FootageSuite()->SetItemProxyFootage(footage.GetHandle(), mHandle) != 0) return false;
  // The item uses the footage from here on; without this the local's destructor would dispose it
  // on return.
  footage.ReleaseOwnership();
  return true;
}

// Starting from a default KvItem and calling this on each result until IsNull visits the items in
// the host's order. The project is fetched again at each step, so no iteration state is kept
// besides the handle.
KvItem KvItem::NextItem() const {
  const KvProject project = KvProject::GetProject();
  const KVGP_ItemSuite13* items = SuiteRegistry::Get().ItemSuite();
  KVGP_ItemH next = nullptr;
  if (!mHandle)
    Check(items->GetFirstProjItem(project.GetHandle(), &next));
  else
    Check(items->GetNextProjItem(project.GetHandle(), mHandle, &next));
  return KvItem(next);
}
