// Paste of exchange XML: the items of a copied project into a host folder, or
// the track items of a copied sequence into a composition as layers, with
// footage made on demand and shared by equal clips within one paste.
#include "BE/PropertySet.h"
#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/KvCollection.h"
#include "host/KvComp.h"
#include "host/KvItem.h"
#include "host/KvLayer.h"
#include "host/KvQuietErrorsScope.h"
#include "host/SuiteRegistry.h"
#include "import/HostTime.h"
#include "import/ProjectImportSession.h"

namespace Tandrel {

// Paste mode for the life of one paste operation: on every way out it ends
// together with the records of what this paste made.
class ProjectImportSession::PasteScope {
public:
  explicit PasteScope(ProjectImportSession& session) : mSession(session) { mSession.mPasteMode = true; }
  ~PasteScope() {
    mSession.mPasteMode = false;
    mSession.mReusedFootage.clear();
    mSession.mReusedByMedia.clear();
    mSession.mReusedBySequence.clear();
  }
  PasteScope(const PasteScope&) = delete;
  PasteScope& operator=(const PasteScope&) = delete;

private:
  ProjectImportSession& mSession;
};

namespace {

// Shown as "Error reading project file.": the clipboard's text holds no project.
constexpr HostErrorCode kErrorExchangeUnreadable = 3;

// The sequence id a layers copy leaves in its project when the key is missing.
constexpr uint32_t kDefaultCopyPasteSequenceID = 1;

BE::IVideoStreamRef VideoOf(const BE::IMediaRef& media) {
  if (!media->HasMediaType(BE::kMediaType_Video)) return BE::IVideoStreamRef();
  return BE::IVideoStreamRef(media->GetStream(BE::kMediaType_Video));
}

std::string BytesOf(const TVM::BinaryData& data) {
  return data.IsEmpty() ? std::string() : std::string(reinterpret_cast<const char*>(data.GetData()), data.GetSize());
}

// What two equal clips must share exactly; the rest IsSameClip compares.
std::tuple<std::u16string, std::u16string, std::string> MediaKey(const BE::IMediaRef& media) {
  return {media->GetPath(), media->GetName(), BytesOf(media->GetImporterData())};
}

// The copy-paste sequence of a pasted project: the last one with the
// project's sequence GUID, else the last with its numeric id.
BE::ISequenceRef FindCopyPasteSequence(const BE::IProjectRef& project, const std::vector<BE::ISequenceRef>& sequences) {
  const BE::IPropertySetRef properties{project};
  if (!properties) throw VRT::NullInterfaceException();
  const qelcore::Guid guid = BE::GetGuidProperty(properties, Constants::kKey_CopyPasteSequenceGUID, qelcore::Guid());
  const uint32_t id =
      BE::GetUInt32Property(properties, Constants::kKey_CopyPasteSequenceID, kDefaultCopyPasteSequenceID);
  for (auto it = sequences.rbegin(); it != sequences.rend(); ++it)
    if (*it && (*it)->GetGuid() == guid) return *it;
  for (auto it = sequences.rbegin(); it != sequences.rend(); ++it)
    if (*it && (*it)->GetNumericID() == id) return *it;
  return BE::ISequenceRef();
}

// The clip items of every track of the group, by the items' track index.
ProjectImportSession::PasteTrackMap MapTrackItems(const BE::ISequenceRef& sequence, const qelcore::Guid& mediaType) {
  ProjectImportSession::PasteTrackMap map;
  const BE::ITrackGroupRef group = sequence->GetTrackGroup(mediaType);
  if (!group) return map;
  for (const BE::ITrackRef& track : group->GetTracks()) {
    if (!track) continue;
    for (const BE::ITrackItemRef& item : track->GetTrackItems(BE::kTrackItemType_Clip, true))
      if (item && item->GetType() != BE::kTrackItemType_Empty) map[item->GetTrackIndex()].emplace_back(track, item);
  }
  return map;
}

// The index of the first selected layer of the composition; 0 when none is.
int32_t SelectedLayerIndex(const KvComp& comp) {
  const KvCollection selection = comp.NewSelectionCollection();
  KVGP_CollectionItem first{};
  if (!selection.FindItemOfType(first, KVGP_CollectionItemType_LAYER) || !first.u.layer) return 0;
  return KvLayer(first.u.layer, comp.GetFrameDuration()).GetIndex();
}

}  // namespace

BE::IProjectRef ProjectImportSession::ParseExchangeXml(const std::string& xml) const {
  const BE::IBackendRef backend = BE::GetBackend();
  if (!backend) throw VRT::NullInterfaceException();
  BE::IProjectRef project;
  const BE::Result result = backend->CreateProjectFromExchangeXml(xml, project, Constants::kExchangeNameImmutable);
  // A text that is not exchange XML of a project pastes nothing and says so.
  if (result != BE::kSuccess || !project) throw kErrorExchangeUnreadable;
  return project;
}

void ProjectImportSession::PasteProjectItems(const std::string& xml) {
  KvQuietErrorsScope quiet(false);
  {
    PasteScope paste(*this);
    mProject = ParseExchangeXml(xml);
    const BE::IProjectItemRef root = mProject->GetRootItem();
    CollectSequences(root);
    ImportFootage(mTargetFolder, root);
    // Every composition exists before any is filled, so nested sequences find theirs.
    for (const SequenceEntry& entry : mSequenceEntries)
      ImportSequenceAsComposition(entry.folder, entry.masterClip, entry.sequence);
    for (const SequenceEntry& entry : mSequenceEntries) ImportSequence(entry.masterClip, entry.sequence);
  }
  quiet.End();
}

void ProjectImportSession::PasteLayersIntoComposition(const std::string& xml, KVGP_CompH comp) {
  KvQuietErrorsScope quiet(true);
  {
    PasteScope paste(*this);
    PickPasteFolder();
    const BE::IProjectRef project = ParseExchangeXml(xml);
    CollectSequences(project->GetRootItem());
    const KvComp composition(comp);
    // Where the selection was before the new layers come in on top.
    const int32_t selectedIndex = SelectedLayerIndex(composition);

    std::vector<KVGP_LayerH> layers;
    if (const BE::ISequenceRef sequence = FindCopyPasteSequence(project, mSequences)) {
      const PasteTrackMap audio = MapTrackItems(sequence, BE::kMediaType_Audio);
      const PasteTrackMap video = MapTrackItems(sequence, BE::kMediaType_Video);
      ImportSequenceTracks(comp, sequence, audio, layers);
      ImportSequenceTracks(comp, sequence, video, layers);
    }

    KvCollection selection = KvCollection::New();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      if (!*it) continue;
      KVGP_CollectionItem entry{};
      entry.type = KVGP_CollectionItemType_LAYER;
      entry.u.layer = *it;
      selection.PushBack(entry);
    }
    // The host's answer to the selection is consulted here: a paste that
    // could not select its layers says so.
    Check(mRegistry->CompSuite()->SetSelection(comp, selection.GetHandle()));
    composition.ReorderSelection(selectedIndex);
  }
  quiet.End();
}

