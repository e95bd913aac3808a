#pragma once
// Components (effects and fixed parts of a track item), their parameters with
// keyframes, masks, and the component chain a track item owns.
#include <string>
#include <vector>

#include "BE/Action.h"
#include "BE/MasterClip.h"
#include "TVM/Keyframe.h"

namespace BE {

/// The parameter id that stands for "none".
inline constexpr int32_t kInvalidParameterID = -1;

/// A component parameter: a value type, a start value and, when time-varying, keyframes.
struct IParameter : VRT::IUnknown {
  VRT_INTERFACE_ID("9A90493D-8728-45A5-8992-7076B68B6698")
  /// The value type (ParamValueType 5, 6, 7, 8, 9, 10, 12, 14 or 15).
  virtual uint32_t GetValueType() const = 0;
  /// The parameter's kind, 1..9 (1 int, 2/3 float, 4 bool, 5 colour, 6 point, 7 popup, 8 double, 9 binary).
  virtual int32_t GetKind() const = 0;
  virtual std::u16string GetName() const = 0;
  virtual bool IsTimeVarying() const = 0;
  /// The value without keyframes.
  virtual TVM::AnyValue GetStartValue() const = 0;
  /// Sets the start value at once; false when the value's type is not the parameter's.
  virtual bool SetStartValue(const TVM::AnyValue& value) = 0;
  /// Keyframes in time order.
  virtual std::vector<TVM::AnyKeyframe> GetKeyframes() const = 0;
  /// The keyframes with from <= time <= to.
  virtual std::vector<TVM::AnyKeyframe> GetKeyframes(int64_t from, int64_t to) const = 0;
  /// The keyframe at exactly time; false when there is none.
  virtual bool GetKeyframeAt(int64_t time, TVM::AnyKeyframe& out) const = 0;
  virtual IActionRef CreateSetTimeVaryingAction(bool timeVarying) = 0;
  /// An action that inserts a copy of the keyframe by time (replacing one at the same time).
  /// Running it fails when the value's type is not the parameter's.
  virtual IActionRef CreateAddKeyframeAction(const TVM::AnyKeyframe& keyframe) = 0;
  /// True when a binary parameter holds data.
  virtual bool HoldsData() const = 0;
};
using IParameterRef = VRT::InterfaceRef<IParameter>;

/// The identity of a parameter within its component.
struct IParameterIdentity : VRT::IUnknown {
  VRT_INTERFACE_ID("61F2A8D4-7B3E-4C05-9A16-E8D0C5B47F29")
  /// The parameter's id (kInvalidParameterID: none).
  virtual int32_t GetParameterID() const = 0;
};

/// Typed start value: false when the parameter is empty or of another type.
template <class T>
bool GetStartValue(const IParameterRef& param, T& out) {
  if (!param) return false;
  const TVM::AnyValue v = param->GetStartValue();
  if (const T* p = std::get_if<T>(&v)) {
    out = *p;
    return true;
  }
  return false;
}

/// The keyframes over [from, to] as a typed range; false when the parameter is
/// empty or of another type. Keyframes of another value type are left out.
template <class T>
bool GetKeyframeRange(const IParameterRef& param, qelmediatypes::TickTime from, qelmediatypes::TickTime to,
                      TVM::KeyframeRange<T>& range) {
  if (!param || !GetStartValue(param, range.valueWithoutKeyframes)) return false;
  range.referenceTime = from;
  range.keyframes.clear();
  for (const TVM::AnyKeyframe& k : param->GetKeyframes(from.GetTicks(), to.GetTicks())) {
    TVM::Keyframe<T> typed;
    if (TVM::FromAnyKeyframe(k, typed)) range.keyframes.push_back(typed);
  }
  return true;
}

/// The typed keyframe at time; false when there is none or of another type.
template <class T>
bool GetKeyframeAt(const IParameterRef& param, qelmediatypes::TickTime time, TVM::Keyframe<T>& out) {
  TVM::AnyKeyframe k;
  return param && param->GetKeyframeAt(time.GetTicks(), k) && TVM::FromAnyKeyframe(k, out);
}

/// The parameter's keyframe record at time: the value it has there (between
/// keys by their interpolation, constant before the first and after the last,
/// see TVM::KeyframeRecordAt; popup choices hold) with the interpolation and
/// eases of the key in force. A parameter that is not time-varying, or has no
/// keys, answers its start value. False for an empty parameter.
bool GetKeyframeRecordAt(const IParameterRef& param, qelmediatypes::TickTime time, TVM::AnyKeyframe& out);

/// The typed keyframe record at time; false when the parameter is empty or of another type.
template <class T>
bool GetKeyframeRecordAt(const IParameterRef& param, qelmediatypes::TickTime time, TVM::Keyframe<T>& out) {
  TVM::AnyKeyframe k;
  return GetKeyframeRecordAt(param, time, k) && TVM::FromAnyKeyframe(k, out);
}

/// A mask of a video component.
struct IMask : VRT::IUnknown {
  VRT_INTERFACE_ID("43E34059-3D63-43CB-887A-9F4006097267")
  virtual qelcore::ImmutableString GetMatchName() const = 0;
  virtual std::size_t GetParamCount() const = 0;
  /// Parameter i; empty when out of range.
  virtual IParameterRef GetParam(std::size_t i) const = 0;
};
using IMaskRef = VRT::InterfaceRef<IMask>;

/// A component. Video components also offer IVideoComponent, audio ones
/// IAudioComponent, clip components IVideoClipComponent.
struct IComponent : VRT::IUnknown {
  VRT_INTERFACE_ID("2E6B1F94-A05C-4D83-8B7E-C49A3D6F1E02")
  /// The match name (UTF-8 immutable string).
  virtual qelcore::ImmutableString GetMatchName() const = 0;
  virtual std::u16string GetDisplayName() const = 0;
  /// kMediaType_Video or kMediaType_Audio.
  virtual qelcore::Guid GetMediaType() const = 0;
  virtual bool IsDisabled() const = 0;
  virtual IActionRef CreateSetDisabledAction(bool disabled) = 0;
  virtual std::size_t GetParamCount() const = 0;
  /// Parameter i; empty when out of range.
  virtual IParameterRef GetParam(int64_t i) const = 0;
  /// Marks the component (a flag kept for callers).
  virtual void SetMarked(bool marked) = 0;
  virtual bool IsMarked() const = 0;
  /// True for an offline component (described by match name, not a native filter).
  virtual bool IsOffline() const = 0;
};
using IComponentRef = VRT::InterfaceRef<IComponent>;

/// The video interface of a component.
struct IVideoComponent : VRT::IUnknown {
  VRT_INTERFACE_ID("8C53B108-ED7F-4173-862F-B83AB4FF42B7")
  virtual qelcore::ImmutableString GetMatchName() const = 0;
  virtual bool IsDisabled() const = 0;
  virtual std::vector<IParameterRef> GetParams() const = 0;
  virtual std::size_t GetMaskCount() const = 0;
  /// Mask i; empty when out of range.
  virtual IMaskRef GetMask(std::size_t i) const = 0;
  /// The component's private binary data.
  virtual void SetBinaryData(const TVM::BinaryData& data) = 0;
  virtual TVM::BinaryData GetBinaryData() const = 0;
};

/// The audio interface of a component.
struct IAudioComponent : VRT::IUnknown {
  VRT_INTERFACE_ID("5F697404-F2D5-11D5-ABC4-BD5F5F1E5C80")
  virtual qelcore::ImmutableString GetMatchName() const = 0;
  virtual TVM::AudioChannelType GetChannelType() const = 0;
  /// The native filter object a component was made from (empty for offline ones).
  virtual VRT::InterfaceRef<VRT::IUnknown> GetFilter() const = 0;
};

/// The clip component of a graphic clip: the child clip it shows.
struct IVideoClipComponent : VRT::IUnknown {
  VRT_INTERFACE_ID("4973ABE9-E3BC-4388-8316-4EA84DB1DD99")
  virtual IChildClipRef GetChildClip() const = 0;
};

/// The ordered components of a track item.
struct IComponentChain : VRT::IUnknown {
  VRT_INTERFACE_ID("D61BFF8F-46A4-4B03-B0D7-459AABFB4530")
  virtual std::size_t GetComponentCount() const = 0;
  /// Component i; empty when out of range.
  virtual IComponentRef GetComponent(std::size_t i) const = 0;
  virtual std::vector<IComponentRef> GetComponents() const = 0;
  /// An action that appends the component.
  virtual IActionRef CreateAddComponentAction(const IComponentRef& component) = 0;
};
using IComponentChainRef = VRT::InterfaceRef<IComponentChain>;

/// The owner of a component chain (track items and clips).
struct IComponentOwner : VRT::IUnknown {
  VRT_INTERFACE_ID("C569D28F-1205-4CC8-A2E8-CCAC0BB59CED")
  /// The chain (the same object every time).
  virtual IComponentChainRef GetComponentChain() const = 0;
};

/// The signature entry of one parameter of an offline component.
struct OfflineComponentParam {
  uint32_t valueType = kParamValueType_Float;
  bool timeVarying = false;
  int32_t kind = 0;  // 0: derived from the value type
};

/// A full description of a parameter, for building components directly.
struct ParameterDescription {
  uint32_t valueType = kParamValueType_Float;
  int32_t kind = 0;  // 0: derived from the value type
  std::u16string name;
  int32_t id = kInvalidParameterID;
  bool timeVarying = false;
  TVM::AnyValue startValue;  // monostate: the type's zero
  std::vector<TVM::AnyKeyframe> keyframes;
};

/// The match name of the clip component of graphic clips.
extern const qelcore::ImmutableString kVideoClipComponentMatchName;

class ComponentFactory {
public:
  /// An offline video filter named by match name with one parameter per signature entry
  /// (start values zero). type is kept for callers.
  static IComponentRef CreateOfflineVideoFilterComponent(const qelcore::ImmutableString& matchName, int32_t type,
                                                         const std::vector<OfflineComponentParam>& signature);
  /// An offline audio filter named by match name.
  static IComponentRef CreateOfflineAudioFilterComponent(const qelcore::ImmutableString& matchName, TVM::AudioChannelType channelType,
                                                         FrameRate sampleDuration, const std::vector<OfflineComponentParam>& signature);
  /// A native audio filter component of the filter object (which must be non-empty);
  /// matchName and signature describe it.
  static IComponentRef CreateAudioFilterComponent(const VRT::InterfaceRef<VRT::IUnknown>& filter, TVM::AudioChannelType channelType,
                                                  int32_t bits, int64_t sampleDuration, const qelcore::ImmutableString& matchName = {},
                                                  const std::vector<OfflineComponentParam>& signature = {});
  /// A component of the media type with the described parameters.
  static IComponentRef CreateComponent(const qelcore::Guid& mediaType, const qelcore::ImmutableString& matchName,
                                       const std::vector<ParameterDescription>& params, bool offline = true);
  /// The clip component of a graphic clip.
  static IComponentRef CreateVideoClipComponent(const IChildClipRef& childClip, const std::vector<ParameterDescription>& params = {});
  /// A mask with the described parameters, added to a video component made by this library (false otherwise).
  static bool AddMask(const IComponentRef& component, const qelcore::ImmutableString& matchName,
                      const std::vector<ParameterDescription>& params);
};

/// A packed colour (16 bits per channel, a r g b from the top) to four values in 0..255.
void ConvertColorParameterToValue(TVM::PackedColor packed, float& a, float& r, float& g, float& b);
/// Four values in 0..255 (clamped) to a packed colour.
TVM::PackedColor ConvertValueToColorParameter(float a, float r, float g, float b);

}  // namespace BE
