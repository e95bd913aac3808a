/*
 * Registers a class whose objects turn a filter request into a read-only record of its name,
 * channel layout and sample duration. No samples are processed here; callers read the values back
 * through IAudioFilterInstance.
 */
#include "AR/AudioFilter.h"

namespace AR {

// Defined before the registration below, which reads it while the library loads.
const VRT::ClassID kAudioFilterClassID = qelcore::Guid::FromString("5F697403-F2D5-11D5-ABC4-BD5F5F1E5C80");

namespace {

// The fields are set in the constructor and no method changes them afterwards.
class FilterInstance final : public VRT::Object<IAudioFilterInstance> {
public:
  FilterInstance(std::u16string name, TVM::AudioChannelType channelType, int64_t sampleDuration)
      : mName(std::move(name)), mChannelType(channelType), mSampleDuration(sampleDuration) {}
  std::u16string GetName() const override { return mName; }
  TVM::AudioChannelType GetChannelType() const override { return mChannelType; }
  int64_t GetSampleDuration() const override { return mSampleDuration; }

private:
  std::u16string mName;
  TVM::AudioChannelType mChannelType;
  int64_t mSampleDuration;
};

class FilterMaker final : public VRT::Object<IAudioFilter> {
public:
  VRT::InterfaceRef<VRT::IUnknown> MakeFilter(const std::u16string& name, TVM::AudioChannelType channelType,
                                              int64_t sampleDuration) override {
    // The smallest accepted duration is 1; 0 or -1 returns an empty reference before anything is
    // allocated. The channel type is passed on unchecked.
    if (name.empty() || sampleDuration <= 0) return {};
    return VRT::InterfaceRef<VRT::IUnknown>(
        static_cast<IAudioFilterInstance*>(new FilterInstance(name, channelType, sampleDuration)));
  }
};

// Each run of the lambda makes a new FilterMaker, which has no fields, so makers are
// interchangeable.
const VRT::ClassRegistration kRegistration(kAudioFilterClassID, [] {
  return VRT::InterfaceRef<VRT::IUnknown>(static_cast<IAudioFilter*>(new FilterMaker));
});

}  // namespace

}  // namespace AR
