#pragma once
// One conversion of host material into a new Tandrel project held in memory
// by Tandrel's project library: the Export As road rebuilds the whole open
// host project and saves it; copies and the audio preview feed it items or
// layers one at a time.
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BE/BE.h"
#include "export/ClipPlacement.h"
#include "export/ClipRecord.h"
#include "export/EditingModes.h"
#include "export/HostReads.h"
#include "export/ValuePolicies.h"
#include "host/SuiteRegistry.h"
#include "kvgp/KVGP.h"

class KvEffect;
class KvStream;
class KvStreamValue;

namespace Tandrel {

class ProjectExporter {
public:
  /// The Export As and item-copy exporter: NTSC rate, 720 x 480, footage as
  /// offline media, audio filters as offline components. Writes the still-image
  /// preferences; builds no project settings.
  ProjectExporter(KVGP_PluginID pluginID, SuiteRegistry* suites, KVGP_StringTableH stringTable);
  /// The layers-copy and audio-preview exporter: the given frame size and
  /// rate; offline filters = !a, offline media = !b, audio preview = c. Writes
  /// the preferences and builds the project settings from the defaults at once.
  ProjectExporter(KVGP_PluginID pluginID, SuiteRegistry* suites, KVGP_StringTableH stringTable, uint32_t frameWidth,
                  uint32_t frameHeight, qelmediatypes::FrameRate frameRate, bool a, bool b, bool c);
  ~ProjectExporter();
  ProjectExporter(const ProjectExporter&) = delete;
  ProjectExporter& operator=(const ProjectExporter&) = delete;

  // ---- Export As ----
  /// Asks for the target file, rebuilds the open host project and saves it.
  /// A cancelled dialog does nothing. Host errors are thrown as integers; a
  /// refused save throws ProjectSaveError.
  void ExportProjectAs();
  /// The save dialog: true with the chosen full path and file name when accepted.
  bool ShowExportSaveDialog(const std::u16string& defaultFilePart, std::u16string& fullPath, std::u16string& fileName);
  /// Sets the frame rate and size from the first composition in host order.
  void ReadFirstCompositionDefaults();
  /// The first composition in host order (a null one when there is none).
  KVGP_CompH FindFirstComposition();
  /// A composition's dimensions, a zero replaced by the default; the defaults for a null one.
  void GetCompositionFrameSize(KVGP_CompH comp, uint32_t& width, uint32_t& height) const;
  /// A layer source's dimensions, or its composition's when either is zero.
  void GetLayerSourceFrameSize(const HostReads::Layer& layer, uint32_t& width, uint32_t& height) const;

  // ---- copies to exchange XML ----
  /// Begins an items copy: an empty project "CopyPasteProject" with the default settings.
  void CreateCopyPasteProject();
  /// Copies one host item (and, for a composition, its layers and nested
  /// compositions) into the bin of its folder when that folder was copied
  /// before, else into the root bin.
  void AddProjectItem(KVGP_ItemH parentFolder, KVGP_ItemH item);
  /// Begins a layers copy: the project "CopyPasteProject" with one empty
  /// sequence "CopyPasteSequence" named in the project's properties.
  void CreateCopyPasteSequence();
  /// Copies one layer as track items of the copy-paste sequence.
  void AddLayer(const HostReads::Layer& layer);
  /// The copy as exchange XML; ends the copy's folder bookkeeping.
  std::string GetExchangeXml();

  // ---- project settings ----
  /// New project settings from the composition, or from the defaults for a null one;
  /// also sets the audio sample duration from the host project's sample rate.
  BE::IProjectSettingsRef BuildProjectSettings(KVGP_CompH comp);
  /// The display code of video times at the frame duration; the NTSC rate with
  /// drop frame shows 29.97 drop-frame timecode.
  static uint32_t VideoTimeDisplay(qelmediatypes::FrameRate rate, bool dropFrame);

  // ---- project items ----
  /// Pass 1: every host item in host order becomes a bin, a sequence or a master clip.
  void ExportProjectItems(const BE::IProjectRef& project);
  /// One host item into parentBin (which a folder replaces with its bin). The
  /// selection is renewed after each add.
  void ExportProjectItem(const BE::IProjectRef& project, KVGP_ItemH item, BE::IProjectItemSelectionRef& selection,
                         BE::IBinRef& parentBin, bool exportLayers);
  BE::IMasterClipRef ConvertFootageToMasterClip(KVGP_ItemH item);
  BE::IMasterClipRef ConvertFootageLayerToMasterClip(const HostReads::Layer& layer, KVGP_ItemH item);
  bool ItemHasAudio(KVGP_ItemH item, const HostReads::Layer* layer) const;
  bool ItemHasVideo(KVGP_ItemH item, const HostReads::Layer* layer) const;
  /// A 1 x 1 placeholder without sound, as the import makes for offline media of sound alone.
  bool IsSoundPlaceholder(KVGP_ItemH item) const;

