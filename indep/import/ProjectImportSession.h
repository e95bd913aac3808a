#pragma once
// One import of a Tandrel project (or one paste of exchange XML) from start to
// end: the project the library loaded, the sequences it holds, the user's
// choices, and the host items made so far, which every converter of the
// importer reads and adds to.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "BE/BE.h"
#include "host/KvEffect.h"
#include "host/KvStream.h"
#include "kvgp/KVGP.h"
#include "kvgp/KVGP_ShellSuites.h"

class SuiteRegistry;
class KvComp;
class KvLayer;

namespace Tandrel {

class GraphicImporter;

/// A sequence met by the footage walk: the host folder of its bin, its master clip and the sequence.
struct SequenceEntry {
  KVGP_ItemH folder = nullptr;
  BE::IMasterClipRef masterClip;
  BE::ISequenceRef sequence;
};

/// Footage or a composition already made during the current paste.
struct ReusedClip {
  bool isSequence = false;
  qelcore::Guid sequenceID;
  BE::IMasterClipRef masterClip;
  KVGP_ItemH item = nullptr;
};

class ProjectImportSession {
public:
  /// The session writes into targetFolder; the registry and string table are the plug-in's.
  ProjectImportSession(KVGP_PluginID pluginID, SuiteRegistry* registry, KVGP_ItemH targetFolder,
                       KVGP_StringTableH stringTable);
  ~ProjectImportSession();
  ProjectImportSession(const ProjectImportSession&) = delete;
  ProjectImportSession& operator=(const ProjectImportSession&) = delete;

  /// Imports the Tandrel project file: load with progress, the sequence
  /// dialog (unless the host suppresses dialogs), then a folder named after
  /// the project with its bins, footage and the chosen compositions. Throws a
  /// host error code: 10 when the file cannot be loaded, 11 for an unsupported
  /// version. What was made before a failure stays.
  void LoadProject(const std::u16string& file);

  // ---- paste of exchange XML ----
  /// Pastes the project of the exchange XML into the target folder: its bins
  /// as folders, its footage and its sequences as compositions. Throws 3 when
  /// the text holds no project.
  void PasteProjectItems(const std::string& xml);
  /// Pastes the track items of the exchange XML's copy-paste sequence into
  /// the composition as layers, selected and moved to where the selection
  /// was. New footage goes to the folder PickPasteFolder chooses. Throws 3
  /// when the text holds no project; the selection then stays as it was.
  void PasteLayersIntoComposition(const std::string& xml, KVGP_CompH comp);
  /// A track's items with the track they come from, by track index.
  using PasteTrackMap = std::map<int32_t, std::vector<std::pair<BE::ITrackRef, BE::ITrackItemRef>>>;
  /// Layers for the mapped items, by ascending track index, each track's
  /// items from the last to the first; lengthens the composition to the
  /// items' ends. Every result (a null layer too) is appended to layers.
  void ImportSequenceTracks(KVGP_CompH comp, const BE::ISequenceRef& sequence, const PasteTrackMap& tracks,
                            std::vector<KVGP_LayerH>& layers);
  /// With exactly one item selected in the host project, the target folder
  /// becomes that folder, or the folder holding it.
  void PickPasteFolder();
  /// While pasting: a host item for the master clip, reusing one made for an
  /// equal clip earlier in this paste.
  void EnsureClipItem(const BE::IMasterClipRef& masterClip);
  /// Whether the master clip's media equals the record's (path, name,
  /// importer data and, when the record's has video, its video properties).
  static bool IsSameClip(const BE::IMasterClipRef& masterClip, const ReusedClip& record);

  /// Appends every sequence found under the bin item, depth first.
  void CollectSequences(const BE::IProjectItemRef& binItem);

  // ---- footage (bins, media master clips) ----
  /// Mirrors the bin under hostFolder: folders for bins, footage for media clips, entries for sequences.
  void ImportFootage(KVGP_ItemH hostFolder, const BE::IProjectItemRef& binItem);
  /// Footage (or a placeholder) for one media clip; null when none was made. Never throws.
  KVGP_ItemH ImportFootageItem(KVGP_ItemH hostFolder, const BE::IMasterClipRef& masterClip, const BE::IMediaRef& media);
  /// Copies the comment of the master clip's project item onto the host item.
  void ReadItemComment(KVGP_ItemH item, const BE::IMasterClipRef& masterClip);

