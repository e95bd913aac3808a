#pragma once
// The module's plug-in property list, as the host's loader reads it before it
// loads any code: six properties, each under the maker's signature.
#include <cstdint>

namespace TandrelResources {

inline constexpr uint16_t kPropertyListVersion = 1;
inline constexpr char kVendor[] = "4KQX";

inline constexpr char kKindKey[] = "kind";
inline constexpr char kKind[] = "KVgx";
inline constexpr char kNameKey[] = "name";
inline constexpr char kName[] = "$$$/KV/KVGP/Name/TandrelImport=Tandrel Import";
inline constexpr char kCategoryKey[] = "catg";
inline constexpr char kCategory[] = "Ignored";
inline constexpr char kVersionKey[] = "vers";
inline constexpr uint32_t kVersion = 65536;  // the bytes 00 00 01 00
inline constexpr char kEntryPointKey[] = "8664";  // the x86-64 code's entry point
inline constexpr char kEntryPoint[] = "GPMain_TandrelImport";
inline constexpr char kFlagsKey[] = "kvFL";
inline constexpr uint32_t kFlags = 16;

}  // namespace TandrelResources
