// The fast path of exact_exp and exact_sincos, written once over a lane type
// L: a double, or a SIMD vector of doubles. Every step is an IEEE operation
// on each element (+, -, *, comparisons, selects, exact table loads), and the
// only other step, the error of a product, is exact in every form (fused
// multiply-add or Dekker's split, with no product near underflow), so every
// instantiation gives the same bits. docs/exact-maths.md derives the error
// bounds quoted on the lines below.
//
// A lane type L provides: L(double) (broadcast), + - * on L, L::width lanes,
// L::Mask with & | ~, comparisons ge/le/lt/eq, select(mask, a, b), abs,
// mask_bits (lane i in bit i), load(L{}, p) and store(p, v) of L::width
// doubles, factor(a) (a SplitFactor or a FusedFactor) with
// product_error(factor(a), factor(b), a*b), and the table lookups
// exp_table_at and sincos_table_at.
//
// Everything here is in an unnamed namespace: each variant's file compiles
// its own copy with its own instruction set, and no copy is shared with
// another file through the linker.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "exact_math.h"
#include "exact_math_accurate.h"
#include "exact_math_tables.h"

namespace {

// Adding and subtracting 1.5 * 2^52 rounds a double t with |t| < 2^51 to the
// nearest integer (ties to even); in between, the low 32 bits of t + shift
// hold that integer in two's complement.
constexpr double rounding_shift = 0x1.8p52;

// The fast path's domains are exact_math.h's without their tiny ends: below
// these bounds the results are known (see exp_vector and sincos_vector), and no product of
// the path comes near underflow.
constexpr double exp_tiny = 0x1p-54;
constexpr double sincos_tiny = 0x1p-27;

// A reduced argument below this is sent to the accurate path: it never
// happens on a double of the domains, and it keeps every product far from
// underflow, where a fused and a split product could differ.
constexpr double reduced_floor = 0x1p-300;

// The rounding tests' thresholds (docs/exact-maths.md): a result h + l whose
// error bound is e is decided when RN(h + (l - e)) == RN(h + (l + e)).
constexpr double exp_error_bound = 0x1p-77;  // relative; proven < 2^-78.4
// sin and cos: e = cubic |B| |r|^3 + linear |B r| + table |A| + floor for
// A cos r + B sin r (see rotation).
constexpr double sincos_error_cubic = 0x1p-52;   // proven < 2^-52.33
constexpr double sincos_error_linear = 0x1p-98;  // proven < 2^-100.2
constexpr double sincos_error_table = 0x1p-85;   // proven < 2^-86.8
constexpr double sincos_error_floor = 0x1p-126;  // proven < 2^-130.4

// s + t = a + b exactly, when a == 0 or |a| >= |b|.
template <typename L>
void fast_two_sum(L a, L b, L& s, L& t) {
  s = a + b;
  t = b - (s - a);
}

// s + t = a + b exactly, for any a and b.
template <typename L>
void two_sum(L a, L b, L& s, L& t) {
  s = a + b;
  const L b_part = s - a;
  t = (a - (s - b_part)) + (b - b_part);
}

// A factor of exact products, prepared once however many products it
// enters. Where the products' errors come from Dekker's split, the factor is
// split once: a = hi + lo exactly, hi of at most 26 significant bits and lo
// of at most 26 (Veltkamp's split with 2^27 + 1; exact for |a| < 2^995).
template <typename L>
struct SplitFactor {
  L hi;
  L lo;
};

template <typename L>
SplitFactor<L> split_factor(L a) {
  const L a_scaled = a * L(134217729.0);  // 2^27 + 1
  const L hi = a_scaled - (a_scaled - a);
  return {hi, a - hi};
}

// -a = (-hi) + (-lo) is a split of the same kind.
template <typename L>
SplitFactor<L> negated(const SplitFactor<L>& f) {
  return {L(0.0) - f.hi, L(0.0) - f.lo};
}

// a * b - p exactly for p = RN(a * b), by Dekker's product of the splits:
// exact when a * b is 0 or above 2^-969 (no partial product underflows),
// where it equals the fused form fma(a, b, -p); an exact 0 comes out +0 in
// both (a zero difference rounds to +0, and +0 + -0 = +0).
template <typename L>
L split_product_error(const SplitFactor<L>& a, const SplitFactor<L>& b, L p) {
  return (((a.hi * b.hi - p) + a.hi * b.lo) + a.lo * b.hi) + a.lo * b.lo;
}

// Where the product's error is one fused multiply-subtract, the factor is
// the value itself.
template <typename L>
struct FusedFactor {
  L whole;
};

template <typename L>
FusedFactor<L> negated(const FusedFactor<L>& f) {
  return {L(0.0) - f.whole};
}

// The rounding test: true where every value within e of h + l rounds to h
// (h = RN(h + l), e >= the error bound; RN is monotonic).
template <typename L>
typename L::Mask rounding_decided(L h, L l, L e) {
  return eq(h + (l - e), h + (l + e));
}

// Per lane, for the lane types that load tables one lane at a time:
// k = round(x * 256 / ln 2) in [-1736, 0] from the low bits of t + shift,
// and 2^(k / 256) = 2^m * exp2_table[i] with k = 256 m + i. The bits of 2^m:
inline std::uint64_t exp_scale_bits(std::int32_t k) {
  return static_cast<std::uint64_t>(1023 + (k >> 8)) << 52;
}

// j = round(x * 512 / pi) in [0, 3113]: sin and cos of j pi / 512 from the
// first quadrant's entry, turned to quadrant q = (j / 256) mod 4 without a
// branch: (sin, cos) = (s, c), (c, -s), (-s, -c), (-c, s) for q = 0 .. 3,
// that is the pair swapped when q is odd and each sign bit flipped by an
// exclusive or (exact). sin = entry[swap], entry[swap + 1] and
// cos = entry[2 - swap], entry[3 - swap], with their signs.
struct SincosLaneEntry {
  const double* entry;  // s.hi, s.lo, c.hi, c.lo
  std::uint32_t swap;
  std::uint64_t sin_sign;
  std::uint64_t cos_sign;
};

inline SincosLaneEntry sincos_lane_entry(std::uint32_t j) {
  const std::uint32_t q = j >> 8 & 3;
  return {&sincos_table[j & 255].sin.hi, (q & 1) * 2, static_cast<std::uint64_t>(q >> 1) << 63,
          static_cast<std::uint64_t>((q ^ q >> 1) & 1) << 63};
}

inline double with_sign_flipped(double value, std::uint64_t sign) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits ^= sign;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline std::uint32_t low_bits(double shifted) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &shifted, sizeof bits);
  return static_cast<std::uint32_t>(bits);
}

