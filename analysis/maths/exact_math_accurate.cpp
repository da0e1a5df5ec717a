// The accurate path: Ziv's loop in fixed point. At a precision of P = 32 n
// fraction bits (one ulp u = 2^-P) each try computes v and a bound e with the
// exact value in [v - e u, v + e u], rounds both ends to double, and accepts
// when they agree; otherwise it tries again with more bits. The loop ends
// because e^x (x != 0), sin x and cos x (x != 0) at a double are
// transcendental (Lindemann-Weierstrass), so never a double nor a midpoint
// between two; every x where the value is rational (x = 0) is answered
// before the loop. Constants are computed here, not written down.
//
// Error bounds are counted in ulps, each step's on its line. Two rules serve
// throughout (values are exact, "~" marks a computed one):
//  - product, truncated: |a|, |b| <= 1, |a~ - a| <= ea, |b~ - b| <= eb, and
//    ea eb <= 2^P. a~ b~ - a b = a db + b da + da db, at most ea + eb + 1
//    ulps, and truncation takes less than 1 more: ea + eb + 2.
//  - quotient by an integer d >= 1, truncated: ea / d + 1, so ceil(ea / d) + 1.
// Sums and differences are exact and add the bounds. A series whose terms
// alternate in sign and fall in size is stopped at the first term computed
// as 0: that term's bound also bounds the whole remainder.
#include "exact_math_accurate.h"

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "exact_math_accurate_steps.h"
#include "fixed_point.h"

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
// exp(x) rounds to 1 for -2^-54 <= x <= 0: for x < 0, 1 > e^x > 1 + x >=
// 1 - 2^-54, the midpoint between 1 and the double below it (1 - 2^-53).
constexpr double exp_rounds_to_one_from = -0x1p-54;
// Below 2^-27, sin x rounds to x and cos x to 1 (x > 0):
//  - x - x^3/6 < sin x < x, and the double below x is at least x 2^-53
//    away (x 2^-53 exactly when x is a power of two, where the spacing
//    halves; subnormals are spaced wider still), so the midpoint below x is
//    x 2^-54 away, more than x^3/6 when x^2 < 6 2^-54, so for x < 2^-26.
//  - 1 - x^2/2 < cos x < 1, and x^2/2 < 2^-55 is less than 2^-54, the way to
//    the midpoint below 1.
constexpr double sincos_rounds_trivially_below = 0x1p-27;

std::uint64_t divide_up(std::uint64_t e, std::uint64_t d) { return e / d + (e % d != 0 ? 1 : 0); }

// The two rules above: the bound, in ulps, of a truncated product and of a
// truncated quotient by an integer, from their operands' bounds.
std::uint64_t product_error_bound(std::uint64_t ea, std::uint64_t eb) { return ea + eb + 2; }

std::uint64_t quotient_error_bound(std::uint64_t ea, std::uint64_t d) {
  return divide_up(ea, d) + 1;
}

// The product rule needs ea eb <= 2^P. exp's bound, the only one that grows
// (by its squarings), stays below 2^21 up to the cap and is checked against
// 2^32 at the end: every bound before it was smaller, so each squaring had
// ea eb < 2^64 <= 2^P. sin's and cos's bounds stay below 2^11; their products
// have eb = 1.
constexpr std::uint64_t largest_error = std::uint64_t{1} << 32;

// A running alternating sum: its positive and negative terms apart, and the
// sum of their bounds.
struct AlternatingSum {
  Limbs positive;
  Limbs negative;
  std::uint64_t error_ulps;
};

// Adds a term of a series and its bound.
void add_series_term(AlternatingSum& sum, const Limbs& term, std::uint64_t error, bool negative) {
  fixed_add(negative ? sum.negative : sum.positive, term);
  sum.error_ulps += error;
}

// The sum's value, known to be >= 0 exactly. Were the computed difference
// negative, 0 is closer to the exact value, so the bound still holds.
Limbs sum_value(const AlternatingSum& sum) {
  if (fixed_compare(sum.positive, sum.negative) < 0)
    return fixed_zero(fraction_limbs_of(sum.positive));
  Limbs value = sum.positive;
  fixed_subtract(value, sum.negative);
  return value;
}

