// Footage for master clips: the bin tree as host folders, footage or a
// placeholder for every media clip, and the sequence entries.
#include <algorithm>

#include "host/Constants.h"
#include "host/FourCharCodes.h"
#include "host/HostErrorCode.h"
#include "host/KvFootage.h"
#include "host/KvItem.h"
#include "host/SuiteRegistry.h"
#include "import/BinWalk.h"
#include "import/FootageRules.h"
#include "import/HostTime.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/PIN_Interpretation.h"
#include "kvinternal/TimeUtils.h"
#include "qelcore/utility/TextConversion.h"

namespace Tandrel {

void ProjectImportSession::ImportFootage(KVGP_ItemH hostFolder, const BE::IProjectItemRef& binItem) {
  WalkBins(
      binItem, hostFolder,
      [this](KVGP_ItemH folder, const BE::IProjectItemRef& item) { ClassifyBinClip(folder, item); },
      [](KVGP_ItemH folder, const BE::IBinRef& bin) {
        return KvItem::CreateFolder(KvItem(folder), bin->GetName()).GetHandle();
      });
}

void ProjectImportSession::ClassifyBinClip(KVGP_ItemH hostFolder, const BE::IProjectItemRef& item) {
  BE::IClipProjectItemRef clipItem(item);
  if (!clipItem) return;
  BE::IMasterClipRef masterClip = clipItem->GetMasterClip();
  if (!masterClip) return;
  switch (BE::MasterClipUtils::GetContentType(masterClip)) {
    case BE::kContentType_Media:
      if (BE::IMediaRef media = BE::MasterClipUtils::GetMedia(masterClip, 0))
        ImportFootageItem(hostFolder, masterClip, media);
      break;
    case BE::kContentType_Sequence:
      if (BE::ISequenceRef sequence = BE::MasterClipUtils::GetSequence(masterClip))
        mSequenceEntries.push_back({hostFolder, masterClip, sequence});
      break;
    default:
      break;
  }
}

KVGP_ItemH ProjectImportSession::ImportFootageItem(KVGP_ItemH hostFolder, const BE::IMasterClipRef& masterClip,
                                                   const BE::IMediaRef& media) {
  // A clip that cannot be made gets no item: its track items go the graphic-clip road.
  try {
    return ImportFootageItemOrThrow(hostFolder, masterClip, media);
  } catch (...) {
    return nullptr;
  }
}

KVGP_ItemH ProjectImportSession::ImportFootageItemOrThrow(KVGP_ItemH hostFolder, const BE::IMasterClipRef& masterClip,
                                                          const BE::IMediaRef& media) {
  const std::u16string path = media->GetPath();
  const std::u16string name = media->GetName();

  bool bars = false;
  if (IsSyntheticMedia(media)) {
    if (!IsBarsCode(ParseSyntheticPath(path))) return nullptr;
    bars = true;
  }

  KVGP_FootageLayerKey layerKey{};
  layerKey.layer_id = -1;
  layerKey.layer_index = -1;
  LayeredImageSelection selection;
  bool byId = false;
  if (ReadLayeredImageSelection(media, selection, byId)) {
    if (byId) {
      layerKey.layer_id = selection.layer;
      layerKey.layer_index = -2;
    } else {
      layerKey.layer_index = selection.layer;
    }
    layerKey.layer_draw_style = selection.bounds == 0 ? 1 : 0;
  } else if (IsTitleMedia(media)) {
    return nullptr;
  }

  BE::FrameRect rect;
  qelmediatypes::FrameRate frameDuration = qelmediatypes::kFrameRate_Video30;
  KVGP_FileSequenceImportOptions sequenceOptions{};
  sequenceOptions.start_frame = -1;
  sequenceOptions.end_frame = -1;
  if (media->HasMediaType(BE::kMediaType_Video)) {
    if (BE::IVideoStreamRef video{media->GetStream(BE::kMediaType_Video)}) {
      rect = video->GetFrameRect();
      // A missing or meaningless frame rate from the file plays at 30 frames per second.
      if (IsUsableFrameDuration(video->GetFrameRate())) frameDuration = video->GetFrameRate();
      sequenceOptions.all_in_folder = video->IsWholeSequence() ? 1 : 0;
    }
  }
  // A placeholder needs a frame: media without video (or with an empty or
  // inverted rectangle in the file) get the smallest one.
  const int32_t width = std::max(1, rect.right - rect.left);
  const int32_t height = std::max(1, rect.bottom - rect.top);

  std::u16string proxyPath;
  if (BE::IMediaRef proxy = BE::MasterClipUtils::GetProxyMedia(masterClip, 0)) proxyPath = proxy->GetPath();

  KvItem item;
  bool placeholder = false;
  if (!bars && !NeedsPlaceholder(media)) {
    // A refusal leaves no footage: the clip becomes a placeholder below.
    KvFootage made = KvFootage::New(path, &layerKey, &sequenceOptions, KVGP_InterpretationStyle_NO_DIALOG_GUESS);
    if (!made.IsNull()) {
      item = made.AddToProject(KvItem(hostFolder));
      // In the map at once: a later failure of this clip must not orphan the item.
      mClipItems[Key(masterClip)] = item.GetHandle();
      item.SetName(name);
      SetFootageInterpretation(item.GetHandle(), media);
      ReadItemComment(item.GetHandle(), masterClip);
      item.Select(true, false);
    }
  }
  if (item.IsNull()) {
    const KVGP_Time duration = ToHostTime(frameDuration, media->GetDuration());
    KvFootage made = (bars || path.empty()) ? KvFootage::NewPlaceholder(name, width, height, duration)
                                             : KvFootage::NewPlaceholderWithPath(path, 1, 1, width, height, duration);
    if (made.IsNull()) return nullptr;
    item = made.AddToProject(KvItem(hostFolder));
    mClipItems[Key(masterClip)] = item.GetHandle();
    placeholder = true;
    // Named after the media as footage is, not after its file: the user's name survives.
    if (!name.empty()) item.SetName(name);
    SetFootageInterpretation(item.GetHandle(), media);
    ReadItemComment(item.GetHandle(), masterClip);
  }
  if (!proxyPath.empty() && item.SetProxyFromFile(proxyPath) && placeholder) item.SetUseProxy(true);
  return item.GetHandle();
}

void ProjectImportSession::SetFootageInterpretation(KVGP_ItemH item, const BE::IMediaRef& media) {
  BE::IVideoStreamRef video{media->GetStream(BE::kMediaType_Video)};
  if (!video) return;
  const KvItem host(item);
  KVGP_FootageInterp interp = host.GetFootageInterpretation();
  const FieldLabel label = MakeFieldLabel(*video);
  interp.interlace_field_order = label.type == 0 ? 0 : (label.order == 0 ? 1 : 2);
  // An ignored alpha wins over an inverted one, as the two flags are read.
  if (video->GetIgnoreAlpha()) interp.alpha_mode = KVGP_AlphaMode_IGNORE;
  else if (video->GetInvertAlpha()) interp.alpha_mode = KVGP_AlphaMode_INVERTED;
  const qelmediatypes::PixelAspectRatio par = video->GetPixelAspectRatio();
  if (par.numerator > 0 && par.denominator > 0)
    interp.pixel_aspect_ratio = KVGP_Ratio{par.numerator, static_cast<uint32_t>(par.denominator)};
  if (IsUsableFrameDuration(video->GetFrameRate())) {
    interp.has_conform_rate = 1;
    interp.conform_fps = kv::tndl::timeutils::VRTFrameRateToKVFrameRate(video->GetFrameRate());
  }
  host.SetFootageInterpretation(interp);

  // The cinema-raw importer keeps its settings in the host's classic interpretation.
  const TVM::BinaryData data = media->GetImporterData();
  if (data.IsEmpty()) return;
  const KvFootage main = host.GetMainFootage();
  if (main.IsNull()) return;
  // The host names the kind of a footage's file by its file type.
  KVGP_FourCC fileType = 0;
  Check(PIN_GetFootageFileType(main.GetHandle(), &fileType));
  if (fileType != FourCharCodes::kFileTypeR3D) return;
  // Settings larger than the host's buffer would not be read back whole: they are not handed over.
  if (data.GetSize() > kPIN_ImporterDataCapacity) return;
  PIN_ClassicInterpretation* classic = nullptr;
  Check(PIN_CreateClassicInterpretation(main.GetHandle(), &classic));
  std::copy(data.GetData(), data.GetData() + data.GetSize(), classic->importerData);
  classic->importerDataSize = static_cast<uint32_t>(data.GetSize());
  const KVGP_Err set = PIN_SetClassicInterpretation(main.GetHandle(), classic, -1, nullptr, true);
  const KVGP_Err disposed = PIN_DisposeClassicInterpretation(classic);
  Check(set);
  Check(disposed);
}

void ProjectImportSession::BuildProjectItemIndex() {
  mProjectItemIndexBuilt = true;
  if (!mProject) return;
  BE::IProjectItemRef root = mProject->GetRootItem();
  if (!root) return;
  BE::ForEachProjectItem(root, [this](const BE::IProjectItemRef& item) {
    if (item && item->GetType() == BE::kProjectItemType_Clip) {
      if (BE::IClipProjectItemRef clipItem{item}) {
        const BE::IMasterClipRef masterClip = clipItem->GetMasterClip();
        if (masterClip) mProjectItemByClip.emplace(Key(masterClip), item);  // the first match wins
      }
    }
    return true;
  });
}

void ProjectImportSession::ReadItemComment(KVGP_ItemH item, const BE::IMasterClipRef& masterClip) {
  if (!mProjectItemIndexBuilt) BuildProjectItemIndex();
  const auto it = mProjectItemByClip.find(Key(masterClip));
  if (it == mProjectItemByClip.end()) return;
  std::string comment;
  if (BE::IPropertySetRef properties{it->second})
    comment = BE::GetStringProperty(properties, Constants::kKey_ColumnComment, std::string());
  KvItem(item).SetComment(qelcore::utility::UTF8ToUTF16(comment));
}

}  // namespace Tandrel
