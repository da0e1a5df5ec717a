// The one place that chooses the exact exp and sincos variant: the variants
// this build has and the processor runs, slowest first, listed once from
// what the system says the processor runs; the program takes the last.
// Builds without the x86 code (see TONMIRA_X86_64) have only the portable
// one. The lane sums choose theirs alike (../sum_lanes_dispatch.cpp).
#include <vector>

#include "exact_math_variants.h"
#include "processor_fma.h"
#include "win32.h"

namespace {

std::vector<ExactMathVariant> list_exact_math_variants() {
  std::vector<ExactMathVariant> variants{{"portable", exp_lanes_portable, sincos_lanes_portable}};
#if defined(TONMIRA_X86_64)
  variants.push_back({"sse2", exp_lanes_sse2, sincos_lanes_sse2});
  if (IsProcessorFeaturePresent(PF_AVX_INSTRUCTIONS_AVAILABLE) != FALSE) {
    variants.push_back({"avx", exp_lanes_avx, sincos_lanes_avx});
  }
  // Windows names no feature for FMA: asked of the processor itself.
  if (IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != FALSE && processor_has_fma()) {
    variants.push_back({"avx2-fma", exp_lanes_avx2_fma, sincos_lanes_avx2_fma});
  }
  // The AVX-512 file also uses 256-bit AVX2 integer instructions.
  if (IsProcessorFeaturePresent(PF_AVX512F_INSTRUCTIONS_AVAILABLE) != FALSE &&
      IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != FALSE) {
    variants.push_back({"avx512", exp_lanes_avx512, sincos_lanes_avx512});
  }
#endif
  return variants;
}

}  // namespace

const std::vector<ExactMathVariant>& exact_math_variants_here() {
  static const std::vector<ExactMathVariant> variants = list_exact_math_variants();
  return variants;
}

ExactMathVariant fastest_exact_math() { return exact_math_variants_here().back(); }