// atan(1/q) = sum_k (-1)^k / ((2k + 1) q^(2k + 1)), q >= 2, with its bound.
FixedEnclosure inverse_arctangent(std::uint32_t q, int fraction_limbs) {
  AlternatingSum sum{fixed_zero(fraction_limbs), fixed_zero(fraction_limbs), 0};
  const std::uint32_t q_squared = q * q;  // q <= 239
  Limbs power = fixed_integer(1, fraction_limbs);
  fixed_divide_small(power, q);
  std::uint64_t power_error = 1;  // 1/q, truncated
  for (std::uint32_t k = 0;; ++k) {
    Limbs term = power;
    fixed_divide_small(term, 2 * k + 1);
    const std::uint64_t term_error = quotient_error_bound(power_error, 2 * k + 1);
    if (fixed_is_zero(term)) {  // the remainder is below this term's bound
      sum.error_ulps += term_error;
      break;
    }
    add_series_term(sum, term, term_error, k % 2 == 1);
    fixed_divide_small(power, q_squared);
    power_error = quotient_error_bound(power_error, q_squared);  // stays below 2
  }
  return {sum_value(sum), sum.error_ulps, false};
}

// pi/2 = 8 atan(1/5) - 2 atan(1/239) (Machin's formula over 2), one guard
// limb beyond the precision asked for: 8 eA + 2 eB guard ulps, then the
// truncation to the precision: ceil((8 eA + 2 eB) / 2^32) + 1 ulps.
FixedEnclosure compute_half_pi(int fraction_limbs) {
  FixedEnclosure a = inverse_arctangent(5, fraction_limbs + 1);
  const FixedEnclosure b = inverse_arctangent(239, fraction_limbs + 1);
  fixed_multiply_small(a.magnitude, 8);
  Limbs twice_b = b.magnitude;
  fixed_multiply_small(twice_b, 2);
  fixed_subtract(a.magnitude, twice_b);
  const std::uint64_t guard_error = 8 * a.error_ulps + 2 * b.error_ulps;
  const std::uint64_t ulps_per_guard_limb = std::uint64_t{1} << limb_bits;
  return {fixed_truncate(a.magnitude, fraction_limbs),
          divide_up(guard_error, ulps_per_guard_limb) + 1, false};
}

// sin m (odd) and cos m (even) by Taylor series for 0 <= m < 1, m exact:
// t(k+2) = t(k) m^2 / ((k + 1)(k + 2)), terms alternating and falling.
// m^2 is truncated once (1 ulp); each term's bound follows the product and
// quotient rules, a few ulps, and the sum's bound is their sum.
FixedEnclosure sine_or_cosine_series(const Limbs& m, bool sine) {
  const int n = fraction_limbs_of(m);
  const Limbs m_squared = fixed_multiply(m, m);
  const std::uint64_t m_squared_error = 1;
  Limbs term = sine ? m : fixed_integer(1, n);
  std::uint64_t term_error = 0;
  AlternatingSum sum{term, fixed_zero(n), 0};
  for (std::uint32_t k = sine ? 1 : 0;; k += 2) {
    term = fixed_multiply(term, m_squared);
    fixed_divide_small(term, (k + 1) * (k + 2));
    term_error =
        quotient_error_bound(product_error_bound(term_error, m_squared_error), (k + 1) * (k + 2));
    if (fixed_is_zero(term)) {
      sum.error_ulps += term_error;
      break;
    }
    // The term of m^(k+2): negative for the powers 3, 7, ... and 2, 6, ...
    add_series_term(sum, term, term_error, (k + 2) % 4 == (sine ? 3u : 2u));
  }
  return {sum_value(sum), sum.error_ulps, false};
}

// The quarter turn k nearest to x (within a few ulps: only |x - k pi/2| <
// 0.8 matters) and |x - k pi/2~|, with its sign.
struct Reduced {
  std::uint32_t quarter_turns;
  Limbs magnitude;
  bool negative;
};

Reduced reduce_by_quarter_turns(const Limbs& x, const Limbs& half_pi) {
  Limbs half_of_half_pi = half_pi;
  fixed_divide_small(half_of_half_pi, 2);
  Limbs multiple = fixed_zero(fraction_limbs_of(x));
  std::uint32_t k = 0;
  for (;;) {  // at most 12 turns below 19.1
    Limbs midway = multiple;
    fixed_add(midway, half_of_half_pi);
    if (fixed_compare(x, midway) < 0) break;
    fixed_add(multiple, half_pi);
    ++k;
  }
  Reduced reduced{k, x, false};
  if (fixed_compare(x, multiple) >= 0) {
    fixed_subtract(reduced.magnitude, multiple);
  } else {
    reduced.magnitude = multiple;
    fixed_subtract(reduced.magnitude, x);
    reduced.negative = true;
  }
  return reduced;
}

