// The fast exp and sincos with AVX-512 (the foundation set only), eight
// lanes per vector: products' errors by fused multiply-subtract, tables by
// gathers. Everything compiled here is this file's own (see
// exact_math_kernel.h).
#include <immintrin.h>

#include "exact_math_kernel.h"
#include "exact_math_variants.h"

namespace {

// Lane i is bit i of the 8-bit mask, so mask_bits returns it unchanged and a full mask equals the
// kernel's all_lanes value, (1u << 8) - 1 = 255.
struct Avx512Mask {
  __mmask8 m;
};

Avx512Mask operator&(Avx512Mask a, Avx512Mask b) { return {static_cast<__mmask8>(a.m & b.m)}; }
Avx512Mask operator|(Avx512Mask a, Avx512Mask b) { return {static_cast<__mmask8>(a.m | b.m)}; }
// With eight lanes every bit of __mmask8 is a lane, so flipping all bits needs no masking
// afterwards.
Avx512Mask operator~(Avx512Mask a) { return {static_cast<__mmask8>(~a.m)}; }

struct Avx512 {
  static constexpr int width = 8;
  using Mask = Avx512Mask;
  __m512d v;
  Avx512() = default;
  explicit Avx512(double value) : v(_mm512_set1_pd(value)) {}
  explicit Avx512(__m512d value) : v(value) {}
};

Avx512 operator+(Avx512 a, Avx512 b) { return Avx512(_mm512_add_pd(a.v, b.v)); }
Avx512 operator-(Avx512 a, Avx512 b) { return Avx512(_mm512_sub_pd(a.v, b.v)); }
Avx512 operator*(Avx512 a, Avx512 b) { return Avx512(_mm512_mul_pd(a.v, b.v)); }
Avx512Mask ge(Avx512 a, Avx512 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_GE_OQ)}; }
Avx512Mask le(Avx512 a, Avx512 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LE_OQ)}; }
Avx512Mask lt(Avx512 a, Avx512 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ)}; }
Avx512Mask eq(Avx512 a, Avx512 b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_EQ_OQ)}; }
// The blend takes its second vector where the mask bit is set, hence b before a: set lanes get a,
// the others b.
Avx512 select(Avx512Mask m, Avx512 a, Avx512 b) {
  return Avx512(_mm512_mask_blend_pd(m.m, b.v, a.v));
}
Avx512 abs(Avx512 a) {
  // Clears only the sign bit, so abs(-0.0) is +0.0 and a NaN stays a NaN.
  const __m512i magnitude = _mm512_set1_epi64(0x7FFFFFFFFFFFFFFF);
  return Avx512(_mm512_castsi512_pd(_mm512_and_epi64(_mm512_castpd_si512(a.v), magnitude)));
}
unsigned mask_bits(Avx512Mask m) { return m.m; }
Avx512 load(Avx512, const double* p) { return Avx512(_mm512_loadu_pd(p)); }
void store(double* p, Avx512 a) { _mm512_storeu_pd(p, a.v); }
FusedFactor<Avx512> factor(Avx512 a) { return {a}; }
Avx512 product_error(FusedFactor<Avx512> a, FusedFactor<Avx512> b, Avx512 p) {
  return Avx512(_mm512_fmsub_pd(a.whole.v, b.whole.v, p.v));
}

// The integers in the low 32 bits of each lane of t + shift.
__m256i low_integers(Avx512 shifted) {
  // The conversion truncates each 64-bit lane to its low 32 bits, which hold the rounded integer
  // in two's complement as rounding_shift arranges.
  return _mm512_cvtepi64_epi32(_mm512_castpd_si512(shifted.v));
}

