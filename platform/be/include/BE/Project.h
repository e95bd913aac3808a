#pragma once
// Projects and their items: bins and clip project items.
#include <functional>
#include <string>
#include <vector>

#include "BE/Action.h"
#include "BE/PropertySet.h"
#include "VRT/ClassFactory.h"

namespace BE {

struct IMasterClip;
struct IProjectSettings;
using IMasterClipRef = VRT::InterfaceRef<IMasterClip>;
using IProjectSettingsRef = VRT::InterfaceRef<IProjectSettings>;

/// An item of a project's tree: a bin or a clip project item. Also offers IPropertySet.
struct IProjectItem : VRT::IUnknown {
  VRT_INTERFACE_ID("1D8E3F52-7C04-4A9B-B6E1-2F5A9D0C8E43")
  /// kProjectItemType_Clip, kProjectItemType_Bin or kProjectItemType_Root (the root bin).
  virtual int32_t GetType() const = 0;
  /// The item's name (a clip item answers its master clip's name).
  virtual std::u16string GetName() const = 0;
  /// The bin that holds the item; empty for the root bin or an item not yet added.
  virtual VRT::InterfaceRef<IProjectItem> GetParent() const = 0;
};
using IProjectItemRef = VRT::InterfaceRef<IProjectItem>;

/// The bin interface of a bin or root project item.
struct IBin : VRT::IUnknown {
  VRT_INTERFACE_ID("8E0DE2F1-A2F2-4F6B-9C4B-81F4AFB10CA0")
  /// The bin's name.
  virtual std::u16string GetName() const = 0;
  /// The number of items directly in the bin.
  virtual std::size_t GetItemCount() const = 0;
  /// Item i in order; empty when i is out of range.
  virtual IProjectItemRef GetItem(std::size_t i) const = 0;
  /// All items directly in the bin, in order.
  virtual std::vector<IProjectItemRef> GetItems() const = 0;
};
using IBinRef = VRT::InterfaceRef<IBin>;

/// The clip interface of a clip project item.
struct IClipProjectItem : VRT::IUnknown {
  VRT_INTERFACE_ID("5F3E2582-307A-4AF4-ADCF-DEE65B0DF1E4")
  /// The master clip the item shows (the same object every time).
  virtual IMasterClipRef GetMasterClip() const = 0;
};
using IClipProjectItemRef = VRT::InterfaceRef<IClipProjectItem>;

/// An ordered set of project items to add (class kProjectItemSelectionClassID).
struct IProjectItemSelection : VRT::IUnknown {
  VRT_INTERFACE_ID("A41C7B93-5E28-4D6F-8F0A-C3B92E71D564")
  /// Appends the item (flag kept for callers); an item already held is not added twice.
  virtual void Add(const IProjectItemRef& item, bool flag = true) = 0;
  virtual std::size_t GetCount() const = 0;
  /// Item i; empty when out of range.
  virtual IProjectItemRef GetItem(std::size_t i) const = 0;
  virtual void Clear() = 0;
};
using IProjectItemSelectionRef = VRT::InterfaceRef<IProjectItemSelection>;
extern const VRT::ClassID kProjectItemSelectionClassID;

/// Called when a save has finished, with its result.
using SaveCompletion = std::function<void(Result)>;

/// A project. Also offers IActionExecutor and IPropertySet.
struct IProject : VRT::IUnknown {
  VRT_INTERFACE_ID("6C2B9E47-1A3D-4F80-9E5C-7B4D2A8F1C36")
  /// The project's name.
  virtual std::u16string GetName() const = 0;
  virtual void SetName(const std::u16string& name) = 0;
  /// The root bin (type kProjectItemType_Root, offers IBin).
  virtual IProjectItemRef GetRootItem() const = 0;
  /// The project's settings (never empty).
  virtual IProjectSettingsRef GetProjectSettings() const = 0;
  /// An action that moves every item of selection into bin (empty bin: the root bin).
  /// Running it fails with kErrorCyclicReference when a bin would land inside itself.
  virtual IActionRef CreateAddItemsAction(const IProjectItemSelectionRef& selection, const IBinRef& bin, int32_t flag = 1) = 0;
  /// An action that takes item out of its bin.
  virtual IActionRef CreateRemoveItemAction(const IProjectItemRef& item) = 0;
  /// Saves the project as a ".tdproj" file at path, through a temporary file in the same
  /// folder renamed over the target, so a failed save leaves an existing file unchanged.
  /// A symbolic link is saved through to the file it names (the link stays); a target
  /// that is there and is not a regular file (a folder, a fifo, a socket, a device) is
  /// refused and left as it is. LastSaveDiagnostic (BE/Backend.h) says why a save failed.
  /// flags, out and wait are kept for callers; completion, when given, is called with the result.
  virtual Result SaveToPath(const std::u16string& path, int32_t flags = 0, VRT::InterfaceRef<VRT::IUnknown>* out = nullptr,
                            bool wait = true, const SaveCompletion& completion = nullptr) = 0;
  /// The project as exchange XML under exchangeName (UTF-8 into xml). out is kept for callers.
  virtual Result SerializeAsExchangeXml(VRT::InterfaceRef<VRT::IUnknown>* out, const qelcore::ImmutableString& exchangeName,
                                        std::string& xml) = 0;
  /// The project as ".tdproj" text (what SaveToPath writes).
  virtual Result SerializeAsProjectXml(std::string& xml) = 0;
};
using IProjectRef = VRT::InterfaceRef<IProject>;

/// Makers of project items.
class ProjectItemFactory {
public:
  /// A clip project item for the master clip (not yet in a bin). flag is unused.
  static IProjectItemRef CreateClipProjectItem(const IMasterClipRef& masterClip, bool flag = false);
  /// A new empty bin (not yet in a bin).
  static IProjectItemRef CreateBinProjectItem(const std::u16string& name);
};

/// Walks the items under a bin depth first; f answers false to stop. Answers false when stopped.
bool ForEachProjectItem(const IProjectItemRef& bin, const std::function<bool(const IProjectItemRef&)>& f);

}  // namespace BE