std::uint64_t binary_exponent(double y) {  // y >= 2^-1022: y in [2^e, 2^(e+1))
  return (std::bit_cast<std::uint64_t>(y) >> 52) & 0x7ff;
}

// The loop shared by exp and sincos: each try at more bits, until both ends
// of every enclosure round alike.
//
// The cap (the last precision, 4096 bits) is a safety net that the domain
// never reaches. A try at P bits fails only when the exact value lies within
// its bound of a midpoint between doubles (or of 0); the bound stays below
// 2^22 ulps even at the cap (exp's up to 11 squarings double it each). The
// smallest results are sin and cos next to the 12 multiples of pi/2 in the
// domain: no double there is nearer to one than 2^-53.9 (the double nearest
// pi/2, measured with MPFR), so no result is below 2^-54 (sin x >=
// 2^-28 below pi/4, e^x > 2^-7). So a try at 4096 bits fails only if the exact
// value's bits after its 53rd significant one repeat the same bit more than
// 4096 - 22 - 54 - 53, about 3960, times. Lindemann-Weierstrass rules out an
// endless run; a finite one that long is not expected among the fewer than
// 2^63 doubles of the domain (a run beyond m bits has a chance of about
// 2^-m at each), the published exhaustive searches of these functions'
// hardest cases in binary64 found none near 100 bits, and the tests'
// arguments never needed more than the second try (192 bits). Were the cap
// reached, the value would round from the midpoint of the last enclosure.
template <typename Try>
void ziv_loop(Try try_at) {
  for (const int fraction_limbs : accurate_fraction_limbs) {
    const bool last = fraction_limbs == std::end(accurate_fraction_limbs)[-1];
    if (try_at(fraction_limbs, last)) return;
  }
}

double round_midpoint(const FixedEnclosure& enclosure) {
  double out = 0.0;
  fixed_to_double(enclosure.magnitude, out);
  return enclosure.negative ? -out : out;
}

}  // namespace

FixedEnclosure half_pi_enclosure(int fraction_limbs) {
  // One per precision, computed on first use; thread_local keeps it safe
  // without locks.
  thread_local std::vector<FixedEnclosure> cache;
  const auto index = static_cast<std::size_t>(fraction_limbs);
  if (cache.size() <= index) cache.resize(index + 1);
  if (cache[index].magnitude.empty()) cache[index] = compute_half_pi(fraction_limbs);
  return cache[index];
}

bool round_enclosure(const FixedEnclosure& enclosure, double& out) {
  Limbs low = enclosure.magnitude;
  Limbs high = enclosure.magnitude;
  Limbs error = fixed_zero(fraction_limbs_of(low));
  fixed_add_ulps(error, enclosure.error_ulps);
  if (fixed_compare(low, error) < 0) return false;  // the sign is not known
  fixed_subtract(low, error);
  fixed_add(high, error);
  double low_rounded = 0.0;
  double high_rounded = 0.0;
  if (!fixed_to_double(low, low_rounded) || !fixed_to_double(high, high_rounded)) return false;
  if (std::bit_cast<std::uint64_t>(low_rounded) != std::bit_cast<std::uint64_t>(high_rounded))
    return false;
  out = enclosure.negative ? -low_rounded : low_rounded;
  return true;
}

// e^x = (e^-t)^(2^s) with y = -x, t = y / 2^s <= 2^-8:
//  - t is exact: y >= 2^-54 has no bit below 2^-106; for y >= 2^-9,
//    s <= 11 and t no bit below 2^-61. P >= 128 holds them.
//  - e^-t = sum (-t)^k / k!: t_k = t_(k-1) t / k, with t exact and
//    |t_(k-1)| < 1: ceil((e + 1) / k) + 1 (a few ulps); the series'
//    bound E0 is the sum of the terms' ones.
//  - each of the s squarings of z (|z| <= 1, exactly e^-(t 2^i)): 2E + 2.
//    In all, E = 2^s (E0 + 2) - 2 < 2^11 (E0 + 2).
bool exp_enclosure(double x, int fraction_limbs, FixedEnclosure& result) {
  if (!(x >= exp_domain_low && x < exp_rounds_to_one_from) || fraction_limbs < 4) return false;
  const double y = -x;
  const int exponent = static_cast<int>(binary_exponent(y)) - 1023;
  const int squarings = exponent + 9 > 0 ? exponent + 9 : 0;  // y < 2^(exponent + 1)
  Limbs t;
  if (!fixed_from_double(y, fraction_limbs, t) || !fixed_shift_right_exact(t, squarings))
    return false;
  Limbs term = fixed_integer(1, fraction_limbs);
  std::uint64_t term_error = 0;
  AlternatingSum sum{term, fixed_zero(fraction_limbs), 0};
  for (std::uint32_t k = 1;; ++k) {
    term = fixed_multiply(term, t);  // t is exact: e + 1
    fixed_divide_small(term, k);
    term_error = quotient_error_bound(term_error + 1, k);
    if (fixed_is_zero(term)) {
      sum.error_ulps += term_error;
      break;
    }
    add_series_term(sum, term, term_error, k % 2 == 1);
  }
  Limbs z = sum_value(sum);
  std::uint64_t error = sum.error_ulps;
  for (int i = 0; i < squarings; ++i) {
    z = fixed_multiply(z, z);
    error = product_error_bound(error, error);
  }
  if (error >= largest_error) return false;
  result = {z, error, false};
  return true;
}

