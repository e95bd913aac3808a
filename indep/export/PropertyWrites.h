#pragma once
// Typed writes into the property sets of Tandrel's project library. A key
// that the set reports read-only is not written: the library's read-only
// warning is posted to the user-interface thread instead.
#include <cstdint>
#include <string>

#include "BE/PropertySet.h"

namespace Tandrel {

/// Writes the value under key with flag unless the key is read-only; then
/// posts the warning and answers false. Otherwise answers whether the write
/// succeeded. An empty set raises the null-interface exception.
bool SetPropertyValueOrWarn(const BE::IPropertySetRef& set, const qelcore::ImmutableString& key,
                            const BE::PropertyValue& value, bool flag);
/// A text value (type 11), given as UTF-16 and kept as UTF-8.
bool SetPropertyValueOrWarn(const BE::IPropertySetRef& set, const qelcore::ImmutableString& key,
                            const std::u16string& text, bool flag);
/// A signed 64-bit value (type 7), also used for frame durations.
bool SetPropertyValueOrWarn(const BE::IPropertySetRef& set, const qelcore::ImmutableString& key, int64_t value,
                            bool flag);
/// A GUID value (type 13).
bool SetPropertyValueOrWarn(const BE::IPropertySetRef& set, const qelcore::ImmutableString& key,
                            const qelcore::Guid& value, bool flag);

/// Posts the read-only warning for key on the set's station.
void PostReadOnlyPropertyWarning(const BE::IPropertySetRef& set, const qelcore::ImmutableString& key);

/// The property set of any project-library object (project, sequence, track,
/// backend); raises the null-interface exception when it offers none.
template <class T>
BE::IPropertySetRef RequirePropertySet(const VRT::InterfaceRef<T>& object) {
  BE::IPropertySetRef set(object);
  if (!set) throw VRT::NullInterfaceException();
  return set;
}

}  // namespace Tandrel
