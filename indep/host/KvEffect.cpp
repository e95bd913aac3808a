/*
 * Wraps a host effect reference and looks up installed effects. A KvEffect keeps its handle in a
 * shared cell, and its methods fetch the suites from SuiteRegistry on each call, so the object
 * caches nothing but the handle. Match names are reached in two steps, effect to installed key and
 * key to name, and FindInstalledEffect uses the second step to search the host's list.
 */
#include "host/KvEffect.h"

#include "host/SuiteRegistry.h"
#include "host/ValueConversions.h"
#include "kvinternal/U_Strings.h"

namespace {
constexpr int32_t kMatchNameSize = 256;
}

// A null handle creates no cell, so the object stays the same as a default-constructed one and
// DisposeHandle has nothing to run on.
KvEffect::KvEffect(KVGP_EffectH h) {
  if (h) mShared = Cell(h);
}

// The disposer given to SharedCell as a template argument. It is noexcept, so a failing registry
// lookup must be swallowed here; letting it out would terminate the process.
void KvEffect::DisposeHandle(KVGP_EffectH& h) noexcept {
  try {
    SuiteRegistry::Get().EffectSuite()->DisposeEffect(h);
  } catch (...) {
    // No registry any more: nothing to dispose through.
  }
}

int32_t KvEffect::GetFlags() const {
  int32_t flags = 0;
  Check(SuiteRegistry::Get().EffectSuite()->GetEffectFlags(GetHandle(), &flags));
  return flags;
}

void KvEffect::SetFlags(int32_t mask, int32_t value) const {
  Check(SuiteRegistry::Get().EffectSuite()->SetEffectFlags(GetHandle(), mask, value));
}

KVGP_InstalledEffectKey KvEffect::GetInstalledKey() const {
  KVGP_InstalledEffectKey key = 0;
  Check(SuiteRegistry::Get().EffectSuite()->GetInstalledKeyFromLayerEffect(GetHandle(), &key));
  return key;
}

std::u16string KvEffect::GetMatchName() const {
  const KVGP_InstalledEffectKey key = GetInstalledKey();
  char name[kMatchNameSize] = {};
  Check(SuiteRegistry::Get().EffectSuite()->GetEffectMatchName(key, name, kMatchNameSize));
  return U_MBToUTF16String(name);
}

// hostType is written only after Check returns, so it keeps the caller's value if Check throws.
int32_t KvEffect::GetParamType(int32_t n, int32_t& hostType) const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_EffectParamDef def{};
  Check(registry.EffectSuite()->GetEffectParamDef(registry.PluginID(), GetHandle(), n, &def));
  hostType = def.param_type;
  return EffectParamTypeToValueType(def.param_type);
}

int32_t KvEffect::GetParamType(int32_t n) const {
  int32_t hostType = 0;
  return GetParamType(n, hostType);
}

int32_t KvEffect::GetNumParams() const {
  int32_t n = 0;
  Check(SuiteRegistry::Get().StreamSuite()->GetEffectNumParamStreams(GetHandle(), &n));
  return n;
}

KvStream KvEffect::GetParamStream(int32_t index, bool noThrow) const {
  const SuiteRegistry& registry = SuiteRegistry::Get();
  KVGP_StreamH stream = nullptr;
  const KVGP_Err err = registry.StreamSuite()->GetNewEffectStreamByIndex(registry.PluginID(), GetHandle(), index, &stream);
  // Tested by hand instead of through Check so that noThrow can turn the error into a null stream.
  if (err != 0) {
    if (noThrow) return KvStream();
    throw static_cast<HostErrorCode>(err);
  }
  return KvStream(stream);
}

bool KvEffect::HasExpression() const {
  const int32_t n = GetNumParams();
  // Starts at 1 to skip the input layer: with 3 parameters, streams 1 and 2 are asked, and with 0
  // or 1 the answer is false.
  for (int32_t i = 1; i < n; ++i)
    if (GetParamStream(i).HasActiveExpression()) return true;
  return false;
}

KvStream KvEffect::AddMask(int32_t maskID) const {
  KVGP_StreamH stream = nullptr;
  Check(SuiteRegistry::Get().EffectSuite()->AddEffectMask(GetHandle(), maskID, &stream));
  return KvStream(stream);
}

bool FindInstalledEffect(const std::u16string& name, KVGP_InstalledEffectKey& key) {
  const KVGP_EffectSuite4* effects = SuiteRegistry::Get().EffectSuite();
  // key is both the result and the cursor of the walk, which starts from 0. When nothing matches
  // it is left at the last key visited, so callers must go by the return value.
  key = 0;
  int32_t count = 0;
  Check(effects->GetNumInstalledEffects(&count));
  for (int32_t i = 0; i < count; ++i) {
    KVGP_InstalledEffectKey next = 0;
    Check(effects->GetNextInstalledEffect(key, &next));
    key = next;
    char matchName[kMatchNameSize] = {};
    Check(effects->GetEffectMatchName(key, matchName, kMatchNameSize));
    if (U_MBToUTF16String(matchName) == name) return true;
  }
  return false;
}
