// "KVGP Effect Suite" 4: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_EffectSuite4 MakeSuite() {
  KVGP_EffectSuite4 s{};
  s.GetLayerNumEffects = KVHOST_STUB(KVGP_EffectSuite4, GetLayerNumEffects, "Effect.GetLayerNumEffects");
  s.GetLayerEffectByIndex = KVHOST_STUB(KVGP_EffectSuite4, GetLayerEffectByIndex, "Effect.GetLayerEffectByIndex");
  s.GetInstalledKeyFromLayerEffect = KVHOST_STUB(KVGP_EffectSuite4, GetInstalledKeyFromLayerEffect, "Effect.GetInstalledKeyFromLayerEffect");
  s.GetEffectParamDef = KVHOST_STUB(KVGP_EffectSuite4, GetEffectParamDef, "Effect.GetEffectParamDef");
  s.GetEffectFlags = KVHOST_STUB(KVGP_EffectSuite4, GetEffectFlags, "Effect.GetEffectFlags");
  s.SetEffectFlags = KVHOST_STUB(KVGP_EffectSuite4, SetEffectFlags, "Effect.SetEffectFlags");
  s.ReorderEffect = KVHOST_STUB(KVGP_EffectSuite4, ReorderEffect, "Effect.ReorderEffect");
  s.ApplyEffect = KVHOST_STUB(KVGP_EffectSuite4, ApplyEffect, "Effect.ApplyEffect");
  s.DeleteLayerEffect = KVHOST_STUB(KVGP_EffectSuite4, DeleteLayerEffect, "Effect.DeleteLayerEffect");
  s.DisposeEffect = KVHOST_STUB(KVGP_EffectSuite4, DisposeEffect, "Effect.DisposeEffect");
  s.GetNumInstalledEffects = KVHOST_STUB(KVGP_EffectSuite4, GetNumInstalledEffects, "Effect.GetNumInstalledEffects");
  s.GetNextInstalledEffect = KVHOST_STUB(KVGP_EffectSuite4, GetNextInstalledEffect, "Effect.GetNextInstalledEffect");
  s.GetEffectName = KVHOST_STUB(KVGP_EffectSuite4, GetEffectName, "Effect.GetEffectName");
  s.GetEffectMatchName = KVHOST_STUB(KVGP_EffectSuite4, GetEffectMatchName, "Effect.GetEffectMatchName");
  s.GetEffectCategory = KVHOST_STUB(KVGP_EffectSuite4, GetEffectCategory, "Effect.GetEffectCategory");
  s.GetEffectNumMasks = KVHOST_STUB(KVGP_EffectSuite4, GetEffectNumMasks, "Effect.GetEffectNumMasks");
  s.AddEffectMask = KVHOST_STUB(KVGP_EffectSuite4, AddEffectMask, "Effect.AddEffectMask");
  return s;
}

const KVGP_EffectSuite4 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPEffectSuite, kKVGPEffectSuiteVersion4, &kSuite);
}  // namespace
