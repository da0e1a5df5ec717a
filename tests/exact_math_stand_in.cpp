// STAND-IN: see exact_math_stand_in.h. Removed when the analysis defines these.
#include "exact_math_stand_in.h"

std::vector<ExactMathKernels> exact_math_kernels_here() { return {fastest_exact_math()}; }

void exp_lanes_fast_only_portable(const double* x, double* result, bool* decided, int count) {
  for (int i = 0; i < count; ++i) {
    result[i] = exact_exp(x[i]);
    decided[i] = true;
  }
}

void sincos_lanes_fast_only_portable(const double* x, double* sine, double* cosine, bool* decided,
                                     int count) {
  for (int i = 0; i < count; ++i) {
    exact_sincos(x[i], sine[i], cosine[i]);
    decided[i] = true;
  }
}
