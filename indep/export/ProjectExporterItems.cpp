// Pass 1 of the export: host folders become bins, footage items media with
// master clips and clip items, compositions sequences.
#include <cstring>

#include "export/ExactExtension.h"
#include "export/ExportTexts.h"
#include "export/LayeredImageSelection.h"
#include "export/ProjectExporter.h"
#include "export/RequiredRefs.h"
#include "export/TickMath.h"
#include "export/WritableValues.h"
#include "host/Constants.h"
#include "host/FourCharCodes.h"
#include "host/HostErrorCode.h"
#include "kvinternal/PIN_Interpretation.h"
#include <algorithm>
#include "qelcore/File.h"
#include "VRT/ClassFactory.h"
#include "VRT/Time.h"
#include "kvinternal/TimeUtils.h"
#include <cmath>

namespace Tandrel {
namespace {

using ExportTexts::kSolidPath;  // the decimal text of FourCharCodes::kSolidColor
const qelcore::Guid& kOfflineKind = Constants::kMediaImporterID;
// Given to a still that is not an image sequence, in place of the item's own duration.
constexpr int64_t kStillDuration = Constants::kTwelveHoursInTicks;  // 43200 seconds

// The encoding matters only for one-byte samples; two bytes give 3 and four bytes give 5 whatever
// the encoding. Every other combination, such as three bytes, gives -1.
int32_t SampleFormatCode(const KVGP_SoundFormat& sound) {
  if (sound.bytes_per_sample == 1 && sound.encoding == 1) return 1;
  if (sound.bytes_per_sample == 1 && sound.encoding == 2) return 2;
  if (sound.bytes_per_sample == 2) return 3;
  if (sound.bytes_per_sample == 4) return 5;
  return -1;
}

}  // namespace

// Adds the collected items, then puts a fresh selection in the caller's variable. Without the
// renewal the next call would add the same items a second time.
void ProjectExporter::AddToBin(const BE::IProjectRef& project, BE::IProjectItemSelectionRef& selection,
                               const BE::IBinRef& bin) {
  Run(ExecutorOf(project), project->CreateAddItemsAction(selection, bin, 1), 0, 0);
  selection = NewProjectItemSelection();
}

// Walks the host's items from the first (asked for with null) until the host returns null. The bin
// map is emptied first so that bins of an earlier pass are not taken as parents in this one.
void ProjectExporter::ExportProjectItems(const BE::IProjectRef& project) {
  BE::IProjectItemSelectionRef selection = NewProjectItemSelection();
  BE::IBinRef parentBin(project->GetRootItem());
  mPassBins.clear();
  for (KVGP_ItemH item = HostReads::NextItem(*mSuites, nullptr); item; item = HostReads::NextItem(*mSuites, item))
    ExportProjectItem(project, item, selection, parentBin, false);
  Run(ExecutorOf(project), project->CreateAddItemsAction(selection, parentBin, 1), 0, 0);
}

// Both selection and parentBin are in-out: the bin is worked out again for each item other than
// the root, and after such a folder it is the folder's new bin. Item types other than composition,
// footage and folder add nothing.
void ProjectExporter::ExportProjectItem(const BE::IProjectRef& project, KVGP_ItemH item,
                                        BE::IProjectItemSelectionRef& selection, BE::IBinRef& parentBin,
                                        bool exportLayers) {
  const SuiteRegistry& r = *mSuites;
  const KVGP_ItemH root = HostReads::RootFolder(r);
  const bool isRoot = item == root;
  const KVGP_ItemH parentFolder = isRoot ? nullptr : HostReads::ItemParentFolder(r, item);
  // The bin of the item's own folder, found by the folder's identity: two
  // folders of one name stay apart, whatever order the host walks them in.
  if (!isRoot) {
    if (!parentFolder || parentFolder == root) {
      parentBin = BE::IBinRef(project->GetRootItem());
    } else {
      // A parent folder without a recorded bin sends the item to the root bin instead of failing.
      const auto it = mPassBins.find(HostReads::ItemID(r, parentFolder));
      parentBin = it != mPassBins.end() ? it->second : BE::IBinRef(project->GetRootItem());
    }
  }

  switch (HostReads::ItemType(r, item)) {
    case KVGP_ItemType_COMP:
      ConvertCompositionToSequence(parentBin, item, exportLayers);
      break;
    case KVGP_ItemType_FOOTAGE:
      // Footage that yields no clip is passed over, and the walk goes on.
      if (const BE::IMasterClipRef clip = ConvertFootageToMasterClip(item)) {
        selection->Add(BE::ProjectItemFactory::CreateClipProjectItem(clip, false), true);
        AddToBin(project, selection, parentBin);
      }
      break;
    case KVGP_ItemType_FOLDER: {
      BE::IProjectItemRef bin;
      if (!isRoot) {
        // Bins nest as deep as their folders, within what a project file holds.
        const auto outer = parentFolder && parentFolder != root ? mBinDepths.find(HostReads::ItemID(r, parentFolder))
                                                                : mBinDepths.end();
        // A parent that is the root or has no recorded depth counts as 0, so a folder directly
        // under the root gets 1 and a folder inside that one gets 2. The check comes before the
        // bin is made.
        const std::size_t depth = (outer != mBinDepths.end() ? outer->second : 0) + 1;
        CheckBinDepth(depth);
        mBinDepths[HostReads::ItemID(r, item)] = depth;
        bin = BE::ProjectItemFactory::CreateBinProjectItem(WritableText(HostReads::ItemName(r, item)));
        selection->Add(bin, true);
      }
      // This must happen while parentBin is still the outer bin; after the assignment below, the
      // new bin would be added to itself.
      AddToBin(project, selection, parentBin);
      if (!isRoot) {
        parentBin = BE::IBinRef(bin);
        mPassBins[HostReads::ItemID(r, item)] = parentBin;
        // Kept apart from mPassBins, which each whole-project pass empties; this map lasts until
        // GetExchangeXml clears it.
        mBinsByFolderID[HostReads::ItemID(r, item)] = parentBin;
      }
      break;
    }
    default:
      break;
  }
}

BE::IMasterClipRef ProjectExporter::ConvertFootageToMasterClip(KVGP_ItemH item) { return ConvertFootage(item, nullptr); }

// The layer decides which of the footage's sound and picture count and supplies the frame
// durations.
BE::IMasterClipRef ProjectExporter::ConvertFootageLayerToMasterClip(const HostReads::Layer& layer, KVGP_ItemH item) {
  return ConvertFootage(item, &layer);
}

// Makes one master clip per item: media first, then the clip, its proxy and its interpretation.
// Clips are cached by the item's handle alone, so the first clip made serves later calls whichever
// layer they pass.
BE::IMasterClipRef ProjectExporter::ConvertFootage(KVGP_ItemH item, const HostReads::Layer* layer) {
  const uint64_t key = reinterpret_cast<uintptr_t>(item);
  if (const auto it = mClipsByItem.find(key); it != mClipsByItem.end()) return it->second;

  // Only the offline route writes this value; for media made from a file it stays at kNoTicks.
  int64_t videoFrameDuration = qelmediatypes::kNoTicks;
  const BE::IMediaRef media = ConvertFootageToMedia(item, layer, videoFrameDuration);
  // The empty result is not cached, so a later call for the same item, perhaps with another layer,
  // tries again.
  if (!media) return BE::IMasterClipRef();
  const uint32_t timeDisplay = VideoTimeDisplay(qelmediatypes::FrameRate(videoFrameDuration), true);
  BE::IMasterClipRef clip = BE::MasterClipFactory::CreateMasterClip({media}, timeDisplay);
  if (!clip) return clip;

  if (HostReads::ItemFlags(*mSuites, item) & KVGP_ItemFlag_HAS_PROXY) {
    int64_t proxyDuration = qelmediatypes::kNoTicks;
    const KVGP_FootageH proxyFootage = HostReads::ProxyFootage(*mSuites, item);
    // The proxy's frame duration is read into its own variable and dropped, since the clip's time
    // display follows the main footage. If the library reports an error for the attachment, the
    // clip goes out without its proxy.
    if (const BE::IMediaRef proxy = CreateOfflineMediaForFootage(item, layer, proxyFootage, proxyDuration)) {
      BE::Result attachError = 0;
      const BE::IActionRef attach = BE::ProxyUtils::CreateAttachProxyAction(clip, {proxy}, attachError, false);
      if (attachError == 0) Run(ExecutorOf(mProject), attach, 0, 0);
    }
  }
  mClipsByItem[key] = clip;
  ApplyFootageInterpretation(item, clip);
  return clip;
}

// Has two routes. With mOfflineMedia set, the footage is described without opening its file;
// otherwise file media is made, and an empty path, a .tdproj source, a missing file, footage
// without usable sound or a failed Initialize all give null. Only the offline route fills
// videoFrameDuration.
BE::IMediaRef ProjectExporter::ConvertFootageToMedia(KVGP_ItemH item, const HostReads::Layer* layer,
                                                    int64_t& videoFrameDuration) {
  const KVGP_FootageH footage = HostReads::MainFootage(*mSuites, item);
  const std::u16string path = HostReads::FootagePath(*mSuites, footage);
  const KVGP_FootageInterp interp = HostReads::FootageInterpretation(*mSuites, item);
  // Looped footage marks the export unplayable on both routes, so this test stands before they
  // part.
  if (interp.loops > 1) ClearExportable();
  if (mOfflineMedia) return CreateOfflineMediaForFootage(item, layer, footage, videoFrameDuration);

  if (path.empty()) {
    // Footage without a path has no sound of its own to play, but the layer's effects or levels
    // may still call for something that cannot be carried.
    if (layer && CheckLayerMixerAndSource(*layer)) ClearExportable();
    return BE::IMediaRef();
  }
  if (ExactExtension(path) == u".tdproj") {
    ClearExportable();
    return BE::IMediaRef();
  }
  // This route serves sound: a file with picture alone ends here and gets no media.
  if (!qelcore::File::Exists(path) || !ItemHasAudio(item, layer)) return BE::IMediaRef();

  auto info = VRT::CreateClassInstanceRef<BE::IMediaInfo>(BE::kMediaInfoClassID);
  if (!info) throw VRT::NullInterfaceException();
  const MediaInfo filled = FillMediaInfo(layer, item);
  const std::map<std::u16string, std::u16string> metadata;
  // The fixed NTSC rate goes in here and into CreateFileMedia below, not the video frame duration
  // from FillMediaInfo; the sample duration, frame and pixel aspect do come from there.
  if (info->Initialize(path, VRT::kFrameRate_VideoNTSC, filled.audioFrameDuration, filled.frameRect, filled.par, false,
                       metadata, true, false) < 0)
    return BE::IMediaRef();
  const bool videoOff = !ItemHasVideo(item, layer) || mAudioPreview;
  return BE::MediaFactory::CreateFileMedia(info, info->GetBinaryData(), metadata, VRT::kFrameRate_VideoNTSC, videoOff,
                                           !ItemHasAudio(item, layer), -1, 0);
}

// Starts from defaults (the project's sample duration, the NTSC frame duration, square pixels) and
// replaces them only where the item has sound or picture, so the durations are set even for an
// item lacking one of the two.
ProjectExporter::MediaInfo ProjectExporter::FillMediaInfo(const HostReads::Layer* layer, KVGP_ItemH item) const {
  const SuiteRegistry& r = *mSuites;
  MediaInfo info;
  const int64_t projectSampleDuration = WritableSampleDuration(HostReads::ProjectSoundFormat(r).sample_rate);
  info.audioFrameDuration = projectSampleDuration;
  info.videoFrameDuration = VRT::kFrameRate_VideoNTSC.GetTicksPerFrame();
  info.par = qelmediatypes::kPixelAspectRatio_Square;
  // The footage's own sound first: a rate no file can hold is refused as such.
  if (ItemHasAudio(item, nullptr)) WritableSampleDuration(MediaSoundFormat(item).sample_rate);
  // In an audio preview, and for a placeholder of sound, the project's sample duration stays in
  // force. Otherwise the layer's duration goes before the item's.
  if (ItemHasAudio(item, nullptr) && !mAudioPreview && !IsSoundPlaceholder(item)) {
    info.audioFrameDuration =
        layer ? HostReads::LayerFrameDuration(r, *layer, true).GetTicksPerFrame()
              : HostReads::ItemFrameDuration(r, item, true, qelmediatypes::FrameRate(projectSampleDuration)).GetTicksPerFrame();
  }
  if (ItemHasVideo(item, nullptr)) {
    const auto [w, h] = HostReads::ItemDimensions(r, item);
    // The far edges are counted from the near ones, so with left at 0 a width of 1920 puts right
    // at 1920.
    info.frameRect.right = info.frameRect.left + w;
    info.frameRect.bottom = info.frameRect.top + h;
    const KVGP_Ratio par = HostReads::FootageInterpretation(r, item).pixel_aspect_ratio;
    info.par = WritablePixelAspectRatio(par);
    info.videoFrameDuration = layer ? HostReads::LayerFrameDuration(r, *layer, false).GetTicksPerFrame()
                                    : HostReads::ItemFrameDuration(r, item, false, mFrameRate).GetTicksPerFrame();
  }
  return info;
}

// Describes the item to the library without opening its file. Path, signature, layer key and
// sequence options come from the given footage, which may be the proxy, while name, size, flags
// and durations come from the item. Returns null only when there is neither picture nor sound; a
// refusal by the library throws.
BE::IMediaRef ProjectExporter::CreateOfflineMediaForFootage(KVGP_ItemH item, const HostReads::Layer* layer,
                                                            KVGP_FootageH footage, int64_t& videoFrameDuration) {
  const SuiteRegistry& r = *mSuites;
  const MediaInfo filled = FillMediaInfo(layer, item);
  BE::MediaFactory::OfflineMediaInfo info;
  info.filePath = WritableText(HostReads::FootagePath(r, footage));
  info.name = WritableText(HostReads::ItemName(r, item));
  info.kind = kOfflineKind;
  info.audioFrameDuration = filled.audioFrameDuration;
  // The video frame duration goes back to the caller, which gives the master
  // clip the time display of its rate.
  videoFrameDuration = filled.videoFrameDuration;
  info.videoFrameDuration = videoFrameDuration;
  info.frameRect = filled.frameRect;
  info.par = filled.par;

  const KVGP_FourCC signature = HostReads::FootageSignature(r, footage);
  if (signature == KVGP_FOOTAGE_SIGNATURE_SOLID) {
    info.filePath = kSolidPath;
    const uint64_t packed = HostReads::SolidColorPacked(r, item);
    std::vector<uint8_t> bytes(8);
    // Lowest byte first, independent of the machine's byte order: a packed value of 0x0102 gives
    // 0x02, 0x01 and then six zeros.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(packed >> (8 * i));
    info.importerData = TVM::BinaryData(std::move(bytes));
  } else if (signature == FourCharCodes::kSignatureLayeredImage) {
    // The importer data tells which layer of the image was selected.
    info.importerData = TVM::BinaryData(FillLayeredImageSelection(HostReads::FootageLayerKey(r, footage)));
  }

  // The picture is tested without the layer, so it is described even when the layer's video is
  // switched off; the sound test further down does take the layer into account.
  if (ItemHasVideo(item, nullptr)) {
    info.hasVideo = true;
    const qelmediatypes::FrameRate itemRate = HostReads::ItemFrameDuration(r, item, false, mFrameRate);
    // The stream takes the item's own rate, while info.videoFrameDuration above may hold the
    // layer's.
    info.video.frameDuration = WritableVideoFrameRate(itemRate, false).GetTicksPerFrame();
    info.video.duration = HostReads::ItemDuration(r, item, qelmediatypes::FrameRate(videoFrameDuration));
    info.video.fourcc = FourCharCodes::kUnknownCodec;
    info.video.frameRect = filled.frameRect;
    info.video.par = filled.par;
    const bool still = (HostReads::ItemFlags(r, item) & KVGP_ItemFlag_STILL) != 0;
    const KVGP_FileSequenceImportOptions sequence = HostReads::FootageSequenceOptions(r, footage);
    const bool isSequence = sequence.all_in_folder != 0;
    if (still || isSequence) {
      info.video.still = still ? 1 : 0;
      info.video.sequence = isSequence ? 1 : 0;
      // Only a lone still gets the fixed length. An item flagged both still and sequence keeps the
      // duration read from the item.
      if (still && !isSequence) {
        info.still = true;
        info.video.duration = kStillDuration;
      }
    }
  }
  if (ItemHasAudio(item, layer)) {
    info.hasAudio = true;
    const KVGP_SoundFormat sound = MediaSoundFormat(item);
    info.audio.sampleDuration = WritableSampleDuration(sound.sample_rate);
    CheckAudioChannels(sound.num_channels);
    // Sound takes the picture's length when there is one, which for a lone still is the fixed
    // still length. Without a picture the item's duration is read against the sample duration.
    info.audio.duration = info.video.duration != 0
                              ? info.video.duration
                              : HostReads::ItemDuration(r, item, qelmediatypes::FrameRate(filled.audioFrameDuration));
    // The library's value is one less than the channel count: mono is 0, stereo is 1, six channels
    // are 5.
    info.audio.channelValue = sound.num_channels - 1;
    info.audio.sampleFormat = SampleFormatCode(sound);
  }
  if (!info.hasVideo && !info.hasAudio) return BE::IMediaRef();
  // Footage whose file the host has goes out as offline media of kind 0, which
  // an import opens from its file again (a layered image with its selected
  // layer); placeholders and solids, which have no file, as kind 1, which an
  // import makes a placeholder of without trying a file.
  const bool hasFile = signature != KVGP_FOOTAGE_SIGNATURE_MISSING && signature != KVGP_FOOTAGE_SIGNATURE_SOLID;
  BE::IMediaRef media;
  const BE::Result made = BE::MediaFactory::CreateOfflineMedia(info, hasFile ? 0 : 1, media, 0);
  // Success without a media object counts as a refusal too, and is reported as an invalid argument
  // because there is no failing code to pass on.
  if (made < 0 || !media)
    throw ExportRefusedError(made < 0 ? made : BE::kErrorInvalidArgument, "the project library refused a footage item's media");
  StoreCinemaRawSettings(footage, media);
  return media;
}

// Does nothing for file types other than R3D. For those it copies the importer's data out of a
// temporary host record and stores it on the media, so the media must already exist.
void ProjectExporter::StoreCinemaRawSettings(KVGP_FootageH footage, const BE::IMediaRef& media) {
  KVGP_FourCC fileType = 0;
  Check(PIN_GetFootageFileType(footage, &fileType));
  if (fileType != FourCharCodes::kFileTypeR3D) return;
  // The cinema-raw importer keeps its source settings in the host's classic
  // interpretation; the record is disposed on every path.
  PIN_ClassicInterpretation* classic = nullptr;
  Check(PIN_CreateClassicInterpretation(footage, &classic));
  // The guard refers to the pointer variable itself rather than a copy, so setting classic to null
  // disarms it.
  struct Dispose {
    PIN_ClassicInterpretation*& record;
    ~Dispose() {
      if (record) PIN_DisposeClassicInterpretation(record);
    }
  } dispose{classic};
  // The size is capped at the array's capacity so that the copy below cannot read past the record.
  // The bytes are copied because the record is disposed before they are stored.
  const std::size_t size = std::min<std::size_t>(classic->importerDataSize, kPIN_ImporterDataCapacity);
  std::vector<uint8_t> bytes(classic->importerData, classic->importerData + size);
  // Disposed here by hand so that a failure can be reported, which the destructor could not do.
  // The pointer is cleared before Check, because a throw there would otherwise make the guard
  // dispose the record a second time.
  const KVGP_Err disposed = PIN_DisposeClassicInterpretation(classic);
  classic = nullptr;
  Check(disposed);
  if (!bytes.empty()) Run(ExecutorOf(mProject), media->CreateStoreImporterDataAction(TVM::BinaryData(std::move(bytes))), 1, 0);
}

// All four must hold: footage, no sound flag, a frame of exactly 1 x 1, and the signature of
// missing footage. A 1 x 1 solid or a larger placeholder therefore stays a picture.
bool ProjectExporter::IsSoundPlaceholder(KVGP_ItemH item) const {
  const SuiteRegistry& r = *mSuites;
  if (HostReads::ItemType(r, item) != KVGP_ItemType_FOOTAGE) return false;
  if (HostReads::ItemFlags(r, item) & KVGP_ItemFlag_HAS_AUDIO) return false;
  if (HostReads::ItemDimensions(r, item) != std::make_pair(1, 1)) return false;
  return HostReads::FootageSignature(r, HostReads::MainFootage(r, item)) == KVGP_FOOTAGE_SIGNATURE_MISSING;
}

// The returned flag replaces the item's own flags entirely, so ItemHasVideo is false for such a
// placeholder and no 1 x 1 picture goes out beside the sound.
int32_t ProjectExporter::MediaFlags(KVGP_ItemH item) const {
  // The host has no placeholders of sound: the import stands in a 1 x 1
  // picture placeholder for offline media of sound alone, which goes out as
  // sound again.
  if (IsSoundPlaceholder(item)) return KVGP_ItemFlag_HAS_AUDIO;
  return HostReads::ItemFlags(*mSuites, item);
}

// Two bytes per sample make SampleFormatCode give 3 for a placeholder, and the two channels become
// a channel value of 1. Only the sample rate matters from the project's format there.
KVGP_SoundFormat ProjectExporter::MediaSoundFormat(KVGP_ItemH item) const {
  if (!IsSoundPlaceholder(item)) return HostReads::ItemSoundFormat(*mSuites, item);
  // The sound of a placeholder is not known: the project's rate, in stereo.
  KVGP_SoundFormat sound = HostReads::ProjectSoundFormat(*mSuites);
  sound.num_channels = 2;
  sound.bytes_per_sample = 2;
  return sound;
}

// Without a layer only the item's flags count. With one, the layer's switches can take the sound
// away but never add it.
bool ProjectExporter::ItemHasAudio(KVGP_ItemH item, const HostReads::Layer* layer) const {
  const int32_t flags = MediaFlags(item);
  if (!layer) return (flags & KVGP_ItemFlag_HAS_AUDIO) != 0;
  if (!(flags & KVGP_ItemFlag_HAS_AUDIO)) return false;
  // A switched-off sound counts only when the item also has a picture; an item of sound alone
  // keeps it, since nothing would be left to export.
  if (!(HostReads::LayerFlags(*mSuites, *layer) & KVGP_LayerFlag_AUDIO_ACTIVE) && (flags & KVGP_ItemFlag_HAS_VIDEO))
    return false;
  // The preview also asks whether the layer's sound is on, and this can silence items of sound
  // alone.
  if (mAudioPreview) return HostReads::LayerAudioOn(*mSuites, *layer);
  return true;
}

// A still counts as picture even without the video flag. A layer with its video off loses the
// picture only if its sound remains: with both switches off, ItemHasAudio is false for an item
// that has both, so the picture stays and the item does not vanish.
bool ProjectExporter::ItemHasVideo(KVGP_ItemH item, const HostReads::Layer* layer) const {
  const int32_t flags = MediaFlags(item);
  if (!(flags & (KVGP_ItemFlag_HAS_VIDEO | KVGP_ItemFlag_STILL))) return false;
  if (!layer) return true;
  return !(!(HostReads::LayerFlags(*mSuites, *layer) & KVGP_LayerFlag_VIDEO_ACTIVE) && ItemHasAudio(item, layer));
}

// Carries pixel aspect, alpha, field order and frame rate over to the clip's first media. A clip
// without a video stream, such as one of sound alone, is left as it is, but a clip without media
// throws.
void ProjectExporter::ApplyFootageInterpretation(KVGP_ItemH item, const BE::IMasterClipRef& masterClip) {
  const BE::IMediaRef media = masterClip->GetMasterClipMedia(0);
  if (!media) throw VRT::NullInterfaceException();
  const BE::IVideoStreamRef video(media->GetStream(BE::kMediaType_Video, 0));
  if (!video) return;
  const BE::IActionExecutorRef executor(masterClip);
  const KVGP_FootageInterp interp = HostReads::FootageInterpretation(*mSuites, item);

  Run(executor, video->CreateSetPixelAspectRatioAction(
                        WritablePixelAspectRatio(interp.pixel_aspect_ratio)),
                    0, 0);
  // Other alpha modes set nothing, which leaves the library's own handling in place.
  if (interp.alpha_mode == KVGP_AlphaMode_IGNORE) Run(executor, video->CreateSetIgnoreAlphaAction(true), 0, 0);
  else if (interp.alpha_mode == KVGP_AlphaMode_INVERTED) Run(executor, video->CreateSetInvertAlphaAction(true), 0, 0);
  // Field orders 1 and 2 pass through unchanged; any other value becomes 0.
  const int32_t field = interp.interlace_field_order == 1 ? 1 : interp.interlace_field_order == 2 ? 2 : 0;
  Run(executor, video->CreateSetFieldOrderAction(field), 0, 0);
  // A conform rate set by the user goes before the native one. A rate of zero, or one that is not
  // finite, leaves the stream's frame rate untouched.
  const double fps = interp.has_conform_rate ? interp.conform_fps : interp.native_fps;
  if (fps != 0.0 && std::isfinite(fps)) {
    // Turns the rate into 16.16 fixed point. The half is added away from zero because the cast
    // below truncates: 29.97 gives 1964113.92, then 1964114.42, and ends as 1964114.
    const double scaled = fps * 65536.0 + (fps < 0 ? -0.5 : 0.5);
    // Limited before the cast, since converting a double outside the range of int32_t is
    // undefined. A rate of 32768 scales to 2147483648 and is held at 2147483647.
    const int32_t rate16 = scaled >= 2147483647.0 ? 2147483647 : scaled <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(scaled);
    Run(executor,
        video->CreateSetFrameRateAction(WritableVideoFrameRate(kv::tndl::timeutils::KVFrameRateToVRTFrameRate(rate16), false)),
        0, 0);
  }
}

}  // namespace Tandrel
