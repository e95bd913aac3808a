#pragma once
// Small conversions between host records and the media framework's records
// that the keyframe, colour and parameter converters share.
#include <cstdint>

#include "BE/Component.h"
#include "TVM/Keyframe.h"
#include "kvgp/KVGP_Types.h"

/// Three colour bytes, red, green and blue.
struct ColorBytes {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const ColorBytes& a, const ColorBytes& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  }
};

/// A host colour packed as red | green << 8 | blue << 16, with a second word of 1.
struct PackedHostColor {
  uint32_t color = 0;
  uint32_t one = 1;
};

/// The host colour of three bytes: alpha 1.0, each channel byte x 257 / 65535.
KVGP_Color ByteColorToHostColor(ColorBytes bytes);
/// Each channel of a host colour as trunc(value x 255), packed; channels
/// outside 0..1 are clamped first (NaN counts as 0).
PackedHostColor PackColor(const KVGP_Color& color);
/// The three bytes of a host colour, each trunc(value x 255) after clamping to 0..1.
ColorBytes HostColorToPackedColor(const KVGP_Color& color);

/// The framework's ease of a host ease: same speed and influence. The
/// framework's influence setter takes only 0..1 and raises its input-contract
/// error for any other value (the host keeps influences in 0..1).
TVM::TemporalEase HostEaseToTemporalEase(const KVGP_KeyframeEase& ease);

/// The parameter value type of a host effect parameter type; -1 for a type
/// that has none.
int32_t EffectParamTypeToValueType(int32_t hostType);

/// The parameter's 8-byte binary value read as a little-endian 64-bit number:
/// its low 32 bits when the high 32 bits are 1, else 0; 0 when the value is
/// not exactly 8 bytes. An empty reference raises the null-interface exception.
uint32_t ReadBlobUInt32IfTagged(const BE::IParameterRef& param);
/// Whether the parameter's binary value is exactly 8 bytes long.
bool HasEightByteBlob(const BE::IParameterRef& param);
/// The host colour of the four bytes that ReadBlobUInt32IfTagged answers
/// (red, green, blue from the low byte up).
KVGP_Color ReadTaggedColor(const BE::IParameterRef& param);
