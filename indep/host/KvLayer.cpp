/*
 * Reads and edits a host layer by passing the stored handle to suites fetched from the registry.
 * Check turns a host error into an exception; only the in-point and duration reads go without it.
 * Times read from the host pass through Ticks, which uses the frame duration GetFrameDuration
 * picks from the source item, the parent composition or the layer's own value. The setters are
 * const because they change the host's layer and leave this object as it was.
 */
#include "host/KvLayer.h"

#include "host/KvComp.h"
#include "host/KvEffect.h"
#include "host/KvProject.h"
#include "host/SuiteRegistry.h"
#include "kvinternal/T_Time.h"

int32_t KvLayer::GetIndex() const {
  int32_t index = 0;
  Check(SuiteRegistry::Get().LayerSuite()->GetLayerIndex(mHandle, &index));
  return index;
}

int32_t KvLayer::GetFlags() const {
  KVGP_LayerFlags flags = 0;
  Check(SuiteRegistry::Get().LayerSuite()->GetLayerFlags(mHandle, &flags));
  return flags;
}

// Any nonzero value is not passed on as such: the bool becomes exactly 1 or 0 for the host. The
// flag itself goes through unchanged, and GetFlags reads the whole set back.
void KvLayer::SetFlag(int32_t flag, bool value) const {
  Check(SuiteRegistry::Get().LayerSuite()->SetLayerFlag(mHandle, flag, value ? 1 : 0));
}

KvComp KvLayer::GetParentComp() const {
  KVGP_CompH comp = nullptr;
  Check(SuiteRegistry::Get().LayerSuite()->GetLayerParentComp(mHandle, &comp));
  return KvComp(comp);
}

KvItem KvLayer::GetSourceItemDirect() const {
  KVGP_ItemH item = nullptr;
  Check(SuiteRegistry::Get().LayerSuite()->GetLayerSourceItem(mHandle, &item));
  return KvItem(item);
}

int32_t KvLayer::GetSourceItemID() const {
  int32_t id = 0;
  Check(SuiteRegistry::Get().LayerSuite()->GetLayerSourceItemID(mHandle, &id));
  return id;
}

// Tries the direct handle first, since the fallback walks the project's items one by one and costs
// time in proportion to their number. The result can still be null, when the id is 0 or no item
// carries it.
KvItem KvLayer::GetSourceItem() const {
  KvItem item = GetSourceItemDirect();
  if (!item.IsNull()) return item;
  const int32_t id = GetSourceItemID();
  if (id == 0) return KvItem();
  // Stepping on from a null item yields the first item, so the walk needs no separate start call;
  // it ends when NextItem answers null.
  for (KvItem at = KvItem().NextItem(); !at.IsNull(); at = at.NextItem())
    if (at.GetID() == id) return at;
  return KvItem();
}

void KvLayer::GetSourceDimensions(int32_t& width, int32_t& height) const { GetSourceItem().GetDimensions(width, height); }

KVGP_SoundFormat KvLayer::GetSourceSoundFormat() const { return GetSourceItem().GetSoundFormat(); }

// Three sources in order: the parent composition for a solid, the source item for anything else,
// and mFrameDuration when the answer is zero. mediaType plays no part for a solid.
FrameRate KvLayer::GetFrameDuration(const qelcore::Guid& mediaType) const {
  FrameRate result = qelmediatypes::kFrameRate_Zero;
  const KvItem source = GetSourceItem();
  if (source.IsSolid()) {
    const KvComp comp = GetParentComp();
    // Without a parent composition the result stays zero, which the return line below replaces
    // with the layer's own frame duration.
    if (!comp.IsNull()) result = comp.GetFrameDuration();
  } else {
    result = source.GetFrameDuration(mediaType, mFrameDuration);
  }
  // Zero stands for "no answer" here, so callers get zero only when the layer's own frame duration
  // is zero as well.
  return result == qelmediatypes::kFrameRate_Zero ? mFrameDuration : result;
}

// The frame duration is looked up anew on each call, which can include the item walk in
// GetSourceItem; nothing is cached between calls.
TickTime KvLayer::Ticks(const KVGP_Time& t, const qelcore::Guid& mediaType) const {
  return HostTimeToTicks(GetFrameDuration(mediaType), t);
}

TickTime KvLayer::GetInPoint(KVGP_TimeMode mode, const qelcore::Guid& mediaType, KVGP_Time& hostTime) const {
  // Since the host's result is ignored, this preset is what gets converted if the host fails
  // without writing a time. It also overwrites whatever the caller had in hostTime.
  hostTime = KVGP_Time{0, 1};
  SuiteRegistry::Get().LayerSuite()->GetLayerInPoint(mHandle, mode, &hostTime);
  return Ticks(hostTime, mediaType);
}

TickTime KvLayer::GetInPoint(KVGP_TimeMode mode, const qelcore::Guid& mediaType) const {
  KVGP_Time t{};
  return GetInPoint(mode, mediaType, t);
}

// Works like the three-argument GetInPoint, with the same {0, 1} preset and the same unchecked
// host call, so a failure does not throw from the suite call itself.
TickTime KvLayer::GetDuration(KVGP_TimeMode mode, const qelcore::Guid& mediaType, KVGP_Time& hostTime) const {
  hostTime = KVGP_Time{0, 1};
  SuiteRegistry::Get().LayerSuite()->GetLayerDuration(mHandle, mode, &hostTime);
  return Ticks(hostTime, mediaType);
}

