// The one place that chooses the exact exp and sincos variant, asked once,
// from what the system says the processor runs. Builds without the x86
// kernels (see TONMIRA_X86_KERNELS) have only the portable one.
#include <vector>

#include "exact_math_variants.h"
#include "processor_fma.h"
#include "win32.h"

namespace {

// Slowest first.
std::vector<ExactMathKernels> list_exact_math_kernels() {
  std::vector<ExactMathKernels> kernels{{"portable", exp_lanes_portable, sincos_lanes_portable}};
#if defined(TONMIRA_X86_KERNELS)
  kernels.push_back({"sse2", exp_lanes_sse2, sincos_lanes_sse2});
  if (IsProcessorFeaturePresent(PF_AVX_INSTRUCTIONS_AVAILABLE) != FALSE) {
    kernels.push_back({"avx", exp_lanes_avx, sincos_lanes_avx});
  }
  // Windows names no feature for FMA: asked of the processor itself.
  if (IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != FALSE && processor_has_fma()) {
    kernels.push_back({"avx2-fma", exp_lanes_avx2_fma, sincos_lanes_avx2_fma});
  }
  // The AVX-512 file also uses 256-bit AVX2 integer instructions.
  if (IsProcessorFeaturePresent(PF_AVX512F_INSTRUCTIONS_AVAILABLE) != FALSE &&
      IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != FALSE) {
    kernels.push_back({"avx512", exp_lanes_avx512, sincos_lanes_avx512});
  }
#endif
  return kernels;
}

}  // namespace

std::vector<ExactMathKernels> exact_math_kernels_here() {
  static const std::vector<ExactMathKernels> kernels = list_exact_math_kernels();
  return kernels;
}

ExactMathKernels fastest_exact_math() { return exact_math_kernels_here().back(); }