  // ---- sequences and track items ----
  /// Pass 2: the layers of every converted composition become track items.
  void ExportCompositionSequences(const BE::IProjectRef& project);
  BE::IMasterClipRef ConvertCompositionToSequence(const BE::IBinRef& parentBin, KVGP_ItemH item, bool exportLayers);
  bool ExportCompositionLayers(const BE::IMasterClipRef& masterClip, KVGP_ItemH item, BE::ISequenceRef* sequenceOut = nullptr);
  bool ExportLayerTrackItems(const BE::ISequenceRef& sequence, const HostReads::Layer& layer);
  /// The track for [start, end] of the media type in the composition's sequence (compositions
  /// are told apart by handle; the layers road shares key 0), recorded.
  int32_t AllocateTrackIndex(KVGP_CompH comp, const qelcore::Guid& mediaType, int64_t start, int64_t end);
  /// Frees every composition's placements.
  void ClearClipRecords();
  /// Releases the copy-paste sequence and clears the placements.
  void Reset();

  // ---- markers ----
  void ExportCompositionMarkers(KVGP_CompH comp, const BE::ISequenceRef& sequence,
                                const BE::IActionExecutorRef& executor);
  void ExportLayerMarkers(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                          const BE::IActionExecutorRef& executor, const qelcore::Guid& mediaType);

  // ---- state the converters read ----
  const BE::IProjectRef& GetProject() const { return mProject; }
  const BE::IProjectSettingsRef& GetProjectSettings() const { return mProjectSettings; }
  qelmediatypes::FrameRate GetFrameRate() const { return mFrameRate; }
  uint32_t GetFrameWidth() const { return mFrameWidth; }
  uint32_t GetFrameHeight() const { return mFrameHeight; }
  bool OfflineFilters() const { return mOfflineFilters; }
  bool OfflineMedia() const { return mOfflineMedia; }
  bool AudioPreview() const { return mAudioPreview; }
  bool IsExportable() const { return mExportable; }
  void ClearExportable() { mExportable = false; }
  int64_t GetAudioSampleDuration() const { return mAudioSampleDuration; }
  const SuiteRegistry& Suites() const { return *mSuites; }
  KVGP_PluginID GetPluginID() const { return mPluginID; }
  /// The composition or footage items converted so far, by host item handle.
  const std::map<uint64_t, BE::IMasterClipRef>& ClipsByItem() const { return mClipsByItem; }

  /// Where the time of the stamp comes from (the system clock unless replaced).
  using Clock = std::time_t (*)();
  static void SetClock(Clock clock);

private:
  // The audio preview builds its temporary project with the exporter's own steps.
  friend class AudioPreviewPlayer;

  void WritePreferences();
  /// The VR record every new sequence is made with (no VR).
  static TVM::VRConfiguration NewSequenceVRConfiguration();
  BE::IMediaRef ConvertFootageToMedia(KVGP_ItemH item, const HostReads::Layer* layer, int64_t& videoFrameDuration);
  BE::IMediaRef CreateOfflineMediaForFootage(KVGP_ItemH item, const HostReads::Layer* layer, KVGP_FootageH footage,
                                             int64_t& videoFrameDuration);
  struct MediaInfo {
    int64_t audioFrameDuration = qelmediatypes::kNoTicks;
    int64_t videoFrameDuration = qelmediatypes::kNoTicks;
    BE::FrameRect frameRect;
    qelmediatypes::PixelAspectRatio par;
  };
  MediaInfo FillMediaInfo(const HostReads::Layer* layer, KVGP_ItemH item) const;
  /// The item flags and sound format that its media is described by (a sound placeholder's are of sound).
  int32_t MediaFlags(KVGP_ItemH item) const;
  KVGP_SoundFormat MediaSoundFormat(KVGP_ItemH item) const;
  /// The source settings of cinema-raw footage, kept by the host in its
  /// classic interpretation, stored with the media made for it.
  void StoreCinemaRawSettings(KVGP_FootageH footage, const BE::IMediaRef& media);
  void ApplyFootageInterpretation(KVGP_ItemH item, const BE::IMasterClipRef& masterClip);
  BE::IMasterClipRef ConvertFootage(KVGP_ItemH item, const HostReads::Layer* layer);
  void AddToBin(const BE::IProjectRef& project, BE::IProjectItemSelectionRef& selection, const BE::IBinRef& bin);
  /// A new sequence with the video settings' frame and rate and the project
  /// settings' fields and audio, with no tracks.
  BE::ISequenceRef NewSequence(const std::u16string& name, const BE::IVideoSettingsRef& video) const;
  void CreateClipTrack(const BE::ISequenceRef& sequence, KVGP_CompH comp, bool video, bool targeted);
  BE::IClipTrackItemRef ConvertLayerToTrackItem(KVGP_CompH comp, const HostReads::Layer& layer, KVGP_ItemH source,
                                                const BE::ISequenceRef& sequence, const BE::IMasterClipRef& masterClip,
                                                const qelcore::Guid& mediaType);
  BE::IChildClipRef CreateAudioChildClip(const BE::ISequenceRef& sequence, const BE::IMasterClipRef& masterClip,
                                         int64_t sampleDuration);
  void MarkMonoAudioClip(const HostReads::Layer& layer, const BE::IMasterClipRef& masterClip);
  void ExportTimeRemap(const HostReads::Layer& layer, const BE::IClipRef& clip, const BE::IActionExecutorRef& executor);
  /// The markers of a host marker stream into owner: a composition's as they
  /// are, a layer's placed on its clip by the rule (no rule: sequence markers).
  void ExportMarkers(KVGP_StreamH stream, const VRT::InterfaceRef<BE::IMarkerOwner>& owner,
                     const BE::IActionExecutorRef& executor, qelmediatypes::FrameRate frameDuration,
                     const std::optional<ClipMarkerRule>& clipRule);
  bool IsFilled(const BE::IMasterClipRef& masterClip) const;