TickTime KvLayer::GetDuration(KVGP_TimeMode mode, const qelcore::Guid& mediaType) const {
  KVGP_Time t{};
  return GetDuration(mode, mediaType, t);
}

// Each of the three terms resolves the frame duration for itself, so one call looks up the source
// item three times. With a zero in-point and a zero duration the result is still one frame
// duration.
TickTime KvLayer::GetOutPoint(KVGP_TimeMode mode, const qelcore::Guid& mediaType) const {
  // Tick addition saturates, so a layer without a frame duration cannot wrap.
  return GetInPoint(mode, mediaType) + GetDuration(mode, mediaType) + GetFrameDuration(mediaType).GetFrameDuration();
}

TickTime KvLayer::GetOffset(const qelcore::Guid& mediaType) const {
  KVGP_Time t{0, 1};
  // Unlike the in-point and duration, a refused offset throws, so the {0, 1} start value never
  // reaches the caller as a result of a failure.
  Check(SuiteRegistry::Get().LayerSuite()->GetLayerOffset(mHandle, &t));
  return Ticks(t, mediaType);
}

// Takes a host time as it is, while GetOffset answers ticks; a caller that holds ticks must
// convert them first.
void KvLayer::SetOffset(const KVGP_Time& offset) const {
  Check(SuiteRegistry::Get().LayerSuite()->SetLayerOffset(mHandle, &offset));
}

// Both times are read by the host in the same mode and go over in one call, so there is no moment
// at which only one of them has changed.
void KvLayer::SetInPointAndDuration(KVGP_TimeMode mode, const KVGP_Time& inPoint, const KVGP_Time& duration) const {
  Check(SuiteRegistry::Get().LayerSuite()->SetLayerInPointAndDuration(mHandle, mode, &inPoint, &duration));
}

// The host maps the layer time to composition time; only the rounding to ticks happens here, at
// the caller's d and not at GetFrameDuration's choice.
TickTime KvLayer::LayerTimeToCompTicks(const KVGP_Time& layerTime, FrameRate d) const {
  KVGP_Time compTime{0, 1};
  Check(SuiteRegistry::Get().LayerSuite()->ConvertLayerToCompTime(mHandle, &layerTime, &compTime));
  return HostTimeToTicks(d, compTime);
}

// Answers den over num, the inverse of the ratio as the host holds it: num 200 and den 100 give
// 0.5, num 50 and den 100 give 2.0.
double KvLayer::GetStretch() const {
  KVGP_Ratio stretch{1, 1};
  Check(SuiteRegistry::Get().LayerSuite()->GetLayerStretch(mHandle, &stretch));
  // Both fields become doubles first: an unsigned over a signed division would wrap.
  if (stretch.num == 0) throw static_cast<HostErrorCode>(T_Err_BAD_VALUE);
  return static_cast<double>(stretch.den) / static_cast<double>(stretch.num);
}

// The ratio goes to the host uninverted, so a value from GetStretch cannot be put back as num over
// den: its 0.5 corresponds to num 2, den 1.
void KvLayer::SetStretch(const KVGP_Ratio& stretch) const {
  Check(SuiteRegistry::Get().LayerSuite()->SetLayerStretch(mHandle, &stretch));
}

KVGP_TransferMode KvLayer::GetTransferMode() const {
  KVGP_TransferMode mode{};
  Check(SuiteRegistry::Get().LayerSuite()->GetLayerTransferMode(mHandle, &mode));
  return mode;
}

// Hands over the complete record, so a caller that wants to change one field starts from what
// GetTransferMode answers.
void KvLayer::SetTransferMode(const KVGP_TransferMode& mode) const {
  Check(SuiteRegistry::Get().LayerSuite()->SetLayerTransferMode(mHandle, &mode));
}

bool KvLayer::IsAudioOn() const {
  KVGP_Boolean on = 0;
  Check(SuiteRegistry::Get().LayerSuite()->IsLayerAudioOn(mHandle, &on));
  return on != 0;
}

// The host creates a new stream reference for this plug-in on each call; the returned KvStream
// owns it and disposes it.
KvStream KvLayer::GetStream(int32_t kind) const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_StreamH stream = nullptr;
  Check(registry.StreamSuite()->GetNewLayerStream(registry.PluginID(), mHandle, kind, &stream));
  return KvStream(stream);
}

int32_t KvLayer::GetNumEffects() const {
  int32_t n = 0;
  Check(SuiteRegistry::Get().EffectSuite()->GetLayerNumEffects(mHandle, &n));
  return n;
}

KvEffect KvLayer::GetEffect(int32_t index) const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_EffectH effect = nullptr;
  Check(registry.EffectSuite()->GetLayerEffectByIndex(registry.PluginID(), mHandle, index, &effect));
  return KvEffect(effect);
}

// Answers the effect the host has just added, so the caller need not search for it by index.
KvEffect KvLayer::ApplyEffect(KVGP_InstalledEffectKey key) const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_EffectH effect = nullptr;
  Check(registry.EffectSuite()->ApplyEffect(registry.PluginID(), mHandle, key, &effect));
  return KvEffect(effect);
}
