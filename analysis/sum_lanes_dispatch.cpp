// The one place that chooses the lane sums, asked once, from what the
// system says the processor runs. Builds without the x86 kernels (see
// TONMIRA_AVX_KERNEL and TONMIRA_X86_KERNELS) have only the portable one.
// The exact maths chooses its own variant (maths/exact_math_dispatch.cpp).
#include "lane_sums.h"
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
