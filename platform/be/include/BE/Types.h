#pragma once
// Shared types of the project library: result codes, value type codes,
// media types, item and content types, and the property value.
#include <cstdint>
#include <string>
#include <variant>

#include "VRT/Interface.h"
#include "qelcore/Guid.h"
#include "qelcore/ImmutableString.h"
#include "qelmediatypes/PixelAspectRatio.h"
#include "qelmediatypes/TickTime.h"

namespace BE {

using Result = VRT::Result;
using qelmediatypes::FrameRate;
using qelmediatypes::PixelAspectRatio;
using qelmediatypes::TickTime;

inline constexpr Result kSuccess = 0;
/// A project file of a format version this library does not read.
inline constexpr Result kErrorUnsupportedProjectVersion = static_cast<Result>(0xA00C00CFu);
/// A project file or exchange text that is not well formed or breaks a limit.
inline constexpr Result kErrorMalformedProject = static_cast<Result>(0xA00C0001u);
/// The file could not be opened, read or written.
inline constexpr Result kErrorFileAccess = static_cast<Result>(0xA00C0002u);
/// An argument is empty or of a foreign object.
inline constexpr Result kErrorInvalidArgument = static_cast<Result>(0xA00C0003u);
/// A write to a read-only property (nothing was written).
inline constexpr Result kErrorReadOnlyProperty = static_cast<Result>(0xA00C0004u);
/// The exchange text names another exchange.
inline constexpr Result kErrorWrongExchange = static_cast<Result>(0xA00C0005u);
/// The change would make the project tree cyclic (a sequence inside itself).
inline constexpr Result kErrorCyclicReference = static_cast<Result>(0xA00C0006u);
/// An interface that the object does not offer.
inline constexpr Result kErrorInterfaceNotOffered = VRT::kErrorInterfaceNotOffered;

/// Value type codes of parameters and property values.
enum ParamValueType : uint32_t {
  kParamValueType_Int32 = 5,
  kParamValueType_UInt32 = 6,
  kParamValueType_Int64 = 7,
  kParamValueType_UInt64 = 8,  // packed colour
  kParamValueType_Float = 9,
  kParamValueType_Double = 10,
  kParamValueType_String = 11,
  kParamValueType_Bool = 12,
  kParamValueType_Guid = 13,
  kParamValueType_BinaryData = 14,
  kParamValueType_Point = 15,
};

/// Media types of streams, tracks and track items.
extern const qelcore::Guid kMediaType_Video;
extern const qelcore::Guid kMediaType_Audio;

/// Project item types.
enum ProjectItemType : int32_t { kProjectItemType_Clip = 1, kProjectItemType_Bin = 2, kProjectItemType_Root = 3, kProjectItemType_Style = 4 };
/// What a master clip holds.
enum ContentType : int32_t { kContentType_Unknown = 0, kContentType_Media = 1, kContentType_Sequence = 2 };
/// Track item types and the kinds asked of a track.
enum TrackItemType : int32_t { kTrackItemType_Empty = 0, kTrackItemType_Clip = 1, kTrackItemType_Transition = 2 };

/// A frame rectangle {left, top, right, bottom}.
struct FrameRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  friend bool operator==(const FrameRect& a, const FrameRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend bool operator!=(const FrameRect& a, const FrameRect& b) { return !(a == b); }
};

/// A typed property value: int32 (5), uint32 (6), int64 (7), UTF-8 text (11), GUID (13).
class PropertyValue {
public:
  PropertyValue() = default;
  static PropertyValue Int32(int32_t v) { return PropertyValue(Variant(std::in_place_index<0>, v)); }
  static PropertyValue UInt32(uint32_t v) { return PropertyValue(Variant(std::in_place_index<1>, v)); }
  static PropertyValue Int64(int64_t v) { return PropertyValue(Variant(std::in_place_index<2>, v)); }
  /// A text value held as UTF-8.
  static PropertyValue String(std::string utf8) { return PropertyValue(Variant(std::in_place_index<3>, std::move(utf8))); }
  /// A text value from UTF-16 (stored as UTF-8, unpaired surrogates replaced).
  static PropertyValue String(std::u16string_view text);
  static PropertyValue Guid(const qelcore::Guid& v) { return PropertyValue(Variant(std::in_place_index<4>, v)); }

  /// The value type code (5, 6, 7, 11 or 13).
  ParamValueType GetType() const;
  /// The typed readers answer false (and leave out alone) for another type.
  bool Get(int32_t& out) const { return Read<0>(out); }
  bool Get(uint32_t& out) const { return Read<1>(out); }
  bool Get(int64_t& out) const { return Read<2>(out); }
  bool Get(std::string& out) const { return Read<3>(out); }
  bool Get(qelcore::Guid& out) const { return Read<4>(out); }

  friend bool operator==(const PropertyValue& a, const PropertyValue& b) { return a.mValue == b.mValue; }
  friend bool operator!=(const PropertyValue& a, const PropertyValue& b) { return !(a == b); }

private:
  using Variant = std::variant<int32_t, uint32_t, int64_t, std::string, qelcore::Guid>;
  explicit PropertyValue(Variant v) : mValue(std::move(v)) {}
  template <std::size_t I, class T>
  bool Read(T& out) const {
    if (mValue.index() != I) return false;
    out = std::get<I>(mValue);
    return true;
  }
  Variant mValue;
};

}  // namespace BE
