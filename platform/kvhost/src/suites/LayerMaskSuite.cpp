// "KVGP Layer Mask Suite" 5: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_LayerMaskSuite5 MakeSuite() {
  KVGP_LayerMaskSuite5 s{};
  s.GetLayerNumMasks = KVHOST_STUB(KVGP_LayerMaskSuite5, GetLayerNumMasks, "LayerMask.GetLayerNumMasks");
  s.GetLayerMaskByIndex = KVHOST_STUB(KVGP_LayerMaskSuite5, GetLayerMaskByIndex, "LayerMask.GetLayerMaskByIndex");
  s.CreateNewMask = KVHOST_STUB(KVGP_LayerMaskSuite5, CreateNewMask, "LayerMask.CreateNewMask");
  s.DuplicateMask = KVHOST_STUB(KVGP_LayerMaskSuite5, DuplicateMask, "LayerMask.DuplicateMask");
  s.DisposeMask = KVHOST_STUB(KVGP_LayerMaskSuite5, DisposeMask, "LayerMask.DisposeMask");
  s.DeleteMaskFromLayer = KVHOST_STUB(KVGP_LayerMaskSuite5, DeleteMaskFromLayer, "LayerMask.DeleteMaskFromLayer");
  s.GetMaskID = KVHOST_STUB(KVGP_LayerMaskSuite5, GetMaskID, "LayerMask.GetMaskID");
  s.GetMaskMode = KVHOST_STUB(KVGP_LayerMaskSuite5, GetMaskMode, "LayerMask.GetMaskMode");
  s.SetMaskMode = KVHOST_STUB(KVGP_LayerMaskSuite5, SetMaskMode, "LayerMask.SetMaskMode");
  s.GetMaskInvert = KVHOST_STUB(KVGP_LayerMaskSuite5, GetMaskInvert, "LayerMask.GetMaskInvert");
  s.SetMaskInvert = KVHOST_STUB(KVGP_LayerMaskSuite5, SetMaskInvert, "LayerMask.SetMaskInvert");
  return s;
}

const KVGP_LayerMaskSuite5 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPLayerMaskSuite, kKVGPLayerMaskSuiteVersion5, &kSuite);
}  // namespace
