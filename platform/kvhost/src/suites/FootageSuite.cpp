// "KVGP Footage Suite" 11: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_FootageSuite11 MakeSuite() {
  KVGP_FootageSuite11 s{};
  s.GetMainFootageFromItem = KVHOST_STUB(KVGP_FootageSuite11, GetMainFootageFromItem, "Footage.GetMainFootageFromItem");
  s.GetProxyFootageFromItem = KVHOST_STUB(KVGP_FootageSuite11, GetProxyFootageFromItem, "Footage.GetProxyFootageFromItem");
  s.NewFootage = KVHOST_STUB(KVGP_FootageSuite11, NewFootage, "Footage.NewFootage");
  s.NewPlaceholderFootage = KVHOST_STUB(KVGP_FootageSuite11, NewPlaceholderFootage, "Footage.NewPlaceholderFootage");
  s.NewPlaceholderFootageWithPath = KVHOST_STUB(KVGP_FootageSuite11, NewPlaceholderFootageWithPath, "Footage.NewPlaceholderFootageWithPath");
  s.AddFootageToProject = KVHOST_STUB(KVGP_FootageSuite11, AddFootageToProject, "Footage.AddFootageToProject");
  s.SetItemProxyFootage = KVHOST_STUB(KVGP_FootageSuite11, SetItemProxyFootage, "Footage.SetItemProxyFootage");
  s.DisposeFootage = KVHOST_STUB(KVGP_FootageSuite11, DisposeFootage, "Footage.DisposeFootage");
  s.GetFootagePath = KVHOST_STUB(KVGP_FootageSuite11, GetFootagePath, "Footage.GetFootagePath");
  s.GetFootageSignature = KVHOST_STUB(KVGP_FootageSuite11, GetFootageSignature, "Footage.GetFootageSignature");
  s.GetFootageLayerKey = KVHOST_STUB(KVGP_FootageSuite11, GetFootageLayerKey, "Footage.GetFootageLayerKey");
  s.GetFootageSequenceImportOptions = KVHOST_STUB(KVGP_FootageSuite11, GetFootageSequenceImportOptions, "Footage.GetFootageSequenceImportOptions");
  s.GetFootageSoundDataFormat = KVHOST_STUB(KVGP_FootageSuite11, GetFootageSoundDataFormat, "Footage.GetFootageSoundDataFormat");
  s.GetFootageInterpretation = KVHOST_STUB(KVGP_FootageSuite11, GetFootageInterpretation, "Footage.GetFootageInterpretation");
  s.SetFootageInterpretation = KVHOST_STUB(KVGP_FootageSuite11, SetFootageInterpretation, "Footage.SetFootageInterpretation");
  s.GetSolidFootageColor = KVHOST_STUB(KVGP_FootageSuite11, GetSolidFootageColor, "Footage.GetSolidFootageColor");
  s.SetSolidFootageColor = KVHOST_STUB(KVGP_FootageSuite11, SetSolidFootageColor, "Footage.SetSolidFootageColor");
  return s;
}

const KVGP_FootageSuite11 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPFootageSuite, kKVGPFootageSuiteVersion11, &kSuite);
}  // namespace
