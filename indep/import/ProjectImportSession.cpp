/*
 * Runs one project import from file to host items. LoadProject loads the project, gathers its
 * sequences, settles which to import, mirrors the bins as folders and footage, then makes
 * compositions and fills them. mClipItems links these steps: FindClipItem tells whether a master
 * clip already has its host item. The dialog is given mSequences, but its choice indexes
 * mSequenceEntries, so both lists must keep the same order.
 */
#include "import/ProjectImportSession.h"

#include "VRT/ClassFactory.h"
#include "host/HostErrorCode.h"
#include "host/KvItem.h"
#include "host/KvQuietErrorsScope.h"
#include "host/SuiteRegistry.h"
#include "import/BinWalk.h"
#include "import/ImportTexts.h"
#include "import/InfoPanel.h"
#include "import/LoadProgress.h"
#include "import/SequenceDialog.h"
#include "kvinternal/U_Strings.h"

namespace Tandrel {

ProjectImportSession::ProjectImportSession(KVGP_PluginID pluginID, SuiteRegistry* registry, KVGP_ItemH targetFolder,
                                           KVGP_StringTableH stringTable)
    : mPluginID(pluginID), mTargetFolder(targetFolder), mRegistry(registry), mStringTable(stringTable) {
  VRT::ClassFactory::SetWarnAboutUnregisteredClasses(false);
  // A host that cannot answer is taken as one that shows dialogs.
  KVGP_Boolean suppressed = 0;
  if (mRegistry && mRegistry->UtilitySuite()) (void)mRegistry->UtilitySuite()->GetSuppressInteractiveUI(&suppressed);
  mInteractive = suppressed == 0;
}

ProjectImportSession::~ProjectImportSession() {
  mReusedFootage.clear();
  mSequences.clear();
  mProject.Reset();
  mSequenceEntries.clear();
  mClipItems.clear();
  mNestedCompositions.clear();
  mTargetFolder = nullptr;
}

uint64_t ProjectImportSession::Key(const BE::IMasterClipRef& masterClip) {
  // The key is an address, not content: equal clips held as separate objects get separate entries,
  // and a key has meaning only while its object lives.
  return reinterpret_cast<uintptr_t>(VRT::ObjectIdentity(masterClip));
}

KVGP_ItemH ProjectImportSession::FindClipItem(const BE::IMasterClipRef& masterClip) const {
  const auto it = mClipItems.find(Key(masterClip));
  return it == mClipItems.end() ? nullptr : it->second;
}

void ProjectImportSession::LoadProject(const std::u16string& file) {
  KvQuietErrorsScope quiet(true);
  BE::IBackendRef backend = BE::GetBackend();
  if (!backend) throw kErrorProjectNotLoaded;
  BE::IProgressRef progress = LoadProgress::Create(mRegistry);
  ShowInfoText(*mRegistry, U_ZStringToMBString(ImportTexts::kAboutToLoadProject));

  const BE::Result result = backend->LoadProject(file, progress, mProject);
  // Tested before the general failure, so that an unsupported version keeps its own error code.
  if (result == BE::kErrorUnsupportedProjectVersion) throw kErrorUnsupportedProjectVersion;
  if (result < 0) throw kErrorProjectNotLoaded;
  // A load that answers success without a project has loaded nothing.
  if (!mProject) throw kErrorProjectNotLoaded;

  BE::IProjectItemRef root = mProject->GetRootItem();
  CollectSequences(root);

  bool proceed = true;
  // Without the dialog the defaults stand: -1 (every sequence) and audio on. When the dialog
  // answers false, no folder or footage is made, yet the closing steps below still run.
  if (mInteractive) proceed = RunSequenceDialog(*mRegistry, mSequences, mSelectedSequence, mImportAudio);

  if (proceed) {
    const KVGP_ItemH projectFolder = KvItem::CreateFolder(KvItem(mTargetFolder), mProject->GetName()).GetHandle();
    mProjectFolder = projectFolder;
    ImportFootage(projectFolder, root);
    // Must follow ImportFootage, which adds the entries. The map holds positions, so reordering
    // mSequenceEntries later would break it; a clip listed in two bins gets two positions.
    for (std::size_t i = 0; i < mSequenceEntries.size(); ++i)
      mEntriesByClip.emplace(Key(mSequenceEntries[i].masterClip), i);

    if (mSelectedSequence == -1) {
      // Every composition exists before any is filled, so nested sequences find
      // theirs; a sequence that two bins list gets one, in the first bin's folder.
      for (const SequenceEntry& entry : mSequenceEntries)
        if (!FindClipItem(entry.masterClip)) ImportSequenceAsComposition(entry.folder, entry.masterClip, entry.sequence);
      for (const SequenceEntry& entry : mSequenceEntries) ImportSequence(entry.masterClip, entry.sequence);
    } else {
      // With three entries, 0 to 2 pass while 3 or -2 throws; the folder and footage made above
      // then stay in the host project.
      if (mSelectedSequence < 0 || static_cast<std::size_t>(mSelectedSequence) >= mSequenceEntries.size())
        throw kErrorProjectNotLoaded;
      // A copy, so it stays valid even if mSequenceEntries grows during the calls below.
      const SequenceEntry entry = mSequenceEntries[static_cast<std::size_t>(mSelectedSequence)];
      if (!FindClipItem(entry.masterClip)) ImportSequenceAsComposition(entry.folder, entry.masterClip, entry.sequence);
      ImportSequence(entry.masterClip, entry.sequence);
    }
  }

  ShowInfoText(*mRegistry, U_ZStringToMBString(ImportTexts::kFinishedLoadingProject));
  root.Reset();
  progress.Reset();
  backend.Reset();
  quiet.End();
}

void ProjectImportSession::CollectSequences(const BE::IProjectItemRef& binItem) {
  WalkBins(binItem, [this](const BE::IProjectItemRef& item) {
    BE::IClipProjectItemRef clipItem(item);
    if (!clipItem) return;
    BE::IMasterClipRef masterClip = clipItem->GetMasterClip();
    if (BE::MasterClipUtils::GetContentType(masterClip) != BE::kContentType_Sequence) return;
    // Appends without clearing or looking for duplicates, so a sequence shown in two bins is
    // listed twice.
    if (BE::ISequenceRef sequence = BE::MasterClipUtils::GetSequence(masterClip)) mSequences.push_back(sequence);
  });
}

}  // namespace Tandrel
