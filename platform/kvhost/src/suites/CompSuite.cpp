// "KVGP Comp Suite" 25: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_CompSuite25 MakeSuite() {
  KVGP_CompSuite25 s{};
  s.GetCompFromItem = KVHOST_STUB(KVGP_CompSuite25, GetCompFromItem, "Comp.GetCompFromItem");
  s.GetItemFromComp = KVHOST_STUB(KVGP_CompSuite25, GetItemFromComp, "Comp.GetItemFromComp");
  s.GetCompFramerate = KVHOST_STUB(KVGP_CompSuite25, GetCompFramerate, "Comp.GetCompFramerate");
  s.SetCompFramerate = KVHOST_STUB(KVGP_CompSuite25, SetCompFramerate, "Comp.SetCompFramerate");
  s.GetCompBGColor = KVHOST_STUB(KVGP_CompSuite25, GetCompBGColor, "Comp.GetCompBGColor");
  s.SetCompBGColor = KVHOST_STUB(KVGP_CompSuite25, SetCompBGColor, "Comp.SetCompBGColor");
  s.CreateComp = KVHOST_STUB(KVGP_CompSuite25, CreateComp, "Comp.CreateComp");
  s.CreateSolidInComp = KVHOST_STUB(KVGP_CompSuite25, CreateSolidInComp, "Comp.CreateSolidInComp");
  s.CreateTextLayerInComp = KVHOST_STUB(KVGP_CompSuite25, CreateTextLayerInComp, "Comp.CreateTextLayerInComp");
  s.CreateBoxTextLayerInComp = KVHOST_STUB(KVGP_CompSuite25, CreateBoxTextLayerInComp, "Comp.CreateBoxTextLayerInComp");
  s.CreateVectorLayerInComp = KVHOST_STUB(KVGP_CompSuite25, CreateVectorLayerInComp, "Comp.CreateVectorLayerInComp");
  s.GetCompDisplayStartTime = KVHOST_STUB(KVGP_CompSuite25, GetCompDisplayStartTime, "Comp.GetCompDisplayStartTime");
  s.SetCompDisplayStartTime = KVHOST_STUB(KVGP_CompSuite25, SetCompDisplayStartTime, "Comp.SetCompDisplayStartTime");
  s.SetCompDuration = KVHOST_STUB(KVGP_CompSuite25, SetCompDuration, "Comp.SetCompDuration");
  s.GetCompDisplayDropFrame = KVHOST_STUB(KVGP_CompSuite25, GetCompDisplayDropFrame, "Comp.GetCompDisplayDropFrame");
  s.SetCompDisplayDropFrame = KVHOST_STUB(KVGP_CompSuite25, SetCompDisplayDropFrame, "Comp.SetCompDisplayDropFrame");
  s.GetNewCollectionFromCompSelection = KVHOST_STUB(KVGP_CompSuite25, GetNewCollectionFromCompSelection, "Comp.GetNewCollectionFromCompSelection");
  s.SetSelection = KVHOST_STUB(KVGP_CompSuite25, SetSelection, "Comp.SetSelection");
  s.ReorderCompSelection = KVHOST_STUB(KVGP_CompSuite25, ReorderCompSelection, "Comp.ReorderCompSelection");
  s.GetNewCompMarkerStream = KVHOST_STUB(KVGP_CompSuite25, GetNewCompMarkerStream, "Comp.GetNewCompMarkerStream");
  s.GetCompWorkArea = KVHOST_STUB(KVGP_CompSuite25, GetCompWorkArea, "Comp.GetCompWorkArea");
  s.SetCompWorkArea = KVHOST_STUB(KVGP_CompSuite25, SetCompWorkArea, "Comp.SetCompWorkArea");
  s.GetCompFrameDuration = KVHOST_STUB(KVGP_CompSuite25, GetCompFrameDuration, "Comp.GetCompFrameDuration");
  return s;
}

const KVGP_CompSuite25 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPCompSuite, kKVGPCompSuiteVersion25, &kSuite);
}  // namespace
