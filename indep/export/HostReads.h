#pragma once
// The host reads of the exporter, made directly through the suite registry:
// each throws a non-zero host result as an integer. Times come back in ticks
// at a frame duration, rounded to its frames as the host's time utilities do.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/SuiteRegistry.h"
#include "kvgp/KVGP.h"
#include "qelmediatypes/TickTime.h"

namespace Tandrel::HostReads {

/// While one lives on the thread, the facts of items that an export does not
/// change (an item's type, flags, dimensions, main footage, footage
/// signature, interpretation and sound format, a composition's frame
/// duration) are asked of the host once per item and kept. The export of a
/// whole project opens one; an inner one leaves the outer in charge.
class ItemFactsScope {
public:
  ItemFactsScope();
  ~ItemFactsScope();
  ItemFactsScope(const ItemFactsScope&) = delete;
  ItemFactsScope& operator=(const ItemFactsScope&) = delete;

  struct Facts {
    std::optional<int32_t> type, flags;
    std::optional<std::pair<int32_t, int32_t>> dimensions;
    std::optional<KVGP_FootageH> mainFootage;
    std::optional<KVGP_FootageInterp> interpretation;
    std::optional<KVGP_SoundFormat> sound;
    std::optional<KVGP_CompH> comp;
  };
  /// The facts kept of item, or null when no scope is open.
  static Facts* Of(KVGP_ItemH item);
  /// The signature kept of footage, or null when no scope is open.
  static std::optional<KVGP_FourCC>* SignatureOf(KVGP_FootageH footage);
  /// The frame duration kept of comp, or null when no scope is open.
  static std::optional<qelmediatypes::FrameRate>* FrameOf(KVGP_CompH comp);

private:
  bool mOwner;
  std::unordered_map<KVGP_ItemH, Facts> mItems;
  std::unordered_map<KVGP_FootageH, std::optional<KVGP_FourCC>> mSignatures;
  std::unordered_map<KVGP_CompH, std::optional<qelmediatypes::FrameRate>> mFrames;
};

/// Project 0 (null when the host has none).
KVGP_ProjectH Project(const SuiteRegistry& r);
/// The project file's name, or the project's name when it has no file.
std::u16string ProjectFileName(const SuiteRegistry& r);
KVGP_ItemH RootFolder(const SuiteRegistry& r);
/// The project's sound format (zeros without a project).
KVGP_SoundFormat ProjectSoundFormat(const SuiteRegistry& r);

/// The item after item in the host's order (the first for null); null at the end.
KVGP_ItemH NextItem(const SuiteRegistry& r, KVGP_ItemH item);
int32_t ItemType(const SuiteRegistry& r, KVGP_ItemH item);
int32_t ItemID(const SuiteRegistry& r, KVGP_ItemH item);
std::u16string ItemName(const SuiteRegistry& r, KVGP_ItemH item);
/// The layer's own name (the host's name of the layer, not of its source).
std::u16string LayerName(const SuiteRegistry& r, KVGP_LayerH layer);
int32_t ItemFlags(const SuiteRegistry& r, KVGP_ItemH item);
KVGP_ItemH ItemParentFolder(const SuiteRegistry& r, KVGP_ItemH item);
std::pair<int32_t, int32_t> ItemDimensions(const SuiteRegistry& r, KVGP_ItemH item);
KVGP_Ratio ItemPixelAspectRatio(const SuiteRegistry& r, KVGP_ItemH item);
/// The item's duration in ticks at the frame duration (a negative one becomes the frame duration).
int64_t ItemDuration(const SuiteRegistry& r, KVGP_ItemH item, qelmediatypes::FrameRate frame);
KVGP_CompH ItemComp(const SuiteRegistry& r, KVGP_ItemH item);
KVGP_FootageH MainFootage(const SuiteRegistry& r, KVGP_ItemH item);
KVGP_FootageH ProxyFootage(const SuiteRegistry& r, KVGP_ItemH item);
KVGP_FootageInterp FootageInterpretation(const SuiteRegistry& r, KVGP_ItemH item);
/// The solid's colour as 0x00RRGGBB00... packed into 8 bytes (red, green, blue, 0 from the low end).
uint64_t SolidColorPacked(const SuiteRegistry& r, KVGP_ItemH item);
KVGP_SoundFormat ItemSoundFormat(const SuiteRegistry& r, KVGP_ItemH item);
/// The frame duration of the item for the media type; def when it has none.
qelmediatypes::FrameRate ItemFrameDuration(const SuiteRegistry& r, KVGP_ItemH item, bool audio,
                                           qelmediatypes::FrameRate def);

std::u16string FootagePath(const SuiteRegistry& r, KVGP_FootageH footage);
KVGP_FourCC FootageSignature(const SuiteRegistry& r, KVGP_FootageH footage);
KVGP_FootageLayerKey FootageLayerKey(const SuiteRegistry& r, KVGP_FootageH footage);
KVGP_FileSequenceImportOptions FootageSequenceOptions(const SuiteRegistry& r, KVGP_FootageH footage);

/// The composition's frame duration, snapped to the named NTSC rates.
qelmediatypes::FrameRate CompFrameDuration(const SuiteRegistry& r, KVGP_CompH comp);
KVGP_ItemH CompItem(const SuiteRegistry& r, KVGP_CompH comp);
int64_t CompDisplayStart(const SuiteRegistry& r, KVGP_CompH comp, qelmediatypes::FrameRate frame);
bool CompDropFrame(const SuiteRegistry& r, KVGP_CompH comp);
int32_t CompNumLayers(const SuiteRegistry& r, KVGP_CompH comp);
KVGP_LayerH CompLayer(const SuiteRegistry& r, KVGP_CompH comp, int32_t index);
KVGP_StreamH NewCompMarkerStream(const SuiteRegistry& r, KVGP_CompH comp);

/// A layer with the frame duration it was reached with (its composition's).
/// Its source, flags, stretch, times, parent composition and frame durations are read once
/// and kept for as long as it lives: one layer's conversion does not change
/// them.
struct Layer {
  Layer() = default;
  Layer(KVGP_LayerH layer, qelmediatypes::FrameRate frame) : handle(layer), ownFrame(frame) {}
  KVGP_LayerH handle = nullptr;
  qelmediatypes::FrameRate ownFrame;
  mutable std::optional<KVGP_ItemH> source;
  mutable std::optional<int32_t> flags;
  mutable std::optional<KVGP_CompH> parentComp;
  mutable std::optional<KVGP_Ratio> stretch;
  // In-point and duration as the host answered them, by time mode (layer, composition).
  mutable std::array<std::optional<std::pair<KVGP_Err, KVGP_Time>>, 2> inPoints, durations;
  mutable std::array<std::optional<qelmediatypes::FrameRate>, 2> frames;  // video, audio
};
int32_t LayerFlags(const SuiteRegistry& r, const Layer& layer);
KVGP_CompH LayerParentComp(const SuiteRegistry& r, const Layer& layer);
/// The source item, found by id when the host hands none over.
KVGP_ItemH LayerSource(const SuiteRegistry& r, const Layer& layer);
qelmediatypes::FrameRate LayerFrameDuration(const SuiteRegistry& r, const Layer& layer, bool audio);
/// The in-point or duration in the time mode as the host answers it, with
/// its result (read once per layer and mode).
std::pair<KVGP_Err, KVGP_Time> LayerHostInPoint(const SuiteRegistry& r, const Layer& layer, int32_t timeMode);
std::pair<KVGP_Err, KVGP_Time> LayerHostDuration(const SuiteRegistry& r, const Layer& layer, int32_t timeMode);
/// The in-point in ticks at the frame duration (the layer's frame duration of its media type).
int64_t LayerInPoint(const SuiteRegistry& r, const Layer& layer, int32_t timeMode, qelmediatypes::FrameRate frame);
/// In-point plus duration plus one frame.
int64_t LayerOutPoint(const SuiteRegistry& r, const Layer& layer, int32_t timeMode, qelmediatypes::FrameRate frame);
/// The stretch ratio's second field over its first.
double LayerStretch(const SuiteRegistry& r, const Layer& layer);
/// The stretch ratio as the host holds it: composition time per layer time.
KVGP_Ratio LayerStretchRatio(const SuiteRegistry& r, const Layer& layer);
bool LayerAudioOn(const SuiteRegistry& r, const Layer& layer);
KVGP_SoundFormat LayerSourceSoundFormat(const SuiteRegistry& r, const Layer& layer);
std::pair<int32_t, int32_t> LayerSourceDimensions(const SuiteRegistry& r, const Layer& layer);
KVGP_StreamH NewLayerStream(const SuiteRegistry& r, const Layer& layer, int32_t kind);

/// A stream handle the exporter disposes when it goes out of scope.
class OwnedStream {
public:
  OwnedStream(const SuiteRegistry& r, KVGP_StreamH stream) : mRegistry(r), mStream(stream) {}
  ~OwnedStream();
  OwnedStream(const OwnedStream&) = delete;
  OwnedStream& operator=(const OwnedStream&) = delete;
  KVGP_StreamH Get() const { return mStream; }

private:
  const SuiteRegistry& mRegistry;
  KVGP_StreamH mStream;
};

/// What one host marker holds.
struct Marker {
  bool cueFlag = false;
  KVGP_Time duration{0, 1};
  std::u16string comment, chapter, url, frameTarget, cueName;
  std::vector<std::pair<std::u16string, std::u16string>> cueParams;
};
/// One keyframe of a marker stream: its time in ticks at the frame duration and its marker.
struct MarkerKeyframe {
  int64_t time = 0;
  Marker marker;
};
int32_t NumKeyframes(const SuiteRegistry& r, KVGP_StreamH stream);
/// Keyframe index of a marker stream, read through the Marker suite.
MarkerKeyframe ReadMarkerKeyframe(const SuiteRegistry& r, KVGP_StreamH stream, int32_t index, int32_t timeMode,
                                  qelmediatypes::FrameRate frame);

}  // namespace Tandrel::HostReads
