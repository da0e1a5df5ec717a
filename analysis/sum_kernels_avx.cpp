// Kernels of a build with the AVX kernel: AVX where the system says it runs,
// else the portable one.
#include "band_columns.h"
#include "lane_sums.h"
#include "win32.h"

namespace {

bool avx_runs_here() {
  static const bool present = IsProcessorFeaturePresent(PF_AVX_INSTRUCTIONS_AVAILABLE) != FALSE;
  return present;
}

}  // namespace

bool sum_kernel_runs_here(SumKernel kernel) {
  return kernel == SumKernel::portable || (kernel == SumKernel::avx && avx_runs_here());
}

SumLanes sum_lanes_for(SumKernel kernel) {
  return kernel == SumKernel::avx && sum_kernel_runs_here(kernel) ? sum_lanes_avx
                                                                  : sum_lanes_portable;
}
