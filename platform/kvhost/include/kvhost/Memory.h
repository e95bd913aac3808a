#pragma once
// The reference host's memory handles, as tests and the host's own suites see them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kvgp/KVGP_Types.h"

namespace kvhost {

struct MemHandleContent {
  std::string name;
  std::vector<uint8_t> bytes;
};

/// The number of memory handles not yet freed.
std::size_t LiveMemHandleCount();
/// The name and bytes of a live handle; nullopt for an unknown one.
std::optional<MemHandleContent> ReadMemHandle(KVGP_MemHandle memH);
/// A new handle holding the bytes (as the host's own suites make them for texts).
KVGP_MemHandle MakeMemHandle(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace kvhost
