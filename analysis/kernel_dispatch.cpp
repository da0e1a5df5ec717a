// The one place that chooses the kernels: the lane sums and the exact exp
// and sincos, each asked once, from what the system says the processor
// runs. Builds without the x86 kernels (see TONMIRA_AVX_KERNEL and
// TONMIRA_X86_KERNELS) have only the portable ones.
#include <vector>

#include "exact_math_variants.h"
#include "lane_sums.h"
#include "processor_fma.h"
#include "win32.h"

SumLanes avx_sum_lanes_here() {
#if defined(TONMIRA_AVX_KERNEL)
  static const bool runs = IsProcessorFeaturePresent(PF_AVX_INSTRUCTIONS_AVAILABLE) != FALSE;
  return runs ? sum_lanes_avx : nullptr;
#else
  return nullptr;
#endif
}

SumLanes avx512_sum_lanes_here() {
#if defined(TONMIRA_X86_KERNELS)
  static const bool runs = IsProcessorFeaturePresent(PF_AVX512F_INSTRUCTIONS_AVAILABLE) != FALSE;
  return runs ? sum_lanes_avx512 : nullptr;
#else
  return nullptr;
#endif
}

SumLanes fastest_sum_lanes() {
  if (const SumLanes avx512 = avx512_sum_lanes_here()) return avx512;
  if (const SumLanes avx = avx_sum_lanes_here()) return avx;
  return sum_lanes_portable;
}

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
