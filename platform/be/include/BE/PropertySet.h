#pragma once
// Property sets: typed values by immutable-string key, with read-only keys
// and the warning posted when a read-only key is written.
#include <optional>
#include <vector>

#include "BE/Types.h"
#include "VRT/Messaging.h"

namespace BE {

struct IPropertySet : VRT::IUnknown {
  VRT_INTERFACE_ID("814DDA28-5B41-4F12-B67A-7450BFA3191E")
  /// The value under key, or nullopt when the key is absent.
  virtual std::optional<PropertyValue> GetValue(const qelcore::ImmutableString& key) const = 0;
  /// Writes value under key (flag is the "persistent" flag, kept for callers).
  /// A read-only key is not written: the warning is posted on the station and
  /// kErrorReadOnlyProperty answered.
  virtual Result SetValue(const qelcore::ImmutableString& key, const PropertyValue& value, bool flag) = 0;
  /// Removes the key; false when it was absent or read-only.
  virtual bool RemoveValue(const qelcore::ImmutableString& key) = 0;
  /// True when writes to the key are refused.
  virtual bool IsReadOnly(const qelcore::ImmutableString& key) const = 0;
  /// Marks a key read-only or writable (used by the library and by tests).
  virtual void SetReadOnly(const qelcore::ImmutableString& key, bool readOnly) = 0;
  /// Every key, in text order.
  virtual std::vector<qelcore::ImmutableString> GetKeys() const = 0;
  /// The station that receives this set's read-only warnings.
  virtual VRT::StationID GetStationName() const = 0;
};
using IPropertySetRef = VRT::InterfaceRef<IPropertySet>;

/// The message posted when a read-only property is written.
class OverrideReadOnlyPropertyWarningMessage : public VRT::Message {
public:
  /// The type name that senders and listeners hash to the message id.
  static constexpr const char* kTypeName = "BE::OverrideReadOnlyPropertyWarningMessage";
  static VRT::MessageID GetMessageID();
  explicit OverrideReadOnlyPropertyWarningMessage(qelcore::ImmutableString key) : VRT::Message(GetMessageID()), mKey(key) {}
  /// The key that was not written.
  const qelcore::ImmutableString& GetKey() const { return mKey; }

private:
  qelcore::ImmutableString mKey;
};

/// The station every property set of the library posts its warnings to.
VRT::StationID GetPropertyWarningStation();

/// Typed reads with a default: answer the value under key, or def when the
/// key is absent or of another type (found, when given, says which).
int32_t GetInt32Property(const IPropertySetRef& set, const qelcore::ImmutableString& key, int32_t def, bool* found = nullptr);
uint32_t GetUInt32Property(const IPropertySetRef& set, const qelcore::ImmutableString& key, uint32_t def, bool* found = nullptr);
int64_t GetInt64Property(const IPropertySetRef& set, const qelcore::ImmutableString& key, int64_t def, bool* found = nullptr);
std::string GetStringProperty(const IPropertySetRef& set, const qelcore::ImmutableString& key, const std::string& def, bool* found = nullptr);
qelcore::Guid GetGuidProperty(const IPropertySetRef& set, const qelcore::ImmutableString& key, const qelcore::Guid& def, bool* found = nullptr);

/// Keys of the library's preferences.
extern const qelcore::ImmutableString kPrefsStillImagesDuration;          // "BE.Prefs.StillImages.Duration", uint32 frames
extern const qelcore::ImmutableString kPrefsStillImagesDefaultFramerate;  // "BE.Prefs.StillImages.DefaultFramerate", int64 ticks

}  // namespace BE
