#pragma once
// A host time or ratio of a saved host project ([value, scale]) as an exact
// fraction, for checks of where layers lie.
#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

struct Fraction {
  __int128 num = 0, den = 1;
  Fraction() = default;
  // Kept reduced, with a positive denominator, so that sums of host times stay inside 128 bits.
  Fraction(__int128 n, __int128 d) : num(n), den(d) {
    if (den < 0) num = -num, den = -den;
    __int128 a = num < 0 ? -num : num, b = den;
    while (b != 0) {
      const __int128 r = a % b;
      a = b;
      b = r;
    }
    if (a > 1) num /= a, den /= a;
  }
  static Fraction Of(const nlohmann::json& t) { return {t.at(0).get<int64_t>(), t.at(1).get<int64_t>()}; }
  friend Fraction operator+(Fraction a, Fraction b) { return {a.num * b.den + b.num * a.den, a.den * b.den}; }
  friend Fraction operator-(Fraction a, Fraction b) { return {a.num * b.den - b.num * a.den, a.den * b.den}; }
  friend Fraction operator*(Fraction a, Fraction b) { return {a.num * b.num, a.den * b.den}; }
  friend Fraction operator/(Fraction a, Fraction b) { return {a.num * b.den, a.den * b.num}; }
  friend bool operator<(Fraction a, Fraction b) { return a.num * b.den < b.num * a.den; }
  friend bool operator==(Fraction a, Fraction b) { return a.num == b.num && a.den == b.den; }
  /// The least whole number at or above the fraction.
  int64_t Ceil() const {
    const __int128 q = num / den;
    return static_cast<int64_t>(num % den != 0 && num > 0 ? q + 1 : q);
  }
  double ToDouble() const { return static_cast<double>(num) / static_cast<double>(den); }
  std::string Text() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9f", ToDouble());
    return buffer;
  }
};
