// The four-lane type of the AVX and AVX2+FMA forms of the fast exp and
// sincos, and their table lookups, for files compiled with AVX or more only.
// Everything here has internal linkage, so each including file compiles its
// own copy with its own flags and no function compiled with AVX2 can stand
// in for another file's (see exact_math_kernel.h). The including file adds
// the exact products' errors (factor, product_error), which differ.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "exact_math_kernel.h"

namespace {

struct AvxMask {
  __m256d m;
};

AvxMask operator&(AvxMask a, AvxMask b) { return {_mm256_and_pd(a.m, b.m)}; }
AvxMask operator|(AvxMask a, AvxMask b) { return {_mm256_or_pd(a.m, b.m)}; }
AvxMask operator~(AvxMask a) {
  return {_mm256_xor_pd(a.m, _mm256_castsi256_pd(_mm256_set1_epi32(-1)))};
}

struct Avx {
  static constexpr int width = 4;
  using Mask = AvxMask;
  __m256d v;
  Avx() = default;
  explicit Avx(double value) : v(_mm256_set1_pd(value)) {}
  explicit Avx(__m256d value) : v(value) {}
};

Avx operator+(Avx a, Avx b) { return Avx(_mm256_add_pd(a.v, b.v)); }
Avx operator-(Avx a, Avx b) { return Avx(_mm256_sub_pd(a.v, b.v)); }
Avx operator*(Avx a, Avx b) { return Avx(_mm256_mul_pd(a.v, b.v)); }
AvxMask ge(Avx a, Avx b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GE_OQ)}; }
AvxMask le(Avx a, Avx b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
AvxMask lt(Avx a, Avx b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
AvxMask eq(Avx a, Avx b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }
Avx select(AvxMask m, Avx a, Avx b) { return Avx(_mm256_blendv_pd(b.v, a.v, m.m)); }
Avx abs(Avx a) { return Avx(_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)); }
unsigned mask_bits(AvxMask m) { return static_cast<unsigned>(_mm256_movemask_pd(m.m)); }
Avx load(Avx, const double* p) { return Avx(_mm256_loadu_pd(p)); }
void store(double* p, Avx a) { _mm256_storeu_pd(p, a.v); }

// The tables: each lane's entry loaded whole and the lanes interleaved; the
// integers' bits (low 32 bits of each lane of t + shift) turned into the
// scale, the quadrant's swap and its signs two lanes at a time (AVX has no
// 256-bit integer operations). Plain loads and shuffles: they cost less
// than AVX2's gathers on the processors measured.
struct LaneBits {
  __m128i low;   // lanes 0 and 1
  __m128i high;  // lanes 2 and 3
};

LaneBits lane_bits(Avx shifted) {
  return {_mm_castpd_si128(_mm256_castpd256_pd128(shifted.v)),
          _mm_castpd_si128(_mm256_extractf128_pd(shifted.v, 1))};
}

std::int32_t first_integer(__m128i bits) { return _mm_cvtsi128_si32(bits); }
std::int32_t second_integer(__m128i bits) {
  return _mm_cvtsi128_si32(_mm_unpackhi_epi64(bits, bits));
}

__m256d join(__m128i low, __m128i high) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_castsi128_pd(low)),
                              _mm_castsi128_pd(high), 1);
}

// 2^m with m = k >> 8 (k >= -1736, so 1023 + m fits the exponent's 11 bits)
__m128i scale_bits(__m128i bits) {
  return _mm_slli_epi64(_mm_add_epi32(_mm_srai_epi32(bits, 8), _mm_set1_epi32(1023)), 52);
}

