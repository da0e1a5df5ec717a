#include "maths_lanes.h"

#include <cmath>

namespace {

void libm_exp(const double* x, double* result, int count) {
  for (int i = 0; i < count; ++i) result[i] = std::exp(x[i]);
}

void libm_sincos(const double* x, double* sine, double* cosine, int count) {
  for (int i = 0; i < count; ++i) {
    const double phase = x[i];
    cosine[i] = std::cos(phase);
    sine[i] = std::sin(phase);
  }
}

}  // namespace

ExactMathVariant libm_maths() { return {"libm", libm_exp, libm_sincos}; }

std::vector<ExactMathVariant> named_maths() {
  std::vector<ExactMathVariant> all = exact_math_variants_here();
  all.push_back(libm_maths());
  return all;
}

bool find_maths(const std::string& name, ExactMathVariant& out) {
  if (name == "fastest") {
    out = fastest_exact_math();
    return true;
  }
  for (const ExactMathVariant& maths : named_maths()) {
    if (name == maths.name) {
      out = maths;
      return true;
    }
  }
  return false;
}
