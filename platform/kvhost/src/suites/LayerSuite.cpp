// "KVGP Layer Suite" 10: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_LayerSuite10 MakeSuite() {
  KVGP_LayerSuite10 s{};
  s.GetCompNumLayers = KVHOST_STUB(KVGP_LayerSuite10, GetCompNumLayers, "Layer.GetCompNumLayers");
  s.GetCompLayerByIndex = KVHOST_STUB(KVGP_LayerSuite10, GetCompLayerByIndex, "Layer.GetCompLayerByIndex");
  s.GetActiveLayer = KVHOST_STUB(KVGP_LayerSuite10, GetActiveLayer, "Layer.GetActiveLayer");
  s.GetLayerIndex = KVHOST_STUB(KVGP_LayerSuite10, GetLayerIndex, "Layer.GetLayerIndex");
  s.GetLayerSourceItem = KVHOST_STUB(KVGP_LayerSuite10, GetLayerSourceItem, "Layer.GetLayerSourceItem");
  s.GetLayerSourceItemID = KVHOST_STUB(KVGP_LayerSuite10, GetLayerSourceItemID, "Layer.GetLayerSourceItemID");
  s.GetLayerParentComp = KVHOST_STUB(KVGP_LayerSuite10, GetLayerParentComp, "Layer.GetLayerParentComp");
  s.GetLayerName = KVHOST_STUB(KVGP_LayerSuite10, GetLayerName, "Layer.GetLayerName");
  s.SetLayerName = KVHOST_STUB(KVGP_LayerSuite10, SetLayerName, "Layer.SetLayerName");
  s.GetLayerFlags = KVHOST_STUB(KVGP_LayerSuite10, GetLayerFlags, "Layer.GetLayerFlags");
  s.SetLayerFlag = KVHOST_STUB(KVGP_LayerSuite10, SetLayerFlag, "Layer.SetLayerFlag");
  s.GetLayerInPoint = KVHOST_STUB(KVGP_LayerSuite10, GetLayerInPoint, "Layer.GetLayerInPoint");
  s.GetLayerDuration = KVHOST_STUB(KVGP_LayerSuite10, GetLayerDuration, "Layer.GetLayerDuration");
  s.GetLayerOffset = KVHOST_STUB(KVGP_LayerSuite10, GetLayerOffset, "Layer.GetLayerOffset");
  s.SetLayerOffset = KVHOST_STUB(KVGP_LayerSuite10, SetLayerOffset, "Layer.SetLayerOffset");
  s.SetLayerInPointAndDuration = KVHOST_STUB(KVGP_LayerSuite10, SetLayerInPointAndDuration, "Layer.SetLayerInPointAndDuration");
  s.ConvertLayerToCompTime = KVHOST_STUB(KVGP_LayerSuite10, ConvertLayerToCompTime, "Layer.ConvertLayerToCompTime");
  s.GetLayerStretch = KVHOST_STUB(KVGP_LayerSuite10, GetLayerStretch, "Layer.GetLayerStretch");
  s.SetLayerStretch = KVHOST_STUB(KVGP_LayerSuite10, SetLayerStretch, "Layer.SetLayerStretch");
  s.GetLayerTransferMode = KVHOST_STUB(KVGP_LayerSuite10, GetLayerTransferMode, "Layer.GetLayerTransferMode");
  s.SetLayerTransferMode = KVHOST_STUB(KVGP_LayerSuite10, SetLayerTransferMode, "Layer.SetLayerTransferMode");
  s.IsAddLayerValid = KVHOST_STUB(KVGP_LayerSuite10, IsAddLayerValid, "Layer.IsAddLayerValid");
  s.AddLayer = KVHOST_STUB(KVGP_LayerSuite10, AddLayer, "Layer.AddLayer");
  s.DeleteLayer = KVHOST_STUB(KVGP_LayerSuite10, DeleteLayer, "Layer.DeleteLayer");
  s.IsLayerAudioOn = KVHOST_STUB(KVGP_LayerSuite10, IsLayerAudioOn, "Layer.IsLayerAudioOn");
  s.GetLayerParent = KVHOST_STUB(KVGP_LayerSuite10, GetLayerParent, "Layer.GetLayerParent");
  s.SetLayerParent = KVHOST_STUB(KVGP_LayerSuite10, SetLayerParent, "Layer.SetLayerParent");
  return s;
}

const KVGP_LayerSuite10 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPLayerSuite, kKVGPLayerSuiteVersion10, &kSuite);
}  // namespace
