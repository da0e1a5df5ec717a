// The fast exp and sincos with AVX2 and FMA, four lanes per vector:
// products' errors by fused multiply-subtract (exact, the same bits as
// Dekker's split), tables by gathers. Everything compiled here is this
// file's own (see exact_math_kernel.h).
#include <immintrin.h>

#include "exact_math_kernel.h"
#include "exact_math_variants.h"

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
FusedFactor<Avx> factor(Avx a) { return {a}; }
Avx product_error(FusedFactor<Avx> a, FusedFactor<Avx> b, Avx p) {
  return Avx(_mm256_fmsub_pd(a.whole.v, b.whole.v, p.v));
}

// The integers in the low 32 bits of each lane of t + shift.
__m128i low_integers(Avx shifted) {
  const __m256i lows = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(shifted.v),
                                                   _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
  return _mm256_castsi256_si128(lows);
}

void exp_table_at(Avx shifted, Avx& t_hi, Avx& t_lo, Avx& scale) {
  const __m128i k = low_integers(shifted);
  const __m128i index = _mm_slli_epi32(_mm_and_si128(k, _mm_set1_epi32(255)), 1);
  const double* table = &exp2_table[0].hi;
  t_hi = Avx(_mm256_i32gather_pd(table, index, 8));
  t_lo = Avx(_mm256_i32gather_pd(table + 1, index, 8));
  const __m128i exponent = _mm_add_epi32(_mm_srai_epi32(k, 8), _mm_set1_epi32(1023));
  scale = Avx(_mm256_castsi256_pd(_mm256_slli_epi64(_mm256_cvtepi32_epi64(exponent), 52)));
}

// Quadrant q: (sin, cos) = (s, c), (c, -s), (-s, -c), (-c, s) for q = 0..3.
void sincos_table_at(Avx shifted, Avx& s_hi, Avx& s_lo, Avx& c_hi, Avx& c_lo) {
  const __m128i j = low_integers(shifted);
  const __m128i index = _mm_slli_epi32(_mm_and_si128(j, _mm_set1_epi32(255)), 2);
  const double* table = &sincos_table[0].sin.hi;
  const __m256d s0 = _mm256_i32gather_pd(table, index, 8);
  const __m256d s1 = _mm256_i32gather_pd(table + 1, index, 8);
  const __m256d c0 = _mm256_i32gather_pd(table + 2, index, 8);
  const __m256d c1 = _mm256_i32gather_pd(table + 3, index, 8);
  const __m256i q = _mm256_cvtepi32_epi64(_mm_srli_epi32(j, 8));
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256d swap = _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(q, one), one));
  const __m256d sin_sign =
      _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(q, 1), one), 63));
  const __m256d cos_sign = _mm256_castsi256_pd(
      _mm256_slli_epi64(_mm256_and_si256(_mm256_xor_si256(q, _mm256_srli_epi64(q, 1)), one), 63));
  s_hi = Avx(_mm256_xor_pd(_mm256_blendv_pd(s0, c0, swap), sin_sign));
  s_lo = Avx(_mm256_xor_pd(_mm256_blendv_pd(s1, c1, swap), sin_sign));
  c_hi = Avx(_mm256_xor_pd(_mm256_blendv_pd(c0, s0, swap), cos_sign));
  c_lo = Avx(_mm256_xor_pd(_mm256_blendv_pd(c1, s1, swap), cos_sign));
}

}  // namespace

void exp_lanes_avx2_fma(const double* x, double* result, int count) {
  exp_lanes<Avx>(x, result, count);
}

void sincos_lanes_avx2_fma(const double* x, double* sine, double* cosine, int count) {
  sincos_lanes<Avx>(x, sine, cosine, count);
}
