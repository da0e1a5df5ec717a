// The fast exp and sincos with AVX, four lanes per vector. Products' errors
// by Dekker's split (AVX has no fused multiply-add). Everything compiled here
// is this file's own (see exact_math_avx_lanes.h).
#include "exact_math_avx_lanes.h"
#include "exact_math_variants.h"

namespace {

SplitFactor<Avx> factor(Avx a) { return split_factor(a); }
Avx product_error(const SplitFactor<Avx>& a, const SplitFactor<Avx>& b, Avx p) {
  return split_product_error(a, b, p);
}

}  // namespace

void exp_lanes_avx(const double* x, double* result, int count) { exp_lanes<Avx>(x, result, count); }

void sincos_lanes_avx(const double* x, double* sine, double* cosine, int count) {
  sincos_lanes<Avx>(x, sine, cosine, count);
}
