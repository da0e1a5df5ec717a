// The lane sums with AVX: four columns per 256-bit vector. Built with the AVX
// flag (-mavx, /arch:AVX), which allows no fused multiply-adds.
//
// Everything this file compiles is its own: an inline function shared with
// other files, compiled here with AVX, could be the copy the linker keeps for
// all of them and run on a CPU without AVX. add_term is instantiated only for
// the local vector type.
#include <immintrin.h>

#include "band_term.h"
#include "lane_sums.h"

namespace {

struct Avx4 {
  __m256d v;
};

Avx4 operator*(Avx4 a, Avx4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
Avx4 operator+(Avx4 a, Avx4 b) { return {_mm256_add_pd(a.v, b.v)}; }

Avx4 broadcast(const double* value) { return {_mm256_broadcast_sd(value)}; }

// Four floats widened exactly.
Avx4 widen(const float* x) { return {_mm256_cvtps_pd(_mm_loadu_ps(x))}; }

}  // namespace

void sum_lanes_avx(const double* envelope, const double* cos_phase, const double* sin_phase,
                   const float* rows_low, const float* rows_high, int terms, GroupSums& sums) {
  Avx4 re_low{_mm256_loadu_pd(sums.re)};
  Avx4 re_high{_mm256_loadu_pd(sums.re + quad_lanes)};
  Avx4 im_low{_mm256_loadu_pd(sums.im)};
  Avx4 im_high{_mm256_loadu_pd(sums.im + quad_lanes)};
  for (int t = 0; t < terms; ++t) {
    const Avx4 g = broadcast(envelope + t);
    const Avx4 c = broadcast(cos_phase + t);
    const Avx4 s = broadcast(sin_phase + t);
    add_term(re_low, im_low, g, c, s, widen(rows_low + t * quad_lanes));
    add_term(re_high, im_high, g, c, s, widen(rows_high + t * quad_lanes));
  }
  _mm256_storeu_pd(sums.re, re_low.v);
  _mm256_storeu_pd(sums.re + quad_lanes, re_high.v);
  _mm256_storeu_pd(sums.im, im_low.v);
  _mm256_storeu_pd(sums.im + quad_lanes, im_high.v);
}
