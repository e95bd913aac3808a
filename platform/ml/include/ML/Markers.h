#pragma once
// The marker library: reads and actions over the project library's markers,
// and the match names of graphic components.
#include <string>

#include "BE/Marker.h"

namespace ML {

/// The match names of the shape and text components of graphic clips.
extern const qelcore::ImmutableString kMatchnameShape;
extern const qelcore::ImmutableString kMatchnameText;

/// The marker's text name (empty for an empty marker).
std::u16string GetMarkerTextName(const BE::IMarkerRef& marker);
/// True when the marker is a chapter marker.
bool IsChapterMarker(const BE::IMarkerRef& marker);
/// True when the marker's cue point is enabled.
bool IsVessaCueMarkerEnabled(const BE::IMarkerRef& marker);
/// True when the marker is a web link.
bool IsWebLinkMarker(const BE::IMarkerRef& marker);

/// Actions on a marker (an empty marker gives an action that fails).
BE::IActionRef CreateSetMarkerTextNameAction(const BE::IMarkerRef& marker, const std::u16string& name);
BE::IActionRef CreateEnableVessaCueMarkerAction(const BE::IMarkerRef& marker, bool enable);
BE::IActionRef CreateSetIsChapterMarkerAction(const BE::IMarkerRef& marker, bool chapter);
BE::IActionRef CreateEnableWebLinkMarkerAction(const BE::IMarkerRef& marker, bool enable);
/// Stores the URL and frame target of a web-link marker.
BE::IActionRef CreateSetWebLinkMarkerDataAction(const BE::IMarkerRef& marker, const std::u16string& url, const std::u16string& frameTarget);

}  // namespace ML
