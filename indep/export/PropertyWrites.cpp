/*
 * Each typed overload wraps its argument in a PropertyValue and hands it to the overload taking
 * one, so the read-only check and the write stand in one place. A new value type needs just
 * another such wrapper.
 */
#include "export/PropertyWrites.h"

#include <memory>

namespace Tandrel {

void PostReadOnlyPropertyWarning(const BE::IPropertySetRef& set, const qelcore::ImmutableString& key) {
  // The message is shared and handed over to the post, so it does not depend on this call's stack.
  auto message = std::make_shared<BE::OverrideReadOnlyPropertyWarningMessage>(key);
  VRT::StationUtils::PostMessageToUIThread(set->GetStationName(), std::move(message));
}

bool SetPropertyValueOrWarn(const BE::IPropertySetRef& set, const qelcore::ImmutableString& key,
                            const BE::PropertyValue& value, bool flag) {
  // The check comes before the write, so a read-only key is never passed to SetValue. False means
  // either read-only or a failed write; just the first posts a warning.
  if (set->IsReadOnly(key)) {
    PostReadOnlyPropertyWarning(set, key);
    return false;
  }
  return set->SetValue(key, value, flag) == BE::kSuccess;
}

bool SetPropertyValueOrWarn(const BE::IPropertySetRef& set, const qelcore::ImmutableString& key,
                            const std::u16string& text, bool flag) {
  return SetPropertyValueOrWarn(set, key, BE::PropertyValue::String(std::u16string_view(text)), flag);
}

bool SetPropertyValueOrWarn(const BE::IPropertySetRef& set, const qelcore::ImmutableString& key, int64_t value,
                            bool flag) {
  return SetPropertyValueOrWarn(set, key, BE::PropertyValue::Int64(value), flag);
}

bool SetPropertyValueOrWarn(const BE::IPropertySetRef& set, const qelcore::ImmutableString& key,
                            const qelcore::Guid& value, bool flag) {
  return SetPropertyValueOrWarn(set, key, BE::PropertyValue::Guid(value), flag);
}

}  // namespace Tandrel
