// TEMPORARY stand-in for the correctly rounded functions until the real ones
// land: the C library's values. Removed when the real implementation merges.
#include <cmath>

#include "exact_math.h"
#include "exact_math_accurate.h"

namespace {
bool exp_domain(double x) { return x >= -4.7 && x <= 0.0; }
bool sincos_domain(double x) { return x >= 0.0 && x <= 19.1; }
void exp_lanes(const double* x, double* result, int count) {
  for (int i = 0; i < count; ++i) result[i] = exact_exp(x[i]);
}
void sincos_lanes(const double* x, double* sine, double* cosine, int count) {
  for (int i = 0; i < count; ++i) exact_sincos(x[i], sine[i], cosine[i]);
}
}  // namespace

double exact_exp(double x) { return exp_domain(x) ? std::exp(x) : NAN; }
void exact_sincos(double x, double& sine, double& cosine) {
  sine = sincos_domain(x) ? std::sin(x) : NAN;
  cosine = sincos_domain(x) ? std::cos(x) : NAN;
}
double accurate_exp(double x) { return exact_exp(x); }
void accurate_sincos(double x, double& sine, double& cosine) { exact_sincos(x, sine, cosine); }
ExactMathKernels fastest_exact_math() { return {"placeholder", exp_lanes, sincos_lanes}; }