  // Fixed components, effects and the audio tests of track items.
  void ExportClipFixedEffects(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                              const BE::IActionExecutorRef& executor, const qelcore::Guid& mediaType);
  void ExportLayerEffects(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                          const BE::IActionExecutorRef& executor, const qelcore::Guid& mediaType);
  bool CheckLayerMixerAndSource(const HostReads::Layer& layer) const;
  int32_t GetVolumeChannelType(const HostReads::Layer& layer) const;
  /// The layer stream into a double parameter, keyed or constant; true when keyed.
  bool ExportStreamIntoParameter(const HostReads::Layer& layer, int32_t streamKind, const BE::IParameterRef& param,
                                 const BE::IActionExecutorRef& executor);
  bool IsLevelsStreamFlat(const HostReads::Layer& layer) const;
  void ExportClipVideoFixedEffects(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                                   const BE::IActionExecutorRef& executor);
  void ExportMotion(const HostReads::Layer& layer, const BE::IComponentRef& motion, const BE::IActionExecutorRef& executor);
  void ExportLayerScale(const HostReads::Layer& layer, const BE::IComponentRef& motion, const BE::IActionExecutorRef& executor);
  void CopyBlendMode(const HostReads::Layer& layer, const BE::IComponentRef& opacity, const BE::IActionExecutorRef& executor);
  void CopyAudioLevels(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                       const BE::IComponentRef& volume, const BE::IActionExecutorRef& executor);
  /// Uneven or keyed audio levels as the channel volume of the layer's audio item.
  void ExportAudioLevels(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                         const BE::IActionExecutorRef& executor);
  /// A volume or channel-volume component: offline, or made from the audio library's filter.
  BE::IComponentRef NewAudioFilter(const std::u16string& name, TVM::AudioChannelType channelType, int64_t sampleDuration,
                                   const std::vector<BE::OfflineComponentParam>& signature) const;
  void ExportGenericEffectParams(const HostReads::Layer& layer, const KvEffect& effect, const BE::IComponentRef& component,
                                 const BE::IActionExecutorRef& executor);
  /// The filter of an effect Tandrel has under another parameter layout
  /// (levels, three-way colour correction, echo, the blurs, posterize), its
  /// parameters filled through its map; empty for any other effect.
  BE::IComponentRef ExportSpecialVideoEffect(const HostReads::Layer& layer, const KvEffect& effect,
                                             const BE::IActionExecutorRef& executor) const;
  /// The stereo mixer of a layer's sound as the channel volume filter of its audio item.
  void ExportStereoMixer(const HostReads::Layer& layer, const KvEffect& effect, const BE::IClipTrackItemRef& trackItem,
                         const BE::IActionExecutorRef& executor);
  /// The channel volume filter, added to the item's chain, its switch set off;
  /// its levels filled from the layer's audio levels, or from mixer when given.
  BE::IComponentRef CreateAudioFilter(const HostReads::Layer& layer, const BE::IClipTrackItemRef& trackItem,
                                      const BE::IActionExecutorRef& executor, const KvEffect* mixer = nullptr) const;

public:
  // Host streams into Tandrel parameters, each number through a value policy
  // (parameters of components made for the layer's track items).
  /// One host value into the parameter: its start value (when not keyed, or
  /// when startValue), and a keyframe at tickTime when keyed (the host
  /// keyframe's attributes copied), else the parameter made constant.
  void ConvertStreamValue(const KvStream& stream, int32_t keyframeIndex, const BE::IParameterRef& param,
                          const BE::IActionExecutorRef& executor, uint32_t valueType, const KvStreamValue& value,
                          int64_t tickTime, bool timeVarying, bool startValue, const ValuePolicy& policy) const;
  /// Stamps the time (a key's moved by the clip's key-time shift), then adds
  /// the keyframe (keyed) or makes the parameter constant.
  void CommitParamKeyframe(TVM::AnyKeyframe& record, const BE::IParameterRef& param,
                           const BE::IActionExecutorRef& executor, int64_t tickTime, bool timeVarying) const;
  /// The stream's value at the layer's in-point as the parameter's constant value.
  void ExportParamStatic(const HostReads::Layer& layer, const KvStream& stream, const BE::IParameterRef& param,
                         const BE::IActionExecutorRef& executor, uint32_t valueType, const qelcore::Guid& mediaType,
                         const ValuePolicy& policy) const;
  /// Every keyframe of the stream; the first one's value is also the start value.
  void ExportParamKeyframes(const HostReads::Layer& layer, const KvStream& stream, const BE::IParameterRef& param,
                            const BE::IActionExecutorRef& executor, uint32_t valueType, const qelcore::Guid& mediaType,
                            const ValuePolicy& policy) const;
  /// The stream into parameter index of the component, keyed or constant; a
  /// missing parameter is skipped (it keeps its default).
  void ExportParam(const HostReads::Layer& layer, const KvStream& stream, const BE::IActionExecutorRef& executor,
                   const BE::IComponentRef& component, uint32_t valueType, int64_t index, const qelcore::Guid& mediaType,
                   const ValuePolicy& policy) const;
  void ExportVideoParamByIndex(const HostReads::Layer& layer, int32_t streamKind, const BE::IComponentRef& component,
                               const BE::IActionExecutorRef& executor, uint32_t valueType, int64_t index) const;
  void ExportVideoParamByIndexDivided(const HostReads::Layer& layer, int32_t streamKind, const BE::IComponentRef& component,
                                      const BE::IActionExecutorRef& executor, uint32_t valueType, int64_t index,
                                      int32_t xDivisor, int32_t yDivisor) const;
  /// Interpolation, temporal mode and ease of host keyframe index, and for
  /// spatial point streams the tangents, into the record under the policy.
  void ExportKeyframeAttributes(const KvStream& stream, int32_t keyframeIndex, TVM::AnyKeyframe& record,
                                const ValuePolicy& policy) const;

private:

