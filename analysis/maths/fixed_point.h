// Non-negative fixed-point numbers of many 32-bit limbs, the arithmetic of
// the accurate path of exact_exp and exact_sincos. Only 32 x 32 -> 64-bit
// integer products: no wider integer type is needed.
//
// A number with n fraction limbs is a vector of n + 1 limbs, least
// significant first; its value is (the limbs as one integer) / 2^(32 n), so
// the last limb is the integer part (< 2^32) and one "ulp" is 2^(-32 n).
// Operands of one operation have the same number of limbs.
#pragma once

#include <cstdint>
#include <vector>

using Limbs = std::vector<std::uint32_t>;

inline constexpr int limb_bits = 32;

// 0 and v (an integer) with n fraction limbs.
Limbs fixed_zero(int fraction_limbs);
Limbs fixed_integer(std::uint32_t v, int fraction_limbs);

// The double x exactly, or false when it does not fit: x < 0, x >= 2^32,
// NaN, infinity, or a set bit below 2^(-32 n).
bool fixed_from_double(double x, int fraction_limbs, Limbs& out);

int fraction_limbs_of(const Limbs& a);
bool fixed_is_zero(const Limbs& a);
// -1, 0 or 1 as a < b, a == b, a > b.
int fixed_compare(const Limbs& a, const Limbs& b);

// a += b and a -= b, exact. The sum must stay below 2^32 and a >= b for the
// difference (both hold wherever they are used: values stay below 20).
void fixed_add(Limbs& a, const Limbs& b);
void fixed_subtract(Limbs& a, const Limbs& b);
// a += e ulps, exact.
void fixed_add_ulps(Limbs& a, std::uint64_t e);

// a * b truncated to the ulp: the result is at most 1 ulp below the exact
// product, never above. The exact product must be below 2^32.
Limbs fixed_multiply(const Limbs& a, const Limbs& b);
// a * m, exact (a * m < 2^32).
void fixed_multiply_small(Limbs& a, std::uint32_t m);
// a / d truncated (d > 0): at most 1 ulp below a / d, never above.
void fixed_divide_small(Limbs& a, std::uint32_t d);
// a / 2^bits; false, and a unchanged, when a set bit would be lost.
bool fixed_shift_right_exact(Limbs& a, int bits);
// The same number with fewer fraction limbs, truncated: at most 1 ulp (of
// the shorter form) below.
Limbs fixed_truncate(const Limbs& a, int fraction_limbs);

// a rounded to the nearest double, ties to even, from its exact bits. False
// when a is not 0 and below 2^-1000 (out of this path's range; the results
// it rounds are never so small, so such an end of an enclosure only means
// "undecided").
bool fixed_to_double(const Limbs& a, double& out);
