// Markers of sequences and clips as keyframes of host marker streams.
#include "ML/Markers.h"
#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/KvComp.h"
#include "host/KvKeyframe.h"
#include "host/KvMarker.h"
#include "host/KvStream.h"
#include "host/KvStreamValue.h"
#include "host/SuiteRegistry.h"
#include "import/HostTime.h"
#include "import/MarkerRules.h"
#include "import/ProjectImportSession.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

// A UTF-8 string property as UTF-16; false (text left alone) when it is absent.
bool GetStringProperty(const BE::IPropertySetRef& properties, const qelcore::ImmutableString& key, std::u16string& text) {
  // The found flag, not the value, decides the result: a property that is present but empty
  // returns true and clears text.
  bool found = false;
  const std::string value =
      BE::GetStringProperty(properties, key, qelcore::utility::UTF16ToUTF8(text), &found);
  if (!found) return false;
  text = qelcore::utility::UTF8ToUTF16(value);
  return true;
}

}  // namespace

// A sequence without an owner interface, a collection or a marker returns before the suite is
// asked for, so a missing suite is an error only when there is something to import. All markers
// share one new stream, and the null item and clip make MarkerTime work without a clip context.
void ProjectImportSession::ImportSequenceMarkers(KVGP_CompH comp, const BE::ISequenceRef& sequence) {
  VRT::InterfaceRef<BE::IMarkerOwner> owner(sequence);
  if (!owner) return;
  BE::IMarkerCollectionRef markers = owner->GetMarkers();
  if (!markers || markers->GetMarkerCount() == 0) return;
  // Without the host's marker suite the markers cannot be made: that is an
  // error, not markers left out in silence.
  if (!mRegistry->MarkerSuite()) throw kErrorMissingSuite;
  const KvStream stream = KvComp(comp).NewMarkerStream();
  ImportMarkerList(stream, sequence, markers, nullptr, nullptr);
}

void ProjectImportSession::ImportMarkerList(const KvStream& stream, const BE::ISequenceRef& sequence,
                                            const BE::IMarkerCollectionRef& markers, const BE::ITrackItemRef& item,
                                            const BE::IClipRef& clip) {
  for (const BE::IMarkerRef& marker : markers->GetMarkers())
    if (marker) ImportMarker(stream, sequence, marker, item, clip);
}

// The host marker is filled completely before the key receives it at the end, because a text or
// flag set after that would not reach the host's copy.
void ProjectImportSession::ImportMarker(const KvStream& stream, const BE::ISequenceRef& sequence,
                                        const BE::IMarkerRef& marker, const BE::ITrackItemRef& item,
                                        const BE::IClipRef& clip) {
  const std::u16string name = ML::GetMarkerTextName(marker);
  const bool cue = ML::IsVessaCueMarkerEnabled(marker);
  const bool chapter = ML::IsChapterMarker(marker);
  // With the name "Intro" and the comment "Check", a plain marker gets the comment "Check
  // (Intro)", while a chapter keeps "Check" and carries "Intro" as its chapter text.
  const MarkerTexts texts = MakeMarkerTexts(name, marker->GetComment(), marker->GetTypeText(), chapter, cue);

  const KvMarker host = KvMarker::New();
  if (texts.cueName) host.SetString(KVGP_MarkerString_CUE_POINT_NAME, *texts.cueName);
  if (texts.chapter) host.SetString(KVGP_MarkerString_CHAPTER, *texts.chapter);
  host.SetString(KVGP_MarkerString_COMMENT, texts.comment);

  // A marker without a property set is an error, whereas an absent URL or target only leaves that
  // string unset.
  BE::IPropertySetRef properties(marker);
  if (!properties) throw VRT::NullInterfaceException();
  std::u16string url, target;
  if (GetStringProperty(properties, Constants::kKey_SequenceMarkerURL, url)) host.SetString(KVGP_MarkerString_URL, url);
  if (GetStringProperty(properties, Constants::kKey_SequenceMarkerTarget, target))
    host.SetString(KVGP_MarkerString_FRAME_TARGET, target);

  const qelmediatypes::FrameRate rate =
      CheckedFrameDuration(sequence->GetTrackGroup(BE::kMediaType_Video)->GetFrameRate());
  // A negative duration becomes zero.
  host.SetDuration(qelmediatypes::TickTime(std::max<int64_t>(0, marker->GetDuration())), rate);

  if (cue) {
    // A marker enabled as a cue but lacking this interface keeps its cue name and gets no flag or
    // parameters.
    if (VRT::InterfaceRef<BE::ICuePoint> cuePoint{marker}) {
      const BE::CuePointData data = cuePoint->GetCuePointData();
      host.SetFlag(Constants::kMarkerFlagCuePoint, data.flag);
      int32_t index = 0;
      for (const auto& [key, value] : data.params) host.AddCuePointParam(index++, key, value);
    }
  }

  // A clip without a track item supplies only its speed; the in point, length and direction count
  // only when both are given. Without a clip the context stays empty, even if there is an item.
  std::optional<ClipMarkerContext> context;
  if (clip) {
    ClipMarkerContext c;
    c.speed = clip->GetSpeed();
    if (item) {
      c.hasClip = true;
      c.in = clip->GetInPoint(0);
      c.dur = clip->GetDuration(0);
      c.reversed = clip->IsReversed();
      c.itemStart = item->GetStart();
      if (BE::IClipTrackItemRef clipItem{item}) {
        BE::IMediaRef media = BE::MasterClipUtils::GetMedia(clipItem->GetChildClip()->GetMasterClip(), 0);
        c.still = media && media->IsStill();
      }
    }
    context = c;
  }
  // For a forward still with in point 100, item start 500 and marker start 130, the offset 130 -
  // 100 = 30 is scaled by the speed and then 500 is added. The limit is tested before a key is
  // inserted, so a late marker leaves no empty key behind; one at exactly 10800 seconds is kept.
  const KVGP_Time at = ToHostTime(rate, MarkerTime(marker->GetStart(), context));
  // Markers after three hours are left out.
  if (HostTimeSeconds(at) > kMarkerLimitSeconds) return;
  // The host copies the marker it is given as a value; this one is disposed when it goes out of scope.
  const KvKeyframe keyframe = stream.InsertKeyframe(KVGP_TimeMode_LAYER, at);
  KVGP_StreamVal raw{};
  raw.marker = host.GetHandle();
  KvStreamValue value;
  value.SetRaw(raw);
  value.SetStream(stream.GetHandle());
  keyframe.SetValue(value);
}

}  // namespace Tandrel
