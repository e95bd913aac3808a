#pragma once
// The layered-image selection record stored as the importer data of offline
// media made from layered-image footage: which layer of the file is shown.
#include <cstdint>
#include <vector>

#include "kvgp/KVGP_Types.h"

namespace Tandrel {

/// The record's size in bytes.
inline constexpr std::size_t kLayeredImageSelectionSize = 1232;

/// The 1232-byte record (little-endian words) for the footage's layer key: a
/// layer id of -1 selects the merged image, any other id that one layer.
std::vector<uint8_t> FillLayeredImageSelection(const KVGP_FootageLayerKey& key);

}  // namespace Tandrel
