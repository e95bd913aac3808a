// Property values and sets, actions, constants and small helpers.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>

#include "Model.h"
#include "qelcore/utility/TextConversion.h"

namespace BE {

// Defines the shared class IDs, media types and preference keys, and the small helpers that the
// model's objects build on. Typed property reads go through one template that falls back to the
// caller's default, while writes go through PropertyStore, which guards its read-only keys and
// posts a message to the UI thread when a write to one is refused. Edits are wrapped as action
// objects that do nothing until they are run. Sequence numbers come from an atomic counter and
// identifiers from a generator behind a mutex, so threads may ask for both at once.
const qelcore::Guid kMediaType_Video = qelcore::Guid::FromString("228CDA18-3625-4D2D-951E-348879E4ED93");
const qelcore::Guid kMediaType_Audio = qelcore::Guid::FromString("80B8E3D5-6DCA-4195-AEFB-CB5F407AB009");
const qelcore::ImmutableString kPrefsStillImagesDuration = qelcore::ImmutableString::Static("BE.Prefs.StillImages.Duration");
const qelcore::ImmutableString kPrefsStillImagesDefaultFramerate =
    qelcore::ImmutableString::Static("BE.Prefs.StillImages.DefaultFramerate");
const qelcore::ImmutableString kMarkerURLKey = qelcore::ImmutableString::Static("ML.SequenceMarker.URL");
const qelcore::ImmutableString kMarkerTargetKey = qelcore::ImmutableString::Static("ML.SequenceMarker.Target");
const qelcore::ImmutableString kVideoClipComponentMatchName = qelcore::ImmutableString::Static("BE.VideoClipComponent");
const VRT::ClassID kProjectItemSelectionClassID = qelcore::Guid::FromString("C1E7A3B5-2D4F-4E69-8B0A-95F3D6C28E17");
const VRT::ClassID kCaptureSettingsClassID = qelcore::Guid::FromString("0D4B8E62-A7C1-4F35-9E28-B6A1F3C07D94");
const VRT::ClassID kFieldSettingsClassID = qelcore::Guid::FromString("8A2F5C19-E6D3-4B70-A4C8-1F9E0B7D3A65");
const VRT::ClassID kProjectSettingsClassID = qelcore::Guid::FromString("4F91D7A3-0C5E-4B28-96E1-A3D8C2B7F054");
const VRT::ClassID kAudioRendererClassID = qelcore::Guid::FromString("6F0C2B8E-3D51-4A7C-9E24-B85D1F07A3C6");
const VRT::ClassID kMediaInfoClassID = qelcore::Guid::FromString("ABBB22E3-1D4D-4c87-8BFF-3162577F0528");
const qelcore::Guid kSyntheticImporterClassID = qelcore::Guid::FromString("42008e7a-de6f-4270-96de-7e287abb9b4b");
const qelcore::Guid kTitleImporterClassID = qelcore::Guid::FromString("5E71C0A4-E015-4877-9777-93C98F30DCAC");

PropertyValue PropertyValue::String(std::u16string_view text) { return String(qelcore::utility::UTF16ToUTF8(text)); }

ParamValueType PropertyValue::GetType() const {
  // The entries follow the order of the alternatives in mValue, because GetType indexes this table
  // with the variant's index. Adding or moving an alternative needs the same change here.
  static constexpr ParamValueType kTypes[] = {kParamValueType_Int32, kParamValueType_UInt32, kParamValueType_Int64,
                                              kParamValueType_String, kParamValueType_Guid};
  return kTypes[mValue.index()];
}

VRT::MessageID OverrideReadOnlyPropertyWarningMessage::GetMessageID() {
  static const VRT::MessageID id = VRT::HashMessageTypeNameToMessageID(kTypeName);
  return id;
}

VRT::StationID GetPropertyWarningStation() {
  static const VRT::StationID station = VRT::StationRegistry::RegisterStation(qelcore::ImmutableString::Static("BE.PropertySet"));
  return station;
}

namespace {
template <class T>
T GetTyped(const IPropertySetRef& set, const qelcore::ImmutableString& key, const T& def, bool* found) {
  // Cleared first, so that each later return that hands back the default also reports that nothing
  // was found. A value of another type counts as not found.
  if (found) *found = false;
  if (!set) return def;
  const std::optional<PropertyValue> v = set->GetValue(key);
  T out = def;
  if (v && v->Get(out)) {
    if (found) *found = true;
    return out;
  }
  // Returns def rather than out, so it doesn't matter what a failed Get left in out.
  return def;
}
}  // namespace

int32_t GetInt32Property(const IPropertySetRef& s, const qelcore::ImmutableString& k, int32_t d, bool* f) { return GetTyped(s, k, d, f); }
uint32_t GetUInt32Property(const IPropertySetRef& s, const qelcore::ImmutableString& k, uint32_t d, bool* f) { return GetTyped(s, k, d, f); }
int64_t GetInt64Property(const IPropertySetRef& s, const qelcore::ImmutableString& k, int64_t d, bool* f) { return GetTyped(s, k, d, f); }
std::string GetStringProperty(const IPropertySetRef& s, const qelcore::ImmutableString& k, const std::string& d, bool* f) {
  return GetTyped(s, k, d, f);
}
qelcore::Guid GetGuidProperty(const IPropertySetRef& s, const qelcore::ImmutableString& k, const qelcore::Guid& d, bool* f) {
  return GetTyped(s, k, d, f);
}

void ConvertColorParameterToValue(TVM::PackedColor packed, float& a, float& r, float& g, float& b) {
  // Scales 16 bits down to 0 to 255. Since 65535 = 255 * 257, full scale gives exactly 255, and
  // 0x8080 (32896) gives 128.
  auto channel = [&](int shift) { return static_cast<float>((packed >> shift) & 0xFFFF) / 257.0f; };
  a = channel(48), r = channel(32), g = channel(16), b = channel(0);
}

TVM::PackedColor ConvertValueToColorParameter(float a, float r, float g, float b) {
  auto channel = [](float v) -> uint64_t {
    if (!(v > 0.0f)) return 0;  // also NaN
    // Saturates before the multiplication, so the result can't spill out of its 16 bits into the
    // neighbouring channel.
    if (v >= 255.0f) return 0xFFFF;
    // Adding 0.5 rounds to the nearest step before the cast cuts off the fraction: 128 gives
    // 32896.5, stored as 32896, which ConvertColorParameterToValue turns back into 128.
    return static_cast<uint64_t>(v * 257.0f + 0.5f);
  };
  return channel(a) << 48 | channel(r) << 32 | channel(g) << 16 | channel(b);
}

namespace impl {

IActionRef MakeAction(std::function<Result()> f) { return VRT::MakeObject<FunctionAction>(std::move(f)); }
IActionRef MakeSimpleAction(std::function<void()> f) {
  // Adapts a function without a result: the action reports success whenever f returns. An edit
  // that can fail needs MakeAction.
  return MakeAction([f = std::move(f)] {
    f();
    return kSuccess;
  });
}

std::optional<PropertyValue> PropertyStore::Get(const qelcore::ImmutableString& key) const {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

Result PropertyStore::Set(const qelcore::ImmutableString& key, const PropertyValue& value) {
  if (readOnly.count(key)) {
    // The refusal is announced as well as returned, and the stored value stays as it was.
    VRT::StationUtils::PostMessageToUIThread(GetPropertyWarningStation(),
                                             std::make_shared<OverrideReadOnlyPropertyWarningMessage>(key));
    return kErrorReadOnlyProperty;
  }
  values[key] = value;
  return kSuccess;
}

bool PropertyStore::Remove(const qelcore::ImmutableString& key) {
  // Unlike Set, this posts no message. False covers both a read-only key and one that isn't there.
  if (readOnly.count(key)) return false;
  return values.erase(key) != 0;
}

std::vector<qelcore::ImmutableString> PropertyStore::Keys() const {
  std::vector<qelcore::ImmutableString> keys;
  for (const auto& kv : values) keys.push_back(kv.first);
  return keys;
}

namespace {
std::atomic<uint32_t> gNextSequenceID{1};
}

uint32_t NextSequenceID() { return gNextSequenceID.fetch_add(1); }

void NoteSequenceID(uint32_t id) {
  uint32_t cur = gNextSequenceID.load();
  // Raises the counter past an identifier already in use: with the counter at 5, noting 9 makes
  // the next number 10, and noting 3 changes nothing. A failed exchange reloads cur, so the test
  // is repeated against the newest value. UINT32_MAX is left out because id + 1 would wrap to 0.
  while (id != UINT32_MAX && cur <= id && !gNextSequenceID.compare_exchange_weak(cur, id + 1)) {
  }
}

qelcore::Guid NewGuid() {
  // One fixed-seed sequence for the process: identifiers are unique within a
  // run and the same from run to run, so the same steps save the same bytes.
  static std::mutex mutex;
  static std::mt19937_64 engine{0x5444'5052'4F4A'4944ull};
  uint64_t a = 0, b = 0;
  {
    // The engine isn't thread-safe, and both draws are made under one lock so that two callers
    // can't interleave their halves.
    std::lock_guard<std::mutex> lock(mutex);
    a = engine();
    b = engine();
  }
  qelcore::Guid g;
  g.data1 = static_cast<uint32_t>(a);
  g.data2 = static_cast<uint16_t>(a >> 32);
  // Keeps 12 random bits and sets the top digit to 4, the version of a random UUID: 0xABCD becomes
  // 0x4BCD.
  g.data3 = static_cast<uint16_t>(((a >> 48) & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<uint8_t>(b >> (8 * i));
  // Sets the top two bits to binary 10, the standard UUID variant, so this byte lies between 0x80
  // and 0xBF.
  g.data4[0] = static_cast<uint8_t>((g.data4[0] & 0x3F) | 0x80);
  return g;
}

}  // namespace impl
}  // namespace BE