  // ---- sequences ----
  /// The empty composition of a sequence, entered in the clip items.
  KVGP_ItemH ImportSequenceAsComposition(KVGP_ItemH hostFolder, const BE::IMasterClipRef& masterClip,
                                         const BE::ISequenceRef& sequence);
  /// Fills the sequence's composition: audio tracks (when audio is imported), video tracks, markers.
  void ImportSequence(const BE::IMasterClipRef& masterClip, const BE::ISequenceRef& sequence);

  // ---- tracks and track items ----
  /// The layers of one track, earliest item on top.
  void ImportTrack(KVGP_CompH comp, const BE::ISequenceRef& sequence, const BE::ITrackRef& track);
  /// The layer of one track item (null when it makes none).
  KVGP_LayerH ImportTrackItem(KVGP_CompH comp, const BE::ISequenceRef& sequence, const BE::ITrackRef& track,
                              const BE::ITrackItemRef& item);
  /// The linked item of the other media type, when the item has exactly one of equal timing.
  bool FindLinkedItem(const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item, BE::ITrackItemRef& linked);
  /// The video and audio switches and the lock of a track item's layer.
  void SetLayerSwitches(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackRef& track,
                        const BE::ITrackItemRef& item);

  /// The timing of a graphic clip's layer: switches, stretch, in point and
  /// duration, and the offset that places the clip's first frame where it
  /// sits in the sequence.
  void ImportClipTiming(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackRef& track,
                        const BE::ITrackItemRef& item);

  // ---- the converters of later stages (effects, keyframes, graphic clips) ----
  /// The layer of a track item whose master clip has no host item: a graphic
  /// composition's layer (isGraphic set: the clip's components are in it
  /// already, but for motion and opacity), a solid placeholder, or none.
  KVGP_LayerH ImportGraphicClip(KVGP_CompH comp, const BE::ISequenceRef& sequence, const BE::ITrackRef& track,
                                const BE::ITrackItemRef& item, bool& isGraphic);
  /// The layers of the graphic composition, one per component, from the last component to the first.
  void ImportGraphicComponents(const KvComp& graphic, const KvLayer& graphicLayer, const BE::IClipRef& clip,
                               const BE::ISequenceRef& sequence, const BE::ITrackRef& track,
                               const BE::ITrackItemRef& item);
  /// A component that draws no layer: any effect onto an adjustment layer
  /// named after it (none when it applies none). Motion and opacity act on the
  /// graphic layer once it is placed (ImportClipComponents with graphicLayer).
  void ImportAdjustmentComponent(const KvComp& graphic, const BE::ISequenceRef& sequence,
                                 const BE::IComponentRef& component);
  KVGP_LayerH ImportGraphicVideoClip(const KvComp& graphic, const BE::ISequenceRef& sequence,
                                     const BE::ITrackItemRef& item, const BE::IComponentRef& component);
  /// Drives one importer over the component's parameters at the indices: the
  /// layer made by the first value, then each value (each key) applied.
  KVGP_LayerH RunGraphicImporter(const KvComp& graphic, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                                 const BE::IComponentRef& component, const std::vector<int32_t>& indices,
                                 GraphicImporter& importer);
  void ImportTransitionItem(const BE::ITrackItemRef& item, const BE::ISequenceRef& sequence, KVGP_CompH comp);
  void ImportLayerDoubleKeyframes(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item);
  void ImportLayerFloatKeyframes(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item);
  /// The clip's components onto its placed layer, from the last to the first.
  /// With graphicLayer (a graphic clip's layer) only motion and opacity, with
  /// the clip's dissolves: its other components are in its composition.
  void ImportClipComponents(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                            bool graphicLayer = false);