void exp_table_at(Avx shifted, Avx& t_hi, Avx& t_lo, Avx& scale) {
  const LaneBits k = lane_bits(shifted);
  const __m128d e0 = _mm_loadu_pd(&exp2_table[first_integer(k.low) & 255].hi);
  const __m128d e1 = _mm_loadu_pd(&exp2_table[second_integer(k.low) & 255].hi);
  const __m128d e2 = _mm_loadu_pd(&exp2_table[first_integer(k.high) & 255].hi);
  const __m128d e3 = _mm_loadu_pd(&exp2_table[second_integer(k.high) & 255].hi);
  const __m256d e02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(e0), e2, 1);
  const __m256d e13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(e1), e3, 1);
  t_hi = Avx(_mm256_unpacklo_pd(e02, e13));
  t_lo = Avx(_mm256_unpackhi_pd(e02, e13));
  scale = Avx(join(scale_bits(k.low), scale_bits(k.high)));
}

// Bit `bit` of each lane's integer as the lane's sign bit.
__m128i bit_to_sign(__m128i bits, int bit) {
  return _mm_sll_epi64(bits, _mm_cvtsi32_si128(63 - bit));
}

// All ones in the lanes whose sign bit is set.
__m128i sign_to_mask(__m128i signs) {
  return _mm_shuffle_epi32(_mm_srai_epi32(signs, 31), 0xF5);
}

// Quadrant q = bits 8 and 9 of j: (sin, cos) = (s, c), (c, -s), (-s, -c),
// (-c, s) for q = 0 .. 3.
void sincos_table_at(Avx shifted, Avx& s_hi, Avx& s_lo, Avx& c_hi, Avx& c_lo) {
  const LaneBits j = lane_bits(shifted);
  const __m256d e0 = _mm256_loadu_pd(&sincos_table[first_integer(j.low) & 255].sin.hi);
  const __m256d e1 = _mm256_loadu_pd(&sincos_table[second_integer(j.low) & 255].sin.hi);
  const __m256d e2 = _mm256_loadu_pd(&sincos_table[first_integer(j.high) & 255].sin.hi);
  const __m256d e3 = _mm256_loadu_pd(&sincos_table[second_integer(j.high) & 255].sin.hi);
  // (s.hi, s.lo, c.hi, c.lo) of four lanes to four vectors of one part each
  const __m256d hi01 = _mm256_unpacklo_pd(e0, e1);
  const __m256d lo01 = _mm256_unpackhi_pd(e0, e1);
  const __m256d hi23 = _mm256_unpacklo_pd(e2, e3);
  const __m256d lo23 = _mm256_unpackhi_pd(e2, e3);
  const Avx s0(_mm256_permute2f128_pd(hi01, hi23, 0x20));
  const Avx s1(_mm256_permute2f128_pd(lo01, lo23, 0x20));
  const Avx c0(_mm256_permute2f128_pd(hi01, hi23, 0x31));
  const Avx c1(_mm256_permute2f128_pd(lo01, lo23, 0x31));
  const __m128i odd_low = bit_to_sign(j.low, 8);
  const __m128i odd_high = bit_to_sign(j.high, 8);
  const __m128i half_low = bit_to_sign(j.low, 9);
  const __m128i half_high = bit_to_sign(j.high, 9);
  const AvxMask swap{join(sign_to_mask(odd_low), sign_to_mask(odd_high))};
  const __m256d sign_bit = _mm256_set1_pd(-0.0);
  const __m256d sin_sign = _mm256_and_pd(join(half_low, half_high), sign_bit);
  const __m256d cos_sign = _mm256_and_pd(
      join(_mm_xor_si128(half_low, odd_low), _mm_xor_si128(half_high, odd_high)), sign_bit);
  s_hi = Avx(_mm256_xor_pd(select(swap, c0, s0).v, sin_sign));
  s_lo = Avx(_mm256_xor_pd(select(swap, c1, s1).v, sin_sign));
  c_hi = Avx(_mm256_xor_pd(select(swap, s0, c0).v, cos_sign));
  c_lo = Avx(_mm256_xor_pd(select(swap, s1, c1).v, cos_sign));
}


}  // namespace