// sin x and cos x from r = x - k pi/2 (k the nearest quarter turn, |r| <
// 0.8): with the computed r~ = x - k (pi/2)~ exact in fixed point,
//  - |r~ - r| <= k e(pi/2) (x and k exact), and since sin and cos have
//    slope at most 1, sin r and cos r lie within that of sin r~, cos r~;
//  - sin |r~| and cos |r~| by series (their bounds above), sin r~ taking
//    r~'s sign;
//  - then the quadrant: k mod 4 = 1 gives sin x = cos r, cos x = -sin r,
//    and so on; the bounds carry over unchanged.
bool sincos_enclosure(double x, int fraction_limbs, FixedEnclosure& sine, FixedEnclosure& cosine) {
  if (!(x >= sincos_rounds_trivially_below && x <= sincos_domain_high) || fraction_limbs < 4)
    return false;
  Limbs fixed_x;
  if (!fixed_from_double(x, fraction_limbs, fixed_x)) return false;  // P >= 80 holds x
  const FixedEnclosure half_pi = half_pi_enclosure(fraction_limbs);
  const Reduced r = reduce_by_quarter_turns(fixed_x, half_pi.magnitude);
  const std::uint64_t reduction_error = r.quarter_turns * half_pi.error_ulps;
  FixedEnclosure sin_r = sine_or_cosine_series(r.magnitude, true);
  FixedEnclosure cos_r = sine_or_cosine_series(r.magnitude, false);
  sin_r.error_ulps += reduction_error;
  sin_r.negative = r.negative;
  cos_r.error_ulps += reduction_error;
  switch (r.quarter_turns % 4) {
    case 0:
      sine = sin_r;
      cosine = cos_r;
      break;
    case 1:
      sine = cos_r;
      cosine = sin_r;
      cosine.negative = !cosine.negative;
      break;
    case 2:
      sine = sin_r;
      sine.negative = !sine.negative;
      cosine = cos_r;
      cosine.negative = true;
      break;
    default:
      sine = cos_r;
      sine.negative = true;
      cosine = sin_r;
      break;
  }
  return true;
}

double accurate_exp(double x) {
  if (!(x >= exp_domain_low && x <= 0.0)) return nan_value;  // NaN too
  if (x >= exp_rounds_to_one_from) return 1.0;
  double result = nan_value;
  ziv_loop([&](int fraction_limbs, bool last) {
    FixedEnclosure e;
    if (!exp_enclosure(x, fraction_limbs, e)) return false;
    if (round_enclosure(e, result)) return true;
    if (last) result = round_midpoint(e);
    return false;
  });
  return result;
}

void accurate_sincos(double x, double& sine, double& cosine) {
  if (!(x >= 0.0 && x <= sincos_domain_high)) {  // NaN too
    sine = cosine = nan_value;
    return;
  }
  if (x < sincos_rounds_trivially_below) {  // 0 and -0 keep their sign
    sine = x;
    cosine = 1.0;
    return;
  }
  sine = cosine = nan_value;
  ziv_loop([&](int fraction_limbs, bool last) {
    FixedEnclosure s;
    FixedEnclosure c;
    if (!sincos_enclosure(x, fraction_limbs, s, c)) return false;
    if (round_enclosure(s, sine) && round_enclosure(c, cosine)) return true;
    if (last) {
      sine = round_midpoint(s);
      cosine = round_midpoint(c);
    }
    return false;
  });
}
