#pragma once
// What the host takes new footage to be: a sound file as libsndfile reads it
// (duration, sample rate, channels); any other file by its extension (still
// image or movie, with fixed sizes, rates and durations), which the host
// cannot read.
#include <string>

#include "kvhost/ProjectModel.h"

namespace kvhost::model {

inline constexpr KVGP_FourCC kSignatureFile = 0x46696C65;  // "File"
inline constexpr KVGP_FourCC kSignatureLayeredImage = 0x37515A4E;  // "7QZN"
inline constexpr KVGP_FourCC kFileTypeR3D = 0x52334420;  // "R3D "

/// Footage of a file: its sound as read, or sizes, rates and sound by the path's extension.
void FillFileFootage(Footage& footage, const std::u16string& path);
/// A placeholder of that size and duration.
void FillPlaceholderFootage(Footage& footage, int32_t width, int32_t height, const KVGP_Time& duration);
/// A solid of that size and colour.
void FillSolidFootage(Footage& footage, int32_t width, int32_t height, const KVGP_Color& color);

/// A new layer at the top of the composition, of the kind and source item
/// (0: none), with the times, flags and streams a new layer has: it starts at
/// composition time 0 and lasts as long as its source (a still image, solid or
/// a layer without source: as long as the composition).
Layer& CreateLayer(Project& project, int32_t compID, LayerKind kind, int32_t sourceID);

}  // namespace kvhost::model
