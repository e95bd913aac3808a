// "KVGP Item Suite" 13: not implemented yet; every call answers KVGP_Err_NOT_IMPLEMENTED.
#include "kvhost/Host.h"

namespace {
KVGP_ItemSuite13 MakeSuite() {
  KVGP_ItemSuite13 s{};
  s.GetFirstProjItem = KVHOST_STUB(KVGP_ItemSuite13, GetFirstProjItem, "Item.GetFirstProjItem");
  s.GetNextProjItem = KVHOST_STUB(KVGP_ItemSuite13, GetNextProjItem, "Item.GetNextProjItem");
  s.GetActiveItem = KVHOST_STUB(KVGP_ItemSuite13, GetActiveItem, "Item.GetActiveItem");
  s.IsItemSelected = KVHOST_STUB(KVGP_ItemSuite13, IsItemSelected, "Item.IsItemSelected");
  s.SelectItem = KVHOST_STUB(KVGP_ItemSuite13, SelectItem, "Item.SelectItem");
  s.GetItemType = KVHOST_STUB(KVGP_ItemSuite13, GetItemType, "Item.GetItemType");
  s.GetItemName = KVHOST_STUB(KVGP_ItemSuite13, GetItemName, "Item.GetItemName");
  s.SetItemName = KVHOST_STUB(KVGP_ItemSuite13, SetItemName, "Item.SetItemName");
  s.GetItemID = KVHOST_STUB(KVGP_ItemSuite13, GetItemID, "Item.GetItemID");
  s.GetItemFlags = KVHOST_STUB(KVGP_ItemSuite13, GetItemFlags, "Item.GetItemFlags");
  s.SetItemUseProxy = KVHOST_STUB(KVGP_ItemSuite13, SetItemUseProxy, "Item.SetItemUseProxy");
  s.GetItemParentFolder = KVHOST_STUB(KVGP_ItemSuite13, GetItemParentFolder, "Item.GetItemParentFolder");
  s.SetItemParentFolder = KVHOST_STUB(KVGP_ItemSuite13, SetItemParentFolder, "Item.SetItemParentFolder");
  s.GetItemDuration = KVHOST_STUB(KVGP_ItemSuite13, GetItemDuration, "Item.GetItemDuration");
  s.GetItemDimensions = KVHOST_STUB(KVGP_ItemSuite13, GetItemDimensions, "Item.GetItemDimensions");
  s.GetItemPixelAspectRatio = KVHOST_STUB(KVGP_ItemSuite13, GetItemPixelAspectRatio, "Item.GetItemPixelAspectRatio");
  s.DeleteItem = KVHOST_STUB(KVGP_ItemSuite13, DeleteItem, "Item.DeleteItem");
  s.CreateNewFolder = KVHOST_STUB(KVGP_ItemSuite13, CreateNewFolder, "Item.CreateNewFolder");
  s.SetItemComment = KVHOST_STUB(KVGP_ItemSuite13, SetItemComment, "Item.SetItemComment");
  s.GetItemComment = KVHOST_STUB(KVGP_ItemSuite13, GetItemComment, "Item.GetItemComment");
  s.GetItemLabel = KVHOST_STUB(KVGP_ItemSuite13, GetItemLabel, "Item.GetItemLabel");
  s.SetItemLabel = KVHOST_STUB(KVGP_ItemSuite13, SetItemLabel, "Item.SetItemLabel");
  return s;
}

const KVGP_ItemSuite13 kSuite = MakeSuite();
const kvhost::SuiteRegistration kRegistration(kKVGPItemSuite, kKVGPItemSuiteVersion13, &kSuite);
}  // namespace