  BE::IProjectSettingsRef mProjectSettings;
  BE::IProjectRef mProject;
  qelmediatypes::FrameRate mFrameRate = qelmediatypes::kFrameRate_VideoNTSC;
  std::map<uint64_t, BE::IMasterClipRef> mClipsByItem;
  KVGP_PluginID mPluginID;
  SuiteRegistry* mSuites;
  KVGP_StringTableH mStringTable;
  BE::ISequenceRef mCopyPasteSequence;
  std::map<uint64_t, std::unique_ptr<ClipRecordList>> mClipRecords;
  uint32_t mFrameWidth = 720;
  uint32_t mFrameHeight = 480;
  std::vector<BE::IMasterClipRef> mFilledCompositions;
  bool mOfflineFilters = true;
  bool mOfflineMedia = true;
  bool mAudioPreview = false;
  bool mExportable = true;
  // What a key's layer time gains on the components of the track item being
  // made: 0 but on a reversed clip, whose keys count from its end.
  int64_t mKeyTimeShift = 0;
  int64_t mAudioSampleDuration = qelmediatypes::kNoTicks;
  std::map<int32_t, BE::IBinRef> mBinsByFolderID;

  // Lookups that keep the walks linear: filled sequences by object identity,
  // compositions walked without making anything, bins of host folders by id.
  std::set<const void*> mFilledIdentities;
  std::set<uint64_t> mWalkedEmpty;
  std::map<int32_t, BE::IBinRef> mPassBins;
  std::set<uint64_t> mInProgress;
  std::map<int32_t, std::size_t> mBinDepths;  // host folder id -> depth of its bin (1 in the root bin)
};

}  // namespace Tandrel