inline void exp_table_entry(double shifted, double& t_hi, double& t_lo, double& scale) {
  const auto k = static_cast<std::int32_t>(low_bits(shifted));
  const DoubleDouble& entry = exp2_table[k & 255];
  t_hi = entry.hi;
  t_lo = entry.lo;
  const std::uint64_t scale_bits = exp_scale_bits(k);
  std::memcpy(&scale, &scale_bits, sizeof scale);
}

inline void sincos_table_entry(double shifted, double& s_hi, double& s_lo, double& c_hi,
                               double& c_lo) {
  const SincosLaneEntry e = sincos_lane_entry(low_bits(shifted));
  s_hi = with_sign_flipped(e.entry[e.swap], e.sin_sign);
  s_lo = with_sign_flipped(e.entry[e.swap + 1], e.sin_sign);
  c_hi = with_sign_flipped(e.entry[2 - e.swap], e.cos_sign);
  c_lo = with_sign_flipped(e.entry[3 - e.swap], e.cos_sign);
}

// e^x as h + l for x in [exp_domain_low, -2^-54], with
// |h + l - e^x| < 2^-78.4 e^x (docs/exact-maths.md), and whether the rounding
// of e^x to nearest is decided; the result h is that rounding where it is.
// Bounds below are absolute unless said otherwise, with |r| <= 0.0013538.
template <typename L>
L exp_fast_in_domain(L x, typename L::Mask& decided) {
  const L shifted = x * L(exp_steps_per_unit) + L(rounding_shift);
  const L k = shifted - L(rounding_shift);  // |k| <= 1736
  // r = x - k ln2/256: k * step[0] and k * step[1] are exact (11 + 42 bits),
  // and so is x - k * step[0] (docs).
  const L a = x - k * L(exp_step[0]);
  L r_hi, r_t;
  two_sum(a, k * L(-exp_step[1]), r_hi, r_t);
  const L r_lo = r_t + k * L(-exp_step[2]);  // |r_hi + r_lo - r| < 2^-115
  // expm1(r) = e_hi + e_lo
  const L z_hi = r_hi * r_hi;
  const auto r_factor = factor(r_hi);
  const L z_lo = product_error(r_factor, r_factor, z_hi);  // exact
  const L half_z = L(0.5) * z_hi;
  const L half_z_lo = L(0.5) * z_lo;
  L e_hi, e_t;
  fast_two_sum(r_hi, half_z, e_hi, e_t);  // exact: |r_hi| > |half_z|
  // r^3/6 + r^4/24 + r^5/120 + r^6/720: truncation < 2^-79.01, rounding < 2^-82.0
  const L poly = (r_hi * z_hi) *
                 (L(1.0 / 6) + r_hi * (L(1.0 / 24) + r_hi * (L(1.0 / 120) + r_hi * L(1.0 / 720))));
  // |e_hi + e_lo - expm1(r)| < 2^-78.66 (four sums below 2^-31, the dropped
  // r_lo terms, the truncation and the polynomial's rounding)
  const L e_lo = e_t + (half_z_lo + (r_lo + (r_hi * r_lo + poly)));
  // e^x = 2^m * T * (1 + expm1(r)), T = t_hi + t_lo (relative error < 2^-106)
  L t_hi, t_lo, scale;
  exp_table_at(shifted, t_hi, t_lo, scale);
  const L p_hi = t_hi * e_hi;
  const L p_lo = product_error(factor(t_hi), factor(e_hi), p_hi);  // exact
  L y_hi, y_t;
  fast_two_sum(t_hi, p_hi, y_hi, y_t);  // exact: |t_hi| > |p_hi|
  // five roundings below 2^-84 each, and t_lo * e_lo dropped (< 2^-83)
  const L y_lo = y_t + (p_lo + (t_lo + (t_hi * e_lo + t_lo * e_hi)));
  L h, l;
  fast_two_sum(y_hi, y_lo, h, l);  // exact: |y_hi| > |y_lo|
  decided = rounding_decided(h, l, h * L(exp_error_bound)) & ge(abs(r_hi), L(reduced_floor));
  return h * scale;  // exact: 2^m with m in [-7, 0]
}

