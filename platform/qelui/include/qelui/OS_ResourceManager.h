#pragma once
// Reads resources of a loaded module, found by (type, name) through the
// module's handle. On this platform a module answers for its own resources
// through a lookup it hands over together with its handle; a lookup that
// answers for another handle is not asked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qelui::utility {

/// Finds a resource of the module: true with its bytes and size, false when it has none.
using ModuleResourceLookup = bool (*)(const void* moduleHandle, const char* type, const char* name,
                                      const uint8_t** bytes, std::size_t* size);

class OS_ResourceManager {
public:
  OS_ResourceManager(const void* moduleHandle, ModuleResourceLookup lookup) : mHandle(moduleHandle), mLookup(lookup) {}

  /// Copies the resource's bytes into out; false (out emptied) for a null handle,
  /// no lookup, or a resource the module does not have.
  bool LoadResource(const std::string& type, const std::string& name, std::vector<uint8_t>& out) const;

private:
  const void* mHandle;
  ModuleResourceLookup mLookup;
};

}  // namespace qelui::utility
