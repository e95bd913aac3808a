// Copies of host items or layers: a temporary project in memory, filled one
// item or layer at a time and written as exchange XML for the clipboard.
#include <cstring>

#include "export/ProjectExporter.h"
#include "export/ExportTexts.h"
#include "export/PropertyWrites.h"
#include "export/RequiredRefs.h"
#include "host/Constants.h"
#include "host/HostErrorCode.h"

namespace Tandrel {
namespace {

using ExportTexts::kCopyPasteProjectName;
using ExportTexts::kCopyPasteSequenceName;

// Throws instead of handing back null, so both callers store the result in mProject without a
// check of their own.
BE::IProjectRef CreateEmptyProject(const BE::IProjectSettingsRef& settings) {
  const BE::IBackendRef backend = BE::GetBackend();
  if (!backend) throw VRT::NullInterfaceException();
  BE::IProjectRef project =
      backend->CreateProject(kCopyPasteProjectName, settings, VRT::InterfaceRef<VRT::IUnknown>(), false);
  if (!project) throw VRT::NullInterfaceException();
  return project;
}

// A key the library keeps read-only is left unwritten (with its warning);
// any other refused write ends the copy.
void WriteCopyPasteKey(const BE::IPropertySetRef& properties, const qelcore::ImmutableString& key,
                       const BE::PropertyValue& value) {
  if (!SetPropertyValueOrWarn(properties, key, value, true) && !properties->IsReadOnly(key)) throw kErrorNotAvailable;
}

}  // namespace

// Must run before AddProjectItem, which throws while mProject is null. The settings stay in
// mProjectSettings, where CreateCopyPasteSequence looks for them.
void ProjectExporter::CreateCopyPasteProject() {
  mProjectSettings = BuildProjectSettings(nullptr);
  mProject = CreateEmptyProject(mProjectSettings);
}

// Takes one item per call. Bins made by earlier calls are remembered by folder ID, so a folder has
// to be added before its contents for them to land inside it.
void ProjectExporter::AddProjectItem(KVGP_ItemH parentFolder, KVGP_ItemH item) {
  if (!mProject) throw VRT::NullInterfaceException();
  BE::IProjectItemSelectionRef selection = NewProjectItemSelection();
  const BE::IBinRef rootBin(mProject->GetRootItem());
  if (!rootBin) throw VRT::NullInterfaceException();
  // An item whose folder was not copied goes to the root bin.
  BE::IBinRef parentBin = rootBin;
  if (parentFolder) {
    const auto it = mBinsByFolderID.find(HostReads::ItemID(*mSuites, parentFolder));
    if (it != mBinsByFolderID.end() && it->second) parentBin = it->second;
  }
  // The last argument asks for a composition's layers together with its sequence, where the walk
  // in ExportProjectItems passes false. parentBin goes in by reference and may come back changed.
  ExportProjectItem(mProject, item, selection, parentBin, true);
  // After a folder, parentBin no longer names the outer bin but the bin just made for this folder,
  // which is what later items of the folder need.
  if (HostReads::ItemType(*mSuites, item) == KVGP_ItemType_FOLDER && parentBin)
    mBinsByFolderID[HostReads::ItemID(*mSuites, item)] = parentBin;
  Run(ExecutorOf(mProject), mProject->CreateAddItemsAction(selection, parentBin, 1), 0, 0);
}

// Needs mProjectSettings from an earlier step and replaces mProject with a new, empty project. The
// sequence is wrapped in a master clip and a clip item because the root bin takes project items.
void ProjectExporter::CreateCopyPasteSequence() {
  if (!mProjectSettings) throw VRT::NullInterfaceException();
  mProject = CreateEmptyProject(mProjectSettings);
  mCopyPasteSequence = NewSequence(kCopyPasteSequenceName, mProjectSettings->GetVideoSettings());

  const BE::IMasterClipRef masterClip =
      BE::MasterClipFactory::CreateMasterClip(mCopyPasteSequence, VRT::InterfaceRef<VRT::IUnknown>(), true);
  if (!masterClip) throw VRT::NullInterfaceException();
  const BE::IProjectItemSelectionRef selection = NewProjectItemSelection();
  selection->Add(BE::ProjectItemFactory::CreateClipProjectItem(masterClip, false), true);
  Run(ExecutorOf(mProject), mProject->CreateAddItemsAction(selection, BE::IBinRef(mProject->GetRootItem()), 1), 0, 0);

  // The two keys record, by GUID and by numeric ID, which sequence of the project holds the copied
  // layers.
  const BE::IPropertySetRef properties = RequirePropertySet(mProject);
  WriteCopyPasteKey(properties, Constants::kKey_CopyPasteSequenceGUID,
                    BE::PropertyValue::Guid(mCopyPasteSequence->GetGuid()));
  WriteCopyPasteKey(properties, Constants::kKey_CopyPasteSequenceID,
                    BE::PropertyValue::UInt32(mCopyPasteSequence->GetNumericID()));
}

// Call after CreateCopyPasteSequence; repeated calls put their track items into the same sequence.
void ProjectExporter::AddLayer(const HostReads::Layer& layer) {
  if (!mCopyPasteSequence) throw VRT::NullInterfaceException();
  ExportLayerTrackItems(mCopyPasteSequence, layer);
}

std::string ProjectExporter::GetExchangeXml() {
  if (!mProject) throw VRT::NullInterfaceException();
  VRT::InterfaceRef<VRT::IUnknown> out;
  std::string xml;
  // The call demands an output object that is not needed here, so it is released at once and only
  // the text is used.
  const BE::Result result = mProject->SerializeAsExchangeXml(&out, Constants::kExchangeNameImmutable, xml);
  out.Reset();
  mBinsByFolderID.clear();
  // A project the library cannot write gives no text to hand out.
  if (result != BE::kSuccess) throw kErrorNotAvailable;
  // Cuts the text at its first zero byte: a buffer of 10 bytes with a zero at index 7 becomes a
  // string of 7.
  xml.resize(std::strlen(xml.c_str()));
  return xml;
}

}  // namespace Tandrel
