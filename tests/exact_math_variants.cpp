#include "exact_math_variants.h"

// STAND-IN: only the fastest variant, until the analysis lists every variant
// the processor runs; then this returns that list.
std::vector<ExactMathKernels> exact_math_variants_here() { return {fastest_exact_math()}; }
