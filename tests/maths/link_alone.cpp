// Linked with the exact maths alone (CMake target exact_math), so that the
// maths depending on anything else in analysis/ fails to link here.
#include <cstdio>

#include "exact_math.h"

int main() {
  double sine = 1.0;
  double cosine = 0.0;
  exact_sincos(0.0, sine, cosine);
  const bool right = exact_exp(0.0) == 1.0 && sine == 0.0 && cosine == 1.0 &&
                     fastest_exact_math().exp != nullptr;
  std::puts(right ? "the exact maths alone: linked and right" : "the exact maths alone: wrong values");
  return right ? 0 : 1;
}
