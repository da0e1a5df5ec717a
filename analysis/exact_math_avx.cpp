// The fast exp and sincos with AVX, four lanes per vector. Products' errors
// by Dekker's split (AVX has no fused multiply-add), tables loaded one lane
// at a time. Everything compiled here is this file's own (see
// exact_math_kernel.h): the lane type is local, so no function compiled with
// AVX is shared with another file.
#include <immintrin.h>

#include <cstdint>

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
// The tables one lane at a time, the integers taken from the registers and
// the vectors loaded a quarter at a time.
struct LaneIntegers {
  std::int32_t lane[4];
};

LaneIntegers low_integers(Avx shifted) {
  const __m128d low = _mm256_castpd256_pd128(shifted.v);
  const __m128d high = _mm256_extractf128_pd(shifted.v, 1);
  return {{_mm_cvtsi128_si32(_mm_castpd_si128(low)),
           _mm_cvtsi128_si32(_mm_castpd_si128(_mm_unpackhi_pd(low, low))),
           _mm_cvtsi128_si32(_mm_castpd_si128(high)),
           _mm_cvtsi128_si32(_mm_castpd_si128(_mm_unpackhi_pd(high, high)))}};
}

__m256d load_four(const double* a, const double* b, const double* c, const double* d) {
  const __m128d low = _mm_loadh_pd(_mm_load_sd(a), b);
  const __m128d high = _mm_loadh_pd(_mm_load_sd(c), d);
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}

__m256d bits_four(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  return _mm256_castsi256_pd(_mm256_set_epi64x(static_cast<long long>(d), static_cast<long long>(c),
                                               static_cast<long long>(b),
                                               static_cast<long long>(a)));
}

void exp_table_at(Avx shifted, Avx& t_hi, Avx& t_lo, Avx& scale) {
  const LaneIntegers k = low_integers(shifted);
  const DoubleDouble* e[4];
  for (int i = 0; i < 4; ++i) e[i] = &exp2_table[k.lane[i] & 255];
  t_hi = Avx(load_four(&e[0]->hi, &e[1]->hi, &e[2]->hi, &e[3]->hi));
  t_lo = Avx(load_four(&e[0]->lo, &e[1]->lo, &e[2]->lo, &e[3]->lo));
  scale = Avx(bits_four(exp_scale_bits(k.lane[0]), exp_scale_bits(k.lane[1]),
                        exp_scale_bits(k.lane[2]), exp_scale_bits(k.lane[3])));
}

void sincos_table_at(Avx shifted, Avx& s_hi, Avx& s_lo, Avx& c_hi, Avx& c_lo) {
  const LaneIntegers j = low_integers(shifted);
  SincosLaneEntry e[4];
  for (int i = 0; i < 4; ++i) e[i] = sincos_lane_entry(static_cast<std::uint32_t>(j.lane[i]));
  const __m256d sin_sign = bits_four(e[0].sin_sign, e[1].sin_sign, e[2].sin_sign, e[3].sin_sign);
  const __m256d cos_sign = bits_four(e[0].cos_sign, e[1].cos_sign, e[2].cos_sign, e[3].cos_sign);
  const auto part = [&e](std::uint32_t offset, bool swapped_first) {
    const double* p[4];
    for (int i = 0; i < 4; ++i) {
      p[i] = e[i].entry + (swapped_first ? offset + e[i].swap : offset - e[i].swap);
    }
    return load_four(p[0], p[1], p[2], p[3]);
  };
  s_hi = Avx(_mm256_xor_pd(part(0, true), sin_sign));
  s_lo = Avx(_mm256_xor_pd(part(1, true), sin_sign));
  c_hi = Avx(_mm256_xor_pd(part(2, false), cos_sign));
  c_lo = Avx(_mm256_xor_pd(part(3, false), cos_sign));
}

}  // namespace

void exp_lanes_avx(const double* x, double* result, int count) { exp_lanes<Avx>(x, result, count); }

void sincos_lanes_avx(const double* x, double* sine, double* cosine, int count) {
  sincos_lanes<Avx>(x, sine, cosine, count);
}
