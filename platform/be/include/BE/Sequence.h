#pragma once
// Sequences, their track groups, tracks and track items, with their factories.
#include <string>
#include <vector>

#include "BE/Action.h"
#include "BE/MasterClip.h"
#include "BE/PropertySet.h"
#include "TVM/ParamValue.h"

namespace BE {

struct ITrack;
struct ITrackItem;
using ITrackRef = VRT::InterfaceRef<ITrack>;
using ITrackItemRef = VRT::InterfaceRef<ITrackItem>;

/// The frame geometry of a video track group.
struct IFrameGeometry : VRT::IUnknown {
  VRT_INTERFACE_ID("E602A75B-E7E2-47D8-BCA9-A9BF7E72D2FC")
  virtual FrameRect GetFrameRect() const = 0;
  virtual PixelAspectRatio GetPixelAspectRatio() const = 0;
};
using IFrameGeometryRef = VRT::InterfaceRef<IFrameGeometry>;

/// The tracks of one media type in a sequence. The video group offers IFrameGeometry.
struct ITrackGroup : VRT::IUnknown {
  VRT_INTERFACE_ID("DA06C50F-1F71-4AF3-8866-C9A99D455826")
  virtual qelcore::Guid GetMediaType() const = 0;
  /// Frame duration of video or sample duration of audio, in ticks.
  virtual FrameRate GetFrameRate() const = 0;
  virtual std::size_t GetTrackCount() const = 0;
  /// Track i; empty when out of range.
  virtual ITrackRef GetTrack(std::size_t i) const = 0;
  virtual std::vector<ITrackRef> GetTracks() const = 0;
};
using ITrackGroupRef = VRT::InterfaceRef<ITrackGroup>;

/// The audio track group as a player of the playback engine takes it: it
/// hands out the group's renderer. Only the audio group offers it.
struct IAudioTrackGroup : VRT::IUnknown {
  VRT_INTERFACE_ID("E2520795-ED7E-45F4-B5A7-AB94C457E375")
  /// The group's renderer, made on first use from class kAudioRendererClassID
  /// (which the playback engine registers) and kept by the group; the same
  /// object every time. Empty when no engine offers the class.
  virtual VRT::InterfaceRef<VRT::IUnknown> GetAudioRenderer() = 0;
};
using IAudioTrackGroupRef = VRT::InterfaceRef<IAudioTrackGroup>;
/// The class of the renderer an audio track group hands out.
extern const VRT::ClassID kAudioRendererClassID;  // "6F0C2B8E-3D51-4A7C-9E24-B85D1F07A3C6"

/// Locked and output states of a track.
struct ITrackState : VRT::IUnknown {
  VRT_INTERFACE_ID("097F6201-99AE-11D5-84F2-8CF14BDE7040")
  virtual bool IsLocked() const = 0;
  /// True when the track is hidden (video) or muted (audio).
  virtual bool IsOutputOff() const = 0;
  virtual IActionRef CreateSetLockedAction(bool locked) = 0;
  virtual IActionRef CreateSetOutputOffAction(bool off) = 0;
};

/// A track. Also offers ITrackState and IPropertySet.
struct ITrack : VRT::IUnknown {
  VRT_INTERFACE_ID("5C3D9A12-8E7B-4F60-B2A9-E16F0D4C7B85")
  virtual qelcore::Guid GetMediaType() const = 0;
  /// Index in its group (-1 before it is added).
  virtual int32_t GetIndex() const = 0;
  /// The track's items of one type (kTrackItemType_Clip or _Transition), sorted by start.
  virtual std::vector<ITrackItemRef> GetTrackItems(int32_t type, bool flag = true) const = 0;
  /// The clip item that ends exactly at time, or starts exactly at time; empty when none.
  virtual ITrackItemRef GetClipItemEndingAt(int64_t time) const = 0;
  virtual ITrackItemRef GetClipItemStartingAt(int64_t time) const = 0;
  /// Frame or sample duration of the track.
  virtual FrameRate GetFrameRate() const = 0;
  /// The channel layout of an audio track.
  virtual TVM::AudioChannelType GetChannelType() const = 0;
};

/// A track item: a clip or a transition on a track. Clip items offer
/// IClipTrackItem and IComponentOwner; transitions offer ITransitionTrackItem,
/// ITransitionParams and IComponentOwner.
struct ITrackItem : VRT::IUnknown {
  VRT_INTERFACE_ID("6A15D902-8739-11D5-AF2D-9B7855AD8974")
  /// kTrackItemType_Clip or kTrackItemType_Transition.
  virtual int32_t GetType() const = 0;
  virtual qelcore::Guid GetMediaType() const = 0;
  /// Start and end on the sequence, in ticks.
  virtual int64_t GetStart() const = 0;
  virtual int64_t GetEnd() const = 0;
  /// Index of the track in its group.
  virtual int32_t GetTrackIndex() const = 0;
  /// The link group (0: none); items of one group move together.
  virtual uint32_t GetLinkGroup() const = 0;
  virtual IActionRef CreateSetStartAction(int64_t ticks) = 0;
  virtual IActionRef CreateSetEndAction(int64_t ticks) = 0;
};

/// The clip interface of a clip track item.
struct IClipTrackItem : VRT::IUnknown {
  VRT_INTERFACE_ID("E8035A1F-A95C-40F6-AD36-065DDF89F4D2")
  virtual bool IsDisabled() const = 0;
  /// True when the item is in a link group.
  virtual bool IsLinked() const = 0;
  /// The transition over the item's start (head) or end (tail) on the same track; empty when none.
  /// A transition that starts exactly at the item's end is its tail (the head of the clip that
  /// starts there too, which leaves it to this one).
  virtual ITrackItemRef GetHeadTransition() const = 0;
  virtual ITrackItemRef GetTailTransition() const = 0;
  /// The child clip (clip and master clip).
  virtual IChildClipRef GetChildClip() const = 0;
  /// The item's frame rectangle (empty rectangle: the sequence's).
  virtual FrameRect GetFrameRect() const = 0;
  virtual IActionRef CreateSetSpeedAction(double speed) = 0;
  virtual IActionRef CreateSetFrameAction(const FrameRect& rect) = 0;
  virtual IActionRef CreateSetDisabledAction(bool disabled) = 0;
};
using IClipTrackItemRef = VRT::InterfaceRef<IClipTrackItem>;

/// The transition interface of a transition track item.
struct ITransitionTrackItem : VRT::IUnknown {
  VRT_INTERFACE_ID("49871955-0636-4556-920A-0D7E8F8BEEC6")
  virtual std::u16string GetDisplayName() const = 0;
  /// The transition's match name (UTF-8 immutable string).
  virtual qelcore::ImmutableString GetMatchName() const = 0;
};

/// Start and end fractions of a transition.
struct ITransitionParams : VRT::IUnknown {
  VRT_INTERFACE_ID("3F0170DF-AA1A-42A9-98F7-45277C4C7FD3")
  virtual float GetStartFraction() const = 0;
  virtual float GetEndFraction() const = 0;
};

/// An ordered set of track items to add.
struct ITrackItemSelection : VRT::IUnknown {
  VRT_INTERFACE_ID("B92E4F6A-1C08-4D35-A7B3-5E0D9C8F2A17")
  /// Appends the item (once).
  virtual void Add(const ITrackItemRef& item) = 0;
  virtual std::size_t GetCount() const = 0;
  virtual ITrackItemRef GetItem(std::size_t i) const = 0;
};
using ITrackItemSelectionRef = VRT::InterfaceRef<ITrackItemSelection>;

/// A sequence. Also offers IPropertySet, IActionExecutor and IMarkerOwner.
struct ISequence : VRT::IUnknown {
  VRT_INTERFACE_ID("D3A7C915-2E4B-4F86-9B0D-71C5E8A3F240")
  virtual std::u16string GetName() const = 0;
  virtual void SetName(const std::u16string& name) = 0;
  /// The sequence's identity.
  virtual qelcore::Guid GetGuid() const = 0;
  /// The sequence's numeric id (unique in the process).
  virtual uint32_t GetNumericID() const = 0;
  /// Start time and duration in ticks (the duration is the end of the last item).
  virtual int64_t GetStartTime() const = 0;
  virtual int64_t GetDuration() const = 0;
  /// The track group of a media type (never empty for video and audio).
  virtual ITrackGroupRef GetTrackGroup(const qelcore::Guid& mediaType) const = 0;
  /// An action that appends the track to the group of its media type.
  virtual IActionRef CreateAddTrackAction(const ITrackRef& track) = 0;
  /// An action that places every item of the selection on the track of its index (tracks are
  /// made up to the index when missing). Items added together that share a child clip's
  /// master clip and start, of different media types, are linked. The other arguments are kept for callers.
  virtual IActionRef CreateAddTrackItemsAction(const ITrackItemSelectionRef& selection, const VRT::InterfaceRef<VRT::IUnknown>& ref = {},
                                               int64_t a = 0, int64_t b = 0, bool c = false, bool d = false, bool e = false,
                                               const qelcore::Guid& mediaType = kMediaType_Video, bool f = false) = 0;
  /// An action that links the selection's items into one new link group.
  virtual IActionRef CreateLinkAction(const ITrackItemSelectionRef& selection) = 0;
  /// The items in the link group of item (item included); empty when it is not linked.
  virtual std::vector<ITrackItemRef> GetLinkGroup(const ITrackItemRef& item, bool flag = true) const = 0;
  /// The VR configuration given at creation.
  virtual TVM::VRConfiguration GetVRConfiguration() const = 0;
};

class SequenceFactory {
public:
  /// A new sequence with empty video and audio groups.
  static ISequenceRef CreateSequence(const std::u16string& name, FrameRate videoFrameRate, const FrameRect& rect,
                                     PixelAspectRatio par, int32_t fieldType, int64_t audioSampleDuration,
                                     TVM::AudioChannelType channelType, const VRT::InterfaceRef<VRT::IUnknown>& source = {},
                                     const VRT::InterfaceRef<VRT::IUnknown>& previewSettings = {}, bool flag = false,
                                     const TVM::VRConfiguration& vr = {});
};

class TrackFactory {
public:
  static ITrackRef CreateVideoClipTrack(FrameRate frameDuration);
  static ITrackRef CreateAudioClipTrack(TVM::AudioChannelType channelType, int32_t bits, int64_t sampleDuration,
                                        const VRT::InterfaceRef<VRT::IUnknown>& source = {});
};

class TrackItemFactory {
public:
  /// A clip track item of the child clip for the track at trackIndex; it spans
  /// [0, clip duration) until its start and end are set.
  static IClipTrackItemRef CreateClipTrackItem(const IChildClipRef& childClip, FrameRate frameDuration,
                                               const VRT::InterfaceRef<VRT::IUnknown>& source, int32_t trackIndex);
  /// A transition of the media type on [start, end) for the track at trackIndex.
  static ITrackItemRef CreateTransitionTrackItem(const qelcore::ImmutableString& matchName, const std::u16string& displayName,
                                                 const qelcore::Guid& mediaType, int64_t start, int64_t end, int32_t trackIndex,
                                                 float startFraction = 0.0f, float endFraction = 1.0f);
};

class TrackItemSelectionFactory {
public:
  static ITrackItemSelectionRef CreateSelection();
};

}  // namespace BE
