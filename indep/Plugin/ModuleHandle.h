#pragma once
// The module's instance handle, kept from load to unload, and the resources
// compiled into the module that are found through it.
#include <cstddef>
#include <cstdint>

namespace Tandrel {

/// Opaque: the address the module was loaded at.
using ModuleHandle = const void*;

/// The module handle; null before the attach hook and after the detach hook.
ModuleHandle GetModuleHandle();

/// The attach hook's work: stores the handle on attach, clears it on detach; always succeeds.
bool ModuleAttach(ModuleHandle handle);
bool ModuleDetach();

/// A resource compiled into the module.
struct ModuleResource {
  const char* type;
  const char* name;
  const uint8_t* bytes;
  std::size_t size;
};

/// The module's resource of the type and name (both compared without regard
/// to ASCII case); null for an unknown one or a handle that is not the module's.
const ModuleResource* FindModuleResource(ModuleHandle handle, const char* type, const char* name);

/// Two further module-wide pointers that nothing in the module reads, with an
/// attach-style setter that stores the first only for reason 1.
class ModulePointerSlots {
public:
  static void* GetFirst();
  static void SetFirst(void* pointer);
  static void* GetSecond();
  static void SetSecond(void* pointer);
  /// Stores the pointer in the first slot when reason is 1; always answers 1.
  static int32_t Attach(void* pointer, int32_t reason);
};

}  // namespace Tandrel