// A * cos r + B * sin r as h + l, with (A, B) = (sin, cos) or (cos, -sin) of
// j pi / 512; |r| <= 0.0030680, ps ~ sin r - r and pc ~ cos r - 1 + r^2/2
// from r_hi, pc_rest = pc - (r^2/2 - half_z) (the rest of r^2/2 below
// half_z, see the caller), half_z + half_z_lo = r_hi^2 / 2 exactly, r_lo_scaled =
// r_lo (1 - r_hi^2 / 2), r_cubed = |r_hi^3| rounded. e bounds the error:
// 2^-52.33 |B r^3| + 2^-100.2 |B r| + 2^-86.8 |A| + 2^-130.4 (docs/exact-maths.md).
// Where the result is near 0, A is 0 (|A| >= sin(pi/512) > 2 |r| otherwise),
// so the bound is relative there. The factors are a_hi's, b_hi's, r_hi's
// and half_z's, prepared once for both rotations.
template <typename L, typename F>
inline void rotation(L a_hi, L a_lo, L b_hi, L b_lo, L r_hi, L r_lo_scaled, L half_z, L ps,
                     L pc_rest, L r_cubed, const F& a_factor, const F& b_factor,
                     const F& r_factor, const F& half_z_factor, L& h, L& l, L& e) {
  const L p_hi = b_hi * r_hi;
  const L p_lo = product_error(b_factor, r_factor, p_hi);  // exact
  const L q_hi = a_hi * half_z;
  const L q_lo = product_error(a_factor, half_z_factor, q_hi);  // exact
  L s1, t1, s2, t2;
  fast_two_sum(a_hi, p_hi, s1, t1);    // exact: a_hi == 0 or |a_hi| >= sin(pi/512) > |p_hi|
  two_sum(s1, L(0.0) - q_hi, s2, t2);  // exact
  // The remaining terms, small ones first, each with a bound on its size;
  // here A = a_hi, B = b_hi, R = |r_hi| <= 0.0030680 and u = 2^-53, with
  // |a_lo| <= u |A| and |b_lo| <= u |B| (the table's low parts), |ps| <=
  // R^3 / 6, |pc_rest| < 2^-37.97 and |r_lo| <= u R + 2^-82.05. Each of the
  // six products and ten sums rounds within u of its value: the sums before
  // B ps total below 2^-37.9 |A| + 3 u |B| R + 2^-82.05 |B|, those after it
  // up to |B| R^3 / 6 + 3 u (|A| + |B| R). docs/exact-maths.md collects these
  // roundings by what they scale with (|B| R^3, |B| R, |A|, absolute).
  L w = b_lo * ps              // u |B| R^3 / 6
        - a_lo * half_z;       // u |A| R^2 / 2 < 2^-70.7 |A|
  w = w + a_hi * pc_rest;      // 2^-37.97 |A|
  w = w - q_lo;                // u |A| R^2 / 2 < 2^-70.7 |A| (A half_z's rounding)
  w = w + p_lo;                // u |B| R (B r_hi's rounding)
  w = w + b_lo * r_hi;         // u |B| R
  w = w + b_hi * r_lo_scaled;  // |B| (u R + 2^-82.05)
  w = w + b_hi * ps;           // |B| R^3 / 6 < 2^-27.6 |B|
  w = w + a_lo;                // u |A|
  w = w + t2;                  // u |s2|, about u (|A| + |B| R)
  w = w + t1;                  // u |s1|, about u (|A| + |B| R)
  two_sum(s2, w, h, l);        // exact
  e = ((abs(b_hi) * r_cubed) * L(sincos_error_cubic) + abs(p_hi) * L(sincos_error_linear)) +
      (abs(a_hi) * L(sincos_error_table) + L(sincos_error_floor));
}

