#pragma once
// Media: file, offline and synthetic media with their streams, importer
// class and importer data; the media-info probe and the media factory.
#include <map>
#include <string>
#include <vector>

#include "BE/Action.h"
#include "BE/Types.h"
#include "TVM/BinaryData.h"

namespace BE {

/// The video stream of a media.
struct IVideoStream : VRT::IUnknown {
  VRT_INTERFACE_ID("7F8451CE-D092-458E-B29B-E4E3E88B0916")
  virtual FrameRect GetFrameRect() const = 0;
  /// Frame duration in ticks (kFrameRate_Zero: none).
  virtual FrameRate GetFrameRate() const = 0;
  /// Duration in ticks.
  virtual int64_t GetDuration() const = 0;
  /// True when the file is one frame of an image sequence to be read whole.
  virtual bool IsWholeSequence() const = 0;
  virtual bool GetIgnoreAlpha() const = 0;
  virtual bool GetInvertAlpha() const = 0;
  virtual PixelAspectRatio GetPixelAspectRatio() const = 0;
  /// The ratio the file itself declares (before interpretation).
  virtual PixelAspectRatio GetSourcePixelAspectRatio() const = 0;
  /// Field dominance 0..4.
  virtual int32_t GetFieldDominance() const = 0;
  virtual bool IsProgressive() const = 0;
  /// True when interlacing must not be changed.
  virtual bool HasInterlaceRestriction() const = 0;
  /// The 64-bit frame-layout value.
  virtual uint64_t GetFrameLayout() const = 0;
  /// True for a still image.
  virtual bool IsStill() const = 0;
  /// Interpretation actions.
  virtual IActionRef CreateSetPixelAspectRatioAction(PixelAspectRatio par) = 0;
  virtual IActionRef CreateSetIgnoreAlphaAction(bool ignore) = 0;
  virtual IActionRef CreateSetInvertAlphaAction(bool invert) = 0;
  /// Field order 0 progressive, 1 upper, 2 lower.
  virtual IActionRef CreateSetFieldOrderAction(int32_t order) = 0;
  virtual IActionRef CreateSetFrameRateAction(FrameRate rate) = 0;
};
using IVideoStreamRef = VRT::InterfaceRef<IVideoStream>;

/// The audio stream of a media.
struct IAudioStream : VRT::IUnknown {
  VRT_INTERFACE_ID("E41B6A3D-8F25-4C07-B9D2-5A7E0C3F1B68")
  /// Sample duration in ticks.
  virtual int64_t GetSampleDuration() const = 0;
  /// Duration in ticks.
  virtual int64_t GetDuration() const = 0;
  /// The channel value (channel count - 1).
  virtual int32_t GetChannelValue() const = 0;
  virtual int32_t GetChannelCount() const { return GetChannelValue() + 1; }
  /// The sample format code.
  virtual int32_t GetSampleFormat() const = 0;
};
using IAudioStreamRef = VRT::InterfaceRef<IAudioStream>;

/// A media: a file, an offline description or a synthetic source.
struct IMedia : VRT::IUnknown {
  VRT_INTERFACE_ID("93D7E2A4-1B6C-4F85-A0E9-4C2D8B7F3A16")
  /// The file path (UTF-16; for synthetic media a decimal number).
  virtual std::u16string GetPath() const = 0;
  virtual std::u16string GetName() const = 0;
  /// The importer's class id (all zero: none).
  virtual qelcore::Guid GetImporterClassID() const = 0;
  /// The importer's private data (may be empty).
  virtual TVM::BinaryData GetImporterData() const = 0;
  /// An action that replaces the importer data.
  virtual IActionRef CreateStoreImporterDataAction(const TVM::BinaryData& data) = 0;
  /// The selected layer of a layered image (-1: none).
  virtual int32_t GetSelectedLayerIndex() const = 0;
  virtual bool IsOffline() const = 0;
  /// Why the media is offline: 0 none, 2 deliberately, others unknown.
  virtual int32_t GetOfflineKind() const = 0;
  /// The offline kind's GUID.
  virtual qelcore::Guid GetOfflineKindID() const = 0;
  /// Duration in ticks (the longest stream).
  virtual int64_t GetDuration() const = 0;
  virtual bool IsStill() const = 0;
  /// The number of streams of a media type.
  virtual std::size_t GetStreamCount(const qelcore::Guid& mediaType) const = 0;
  /// Stream index of a media type: offers IVideoStream or IAudioStream; empty when absent.
  virtual VRT::InterfaceRef<VRT::IUnknown> GetStream(const qelcore::Guid& mediaType, std::size_t index = 0) const = 0;
  /// True when there is a stream of the media type.
  bool HasMediaType(const qelcore::Guid& mediaType) const { return GetStreamCount(mediaType) > 0; }
};
using IMediaRef = VRT::InterfaceRef<IMedia>;

/// A probe of a media file (class kMediaInfoClassID).
struct IMediaInfo : VRT::IUnknown {
  VRT_INTERFACE_ID("D58F2C07-3A94-4E1B-86C5-0B7E9A2D4F31")
  /// Probes the file at path: answers 0 when it exists (a sound file that
  /// libsndfile reads, with at most kMaxAudioChannels channels, is read for its
  /// audio format), a negative result otherwise.
  virtual Result Initialize(const std::u16string& path, FrameRate defaultVideoRate, int64_t audioFrameDuration,
                            const FrameRect& rect, PixelAspectRatio par, bool flag,
                            const std::map<std::u16string, std::u16string>& metadata, bool probeAudio, bool flag2) = 0;
  /// The probe's result as importer data.
  virtual TVM::BinaryData GetBinaryData() const = 0;
  /// The path given to Initialize.
  virtual std::u16string GetPath() const = 0;
  virtual bool HasAudio() const = 0;
  virtual bool HasVideo() const = 0;
  virtual FrameRect GetFrameRect() const = 0;
  virtual PixelAspectRatio GetPixelAspectRatio() const = 0;
  virtual int64_t GetAudioSampleDuration() const = 0;
  virtual int32_t GetAudioChannelCount() const = 0;
  virtual int64_t GetDuration() const = 0;
};
using IMediaInfoRef = VRT::InterfaceRef<IMediaInfo>;
extern const VRT::ClassID kMediaInfoClassID;  // "ABBB22E3-1D4D-4c87-8BFF-3162577F0528"

/// Synthetic (bars and tone, black video...) importer class id.
extern const qelcore::Guid kSyntheticImporterClassID;
/// Title importer class id.
extern const qelcore::Guid kTitleImporterClassID;

class MediaFactory {
public:
  /// The video part of an offline media.
  struct OfflineVideoStreamInfo {
    int64_t frameDuration = qelmediatypes::kNoTicks;
    int64_t duration = 0;
    uint32_t fourcc = 0x3f3f3f3f;
    FrameRect frameRect;
    PixelAspectRatio par;
    uint8_t still = 0;
    uint8_t sequence = 0;
  };
  /// The audio part of an offline media.
  struct OfflineAudioStreamInfo {
    int64_t sampleDuration = qelmediatypes::kNoTicks;
    int64_t duration = 0;
    int32_t channelValue = 1;  // channel count - 1
    int32_t sampleFormat = 0;
  };
  /// What an offline media is made from.
  struct OfflineMediaInfo {
    std::u16string filePath;
    std::u16string name;
    qelcore::Guid kind;  // the offline kind's GUID
    int64_t audioFrameDuration = qelmediatypes::kNoTicks;
    int64_t videoFrameDuration = qelmediatypes::kNoTicks;
    FrameRect frameRect;
    PixelAspectRatio par;
    TVM::BinaryData importerData;
    qelcore::Guid importerClassID;
    bool still = false;
    bool hasVideo = false;
    OfflineVideoStreamInfo video;
    bool hasAudio = false;
    OfflineAudioStreamInfo audio;
  };

