// The steps of the accurate path (exact_math_accurate.h), open to its tests:
// the enclosure of the exact value at one precision, its rounding test, and
// the precisions the loop tries.
#pragma once

#include <cstdint>

#include "fixed_point.h"

// The exact value lies within error_ulps ulps of +-magnitude (- when
// negative); one ulp is 2^(-32 * fraction limbs of magnitude).
struct FixedEnclosure {
  Limbs magnitude;
  std::uint64_t error_ulps;
  bool negative;
};

// Fraction limbs of each try, in order (128 bits first). The last is only a
// safety net: see exact_math_accurate.cpp for why it is never reached.
inline constexpr int accurate_fraction_limbs[] = {4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128};

// pi / 2 at this precision (>= 1 fraction limb), computed once per
// precision.
FixedEnclosure half_pi_enclosure(int fraction_limbs);

// e^x for x in [exp_domain_low, -2^-54) with at least 4 fraction limbs; false for any
// other x.
bool exp_enclosure(double x, int fraction_limbs, FixedEnclosure& result);

// sin x and cos x for x in [2^-27, sincos_domain_high] with at least 4 fraction limbs;
// false for any other x.
bool sincos_enclosure(double x, int fraction_limbs, FixedEnclosure& sine, FixedEnclosure& cosine);

// The double that every value of the enclosure rounds to (to nearest, ties
// to even), or false when they do not all round alike.
bool round_enclosure(const FixedEnclosure& enclosure, double& out);