// sin x and cos x as h + l for x in [2^-27, sincos_domain_high], each within
// the bound rotation gives (at most 2^-77.3), and whether their roundings are
// decided.
template <typename L>
void sincos_fast_in_domain(L x, L& sine, L& cosine, typename L::Mask& decided) {
  const L shifted = x * L(sincos_steps_per_unit) + L(rounding_shift);
  const L j = shifted - L(rounding_shift);  // 0 <= j <= 3113
  // r = x - j pi/512: j * step[0] and j * step[1] are exact (12 + 41 bits),
  // and so is x - j * step[0] (docs).
  const L a = x - j * L(sincos_step[0]);
  L r_hi, r_t;
  two_sum(a, j * L(-sincos_step[1]), r_hi, r_t);
  // |r_hi + r_lo - r| < 2^-106 |r_hi| + 2^-133.4
  const L r_lo = r_t + j * L(-sincos_step[2]);
  const L z_hi = r_hi * r_hi;
  const auto r_factor = factor(r_hi);
  const L z_lo = product_error(r_factor, r_factor, z_hi);  // exact
  const L half_z = L(0.5) * z_hi;
  const L half_z_lo = L(0.5) * z_lo;
  // r^2/2 = half_z + half_z_rest, to < 2^-120
  const L half_z_rest = half_z_lo + r_hi * r_lo;
  // sin r_hi - r_hi = -r^3/6 + r^5/120 - r^7/5040 (r = r_hi) + ..., within
  // 2^-53.40 |r_hi|^3 (truncation 2^-68.6, rounding 4.5 units of 2^-53)
  const L r_cubed = r_hi * z_hi;
  const L ps = r_cubed * (L(-1.0 / 6) + z_hi * (L(1.0 / 120) + z_hi * L(-1.0 / 5040)));
  const L r_lo_scaled = r_lo * (L(1.0) - half_z);
  // cos r - 1 + r^2/2 = r^4/24 - r^6/720 + r^8/40320 - ...
  const L pc = (z_hi * z_hi) * (L(1.0 / 24) + z_hi * (L(-1.0 / 720) + z_hi * L(1.0 / 40320)));
  L s_hi, s_lo, c_hi, c_lo;
  sincos_table_at(shifted, s_hi, s_lo, c_hi, c_lo);
  L sin_h, sin_l, sin_e, cos_h, cos_l, cos_e;
  const L r_cubed_size = abs(r_cubed);
  const auto s_factor = factor(s_hi);
  const auto c_factor = factor(c_hi);
  const auto half_z_factor = factor(half_z);
  const L pc_rest = pc - half_z_rest;  // the same in both rotations
  rotation(s_hi, s_lo, c_hi, c_lo, r_hi, r_lo_scaled, half_z, ps, pc_rest, r_cubed_size,
           s_factor, c_factor, r_factor, half_z_factor, sin_h, sin_l, sin_e);
  rotation(c_hi, c_lo, L(0.0) - s_hi, L(0.0) - s_lo, r_hi, r_lo_scaled, half_z, ps, pc_rest,
           r_cubed_size, c_factor, negated(s_factor), r_factor, half_z_factor, cos_h, cos_l,
           cos_e);
  decided = rounding_decided(sin_h, sin_l, sin_e) & rounding_decided(cos_h, cos_l, cos_e) &
            ge(abs(r_hi), L(reduced_floor));
  sine = sin_h;
  cosine = cos_h;
}

