// "KVGP Mask Outline Suite" 3: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_MaskOutlineSuite3 MakeSuite() {
  KVGP_MaskOutlineSuite3 s{};
  s.IsMaskOutlineOpen = KVHOST_STUB(KVGP_MaskOutlineSuite3, IsMaskOutlineOpen, "MaskOutline.IsMaskOutlineOpen");
  s.SetMaskOutlineOpen = KVHOST_STUB(KVGP_MaskOutlineSuite3, SetMaskOutlineOpen, "MaskOutline.SetMaskOutlineOpen");
  s.GetMaskOutlineNumVertices = KVHOST_STUB(KVGP_MaskOutlineSuite3, GetMaskOutlineNumVertices, "MaskOutline.GetMaskOutlineNumVertices");
  s.GetMaskOutlineVertexInfo = KVHOST_STUB(KVGP_MaskOutlineSuite3, GetMaskOutlineVertexInfo, "MaskOutline.GetMaskOutlineVertexInfo");
  s.SetMaskOutlineVertexInfo = KVHOST_STUB(KVGP_MaskOutlineSuite3, SetMaskOutlineVertexInfo, "MaskOutline.SetMaskOutlineVertexInfo");
  s.CreateVertex = KVHOST_STUB(KVGP_MaskOutlineSuite3, CreateVertex, "MaskOutline.CreateVertex");
  s.DeleteVertex = KVHOST_STUB(KVGP_MaskOutlineSuite3, DeleteVertex, "MaskOutline.DeleteVertex");
  return s;
}

const KVGP_MaskOutlineSuite3 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPMaskOutlineSuite, kKVGPMaskOutlineSuiteVersion3, &kSuite);
}  // namespace
