// The lane sums with AVX-512: all eight columns in one 512-bit vector, the
// low quad in its lower half and the high quad in its upper half, so that
// each term takes one widening, one product for w and two for the sums.
// Built with the AVX-512 flag (-mavx512f, /arch:AVX512), which allows no
// fused multiply-adds; only products and sums are called by name.
//
// Everything this file compiles is its own: an inline function shared with
// other files, compiled here with AVX-512, could be the copy the linker keeps
// for all of them and run on a CPU without it. add_term is instantiated only
// for the local vector type.
#include <immintrin.h>

#include "band_term.h"
#include "lane_sums.h"

namespace {

struct Avx512x8 {
  __m512d v;
};

Avx512x8 operator*(Avx512x8 a, Avx512x8 b) { return {_mm512_mul_pd(a.v, b.v)}; }
Avx512x8 operator+(Avx512x8 a, Avx512x8 b) { return {_mm512_add_pd(a.v, b.v)}; }

Avx512x8 broadcast(const double* value) { return {_mm512_set1_pd(*value)}; }

// Four floats of each quad's row, widened exactly: the low quad's to lanes
// 0 to 3, the high quad's to lanes 4 to 7.
Avx512x8 widen(const float* low, const float* high) {
  const __m256 both = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)),
                                           _mm_loadu_ps(high), 1);
  return {_mm512_cvtps_pd(both)};
}

}  // namespace

void sum_lanes_avx512(const double* envelope, const double* cos_phase, const double* sin_phase,
                      const float* rows_low, const float* rows_high, int terms, GroupSums& sums) {
  static_assert(group_lanes == 8, "one 512-bit vector holds the whole group");
  Avx512x8 re{_mm512_loadu_pd(sums.re)};
  Avx512x8 im{_mm512_loadu_pd(sums.im)};
  for (int t = 0; t < terms; ++t) {
    add_term(re, im, broadcast(envelope + t), broadcast(cos_phase + t), broadcast(sin_phase + t),
             widen(rows_low + t * quad_lanes, rows_high + t * quad_lanes));
  }
  _mm512_storeu_pd(sums.re, re.v);
  _mm512_storeu_pd(sums.im, im.v);
}
