/*
 * Builds and compares shared byte blocks, and checks what goes into keyframe eases. Influences and
 * directions pass a contract check before a member is written or picked.
 */
#include "TVM/Keyframe.h"

#include <cstring>

#include "TVM/BinaryData.h"
#include "qelcore/Contract.h"

namespace TVM {

BinaryData::BinaryData(const void* bytes, std::size_t size) {
  auto v = std::make_shared<std::vector<uint8_t>>(size);
  // With size 0 the copy is skipped, so bytes may then be null; memcpy must not get a null pointer
  // even for no bytes.
  if (size) std::memcpy(v->data(), bytes, size);
  mBytes = std::move(v);
}

BinaryData::BinaryData(std::vector<uint8_t> bytes)
    : mBytes(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}

bool operator==(const BinaryData& a, const BinaryData& b) {
  if (a.GetSize() != b.GetSize()) return false;
  // Two empty blocks end here, because GetData answers null for them and memcmp must not receive
  // it.
  return a.GetSize() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetSize()) == 0;
}

TemporalEase::TemporalEase(double speed, double influence) : mSpeed(speed) { SetInfluence(influence); }

void TemporalEase::SetInfluence(double influence) {
  // NaN fails both comparisons, so it breaks the contract just as 1.5 does; 0 and 1 pass.
  qelcore::CheckInputContract(influence >= 0.0 && influence <= 1.0, "inInfluence >= 0.0 && inInfluence <= 1.0",
                              "TVM::TemporalEase::SetInfluence");
  mInfluence = influence;
}

const TemporalEase& KeyframeBase::GetTemporalEase(KeyframeDirection direction) const {
  qelcore::CheckInputContract(direction == kfDirection_Incoming || direction == kfDirection_Outgoing,
                              "inDirection == kfDirection_Incoming || inDirection == kfDirection_Outgoing",
                              "TVM::KeyframeBase::GetTemporalEase");
  // The reference points into this keyframe, so a later SetTemporalEase on that side shows through
  // it.
  return direction == kfDirection_Incoming ? inEase : outEase;
}

void KeyframeBase::SetTemporalEase(KeyframeDirection direction, const TemporalEase& ease) {
  qelcore::CheckInputContract(direction == kfDirection_Incoming || direction == kfDirection_Outgoing,
                              "inDirection == kfDirection_Incoming || inDirection == kfDirection_Outgoing",
                              "TVM::KeyframeBase::SetTemporalEase");
  (direction == kfDirection_Incoming ? inEase : outEase) = ease;
}

}  // namespace TVM
