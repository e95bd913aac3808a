// "KVGP Keyframe Suite" 4: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_KeyframeSuite4 MakeSuite() {
  KVGP_KeyframeSuite4 s{};
  s.GetStreamNumKFs = KVHOST_STUB(KVGP_KeyframeSuite4, GetStreamNumKFs, "Keyframe.GetStreamNumKFs");
  s.GetKeyframeTime = KVHOST_STUB(KVGP_KeyframeSuite4, GetKeyframeTime, "Keyframe.GetKeyframeTime");
  s.InsertKeyframe = KVHOST_STUB(KVGP_KeyframeSuite4, InsertKeyframe, "Keyframe.InsertKeyframe");
  s.DeleteKeyframe = KVHOST_STUB(KVGP_KeyframeSuite4, DeleteKeyframe, "Keyframe.DeleteKeyframe");
  s.GetNewKeyframeValue = KVHOST_STUB(KVGP_KeyframeSuite4, GetNewKeyframeValue, "Keyframe.GetNewKeyframeValue");
  s.SetKeyframeValue = KVHOST_STUB(KVGP_KeyframeSuite4, SetKeyframeValue, "Keyframe.SetKeyframeValue");
  s.GetStreamValueDimensionality = KVHOST_STUB(KVGP_KeyframeSuite4, GetStreamValueDimensionality, "Keyframe.GetStreamValueDimensionality");
  s.GetStreamTemporalDimensionality = KVHOST_STUB(KVGP_KeyframeSuite4, GetStreamTemporalDimensionality, "Keyframe.GetStreamTemporalDimensionality");
  s.GetNewKeyframeSpatialTangents = KVHOST_STUB(KVGP_KeyframeSuite4, GetNewKeyframeSpatialTangents, "Keyframe.GetNewKeyframeSpatialTangents");
  s.SetKeyframeSpatialTangents = KVHOST_STUB(KVGP_KeyframeSuite4, SetKeyframeSpatialTangents, "Keyframe.SetKeyframeSpatialTangents");
  s.GetKeyframeTemporalEase = KVHOST_STUB(KVGP_KeyframeSuite4, GetKeyframeTemporalEase, "Keyframe.GetKeyframeTemporalEase");
  s.SetKeyframeTemporalEase = KVHOST_STUB(KVGP_KeyframeSuite4, SetKeyframeTemporalEase, "Keyframe.SetKeyframeTemporalEase");
  s.GetKeyframeFlags = KVHOST_STUB(KVGP_KeyframeSuite4, GetKeyframeFlags, "Keyframe.GetKeyframeFlags");
  s.SetKeyframeFlag = KVHOST_STUB(KVGP_KeyframeSuite4, SetKeyframeFlag, "Keyframe.SetKeyframeFlag");
  s.GetKeyframeInterpolation = KVHOST_STUB(KVGP_KeyframeSuite4, GetKeyframeInterpolation, "Keyframe.GetKeyframeInterpolation");
  s.SetKeyframeInterpolation = KVHOST_STUB(KVGP_KeyframeSuite4, SetKeyframeInterpolation, "Keyframe.SetKeyframeInterpolation");
  return s;
}

const KVGP_KeyframeSuite4 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPKeyframeSuite, kKVGPKeyframeSuiteVersion4, &kSuite);
}  // namespace
