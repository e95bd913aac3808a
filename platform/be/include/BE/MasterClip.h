#pragma once
// Master clips, their child clips and clips, with the utilities the importer
// and exporter use on them.
#include <string>
#include <vector>

#include "BE/Action.h"
#include "BE/Media.h"
#include "TVM/ParamValue.h"

namespace BE {

struct ISequence;
struct IMasterClip;
struct IParameter;
using ISequenceRef = VRT::InterfaceRef<ISequence>;
using IMasterClipRef = VRT::InterfaceRef<IMasterClip>;
using IParameterRef = VRT::InterfaceRef<IParameter>;

/// The time-remapping record of a clip.
struct TimeRemapping {
  bool inactive = true;
  double value = 1.0;
  friend bool operator==(const TimeRemapping& a, const TimeRemapping& b) { return a.inactive == b.inactive && a.value == b.value; }
};

/// A clip: the used part of a master clip's media (or sequence) on a track
/// item. In and out are in timeline-scaled units (media time is the value times
/// the speed). Offers IFrameHoldSettings, IMarkerOwner, IAudioClip,
/// IComponentOwner (the track item's components).
struct IClip : VRT::IUnknown {
  VRT_INTERFACE_ID("0B5E8C3A-6F12-4D9B-A7E4-2C81F5D0B963")
  /// The clip's media type (kMediaType_Video or kMediaType_Audio).
  virtual qelcore::Guid GetMediaType() const = 0;
  /// Playback speed (1.0 normal; the sign is not used, see IsReversed).
  virtual double GetSpeed() const = 0;
  virtual bool IsReversed() const = 0;
  /// In point in ticks (which = 0: the clip's own).
  virtual int64_t GetInPoint(int32_t which = 0) const = 0;
  /// Out point in ticks.
  virtual int64_t GetOutPoint(int32_t which = 0) const = 0;
  /// The length in ticks of the clip's whole source, whatever its in and out
  /// points: for a clip of a sequence, the sequence's duration; otherwise the
  /// duration of the clip's stream of its media type in the master clip's media.
  /// 0 when the source has no length: a still image, a media without a duration
  /// or without such a stream, or a clip whose master clip is gone.
  virtual int64_t GetDuration(int32_t which = 0) const = 0;
  virtual IActionRef CreateSetInPointAction(int64_t ticks) = 0;
  virtual IActionRef CreateSetOutPointAction(int64_t ticks) = 0;
  virtual IActionRef CreateSetReverseAction(bool reversed) = 0;
  virtual IActionRef CreateSetSpeedAction(double speed) = 0;
  /// The time-remapping record; and an action that sets it.
  virtual TimeRemapping GetTimeRemapping() const = 0;
  virtual IActionRef CreateSetTimeRemappingAction(const TimeRemapping& remap) = 0;
  /// The time-remapping parameter (a double parameter, the same object every time).
  virtual IParameterRef GetTimeRemappingParameter() const = 0;
  /// Audio channels: count, mode of channel i (-2 when unknown), flags and mapping.
  virtual int32_t GetChannelCount() const = 0;
  virtual int32_t GetChannelMode(int32_t channel) const = 0;
  virtual void SetChannelFlag(bool flag) = 0;
  virtual bool GetChannelFlag() const = 0;
  virtual IActionRef CreateChannelMappingAction(TVM::AudioChannelType layout, int32_t a, int32_t b) = 0;
  virtual TVM::AudioChannelType GetChannelLayout() const = 0;
};
using IClipRef = VRT::InterfaceRef<IClip>;

/// Fit and frame-hold settings of a clip.
struct IFrameHoldSettings : VRT::IUnknown {
  VRT_INTERFACE_ID("C8C4F0D8-B583-4F64-83AE-208E8D5BC09C")
  /// True when the clip is scaled to fit the frame.
  virtual bool IsScaleToFrame() const = 0;
  virtual void SetScaleToFrame(bool fit) = 0;
  /// Frame-hold mode (0 none).
  virtual int32_t GetHoldMode() const = 0;
  virtual void SetHoldMode(int32_t mode) = 0;
};
using IFrameHoldSettingsRef = VRT::InterfaceRef<IFrameHoldSettings>;

/// The audio interface of a clip.
struct IAudioClip : VRT::IUnknown {
  VRT_INTERFACE_ID("59DECADD-D842-4A3F-85AF-C67BB415D9A6")
  /// The clip's gain (1.0 neutral).
  virtual float GetGain() const = 0;
  virtual IActionRef CreateSetGainAction(float gain) = 0;
};
using IAudioClipRef = VRT::InterfaceRef<IAudioClip>;

/// What a track item uses: a clip of one master clip.
struct IChildClip : VRT::IUnknown {
  VRT_INTERFACE_ID("4E9A2B71-D3C6-4085-9F1E-7B0C6A5D2E48")
  virtual IClipRef GetClip() const = 0;
  /// The master clip (the same object the bins hold).
  virtual IMasterClipRef GetMasterClip() const = 0;
};
using IChildClipRef = VRT::InterfaceRef<IChildClip>;

/// A master clip: the project's handle on a media (or several) or a sequence.
/// One object per master clip for the project's life. Also offers IActionExecutor.
struct IMasterClip : VRT::IUnknown {
  VRT_INTERFACE_ID("A8F36D25-4B1E-4C97-8E0A-D15C7B3F2964")
  virtual std::u16string GetName() const = 0;
  virtual void SetName(const std::u16string& name) = 0;
  /// kContentType_Media or kContentType_Sequence.
  virtual int32_t GetContentType() const = 0;
  virtual std::size_t GetMediaCount() const = 0;
  /// Media i (the master clip's own); empty when out of range.
  virtual IMediaRef GetMasterClipMedia(std::size_t i) const = 0;
  virtual std::size_t GetProxyMediaCount() const = 0;
  virtual IMediaRef GetProxyMedia(std::size_t i) const = 0;
  /// The sequence of a sequence master clip; empty otherwise.
  virtual ISequenceRef GetSequence() const = 0;
  /// True when the clip's time starts at GetTimeOffset rather than 0.
  virtual bool HasTimeOffset() const = 0;
  virtual int64_t GetTimeOffset() const = 0;
  virtual void SetTimeOffset(bool has, int64_t ticks) = 0;
  /// True for an adjustment clip; and the action that sets the flag.
  virtual bool IsAdjustment() const = 0;
  virtual IActionRef CreateSetAdjustmentAction(bool adjustment) = 0;
  /// A new video child clip over the whole content (a fresh one per call).
  virtual IChildClipRef CreateVideoChildClip(int32_t streamIndex = 0) = 0;
  /// A new audio child clip over the whole content at the sample duration.
  virtual IChildClipRef CreateAudioChildClip(int32_t streamIndex, int64_t sampleDuration) = 0;
  /// The master clip's own clip of a media type (the same object every time); empty when it has none.
  virtual IClipRef GetClip(const qelcore::Guid& mediaType, int32_t index = 0) const = 0;
  /// The channel layout of an audio source.
  virtual TVM::AudioChannelType GetSourceChannelLayout(const qelcore::Guid& mediaType, int32_t index = 0) const = 0;
  /// The content's duration in ticks.
  virtual int64_t GetContentDuration() const = 0;
};

/// Makers of master clips.
class MasterClipFactory {
public:
  /// A media master clip named after the first media; empty when media is empty.
  static IMasterClipRef CreateMasterClip(const std::vector<IMediaRef>& media, uint32_t timeDisplay = 102);
  /// A sequence master clip named after the sequence. source and flag are unused.
  static IMasterClipRef CreateMasterClip(const ISequenceRef& sequence, const VRT::InterfaceRef<VRT::IUnknown>& source = {},
                                         bool flag = true);
};

/// Reads of master clips.
class MasterClipUtils {
public:
  /// kContentType_Media, kContentType_Sequence, or kContentType_Unknown for an empty clip.
  static int32_t GetContentType(const IMasterClipRef& clip);
  /// Media i; empty when absent.
  static IMediaRef GetMedia(const IMasterClipRef& clip, std::size_t i = 0);
  static IMediaRef GetProxyMedia(const IMasterClipRef& clip, std::size_t i = 0);
  static ISequenceRef GetSequence(const IMasterClipRef& clip);
};

class ProxyUtils {
public:
  /// An action that attaches the proxy media to the master clip. attachError is 0 when
  /// the proxy can be attached (the action is then non-empty), negative otherwise.
  static IActionRef CreateAttachProxyAction(const IMasterClipRef& clip, const std::vector<IMediaRef>& proxies,
                                            Result& attachError, bool flag = false);
};

}  // namespace BE
