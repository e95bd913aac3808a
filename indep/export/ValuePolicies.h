#pragma once
// How a host number becomes the number a Tandrel parameter expects: the value
// policies (a scale, a shift by one, a test for one choice, a division by a
// frame size, a clamp), and the conversions of the result to the parameter's
// type. Conversions to integers saturate, so no host value (NaN, huge values,
// values scaled far out of range) is undefined here.
#include <cstdint>
#include <variant>

#include "TVM/ParamValue.h"

namespace Tandrel {

/// c x factor.
struct ScalePolicy {
  double factor = 1.0;
};
/// c.
struct IdentityPolicy {};
/// c - 1.
struct MinusOnePolicy {};
/// (replacement when c > limit, else c) - 1.
struct CapMinusOnePolicy {
  int32_t limit = 0;
  int32_t replacement = 0;
};
/// 1 when c equals match exactly, else 0.
struct EqualsPolicy {
  int32_t match = 0;
};
/// Points: x / xDivisor and y / yDivisor; scalars: c / yDivisor.
struct DividePolicy {
  int32_t xDivisor = 1;
  int32_t yDivisor = 1;
};
/// min(c, 200) / 200, without a lower bound.
struct ClampPolicy {};

using ValuePolicy =
    std::variant<ScalePolicy, IdentityPolicy, MinusOnePolicy, CapMinusOnePolicy, EqualsPolicy, DividePolicy, ClampPolicy>;

/// The policy's rule for one number (a scalar value or an ease speed).
double ApplyScalarPolicy(const ValuePolicy& policy, double c);
/// The policy's rule for a point (each coordinate; the divide policy by its own divisor).
TVM::Point ApplyPointPolicy(const ValuePolicy& policy, double x, double y);

/// r truncated toward zero to 32 bits, held inside the type's range (NaN gives 0).
int32_t SaturatingInt32(double r);
/// r truncated toward zero to 64 bits, held inside that range (NaN gives 0),
/// whose low 32 bits form the value: -1.0 gives 4294967295.
uint32_t LowBitsUInt32(double r);

/// A parameter value of the value type code from the policy's result (points
/// and colours from the raw host numbers: x, y or alpha, red, green, blue in
/// 0..1); monostate for a code no parameter value is made for.
TVM::AnyValue ConvertHostNumbers(uint32_t valueType, const double (&v)[4], const ValuePolicy& policy);

}  // namespace Tandrel