void ProjectImportSession::ImportSequenceTracks(KVGP_CompH comp, const BE::ISequenceRef& sequence,
                                                const PasteTrackMap& tracks, std::vector<KVGP_LayerH>& layers) {
  const KvComp composition(comp);
  const qelmediatypes::FrameRate frame =
      CheckedFrameDuration(sequence->GetTrackGroup(BE::kMediaType_Video)->GetFrameRate());
  for (const auto& [index, items] : tracks) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      const BE::ITrackRef& track = it->first;
      const BE::ITrackItemRef& item = it->second;
      if (item->GetType() == BE::kTrackItemType_Transition) ImportTransitionItem(item, sequence, comp);
      if (const BE::IClipTrackItemRef clipItem{item}) {
        const BE::IChildClipRef child = clipItem->GetChildClip();
        if (!child) throw VRT::NullInterfaceException();
        const BE::IMasterClipRef masterClip = child->GetMasterClip();
        if (!masterClip) continue;
        EnsureClipItem(masterClip);
      }
      if (composition.GetDuration().GetTicks() < item->GetEnd())
        composition.SetDuration(qelmediatypes::TickTime(item->GetEnd()), frame);
      layers.push_back(ImportTrackItem(comp, sequence, track, item));
    }
  }
}

void ProjectImportSession::PickPasteFolder() {
  KvItem selected;
  for (KvItem item = KvItem().NextItem(); !item.IsNull(); item = item.NextItem()) {
    if (!item.IsSelected()) continue;
    if (!selected.IsNull()) return;  // more than one: the target stays
    selected = item;
  }
  if (selected.IsNull()) return;
  mTargetFolder = selected.GetType() == KVGP_ItemType_FOLDER ? selected.GetHandle()
                                                             : selected.GetParentFolder().GetHandle();
}

