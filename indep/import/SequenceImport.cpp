// Sequences to compositions: the empty composition with the sequence's frame,
// rate, duration, time display and comment, and later its tracks and markers.
#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/SuiteRegistry.h"
#include "import/HostTime.h"
#include "import/ImportTexts.h"
#include "import/InfoPanel.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/U_Strings.h"

namespace Tandrel {
namespace {

// Drop-frame time display codes of a sequence.
constexpr uint32_t kTimeDisplayDropFrame = 102;
constexpr uint32_t kTimeDisplayDropFrame60 = 107;
constexpr uint32_t kTimeDisplayAbsent = 999;

qelmediatypes::FrameRate VideoFrameRate(const BE::ISequenceRef& sequence) {
  BE::ITrackGroupRef group = sequence->GetTrackGroup(BE::kMediaType_Video);
  const qelmediatypes::FrameRate rate = group->GetFrameRate();
  // A frame rate from the file that is no rate at all makes the sequence unreadable.
  if (!IsUsableFrameDuration(rate)) throw kErrorProjectNotLoaded;
  return rate;
}

}  // namespace

KVGP_ItemH ProjectImportSession::ImportSequenceAsComposition(KVGP_ItemH hostFolder, const BE::IMasterClipRef& masterClip,
                                                             const BE::ISequenceRef& sequence) {
  const std::u16string name = sequence->GetName();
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

  const KVGP_Time hostFrame = TicksToHostTime(frameDuration, frameDuration.GetTicksPerFrame());
  KVGP_Time hostDuration = TicksToHostTime(frameDuration, std::max<int64_t>(0, sequence->GetDuration()));
  // An empty sequence gives a composition of three hours.
  if (hostDuration.value == 0) {
    if (hostDuration.scale > 198841u) hostDuration = KVGP_Time{10800, 1};
    else hostDuration.value = static_cast<int32_t>(hostDuration.scale * 10800u);
  }
  const KVGP_Ratio hostPar{par.numerator > 0 ? par.numerator : 1, static_cast<uint32_t>(par.denominator > 0 ? par.denominator : 1)};
  const KVGP_Ratio hostRate{static_cast<int32_t>(hostFrame.scale), static_cast<uint32_t>(hostFrame.value)};

  KVGP_CompH comp = nullptr;
  Check(mRegistry->CompSuite()->CreateComp(hostFolder, name.c_str(), width, height, &hostPar, &hostDuration, &hostRate, &comp));
  KVGP_ItemH item = nullptr;
  if (comp) {
    Check(mRegistry->CompSuite()->GetItemFromComp(comp, &item));
    Check(mRegistry->ItemSuite()->SelectItem(item, 1, 0));
    mClipItems[Key(masterClip)] = item;
  }
  if (!comp) return nullptr;

  if (BE::IPropertySetRef properties{sequence}) {
    const uint32_t format =
        BE::GetUInt32Property(properties, Constants::kKey_VideoTimeDisplayFormat, kTimeDisplayAbsent);
    const bool dropFrame = format == kTimeDisplayDropFrame || format == kTimeDisplayDropFrame60;
    Check(mRegistry->CompSuite()->SetCompDisplayDropFrame(comp, dropFrame ? 1 : 0));
    const int64_t zeroPoint = BE::GetInt64Property(properties, Constants::kKey_ZeroPoint, 0);
    const KVGP_Time start = TicksToHostTime(frameDuration, zeroPoint);
    Check(mRegistry->CompSuite()->SetCompDisplayStartTime(comp, &start));
  }
  ReadItemComment(item, masterClip);
  return item;
}

void ProjectImportSession::ImportSequence(const BE::IMasterClipRef& masterClip, const BE::ISequenceRef& sequence) {
  const KVGP_ItemH item = FindClipItem(masterClip);
  KVGP_CompH comp = nullptr;
  if (item) Check(mRegistry->CompSuite()->GetCompFromItem(item, &comp));
  // Without its composition there is nothing to fill.
  if (!comp) return;
  // A sequence that (through others) holds itself is filled once.
  const uint64_t key = Key(masterClip);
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
