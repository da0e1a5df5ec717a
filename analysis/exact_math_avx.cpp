// The fast exp and sincos with AVX, four lanes per vector. Products' errors
// by Dekker's split (AVX has no fused multiply-add), tables loaded one lane
// at a time. Everything compiled here is this file's own (see
// exact_math_kernel.h): the lane type is local, so no function compiled with
// AVX is shared with another file.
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
Avx product_error(Avx a, Avx b, Avx p) { return split_product_error(a, b, p); }
void exp_table_at(Avx shifted, Avx& t_hi, Avx& t_lo, Avx& scale) {
  exp_table_by_lane(shifted, t_hi, t_lo, scale);
}
void sincos_table_at(Avx shifted, Avx& s_hi, Avx& s_lo, Avx& c_hi, Avx& c_lo) {
  sincos_table_by_lane(shifted, s_hi, s_lo, c_hi, c_lo);
}

}  // namespace

void exp_lanes_avx(const double* x, double* result, int count) { exp_lanes<Avx>(x, result, count); }

void sincos_lanes_avx(const double* x, double* sine, double* cosine, int count) {
  sincos_lanes<Avx>(x, sine, cosine, count);
}
