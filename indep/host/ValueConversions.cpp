/*
 * Converts colours, eases and parameter types between the host's and the framework's forms, and
 * reads colours stored as 8-byte binary values. ChannelByte sets the rounding for both
 * host-to-byte conversions, and the blob readers all go through BinaryValue.
 */
#include "host/ValueConversions.h"

#include <cmath>
#include <variant>

namespace {

uint8_t ChannelByte(double value) {
  // NaN fails both tests and becomes 0.
  const double clamped = value >= 1.0 ? 1.0 : (value > 0.0 ? value : 0.0);
  // Truncates rather than rounds: 0.5 gives 127.5 and so 127, and only 1.0 or more gives 255.
  return static_cast<uint8_t>(std::trunc(clamped * 255.0));
}

// A value of another type yields a default BinaryData, so callers test the size, not the type.
TVM::BinaryData BinaryValue(const BE::IParameterRef& param) {
  const TVM::AnyValue value = param->GetStartValue();
  if (const auto* data = std::get_if<TVM::BinaryData>(&value)) return *data;
  return TVM::BinaryData();
}

// Reads p[0] to p[7], so the caller must have checked for 8 bytes; the result does not depend on
// the machine's byte order.
uint64_t LittleEndian64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

KVGP_Color ByteColorToHostColor(ColorBytes bytes) {
  // 257 / 65535 equals 1 / 255, so byte 255 becomes exactly 1.0.
  auto channel = [](uint8_t b) { return static_cast<double>(b) * 257.0 / 65535.0; };
  return KVGP_Color{1.0, channel(bytes.red), channel(bytes.green), channel(bytes.blue)};
}

PackedHostColor PackColor(const KVGP_Color& color) {
  const uint32_t r = ChannelByte(color.red), g = ChannelByte(color.green), b = ChannelByte(color.blue);
  // Alpha is dropped. Red 1.0, green 0.5 and blue 0 pack to 255 + 127 x 256 = 32767.
  return PackedHostColor{r | (g << 8) | (b << 16), 1};
}

ColorBytes HostColorToPackedColor(const KVGP_Color& color) {
  return ColorBytes{ChannelByte(color.red), ChannelByte(color.green), ChannelByte(color.blue)};
}

TVM::TemporalEase HostEaseToTemporalEase(const KVGP_KeyframeEase& ease) {
  TVM::TemporalEase out;
  out.SetSpeed(ease.speed);
  out.SetInfluence(ease.influence);
  return out;
}

int32_t EffectParamTypeToValueType(int32_t hostType) {
  switch (hostType) {
    case 0: return BE::kParamValueType_UInt32;
    case 1:
    case 7: return BE::kParamValueType_Int32;
    case 2:
    case 3: return BE::kParamValueType_Float;
    case 4:
    case 13:
    case 14:
    case 15: return BE::kParamValueType_Bool;
    case 5: return BE::kParamValueType_UInt64;
    case 6: return BE::kParamValueType_Point;
    case 10: return BE::kParamValueType_Double;
    default: return -1;
  }
}

uint32_t ReadBlobUInt32IfTagged(const BE::IParameterRef& param) {
  const TVM::BinaryData data = BinaryValue(param);
  if (data.GetSize() != 8) return 0;
  const uint64_t v = LittleEndian64(data.GetData());
  // 0x0000000100007FFF has the tag 1 and answers 0x7FFF; a stored 0 and a missing tag both answer
  // 0.
  return (v >> 32) == 1 ? static_cast<uint32_t>(v & 0xFFFFFFFFu) : 0;
}

bool HasEightByteBlob(const BE::IParameterRef& param) { return BinaryValue(param).GetSize() == 8; }

KVGP_Color ReadTaggedColor(const BE::IParameterRef& param) {
  // A value without the tag reads as 0 and comes out as opaque black.
  const uint32_t v = ReadBlobUInt32IfTagged(param);
  return ByteColorToHostColor(ColorBytes{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                                         static_cast<uint8_t>((v >> 16) & 0xFF)});
}
