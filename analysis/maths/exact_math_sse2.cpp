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
SplitFactor<Sse2> factor(Sse2 a) { return split_factor(a); }
Sse2 product_error(const SplitFactor<Sse2>& a, const SplitFactor<Sse2>& b, Sse2 p) {
  return split_product_error(a, b, p);
}
// The tables: each lane's entry loaded whole and the lanes interleaved; the
// integers' bits (low 32 bits of each lane of t + shift) turned into the
// scale, the quadrant's swap and its signs two lanes at once.
std::int32_t low_integer(__m128i bits) { return _mm_cvtsi128_si32(bits); }
std::int32_t high_integer(__m128i bits) { return _mm_cvtsi128_si32(_mm_unpackhi_epi64(bits, bits)); }

// Bit `bit` of each lane's integer as the lane's sign bit.
__m128i bit_to_sign(__m128i bits, int bit) {
  return _mm_sll_epi64(bits, _mm_cvtsi32_si128(63 - bit));
}

void exp_table_at(Sse2 shifted, Sse2& t_hi, Sse2& t_lo, Sse2& scale) {
  const __m128i bits = _mm_castpd_si128(shifted.v);
  const __m128d e0 = _mm_loadu_pd(&exp2_table[low_integer(bits) & 255].hi);
  const __m128d e1 = _mm_loadu_pd(&exp2_table[high_integer(bits) & 255].hi);
  t_hi = Sse2(_mm_unpacklo_pd(e0, e1));
  t_lo = Sse2(_mm_unpackhi_pd(e0, e1));
  // 2^m, m = k >> 8 (k >= -1736, so 1023 + m fits the exponent's 11 bits)
  const __m128i exponent = _mm_add_epi32(_mm_srai_epi32(bits, 8), _mm_set1_epi32(1023));
  scale = Sse2(_mm_castsi128_pd(_mm_slli_epi64(exponent, 52)));
}

// Quadrant q = bits 8 and 9 of j: (sin, cos) = (s, c), (c, -s), (-s, -c),
// (-c, s) for q = 0 .. 3.
void sincos_table_at(Sse2 shifted, Sse2& s_hi, Sse2& s_lo, Sse2& c_hi, Sse2& c_lo) {
  const __m128i bits = _mm_castpd_si128(shifted.v);
  const SinCosEntry& e0 = sincos_table[low_integer(bits) & 255];
  const SinCosEntry& e1 = sincos_table[high_integer(bits) & 255];
  const __m128d sin0 = _mm_loadu_pd(&e0.sin.hi);
  const __m128d sin1 = _mm_loadu_pd(&e1.sin.hi);
  const __m128d cos0 = _mm_loadu_pd(&e0.cos.hi);
  const __m128d cos1 = _mm_loadu_pd(&e1.cos.hi);
  const __m128d s0 = _mm_unpacklo_pd(sin0, sin1);
  const __m128d s1 = _mm_unpackhi_pd(sin0, sin1);
  const __m128d c0 = _mm_unpacklo_pd(cos0, cos1);
  const __m128d c1 = _mm_unpackhi_pd(cos0, cos1);
  const __m128i odd = bit_to_sign(bits, 8);
  const __m128i half = bit_to_sign(bits, 9);
  const Sse2Mask swap{_mm_castsi128_pd(_mm_shuffle_epi32(_mm_srai_epi32(odd, 31), 0xF5))};
  const __m128d sign_bit = _mm_set1_pd(-0.0);
  const __m128d sin_sign = _mm_and_pd(_mm_castsi128_pd(half), sign_bit);
  const __m128d cos_sign = _mm_and_pd(_mm_castsi128_pd(_mm_xor_si128(half, odd)), sign_bit);
  s_hi = Sse2(_mm_xor_pd(select(swap, Sse2(c0), Sse2(s0)).v, sin_sign));
  s_lo = Sse2(_mm_xor_pd(select(swap, Sse2(c1), Sse2(s1)).v, sin_sign));
  c_hi = Sse2(_mm_xor_pd(select(swap, Sse2(s0), Sse2(c0)).v, cos_sign));
  c_lo = Sse2(_mm_xor_pd(select(swap, Sse2(s1), Sse2(c1)).v, cos_sign));
}

}  // namespace

void exp_lanes_sse2(const double* x, double* result, int count) {
  exp_lanes<Sse2>(x, result, count);
}

void sincos_lanes_sse2(const double* x, double* sine, double* cosine, int count) {
  sincos_lanes<Sse2>(x, sine, cosine, count);
}