  // ---- clip components: the effect dispatcher and its converters ----
  /// Hands one component to the converter of its match name; answers the
  /// installed-effect key of the host effect applied (0 for none). Throws 6
  /// when a parameter of an effect cannot be imported, or when a component has
  /// fewer parameters than its converter reads (before anything is applied).
  int32_t ImportClipComponent(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                              const BE::IComponentRef& component);
  /// Source parameter k into host parameter index + k of effect, in order.
  void ImportEffectParams(KVGP_LayerH layer, const KvEffect& effect, const BE::ISequenceRef& sequence,
                          const BE::ITrackItemRef& item, const std::vector<BE::IParameterRef>& params,
                          uint32_t firstIndex);
  /// One parameter into host parameter index of effect, by its kind; any failure becomes 6.
  void ImportEffectParam(KVGP_LayerH layer, const KvEffect& effect, const BE::ISequenceRef& sequence,
                         const BE::ITrackItemRef& item, const BE::IParameterRef& param, uint32_t index);
  /// The crop component as a rectangular mask (unless its switch is on), then its masks.
  int32_t ImportCrop(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                     const BE::IComponentRef& component);
  /// Edges 0 to 3 (left, top, right, bottom in percent) as one mask keyed at every edge's key times.
  void ImportCropAsMask(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                        const std::vector<BE::IParameterRef>& edges, bool disabled);
  /// The mask components of a component as masks of the layer (of a "Mask
  /// Layer" solid above it that mattes it, with maskLayer), each referred to
  /// by the effect when one is given. Throws 6 for a mask component too short.
  void ImportMasks(KVGP_LayerH layer, const KvEffect* effect, const BE::ISequenceRef& sequence,
                   const BE::ITrackItemRef& item, const BE::IComponentRef& component, bool maskLayer);
  int32_t ImportOpacity(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                        const BE::IComponentRef& component);
  /// Opacity keys, cross dissolves at the clip's ends and the blend mode.
  int32_t ImportOpacityAndTransitions(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                      const BE::ITrackItemRef& item, const std::vector<BE::IParameterRef>& opacity);
  int32_t ImportMotion(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                       const BE::IComponentRef& component);
  /// The effects with fixed parameter maps: each applies its host effect
  /// (answering its key, 0 when it is not installed or the component is one
  /// it leaves alone) and throws 6 before applying anything when the
  /// component lacks a parameter its map reads.
  int32_t ImportThreeWayColorCorrector(KVGP_LayerH layer, const BE::ISequenceRef& sequence,
                                       const BE::ITrackItemRef& item, const BE::IComponentRef& component);
  int32_t ImportLevels(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                       const BE::IComponentRef& component);
  /// Colour grading maps its parameters by id; an id without a host parameter throws 6.
  int32_t ImportColorGrading(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                             const BE::IComponentRef& component);
  int32_t ImportGaussianBlur2(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                              const BE::IComponentRef& component);
  int32_t ImportGaussianBlur(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                             const BE::IComponentRef& component);
  int32_t ImportGeometry(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                         const BE::IComponentRef& component);
  /// The volume components as the host's stereo mixer (levels times 200).
  int32_t ImportStereoMixerVolume(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                                  const BE::IComponentRef& component);
  int32_t ImportChannelVolume(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                              const BE::IComponentRef& component);
  /// One parameter into one layer stream, by the parameter's kind; anchor sizes points by the source item.
  void ImportMotionParams(KVGP_LayerH layer, int32_t streamKind, const BE::ISequenceRef& sequence,
                          const BE::ITrackItemRef& item, const BE::IParameterRef& param, bool anchor);
  /// Scale and scale width merged into the layer's two-dimensional scale.
  void ImportMotionKeyframes(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item,
                             const BE::IParameterRef& scale, const BE::IParameterRef& scaleWidth,
                             const BE::IParameterRef& uniform);

