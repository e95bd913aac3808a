/*
 * Reads and edits one keyframe through the host's keyframe suite, naming it in each call by the
 * stream's handle and the stored index. Host times, values and eases are converted on the way out,
 * while SetTemporalEase takes host eases as they are. The index is fixed at construction and is
 * not adjusted when keyframes are added or removed, so a KvKeyframe should not be kept across such
 * edits.
 */
#include "host/KvKeyframe.h"

#include "host/SuiteRegistry.h"
#include "host/ValueConversions.h"

KVGP_Time KvKeyframe::GetTime(KVGP_TimeMode mode) const {
  // Starts as 0 over 1, a zero time with a usable scale.
  KVGP_Time t{0, 1};
  Check(SuiteRegistry::Get().KeyframeSuite()->GetKeyframeTime(mStream.GetHandle(), mIndex, mode, &t));
  return t;
}

// Reads the host time with the overload above, in the same mode, and then converts it at d.
TickTime KvKeyframe::GetTime(KVGP_TimeMode mode, FrameRate d) const { return HostTimeToTicks(d, GetTime(mode)); }

KvStreamValue KvKeyframe::GetValue() const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_StreamValue value{};
  Check(registry.KeyframeSuite()->GetNewKeyframeValue(registry.PluginID(), mStream.GetHandle(), mIndex, &value));
  // The record was newly made by the host for this call; FromHost turns it into the KvStreamValue
  // that is returned.
  return KvStreamValue::FromHost(value);
}

void KvKeyframe::SetValue(const KvStreamValue& value) const {
  // Passes a pointer to the value's own record, so the value must stay alive until the call
  // returns.
  Check(SuiteRegistry::Get().KeyframeSuite()->SetKeyframeValue(mStream.GetHandle(), mIndex, &value.GetRecord()));
}

KvStreamValue KvKeyframe::GetInTangent() const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_StreamValue in{};
  // Only the incoming tangent is requested. The null in the other slot means no second value is
  // made that would then have to be released.
  Check(registry.KeyframeSuite()->GetNewKeyframeSpatialTangents(registry.PluginID(), mStream.GetHandle(), mIndex, &in,
                                                                nullptr));
  return KvStreamValue::FromHost(in);
}

KvStreamValue KvKeyframe::GetOutTangent() const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_StreamValue out{};
  Check(registry.KeyframeSuite()->GetNewKeyframeSpatialTangents(registry.PluginID(), mStream.GetHandle(), mIndex,
                                                                nullptr, &out));
  return KvStreamValue::FromHost(out);
}

// Both tangents are written in one call. To change just one, read the other first and pass it
// back.
void KvKeyframe::SetSpatialTangents(const KvStreamValue& in, const KvStreamValue& out) const {
  Check(SuiteRegistry::Get().KeyframeSuite()->SetKeyframeSpatialTangents(mStream.GetHandle(), mIndex, &in.GetRecord(),
                                                                         &out.GetRecord()));
}

// in and out are assigned only after Check returns, so both keep their old values if it throws.
void KvKeyframe::GetTemporalEase(int32_t dimension, TVM::TemporalEase& in, TVM::TemporalEase& out) const {
  KVGP_KeyframeEase hostIn{}, hostOut{};
  Check(SuiteRegistry::Get().KeyframeSuite()->GetKeyframeTemporalEase(mStream.GetHandle(), mIndex, dimension, &hostIn,
                                                                      &hostOut));
  in = HostEaseToTemporalEase(hostIn);
  out = HostEaseToTemporalEase(hostOut);
}

void KvKeyframe::SetTemporalEase(int32_t dimension, const KVGP_KeyframeEase& in, const KVGP_KeyframeEase& out) const {
  Check(SuiteRegistry::Get().KeyframeSuite()->SetKeyframeTemporalEase(mStream.GetHandle(), mIndex, dimension, &in, &out));
}

void KvKeyframe::GetInterpolation(int32_t& in, int32_t& out) const {
  // The host writes straight into the caller's variables, with no local copy or conversion
  // between.
  Check(SuiteRegistry::Get().KeyframeSuite()->GetKeyframeInterpolation(mStream.GetHandle(), mIndex, &in, &out));
}

void KvKeyframe::SetInterpolation(int32_t in, int32_t out) const {
  Check(SuiteRegistry::Get().KeyframeSuite()->SetKeyframeInterpolation(mStream.GetHandle(), mIndex, in, out));
}

int32_t KvKeyframe::GetFlags() const {
  KVGP_KeyframeFlags flags = 0;
  Check(SuiteRegistry::Get().KeyframeSuite()->GetKeyframeFlags(mStream.GetHandle(), mIndex, &flags));
  return flags;
}

// Changes one flag per call, whereas GetFlags returns them all combined in one value.
void KvKeyframe::SetFlag(int32_t flag, bool value) const {
  Check(SuiteRegistry::Get().KeyframeSuite()->SetKeyframeFlag(mStream.GetHandle(), mIndex, flag, value ? 1 : 0));
}

// Afterwards this object still holds the old index, which no longer refers to the deleted
// keyframe. When deleting several, go from the highest index down: removing 2 before 4 would shift
// the later one to 3.
void KvKeyframe::Delete() const {
  Check(SuiteRegistry::Get().KeyframeSuite()->DeleteKeyframe(mStream.GetHandle(), mIndex));
}
