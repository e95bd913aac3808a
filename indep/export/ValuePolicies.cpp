/*
 * Turns raw host numbers into typed parameter values in two stages. ConvertHostNumbers picks the
 * result type from the value type code, has the policy's arithmetic done in double, and narrows
 * the outcome last. Points take both coordinates through ApplyPointPolicy, while colours bypass
 * the policy. The functions keep no state, so they can be called in any order.
 */
#include "export/ValuePolicies.h"

#include <cmath>

#include "BE/Component.h"
#include "export/TickMath.h"

namespace Tandrel {
namespace {

// Merges the call operators of several lambdas, so std::visit picks one by the policy's type. With
// no catch-all lambda, a policy added to the variant does not compile until it has a rule here.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

double ApplyScalarPolicy(const ValuePolicy& policy, double c) {
  // CapMinusOnePolicy replaces before it subtracts: with limit 5 and replacement 3, 7 gives 2 and
  // 5 gives 4. In ClampPolicy a NaN fails the comparison and gives 1, while -50 gives -0.25.
  return std::visit(Overloaded{
                        [c](const ScalePolicy& p) { return c * p.factor; },
                        [c](const IdentityPolicy&) { return c; },
                        [c](const MinusOnePolicy&) { return c - 1.0; },
                        [c](const CapMinusOnePolicy& p) { return (c > p.limit ? double(p.replacement) : c) - 1.0; },
                        [c](const EqualsPolicy& p) { return c == double(p.match) ? 1.0 : 0.0; },
                        [c](const DividePolicy& p) { return c / double(p.yDivisor); },
                        [c](const ClampPolicy&) { return (c <= 200.0 ? c : 200.0) / 200.0; },
                    },
                    policy);
}

TVM::Point ApplyPointPolicy(const ValuePolicy& policy, double x, double y) {
  // Has to come before the scalar rule, which would divide x by yDivisor as well.
  if (const DividePolicy* p = std::get_if<DividePolicy>(&policy)) return {x / double(p->xDivisor), y / double(p->yDivisor)};
  return {ApplyScalarPolicy(policy, x), ApplyScalarPolicy(policy, y)};
}

int32_t SaturatingInt32(double r) {
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(r)) return 0;
  if (r <= -2147483648.0) return INT32_MIN;
  if (r >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(r);
}

uint32_t LowBitsUInt32(double r) {
  // Wraps modulo 2^32 inside the 64-bit range, so 4294967296.0 gives 0.
  return static_cast<uint32_t>(static_cast<uint64_t>(SaturatingTicks(r)) & 0xFFFFFFFFu);
}

TVM::AnyValue ConvertHostNumbers(uint32_t valueType, const double (&v)[4], const ValuePolicy& policy) {
  switch (valueType) {
    case BE::kParamValueType_Int32: return SaturatingInt32(ApplyScalarPolicy(policy, v[0]));
    case BE::kParamValueType_UInt32: return LowBitsUInt32(ApplyScalarPolicy(policy, v[0]));
    case BE::kParamValueType_Float: return static_cast<float>(ApplyScalarPolicy(policy, v[0]));
    case BE::kParamValueType_Double: return ApplyScalarPolicy(policy, v[0]);
    case BE::kParamValueType_Bool: return ApplyScalarPolicy(policy, v[0]) != 0.0;
    case BE::kParamValueType_UInt64:
      // Colours keep their channels: only the scaling to 0..255 applies.
      return TVM::PackedColor{BE::ConvertValueToColorParameter(static_cast<float>(v[0] * 255.0), static_cast<float>(v[1] * 255.0),
                                                               static_cast<float>(v[2] * 255.0), static_cast<float>(v[3] * 255.0))};
    case BE::kParamValueType_Point: return ApplyPointPolicy(policy, v[0], v[1]);
    default: return std::monostate();
  }
}

}  // namespace Tandrel