  // ---- state the converters read ----
  KVGP_PluginID GetPluginID() const { return mPluginID; }
  SuiteRegistry& GetSuiteRegistry() const { return *mRegistry; }
  KVGP_ItemH GetTargetFolder() const { return mTargetFolder; }
  const BE::IProjectRef& GetProject() const { return mProject; }
  bool GetImportAudio() const { return mImportAudio; }
  int32_t GetSelectedSequence() const { return mSelectedSequence; }
  bool IsInteractive() const { return mInteractive; }
  bool IsPasteMode() const { return mPasteMode; }
  const std::vector<BE::ISequenceRef>& GetSequences() const { return mSequences; }
  const std::vector<SequenceEntry>& GetSequenceEntries() const { return mSequenceEntries; }
  /// The host item made for a master clip; null when none.
  KVGP_ItemH FindClipItem(const BE::IMasterClipRef& masterClip) const;

private:
  static uint64_t Key(const BE::IMasterClipRef& masterClip);
  void ClassifyBinClip(KVGP_ItemH hostFolder, const BE::IProjectItemRef& clipItem);
  KVGP_ItemH ImportFootageItemOrThrow(KVGP_ItemH hostFolder, const BE::IMasterClipRef& masterClip,
                                      const BE::IMediaRef& media);
  void SetFootageInterpretation(KVGP_ItemH item, const BE::IMediaRef& media);
  void BuildProjectItemIndex();
  BE::IProjectRef ParseExchangeXml(const std::string& xml) const;
  class PasteScope;
  void ImportSequenceMarkers(KVGP_CompH comp, const BE::ISequenceRef& sequence);
  void ImportMarkerList(const KvStream& stream, const BE::ISequenceRef& sequence,
                        const BE::IMarkerCollectionRef& markers, const BE::ITrackItemRef& item, const BE::IClipRef& clip);
  void ImportMarker(const KvStream& stream, const BE::ISequenceRef& sequence, const BE::IMarkerRef& marker,
                    const BE::ITrackItemRef& item, const BE::IClipRef& clip);
  KVGP_LayerH AddLayerForTrackItem(KVGP_CompH comp, KVGP_ItemH hostItem, const BE::ISequenceRef& sequence,
                                   const BE::IMasterClipRef& masterClip, const BE::ITrackItemRef& item);
  KVGP_ItemH CreateNestedComposition(KVGP_CompH outer, KVGP_ItemH hostItem, const BE::ITrackItemRef& item);
  void ApplyLayerTiming(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item);
  struct LayerTiming {
    KVGP_Time inPoint, duration, offset;
  };
  LayerTiming ComputeLayerTiming(KVGP_LayerH layer, const BE::ISequenceRef& sequence, const BE::ITrackItemRef& item);
  void MakeAndFillSequencesOf(const BE::IMasterClipRef& masterClip);
  std::unordered_map<uint32_t, std::vector<BE::ITrackItemRef>>& LinkGroupIndex(const BE::ISequenceRef& sequence);

  KVGP_PluginID mPluginID;
  KVGP_ItemH mTargetFolder;
  KVGP_ItemH mProjectFolder = nullptr;  // the folder named after the loaded project
  SuiteRegistry* mRegistry;
  std::map<uint64_t, KVGP_ItemH> mClipItems;
  std::map<uint64_t, KVGP_ItemH> mNestedCompositions;
  std::vector<SequenceEntry> mSequenceEntries;
  KVGP_StringTableH mStringTable;
  BE::IProjectRef mProject;
  bool mImportAudio = true;
  int32_t mSelectedSequence = -1;
  std::vector<BE::ISequenceRef> mSequences;
  bool mPasteMode = false;
  std::vector<ReusedClip> mReusedFootage;
  // The reused records by what an equal clip must share (media path, name,
  // importer data) and sequences by id, so a paste's search stays logarithmic.
  std::multimap<std::tuple<std::u16string, std::u16string, std::string>, std::size_t> mReusedByMedia;
  std::map<qelcore::Guid, std::size_t> mReusedBySequence;
  bool mInteractive = true;

  // Built once per import, so that lookups stay linear in the project's size.
  std::map<uint64_t, BE::IProjectItemRef> mProjectItemByClip;  // master clip -> first project item showing it
  bool mProjectItemIndexBuilt = false;
  std::multimap<uint64_t, std::size_t> mEntriesByClip;  // master clip -> sequence entries
  std::set<uint64_t> mSequencesInProgress;               // sequences being filled (nesting cycles)
  std::set<uint64_t> mFilledSequences;                   // sequences filled once already
  // Track items whose linked item was looked for -> that item (empty: none).
  std::unordered_map<const void*, BE::ITrackItemRef> mLinkedItems;
  // Sequence -> its link groups.
  std::unordered_map<const void*, std::unordered_map<uint32_t, std::vector<BE::ITrackItemRef>>> mLinkGroups;
};

/// The deepest sequence nesting the importer follows.
inline constexpr int kMaxSequenceDepth = 64;

}  // namespace Tandrel
