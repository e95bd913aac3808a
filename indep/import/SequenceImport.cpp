// Sequences to compositions: the empty composition with the sequence's frame,
// rate, duration, time display and comment, and later its tracks and markers.
#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/KvComp.h"
#include "host/KvItem.h"
#include "host/SuiteRegistry.h"
#include "import/HostTime.h"
#include "import/ImportTexts.h"
#include "import/InfoPanel.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/U_Strings.h"
#include "qelmediatypes/TimeDisplay.h"

namespace Tandrel {
namespace {

// What a sequence without a time display format reads as: no drop-frame display.
constexpr uint32_t kTimeDisplayAbsent = 999;

qelmediatypes::FrameRate VideoFrameRate(const BE::ISequenceRef& sequence) {
  BE::ITrackGroupRef group = sequence->GetTrackGroup(BE::kMediaType_Video);
  // A frame rate from the file that is no rate at all makes the sequence unreadable.
  return CheckedFrameDuration(group->GetFrameRate());
}

}  // namespace

KVGP_ItemH ProjectImportSession::ImportSequenceAsComposition(KVGP_ItemH hostFolder, const BE::IMasterClipRef& masterClip,
                                                             const BE::ISequenceRef& sequence) {
  const std::u16string name = sequence->GetName();
  // A load announces each sequence; a paste writes no info texts.
  if (!mPasteMode)
    ShowInfoText(*mRegistry, U_ZStringToMBString(ImportTexts::kLoadingSequence) + U_UTF16ToMBString(name.c_str()));
  BE::ITrackGroupRef video = sequence->GetTrackGroup(BE::kMediaType_Video);
  BE::IFrameGeometryRef geometry(video);
  if (!video || !geometry) throw VRT::NullInterfaceException();
  const BE::FrameRect rect = geometry->GetFrameRect();
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) throw kErrorProjectNotLoaded;
  const qelmediatypes::FrameRate frameDuration = VideoFrameRate(sequence);
  const qelmediatypes::PixelAspectRatio par = geometry->GetPixelAspectRatio();

  KvComp comp = KvComp::Create(KvItem(hostFolder), name, rect, par,
                               qelmediatypes::TickTime(std::max<int64_t>(0, sequence->GetDuration())), frameDuration);
  if (comp.IsNull()) return nullptr;
  const KvItem item = comp.GetItem();
  item.Select(true, false);
  mClipItems[Key(masterClip)] = item.GetHandle();

  if (BE::IPropertySetRef properties{sequence}) {
    const uint32_t format =
        BE::GetUInt32Property(properties, Constants::kKey_VideoTimeDisplayFormat, kTimeDisplayAbsent);
    comp.SetDisplayDropFrame(format == qelmediatypes::kTimeDisplay_2997DropTimecode ||
                             format == qelmediatypes::kTimeDisplay_5994DropTimecode);
    const int64_t zeroPoint = BE::GetInt64Property(properties, Constants::kKey_ZeroPoint, 0);
    comp.SetDisplayStartTime(qelmediatypes::TickTime(zeroPoint), frameDuration);
  }
  ReadItemComment(item.GetHandle(), masterClip);
  return item.GetHandle();
}

void ProjectImportSession::ImportSequence(const BE::IMasterClipRef& masterClip, const BE::ISequenceRef& sequence) {
  const KvComp kvComp = KvItem(FindClipItem(masterClip)).GetComp();
  // Without its composition there is nothing to fill.
  if (kvComp.IsNull()) return;
  const KVGP_CompH comp = kvComp.GetHandle();
  // A sequence is filled once, however many bins list it and however often
  // it is nested; one that (through others) holds itself is not entered again.
  const uint64_t key = Key(masterClip);
  if (mFilledSequences.count(key)) return;
  if (!mSequencesInProgress.insert(key).second) return;
  if (mSequencesInProgress.size() > static_cast<std::size_t>(kMaxSequenceDepth)) throw kErrorProjectNotLoaded;
  struct Done {
    std::set<uint64_t>& set;
    uint64_t key;
    ~Done() { set.erase(key); }
  } done{mSequencesInProgress, key};
  mFilledSequences.insert(key);

  try {
    BE::ITrackGroupRef audio = sequence->GetTrackGroup(BE::kMediaType_Audio);
    for (const BE::ITrackRef& track : audio->GetTracks()) ImportTrack(comp, sequence, track);
  } catch (...) {
    // The audio of a sequence is optional: a failure ends only the audio step.
  }
  BE::ITrackGroupRef video = sequence->GetTrackGroup(BE::kMediaType_Video);
  for (const BE::ITrackRef& track : video->GetTracks()) ImportTrack(comp, sequence, track);
  ImportSequenceMarkers(comp, sequence);
}

void ProjectImportSession::MakeAndFillSequencesOf(const BE::IMasterClipRef& masterClip) {
  const uint64_t key = Key(masterClip);
  if (mSequencesInProgress.count(key) || mFilledSequences.count(key)) return;
  const auto range = mEntriesByClip.equal_range(key);
  std::vector<std::size_t> entries;
  for (auto it = range.first; it != range.second; ++it) entries.push_back(it->second);
  for (std::size_t i : entries) {
    const SequenceEntry entry = mSequenceEntries[i];
    if (!FindClipItem(entry.masterClip)) ImportSequenceAsComposition(entry.folder, entry.masterClip, entry.sequence);
    ImportSequence(entry.masterClip, entry.sequence);
  }
}

}  // namespace Tandrel
