#pragma once
// Loading a plug-in module the way the host does: read its property list from
// the file before any of its code is loaded, load it, look up the entry point
// that the list names and call it with the basic suite.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kvgp/KVGP_Types.h"

namespace kvhost {

/// One property of a plug-in property list.
struct Property {
  std::string vendor;  // four characters, as read (the bytes reversed back)
  std::string key;     // four characters
  uint32_t id = 0;
  std::vector<uint8_t> data;  // without its padding
};

/// A plug-in property list, decoded.
struct PropertyList {
  uint16_t version = 0;
  std::vector<Property> properties;

  const Property* Find(const std::string& key) const;
  /// The "kind" property as four characters; empty when missing or malformed.
  std::string Kind() const;
  /// A Pascal-string property ("name", "catg"); empty when missing or malformed.
  std::string PascalString(const std::string& key) const;
  /// A 32-bit little-endian property ("vers", "kvFL"); nullopt when missing or not 4 bytes.
  std::optional<uint32_t> UInt32(const std::string& key) const;
  /// The entry point's name under the x86-64 code key "8664"; empty when missing.
  std::string EntryPoint() const;
};

/// The name of the ELF section that carries a module's property list.
inline constexpr const char* kPropertyListSection = ".kvpipl";

/// Decodes the bytes of a property list; nullopt (with *error set) when they are malformed.
std::optional<PropertyList> DecodePropertyList(const std::vector<uint8_t>& bytes, std::string* error);

/// Reads the property-list section from an ELF64 file without loading it;
/// nullopt (with *error set) for a missing, unreadable or malformed file.
std::optional<std::vector<uint8_t>> ReadPropertyListSection(const std::string& path, std::string* error);

/// The same over bytes already in memory (for tests of malformed files).
std::optional<std::vector<uint8_t>> FindPropertyListSection(const std::vector<uint8_t>& file, std::string* error);

/// A module that was loaded and whose entry point was found.
struct LoadedModule {
  std::string path;
  PropertyList properties;
  void* handle = nullptr;  // kept open to the end of the process
  KVGP_PluginEntryFunc entry = nullptr;
};

/// Reads the property list, then loads the module and finds its entry point.
/// The module stays loaded to the end of the process, since suites it adds
/// point into its code.
std::optional<LoadedModule> LoadModule(const std::string& path, std::string* error);

/// Calls the entry point with the host's basic suite and the plug-in id; on
/// success the host keeps the global reference for the plug-in's hooks.
KVGP_Err CallEntryPoint(const LoadedModule& module, KVGP_PluginID pluginID);

}  // namespace kvhost