void ProjectImportSession::EnsureClipItem(const BE::IMasterClipRef& masterClip) {
  switch (BE::MasterClipUtils::GetContentType(masterClip)) {
    case BE::kContentType_Media: {
      const BE::IMediaRef media = BE::MasterClipUtils::GetMedia(masterClip, 0);
      if (!media) return;
      const auto key = MediaKey(media);
      const auto range = mReusedByMedia.equal_range(key);
      for (auto it = range.first; it != range.second; ++it) {
        const ReusedClip& record = mReusedFootage[it->second];
        if (!IsSameClip(masterClip, record)) continue;
        if (record.item) mClipItems[Key(masterClip)] = record.item;
        return;
      }
      const KVGP_ItemH item = ImportFootageItem(mTargetFolder, masterClip, media);
      mReusedByMedia.emplace(key, mReusedFootage.size());
      mReusedFootage.push_back({false, qelcore::Guid(), masterClip, item});
      return;
    }
    case BE::kContentType_Sequence: {
      const BE::ISequenceRef sequence = BE::MasterClipUtils::GetSequence(masterClip);
      if (!sequence) throw VRT::NullInterfaceException();
      const qelcore::Guid id = sequence->GetGuid();
      if (const auto it = mReusedBySequence.find(id); it != mReusedBySequence.end()) {
        if (const KVGP_ItemH item = mReusedFootage[it->second].item) mClipItems[Key(masterClip)] = item;
        return;
      }
      const KVGP_ItemH item = ImportSequenceAsComposition(mTargetFolder, masterClip, sequence);
      ImportSequence(masterClip, sequence);
      mReusedBySequence.emplace(id, mReusedFootage.size());
      mReusedFootage.push_back({true, id, masterClip, item});
      return;
    }
    default:
      return;
  }
}

bool ProjectImportSession::IsSameClip(const BE::IMasterClipRef& masterClip, const ReusedClip& record) {
  const BE::IMediaRef a = BE::MasterClipUtils::GetMedia(masterClip, 0);
  const BE::IMediaRef b = BE::MasterClipUtils::GetMedia(record.masterClip, 0);
  if (!a || !b) return false;
  if (BytesOf(a->GetImporterData()) != BytesOf(b->GetImporterData())) return false;
  if (a->GetName() != b->GetName()) return false;
  if (const BE::IVideoStreamRef videoB = VideoOf(b)) {
    const BE::IVideoStreamRef videoA = VideoOf(a);
    if (!videoA) return false;
    const auto samePAR = [](qelmediatypes::PixelAspectRatio x, qelmediatypes::PixelAspectRatio y) {
      return x.numerator == y.numerator && x.denominator == y.denominator;
    };
    if (!samePAR(videoA->GetPixelAspectRatio(), videoB->GetPixelAspectRatio()) ||
        !samePAR(videoA->GetSourcePixelAspectRatio(), videoB->GetSourcePixelAspectRatio()) ||
        videoA->GetFrameRate().GetTicksPerFrame() != videoB->GetFrameRate().GetTicksPerFrame() ||
        videoA->GetIgnoreAlpha() != videoB->GetIgnoreAlpha() || videoA->GetInvertAlpha() != videoB->GetInvertAlpha() ||
        videoA->GetFrameLayout() != videoB->GetFrameLayout())
      return false;
  }
  return a->GetPath() == b->GetPath();
}

}  // namespace Tandrel
