// The fast exp and sincos with SSE2, two lanes per vector: every x86-64
// processor runs it. Products' errors by Dekker's split, tables loaded one
// lane at a time. Everything compiled here is this file's own (see
// exact_math_kernel.h).
#include <immintrin.h>

#include <cstdint>

#include "exact_math_kernel.h"
#include "exact_math_variants.h"

namespace {

struct Sse2Mask {
  __m128d m;
};

Sse2Mask operator&(Sse2Mask a, Sse2Mask b) { return {_mm_and_pd(a.m, b.m)}; }
Sse2Mask operator|(Sse2Mask a, Sse2Mask b) { return {_mm_or_pd(a.m, b.m)}; }
Sse2Mask operator~(Sse2Mask a) { return {_mm_xor_pd(a.m, _mm_castsi128_pd(_mm_set1_epi32(-1)))}; }

struct Sse2 {
  static constexpr int width = 2;
  using Mask = Sse2Mask;
  __m128d v;
  Sse2() = default;
  explicit Sse2(double value) : v(_mm_set1_pd(value)) {}
  explicit Sse2(__m128d value) : v(value) {}
};

Sse2 operator+(Sse2 a, Sse2 b) { return Sse2(_mm_add_pd(a.v, b.v)); }
Sse2 operator-(Sse2 a, Sse2 b) { return Sse2(_mm_sub_pd(a.v, b.v)); }
Sse2 operator*(Sse2 a, Sse2 b) { return Sse2(_mm_mul_pd(a.v, b.v)); }
Sse2Mask ge(Sse2 a, Sse2 b) { return {_mm_cmpge_pd(a.v, b.v)}; }
Sse2Mask le(Sse2 a, Sse2 b) { return {_mm_cmple_pd(a.v, b.v)}; }
Sse2Mask lt(Sse2 a, Sse2 b) { return {_mm_cmplt_pd(a.v, b.v)}; }
Sse2Mask eq(Sse2 a, Sse2 b) { return {_mm_cmpeq_pd(a.v, b.v)}; }
Sse2 select(Sse2Mask m, Sse2 a, Sse2 b) {
  return Sse2(_mm_or_pd(_mm_and_pd(m.m, a.v), _mm_andnot_pd(m.m, b.v)));
}
Sse2 abs(Sse2 a) { return Sse2(_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)); }
unsigned mask_bits(Sse2Mask m) { return static_cast<unsigned>(_mm_movemask_pd(m.m)); }
Sse2 load(Sse2, const double* p) { return Sse2(_mm_loadu_pd(p)); }
void store(double* p, Sse2 a) { _mm_storeu_pd(p, a.v); }
Sse2 product_error(Sse2 a, Sse2 b, Sse2 p) { return split_product_error(a, b, p); }
// The tables one lane at a time, the integers taken from the registers and
// the vectors loaded half by half.
std::int32_t low_integer(__m128d v) { return _mm_cvtsi128_si32(_mm_castpd_si128(v)); }

__m128d load_pair(const double* low, const double* high) {
  return _mm_loadh_pd(_mm_load_sd(low), high);
}

__m128d sign_pair(std::uint64_t low, std::uint64_t high) {
  return _mm_castsi128_pd(
      _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
}

void exp_table_at(Sse2 shifted, Sse2& t_hi, Sse2& t_lo, Sse2& scale) {
  const std::int32_t k0 = low_integer(shifted.v);
  const std::int32_t k1 = low_integer(_mm_unpackhi_pd(shifted.v, shifted.v));
  const DoubleDouble& e0 = exp2_table[k0 & 255];
  const DoubleDouble& e1 = exp2_table[k1 & 255];
  t_hi = Sse2(load_pair(&e0.hi, &e1.hi));
  t_lo = Sse2(load_pair(&e0.lo, &e1.lo));
  scale = Sse2(sign_pair(exp_scale_bits(k0), exp_scale_bits(k1)));
}

void sincos_table_at(Sse2 shifted, Sse2& s_hi, Sse2& s_lo, Sse2& c_hi, Sse2& c_lo) {
  const SincosLaneEntry e0 = sincos_lane_entry(static_cast<std::uint32_t>(low_integer(shifted.v)));
  const SincosLaneEntry e1 = sincos_lane_entry(
      static_cast<std::uint32_t>(low_integer(_mm_unpackhi_pd(shifted.v, shifted.v))));
  const __m128d sin_sign = sign_pair(e0.sin_sign, e1.sin_sign);
  const __m128d cos_sign = sign_pair(e0.cos_sign, e1.cos_sign);
  const double* a = e0.entry;
  const double* b = e1.entry;
  s_hi = Sse2(_mm_xor_pd(load_pair(a + e0.swap, b + e1.swap), sin_sign));
  s_lo = Sse2(_mm_xor_pd(load_pair(a + e0.swap + 1, b + e1.swap + 1), sin_sign));
  c_hi = Sse2(_mm_xor_pd(load_pair(a + 2 - e0.swap, b + 2 - e1.swap), cos_sign));
  c_lo = Sse2(_mm_xor_pd(load_pair(a + 3 - e0.swap, b + 3 - e1.swap), cos_sign));
}

}  // namespace

void exp_lanes_sse2(const double* x, double* result, int count) {
  exp_lanes<Sse2>(x, result, count);
}

void sincos_lanes_sse2(const double* x, double* sine, double* cosine, int count) {
  sincos_lanes<Sse2>(x, sine, cosine, count);
}