// exact_exp on one vector: NaN outside its domain and for NaN; 1 for
// |x| < 2^-54, where 1 - 2^-54 < 1 + x < e^x <= 1 (1 - 2^-54 is the midpoint
// below 1); otherwise the fast path. `decided` is false where the accurate
// path must give the result. Where every lane is in the fast path's domain
// (the common case), the selects are skipped.
template <typename L>
L exp_vector(L x, typename L::Mask& decided) {
  constexpr unsigned all_lanes = (1u << L::width) - 1;
  const typename L::Mask fast = ge(x, L(exp_domain_low)) & le(x, L(-exp_tiny));
  const bool all_fast = mask_bits(fast) == all_lanes;
  typename L::Mask fast_decided;
  const L y = exp_fast_in_domain(all_fast ? x : select(fast, x, L(-1.0)), fast_decided);
  if (all_fast) {
    decided = fast_decided;
    return y;
  }
  const typename L::Mask inside = ge(x, L(exp_domain_low)) & le(x, L(0.0));
  const typename L::Mask tiny = inside & lt(abs(x), L(exp_tiny));
  decided = fast_decided | ~fast;
  const L nan(std::numeric_limits<double>::quiet_NaN());
  return select(fast, y, select(tiny, L(1.0), nan));
}

// exact_sincos on one vector: NaN outside its domain and for NaN; for
// 0 <= x < 2^-27, sin x rounds to x (x - sin x < x^3/6, under a quarter of
// the spacing below x) and cos x to 1 (1 - x^2/2 < cos x <= 1, and
// x^2/2 < 2^-55); otherwise the fast path (without the selects where every
// lane is in its domain).
template <typename L>
void sincos_vector(L x, L& sine, L& cosine, typename L::Mask& decided) {
  constexpr unsigned all_lanes = (1u << L::width) - 1;
  const typename L::Mask fast = ge(x, L(sincos_tiny)) & le(x, L(sincos_domain_high));
  const bool all_fast = mask_bits(fast) == all_lanes;
  typename L::Mask fast_decided;
  L s, c;
  sincos_fast_in_domain(all_fast ? x : select(fast, x, L(1.0)), s, c, fast_decided);
  if (all_fast) {
    decided = fast_decided;
    sine = s;
    cosine = c;
    return;
  }
  const typename L::Mask inside = ge(x, L(0.0)) & le(x, L(sincos_domain_high));
  const typename L::Mask tiny = inside & lt(x, L(sincos_tiny));
  decided = fast_decided | ~fast;
  const L nan(std::numeric_limits<double>::quiet_NaN());
  sine = select(fast, s, select(tiny, x, nan));
  cosine = select(fast, c, select(tiny, L(1.0), nan));
}

