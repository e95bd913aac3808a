// Markers of sequences and clips as keyframes of host marker streams.
#include "ML/Markers.h"
#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/SuiteRegistry.h"
#include "import/HostTime.h"
#include "import/MarkerRules.h"
#include "import/ProjectImportSession.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {
namespace {

// A marker the module made, disposed when it goes out of scope (the host copies markers set as values).
class OwnedMarker {
public:
  explicit OwnedMarker(const KVGP_MarkerSuite2* suite) : mSuite(suite) { Check(mSuite->NewMarker(&mHandle)); }
  ~OwnedMarker() {
    if (mHandle) mSuite->DisposeMarker(mHandle);
  }
  OwnedMarker(const OwnedMarker&) = delete;
  OwnedMarker& operator=(const OwnedMarker&) = delete;
  KVGP_MarkerH Get() const { return mHandle; }
  void SetString(int32_t kind, const std::u16string& text) {
    Check(mSuite->SetMarkerString(mHandle, kind, text.c_str(), static_cast<int32_t>(text.size())));
  }

private:
  const KVGP_MarkerSuite2* mSuite;
  KVGP_MarkerH mHandle = nullptr;
};

// A UTF-8 string property as UTF-16; false (text left alone) when it is absent.
bool GetStringProperty(const BE::IPropertySetRef& properties, const qelcore::ImmutableString& key, std::u16string& text) {
  bool found = false;
  const std::string value =
      BE::GetStringProperty(properties, key, qelcore::utility::UTF16ToUTF8(text), &found);
  if (!found) return false;
  text = qelcore::utility::UTF8ToUTF16(value);
  return true;
}

}  // namespace

void ProjectImportSession::ImportSequenceMarkers(KVGP_CompH comp, const BE::ISequenceRef& sequence) {
  VRT::InterfaceRef<BE::IMarkerOwner> owner(sequence);
  if (!owner) return;
  BE::IMarkerCollectionRef markers = owner->GetMarkers();
  if (!markers || markers->GetMarkerCount() == 0) return;
  // Without the host's marker suite markers cannot be made: they are left out.
  if (!mRegistry->MarkerSuite()) return;
  KVGP_StreamH stream = nullptr;
  Check(mRegistry->CompSuite()->GetNewCompMarkerStream(mPluginID, comp, &stream));
  struct Dispose {
    const KVGP_StreamSuite9* suite;
    KVGP_StreamH stream;
    ~Dispose() {
      if (stream) suite->DisposeStream(stream);
    }
  } dispose{mRegistry->StreamSuite(), stream};
  ImportMarkerList(stream, sequence, markers, nullptr, nullptr);
}

void ProjectImportSession::ImportMarkerList(KVGP_StreamH stream, const BE::ISequenceRef& sequence,
                                            const BE::IMarkerCollectionRef& markers, const BE::ITrackItemRef& item,
                                            const BE::IClipRef& clip) {
  for (const BE::IMarkerRef& marker : markers->GetMarkers())
    if (marker) ImportMarker(stream, sequence, marker, item, clip);
}

void ProjectImportSession::ImportMarker(KVGP_StreamH stream, const BE::ISequenceRef& sequence,
                                        const BE::IMarkerRef& marker, const BE::ITrackItemRef& item,
                                        const BE::IClipRef& clip) {
  const KVGP_MarkerSuite2* suite = mRegistry->MarkerSuite();
  if (!suite) throw kErrorMissingSuite;
  const std::u16string name = ML::GetMarkerTextName(marker);
  const bool cue = ML::IsVessaCueMarkerEnabled(marker);
  const bool chapter = ML::IsChapterMarker(marker);
  const MarkerTexts texts = MakeMarkerTexts(name, marker->GetComment(), marker->GetTypeText(), chapter, cue);

  OwnedMarker host(suite);
  if (texts.cueName) host.SetString(KVGP_MarkerString_CUE_POINT_NAME, *texts.cueName);
  if (texts.chapter) host.SetString(KVGP_MarkerString_CHAPTER, *texts.chapter);
  host.SetString(KVGP_MarkerString_COMMENT, texts.comment);

  BE::IPropertySetRef properties(marker);
  if (!properties) throw VRT::NullInterfaceException();
  std::u16string url, target;
  if (GetStringProperty(properties, Constants::kKey_SequenceMarkerURL, url)) host.SetString(KVGP_MarkerString_URL, url);
  if (GetStringProperty(properties, Constants::kKey_SequenceMarkerTarget, target))
    host.SetString(KVGP_MarkerString_FRAME_TARGET, target);

  const qelmediatypes::FrameRate rate = sequence->GetTrackGroup(BE::kMediaType_Video)->GetFrameRate();
  const KVGP_Time duration = TicksToHostTime(rate, std::max<int64_t>(0, marker->GetDuration()));
  Check(suite->SetMarkerDuration(host.Get(), &duration));

  if (cue) {
    if (VRT::InterfaceRef<BE::ICuePoint> cuePoint{marker}) {
      const BE::CuePointData data = cuePoint->GetCuePointData();
      Check(suite->SetMarkerFlag(host.Get(), 1, data.flag ? 1 : 0));
      int32_t index = 0;
      for (const auto& [key, value] : data.params) {
        Check(suite->InsertCuePointParam(host.Get(), index));
        Check(suite->SetIndCuePointParam(host.Get(), index, key.c_str(), static_cast<int32_t>(key.size()), value.c_str(),
                                         static_cast<int32_t>(value.size())));
        ++index;
      }
    }
  }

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
  const KVGP_Time at = TicksToHostTime(rate, MarkerTime(marker->GetStart(), context));
  // Markers after three hours are left out.
  if (HostTimeSeconds(at) > kMarkerLimitSeconds) return;
  int32_t index = 0;
  Check(mRegistry->KeyframeSuite()->InsertKeyframe(stream, KVGP_TimeMode_LAYER, &at, &index));
  KVGP_StreamValue value{};
  value.stream = stream;
  value.val.marker = host.Get();
  Check(mRegistry->KeyframeSuite()->SetKeyframeValue(stream, index, &value));
}

}  // namespace Tandrel
