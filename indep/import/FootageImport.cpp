// Footage for master clips: the bin tree as host folders, footage or a
// placeholder for every media clip, and the sequence entries.
#include <algorithm>

#include "host/Constants.h"
#include "host/HostErrorCode.h"
#include "host/SuiteRegistry.h"
#include "import/FootageRules.h"
#include "import/HostTime.h"
#include "import/ProjectImportSession.h"
#include "kvinternal/PIN_Interpretation.h"
#include "kvinternal/U_Strings.h"

namespace Tandrel {
namespace {

// The footage file type of the cinema-raw format, the four bytes "R3D ".
constexpr KVGP_FourCC kFileTypeR3D = 0x52334420;

// Footage the caller owns until the project takes it.
class OwnedFootage {
public:
  explicit OwnedFootage(const SuiteRegistry& registry) : mSuite(registry.FootageSuite()) {}
  ~OwnedFootage() {
    if (mHandle) mSuite->DisposeFootage(mHandle);
  }
  OwnedFootage(const OwnedFootage&) = delete;
  OwnedFootage& operator=(const OwnedFootage&) = delete;
  KVGP_FootageH* Out() { return &mHandle; }
  explicit operator bool() const { return mHandle != nullptr; }
  /// Adds the footage to the folder; the project owns it from then on.
  KVGP_ItemH AddToProject(KVGP_ItemH folder) {
    KVGP_ItemH item = nullptr;
    Check(mSuite->AddFootageToProject(mHandle, folder, &item));
    mHandle = nullptr;
    return item;
  }
  /// Makes the footage the item's proxy; the item owns it from then on.
  void SetAsProxyOf(KVGP_ItemH item) {
    Check(mSuite->SetItemProxyFootage(mHandle, item));
    mHandle = nullptr;
  }

private:
  const KVGP_FootageSuite11* mSuite;
  KVGP_FootageH mHandle = nullptr;
};

}  // namespace

void ProjectImportSession::ImportFootage(KVGP_ItemH hostFolder, const BE::IProjectItemRef& binItem) {
  struct Level {
    BE::IBinRef bin;
    KVGP_ItemH folder;
    std::size_t next;
  };
  BE::IBinRef top(binItem);
  if (!top) throw VRT::NullInterfaceException();
  std::vector<Level> stack{{top, hostFolder, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next >= level.bin->GetItemCount()) {
      stack.pop_back();
      continue;
    }
    BE::IProjectItemRef item = level.bin->GetItem(level.next++);
    if (!item) continue;
    const KVGP_ItemH folder = level.folder;
    const int32_t type = item->GetType();
    if (type == BE::kProjectItemType_Clip) {
      ClassifyBinClip(folder, item);
    } else if (type == BE::kProjectItemType_Bin) {
      BE::IBinRef bin(item);
      if (!bin) throw VRT::NullInterfaceException();
      if (stack.size() >= static_cast<std::size_t>(kMaxBinDepth)) throw kErrorProjectNotLoaded;
      KVGP_ItemH sub = nullptr;
      const std::u16string name = bin->GetName();
      Check(mRegistry->ItemSuite()->CreateNewFolder(name.c_str(), folder, &sub));
      stack.push_back({bin, sub, 0});
    }
  }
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
  const KVGP_ItemSuite13* items = mRegistry->ItemSuite();
  const KVGP_FootageSuite11* footage = mRegistry->FootageSuite();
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

  KVGP_ItemH item = nullptr;
  bool placeholder = false;
  if (!bars && !NeedsPlaceholder(media)) {
    OwnedFootage made(*mRegistry);
    // A refusal leaves no footage: the clip becomes a placeholder below.
    (void)footage->NewFootage(mPluginID, path.c_str(), &layerKey, &sequenceOptions,
                              KVGP_InterpretationStyle_NO_DIALOG_GUESS, made.Out());
    if (made) {
      item = made.AddToProject(hostFolder);
      // In the map at once: a later failure of this clip must not orphan the item.
      mClipItems[Key(masterClip)] = item;
      Check(items->SetItemName(item, name.c_str()));
      SetFootageInterpretation(item, media);
      ReadItemComment(item, masterClip);
      Check(items->SelectItem(item, 1, 0));
    }
  }
  if (!item) {
    const KVGP_Time duration = TicksToHostTime(frameDuration, media->GetDuration());
    OwnedFootage made(*mRegistry);
    if (bars || path.empty()) {
      const std::string narrow = U_UTF16ToMBString(name.c_str());
      (void)footage->NewPlaceholderFootage(mPluginID, narrow.c_str(), width, height, &duration, made.Out());
    } else {
      (void)footage->NewPlaceholderFootageWithPath(mPluginID, path.c_str(), 1, 1, width, height, &duration, made.Out());
    }
    if (!made) return nullptr;
    item = made.AddToProject(hostFolder);
    mClipItems[Key(masterClip)] = item;
    placeholder = true;
    SetFootageInterpretation(item, media);
    ReadItemComment(item, masterClip);
  }

  if (!proxyPath.empty()) {
    OwnedFootage proxy(*mRegistry);
    KVGP_FootageLayerKey proxyKey{};
    proxyKey.layer_id = -1;
    proxyKey.layer_index = -1;
    KVGP_FileSequenceImportOptions proxyOptions{};
    proxyOptions.start_frame = -1;
    proxyOptions.end_frame = -1;
    bool attached = false;
    if (footage->NewFootage(mPluginID, proxyPath.c_str(), &proxyKey, &proxyOptions,
                            KVGP_InterpretationStyle_NO_DIALOG_GUESS, proxy.Out()) == 0 &&
        proxy) {
      proxy.SetAsProxyOf(item);
      attached = true;
    }
    if (attached && placeholder) Check(items->SetItemUseProxy(item, 1));
  }
  return item;
}

void ProjectImportSession::SetFootageInterpretation(KVGP_ItemH item, const BE::IMediaRef& media) {
  BE::IVideoStreamRef video{media->GetStream(BE::kMediaType_Video)};
  if (!video) return;
  const KVGP_FootageSuite11* footage = mRegistry->FootageSuite();
  KVGP_FootageInterp interp{};
  Check(footage->GetFootageInterpretation(item, 0, &interp));
  const FieldLabel label = MakeFieldLabel(*video);
  interp.interlace_field_order = label.type == 0 ? 0 : (label.order == 0 ? 1 : 2);
  // The host's alpha modes: an ignored alpha is mode 0; an inverted one is read premultiplied.
  if (video->GetIgnoreAlpha()) interp.alpha_mode = 0;
  else if (video->GetInvertAlpha()) interp.alpha_mode = 2;
  const qelmediatypes::PixelAspectRatio par = video->GetPixelAspectRatio();
  if (par.numerator > 0 && par.denominator > 0)
    interp.pixel_aspect_ratio = KVGP_Ratio{par.numerator, static_cast<uint32_t>(par.denominator)};
  if (IsUsableFrameDuration(video->GetFrameRate())) {
    interp.has_conform_rate = 1;
    interp.conform_fps = video->GetFrameRate().GetFramesPerSecond();
  }
  Check(footage->SetFootageInterpretation(item, 0, &interp));

  // The cinema-raw importer keeps its settings in the host's classic interpretation.
  const TVM::BinaryData data = media->GetImporterData();
  if (data.IsEmpty()) return;
  KVGP_FootageH main = nullptr;
  {
    KVGP_ErrReportState state{};
    const KVGP_UtilitySuite7* utility = mRegistry->UtilitySuite();
    Check(utility->StartQuietErrors(&state));
    (void)footage->GetMainFootageFromItem(item, &main);
    Check(utility->EndQuietErrors(0, &state));
  }
  if (!main) return;
  KVGP_FourCC type = 0;
  if (footage->GetFootageSignature(main, &type) != 0 || type != kFileTypeR3D) return;
  // Settings larger than the host's buffer would not be read back whole: they are not handed over.
  if (data.GetSize() > kPIN_ImporterDataCapacity) return;
  PIN_ClassicInterpretation* classic = nullptr;
  Check(PIN_CreateClassicInterpretation(main, &classic));
  std::copy(data.GetData(), data.GetData() + data.GetSize(), classic->importerData);
  classic->importerDataSize = static_cast<uint32_t>(data.GetSize());
  const KVGP_Err set = PIN_SetClassicInterpretation(main, classic, -1, nullptr, true);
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
  Check(mRegistry->ItemSuite()->SetItemComment(item, comment.c_str()));
}

}  // namespace Tandrel