// The lanes' entry points: whole vectors straight from and to the arrays
// while every lane is decided; otherwise (and for the last few lanes, padded)
// through copies, with the accurate path for each undecided lane. The vector
// routine has one call site, so that it is compiled into the loop. Each
// vector is read before it is written, so x may be the result array.
template <typename L>
L load_lanes(const double* x, int lanes, double padding, double (&in)[L::width]) {
  if (lanes == L::width) return load(L{}, x);
  for (int i = 0; i < L::width; ++i) in[i] = i < lanes ? x[i] : padding;
  return load(L{}, in);
}

template <typename L>
void exp_lanes(const double* x, double* result, int count) {
  constexpr unsigned all_lanes = (1u << L::width) - 1;
  for (int start = 0; start < count; start += L::width) {
    const int lanes = count - start < L::width ? count - start : L::width;
    double in[L::width];
    const L xv = load_lanes<L>(x + start, lanes, -1.0, in);
    typename L::Mask decided;
    const L y = exp_vector(xv, decided);
    const unsigned decided_bits = mask_bits(decided);
    if (lanes == L::width && decided_bits == all_lanes) {
      store(result + start, y);
      continue;
    }
    double out[L::width];
    store(in, xv);
    store(out, y);
    for (int i = 0; i < lanes; ++i) {
      result[start + i] = (decided_bits >> i & 1u) == 0 ? accurate_exp(in[i]) : out[i];
    }
  }
}

template <typename L>
void sincos_lanes(const double* x, double* sine, double* cosine, int count) {
  constexpr unsigned all_lanes = (1u << L::width) - 1;
  for (int start = 0; start < count; start += L::width) {
    const int lanes = count - start < L::width ? count - start : L::width;
    double in[L::width];
    const L xv = load_lanes<L>(x + start, lanes, 1.0, in);
    typename L::Mask decided;
    L sv, cv;
    sincos_vector(xv, sv, cv, decided);
    const unsigned decided_bits = mask_bits(decided);
    if (lanes == L::width && decided_bits == all_lanes) {
      store(sine + start, sv);
      store(cosine + start, cv);
      continue;
    }
    double s[L::width];
    double c[L::width];
    store(in, xv);
    store(s, sv);
    store(c, cv);
    for (int i = 0; i < lanes; ++i) {
      if ((decided_bits >> i & 1u) == 0) accurate_sincos(in[i], s[i], c[i]);
      sine[start + i] = s[i];
      cosine[start + i] = c[i];
    }
  }
}

// The fast path alone, for the tests: results as the fast path rounds them,
// and for each lane whether its rounding test decided it.
template <typename L>
void exp_lanes_fast_only(const double* x, double* result, bool* decided_out, int count) {
  for (int start = 0; start < count; start += L::width) {
    const int lanes = count - start < L::width ? count - start : L::width;
    double in[L::width];
    double out[L::width];
    for (int i = 0; i < L::width; ++i) in[i] = i < lanes ? x[start + i] : -1.0;
    typename L::Mask decided;
    store(out, exp_vector(load(L{}, in), decided));
    const unsigned bits = mask_bits(decided);
    for (int i = 0; i < lanes; ++i) {
      result[start + i] = out[i];
      decided_out[start + i] = (bits >> i & 1u) != 0;
    }
  }
}

template <typename L>
void sincos_lanes_fast_only(const double* x, double* sine, double* cosine, bool* decided_out,
                            int count) {
  for (int start = 0; start < count; start += L::width) {
    const int lanes = count - start < L::width ? count - start : L::width;
    double in[L::width];
    double s[L::width];
    double c[L::width];
    for (int i = 0; i < L::width; ++i) in[i] = i < lanes ? x[start + i] : 1.0;
    typename L::Mask decided;
    L sv, cv;
    sincos_vector(load(L{}, in), sv, cv, decided);
    store(s, sv);
    store(c, cv);
    const unsigned bits = mask_bits(decided);
    for (int i = 0; i < lanes; ++i) {
      sine[start + i] = s[i];
      cosine[start + i] = c[i];
      decided_out[start + i] = (bits >> i & 1u) != 0;
    }
  }
}

}  // namespace
