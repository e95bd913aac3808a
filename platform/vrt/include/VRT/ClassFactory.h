#pragma once
// Classes made by class identifier from a registry in the process. Libraries
// register their classes when they load; CreateClassInstanceRef makes one and
// asks it for the wanted interface.
#include <functional>

#include "VRT/Interface.h"

namespace VRT {

class ClassFactory {
public:
  using Maker = std::function<InterfaceRef<IUnknown>()>;
  /// Registers (or replaces) the maker of a class.
  static void RegisterClass(const ClassID& classID, Maker maker);
  static void UnregisterClass(const ClassID& classID);
  static bool IsRegistered(const ClassID& classID);
  /// A new instance, empty when the class is not registered.
  static InterfaceRef<IUnknown> CreateInstance(const ClassID& classID);
  /// Whether asking for an unregistered class writes a warning to standard error.
  static void SetWarnAboutUnregisteredClasses(bool warn);
};

/// A new instance of the class asked for interface T; empty when the class is
/// not registered or does not offer T.
template <class T>
InterfaceRef<T> CreateClassInstanceRef(const ClassID& classID) {
  return InterfaceRef<T>(ClassFactory::CreateInstance(classID));
}

/// Registers a class for the lifetime of a static object.
struct ClassRegistration {
  ClassRegistration(const ClassID& id, ClassFactory::Maker maker) { ClassFactory::RegisterClass(id, std::move(maker)); }
};

}  // namespace VRT
