// The fast exp and sincos with AVX2 and FMA, four lanes per vector:
// products' errors by fused multiply-subtract (exact, the same bits as
// Dekker's split). Everything compiled here is this file's own (see
// exact_math_avx_lanes.h).
#include "exact_math_avx_lanes.h"
#include "exact_math_variants.h"

namespace {

FusedFactor<Avx> factor(Avx a) { return {a}; }
Avx product_error(FusedFactor<Avx> a, FusedFactor<Avx> b, Avx p) {
  return Avx(_mm256_fmsub_pd(a.whole.v, b.whole.v, p.v));
}

}  // namespace

void exp_lanes_avx2_fma(const double* x, double* result, int count) {
  exp_lanes<Avx>(x, result, count);
}

void sincos_lanes_avx2_fma(const double* x, double* sine, double* cosine, int count) {
  sincos_lanes<Avx>(x, sine, cosine, count);
}