void exp_table_at(Avx512 shifted, Avx512& t_hi, Avx512& t_lo, Avx512& scale) {
  const __m256i k = low_integers(shifted);
  // An exp2_table entry is two doubles (hi, lo), so entry i starts at double 2i; k & 255 keeps
  // negative k in range, e.g. k = -1 gives entry 255 and m = -1, so 2^-1 * 2^(255/256) =
  // 2^(-1/256).
  const __m256i index = _mm256_slli_epi32(_mm256_and_si256(k, _mm256_set1_epi32(255)), 1);
  const double* table = &exp2_table[0].hi;
  // Scale 8 turns double indices into byte offsets; t_lo reads the double just after t_hi.
  t_hi = Avx512(_mm512_i32gather_pd(index, table, 8));
  t_lo = Avx512(_mm512_i32gather_pd(index, table + 1, 8));
  // The arithmetic shift gives m = floor(k / 256), e.g. k = -300 gives m = -2 and biased exponent
  // 1021; widened to 64 bits and shifted to bit 52, it makes scale exactly 2^m.
  const __m256i exponent = _mm256_add_epi32(_mm256_srai_epi32(k, 8), _mm256_set1_epi32(1023));
  scale = Avx512(_mm512_castsi512_pd(_mm512_slli_epi64(_mm512_cvtepi32_epi64(exponent), 52)));
}

// Quadrant q: (sin, cos) = (s, c), (c, -s), (-s, -c), (-c, s) for q = 0..3.
void sincos_table_at(Avx512 shifted, Avx512& s_hi, Avx512& s_lo, Avx512& c_hi, Avx512& c_lo) {
  const __m256i j = low_integers(shifted);
  // Each sincos_table entry holds four doubles (s.hi, s.lo, c.hi, c.lo), so the index is scaled by
  // 4.
  const __m256i index = _mm256_slli_epi32(_mm256_and_si256(j, _mm256_set1_epi32(255)), 2);
  const double* table = &sincos_table[0].sin.hi;
  const __m512d s0 = _mm512_i32gather_pd(index, table, 8);
  const __m512d s1 = _mm512_i32gather_pd(index, table + 1, 8);
  const __m512d c0 = _mm512_i32gather_pd(index, table + 2, 8);
  const __m512d c1 = _mm512_i32gather_pd(index, table + 3, 8);
  const __m512i q = _mm512_cvtepi32_epi64(_mm256_srli_epi32(j, 8));
  const __m512i one = _mm512_set1_epi64(1);
  // Odd q exchanges the sine and cosine parts.
  const __mmask8 swap = _mm512_test_epi64_mask(q, one);
  // Sine is negated where bit 1 of q is set (q = 2, 3), cosine where bits 0 and 1 differ (q = 1,
  // 2); e.g. q = 1 gives swap, sin = c, cos = -s.
  const __m512i sin_sign = _mm512_slli_epi64(_mm512_and_epi64(_mm512_srli_epi64(q, 1), one), 63);
  const __m512i cos_sign =
      _mm512_slli_epi64(_mm512_and_epi64(_mm512_xor_epi64(q, _mm512_srli_epi64(q, 1)), one), 63);
  const auto signed_by = [](__m512d value, __m512i sign) {
    return Avx512(_mm512_castsi512_pd(_mm512_xor_epi64(_mm512_castpd_si512(value), sign)));
  };
  s_hi = signed_by(_mm512_mask_blend_pd(swap, s0, c0), sin_sign);
  s_lo = signed_by(_mm512_mask_blend_pd(swap, s1, c1), sin_sign);
  c_hi = signed_by(_mm512_mask_blend_pd(swap, c0, s0), cos_sign);
  c_lo = signed_by(_mm512_mask_blend_pd(swap, c1, s1), cos_sign);
}

}  // namespace

// Eight lanes per vector; a count that is not a multiple of 8 ends with one padded vector.
void exp_lanes_avx512(const double* x, double* result, int count) {
  exp_lanes<Avx512>(x, result, count);
}

void sincos_lanes_avx512(const double* x, double* sine, double* cosine, int count) {
  sincos_lanes<Avx512>(x, sine, cosine, count);
}
