#pragma once
// Markers of sequences and clips and their collections.
#include <string>
#include <utility>
#include <vector>

#include "BE/Action.h"
#include "BE/PropertySet.h"

namespace BE {

/// Cue-point data of a marker: a flag and {key, value} parameters.
struct CuePointData {
  bool flag = false;
  std::vector<std::pair<std::u16string, std::u16string>> params;
  friend bool operator==(const CuePointData& a, const CuePointData& b) { return a.flag == b.flag && a.params == b.params; }
};

/// The cue-point interface of a marker.
struct ICuePoint : VRT::IUnknown {
  VRT_INTERFACE_ID("B5D469B8-C2D8-4F7E-8E89-2326E1A2050B")
  virtual CuePointData GetCuePointData() const = 0;
  virtual IActionRef CreateSetCuePointDataAction(const CuePointData& data) = 0;
};

/// A marker. Also offers IPropertySet (web-link URL and target) and ICuePoint.
struct IMarker : VRT::IUnknown {
  VRT_INTERFACE_ID("F7B2C05E-9D31-4A68-8E4F-0A6D3B1C9E75")
  /// The text name (shown on the timeline).
  virtual std::u16string GetName() const = 0;
  virtual std::u16string GetComment() const = 0;
  /// The type text ("Comment", "Chapter", "WebLink", "Cue"...).
  virtual std::u16string GetTypeText() const = 0;
  /// Start and duration in ticks.
  virtual int64_t GetStart() const = 0;
  virtual int64_t GetDuration() const = 0;
  virtual qelcore::Guid GetGuid() const = 0;
  virtual bool IsChapter() const = 0;
  virtual bool IsCueEnabled() const = 0;
  virtual bool IsWebLinkEnabled() const = 0;
  virtual IActionRef CreateSetNameAction(const std::u16string& name) = 0;
  virtual IActionRef CreateSetCommentAction(const std::u16string& comment) = 0;
  virtual IActionRef CreateSetStartAction(int64_t ticks) = 0;
  /// flag is kept for callers.
  virtual IActionRef CreateSetDurationAction(int64_t ticks, bool flag = true) = 0;
  virtual IActionRef CreateSetChapterAction(bool chapter) = 0;
  virtual IActionRef CreateSetCueEnabledAction(bool enabled) = 0;
  virtual IActionRef CreateSetWebLinkEnabledAction(bool enabled) = 0;
  /// Stores URL and frame target as the marker's "ML.SequenceMarker.URL" and "ML.SequenceMarker.Target".
  virtual IActionRef CreateSetWebLinkDataAction(const std::u16string& url, const std::u16string& target) = 0;
};
using IMarkerRef = VRT::InterfaceRef<IMarker>;

/// The markers of a sequence or clip, in time order.
struct IMarkerCollection : VRT::IUnknown {
  VRT_INTERFACE_ID("3A8E6D17-C4F2-4B90-A5D3-9E1B7F0C2A64")
  virtual std::size_t GetMarkerCount() const = 0;
  /// Marker i; empty when out of range.
  virtual IMarkerRef GetMarker(std::size_t i) const = 0;
  virtual std::vector<IMarkerRef> GetMarkers() const = 0;
  /// The first marker with the name; empty when none.
  virtual IMarkerRef FindMarkerByName(const std::u16string& name) const = 0;
  /// An action that adds the marker (kept in time order, stable for equal times).
  virtual IActionRef CreateAddMarkerAction(const IMarkerRef& marker) = 0;
};
using IMarkerCollectionRef = VRT::InterfaceRef<IMarkerCollection>;

/// The owner of markers (sequences, clips).
struct IMarkerOwner : VRT::IUnknown {
  VRT_INTERFACE_ID("9C2DBDB3-70DE-425E-A289-6A80A0D4CBD3")
  /// The collection (the same object every time).
  virtual IMarkerCollectionRef GetMarkers() const = 0;
};

/// Keys of a marker's property set.
extern const qelcore::ImmutableString kMarkerURLKey;     // "ML.SequenceMarker.URL", UTF-8
extern const qelcore::ImmutableString kMarkerTargetKey;  // "ML.SequenceMarker.Target", UTF-8

class MarkerFactory {
public:
  /// A marker with the texts given; the four extra texts are chapter, URL, target and cue name.
  static IMarkerRef CreateMarker(const std::u16string& name, int64_t time, int64_t duration, const std::u16string& comment,
                                 const std::u16string& typeText, const std::u16string& chapter = {}, const std::u16string& url = {},
                                 const std::u16string& target = {}, const std::u16string& cueName = {},
                                 const CuePointData& cueData = {}, const qelcore::Guid& guid = {});
  /// A cue marker named cueName at time, with cue points enabled.
  static IMarkerRef CreateVessaCueMarker(int64_t time, const std::u16string& cueName);
};

}  // namespace BE