  /// File media from a probed media info: streams follow the probe, less video
  /// when videoOff and less audio when audioOff. Empty when the info is empty.
  static IMediaRef CreateFileMedia(const IMediaInfoRef& info, const TVM::BinaryData& data,
                                   const std::map<std::u16string, std::u16string>& metadata, FrameRate defaultRate,
                                   bool videoOff, bool audioOff, int32_t streamIndex = -1, int32_t flags = 0);
  /// Offline media described by info into media; answers 0. offlineKind is the kind code (0, 2, ...).
  static Result CreateOfflineMedia(const OfflineMediaInfo& info, int32_t offlineKind, IMediaRef& media, int32_t flags = 0);
  /// Everything a media holds, for building media directly (synthetic, layered, tests).
  struct MediaDescription {
    std::u16string path;
    std::u16string name;
    qelcore::Guid importerClassID;
    TVM::BinaryData importerData;
    int32_t selectedLayerIndex = -1;
    bool offline = false;
    int32_t offlineKind = 0;
    qelcore::Guid offlineKindID;
    bool still = false;
    bool hasVideo = false;
    struct Video {
      FrameRect frameRect;
      int64_t frameDuration = qelmediatypes::kNoTicks;
      int64_t duration = 0;
      bool wholeSequence = false;
      bool ignoreAlpha = false;
      bool invertAlpha = false;
      PixelAspectRatio par;
      PixelAspectRatio sourcePar;
      int32_t fieldDominance = 0;
      bool progressive = true;
      bool interlaceRestriction = false;
      uint64_t frameLayout = 0;
    } video;
    std::vector<MediaFactory::OfflineAudioStreamInfo> audio;
  };
  /// A media holding exactly the description.
  static IMediaRef CreateMedia(const MediaDescription& description);
  /// The description of a media made by this library (false for a foreign object).
  static bool DescribeMedia(const IMediaRef& media, MediaDescription& out);
};

}  // namespace BE
