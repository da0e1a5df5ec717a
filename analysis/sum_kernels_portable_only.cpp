// Kernels of a build without the AVX kernel (not x86-64, or GCC for
// Windows): the portable one only.
#include "band_columns.h"
#include "lane_sums.h"

bool sum_kernel_runs_here(SumKernel kernel) { return kernel == SumKernel::portable; }

SumLanes sum_lanes_for(SumKernel /*kernel*/) { return sum_lanes_portable; }
