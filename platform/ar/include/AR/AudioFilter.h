#pragma once
// Audio filters of the family's audio library. A filter is made by name for a
// channel layout and a sample duration; Tandrel's project library wraps it in
// an audio filter component.
#include <cstdint>
#include <string>

#include "TVM/ParamValue.h"
#include "VRT/ClassFactory.h"

namespace AR {

/// The class whose instances make filters (offers IAudioFilter).
extern const VRT::ClassID kAudioFilterClassID;

/// Makes filters.
struct IAudioFilter : VRT::IUnknown {
  VRT_INTERFACE_ID("5F697402-F2D5-11D5-ABC4-BD5F5F1E5C80")
  /// A filter (offering IAudioFilterInstance); empty for an empty name or a
  /// sample duration that is not positive.
  virtual VRT::InterfaceRef<VRT::IUnknown> MakeFilter(const std::u16string& name, TVM::AudioChannelType channelType,
                                                      int64_t sampleDuration) = 0;
};
using IAudioFilterRef = VRT::InterfaceRef<IAudioFilter>;

/// What one filter was made with.
struct IAudioFilterInstance : VRT::IUnknown {
  VRT_INTERFACE_ID("7C1D0E52-9B43-4F6A-A2D8-3E5B6F70C914")
  virtual std::u16string GetName() const = 0;
  virtual TVM::AudioChannelType GetChannelType() const = 0;
  virtual int64_t GetSampleDuration() const = 0;
};

}  // namespace AR
