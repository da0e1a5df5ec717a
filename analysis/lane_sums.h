// The inner loop of the fast band analysis, the kernel: eight columns' sums
// over the same run of offsets, one column per lane. Every kernel gives the
// same bits; sum_lanes_dispatch.cpp picks the one to run.
#pragma once

inline constexpr int quad_lanes = 4;                // columns that read one row
inline constexpr int group_lanes = 2 * quad_lanes;  // columns summed together

// Running sums of one group of columns, carried from one run to the next.
struct LaneSums {
  double re[group_lanes];
  double im[group_lanes];
};

// For t = 0 .. terms - 1: the term (envelope[t], cos_phase[t], sin_phase[t])
// is added to lane l of the low quad for sample rows_low[4 t + l], and to
// lane 4 + l for rows_high[4 t + l], in increasing t.
using SumLanes = void (*)(const double* envelope, const double* cos_phase, const double* sin_phase,
                          const float* rows_low, const float* rows_high, int terms, LaneSums& sums);

// Plain C++: any 64-bit target.
void sum_lanes_portable(const double* envelope, const double* cos_phase, const double* sin_phase,
                        const float* rows_low, const float* rows_high, int terms, LaneSums& sums);

// AVX intrinsics, in builds with TONMIRA_AVX_KERNEL only; reach it through
// avx_sum_lanes_here, which knows whether this machine runs it.
void sum_lanes_avx(const double* envelope, const double* cos_phase, const double* sin_phase,
                   const float* rows_low, const float* rows_high, int terms, LaneSums& sums);

// AVX-512F intrinsics, in builds with TONMIRA_X86_KERNELS only; reach it
// through avx512_sum_lanes_here.
void sum_lanes_avx512(const double* envelope, const double* cos_phase, const double* sin_phase,
                      const float* rows_low, const float* rows_high, int terms, LaneSums& sums);

// The AVX kernel where this build has it and the processor and the system
// run it; nullptr elsewhere.
SumLanes avx_sum_lanes_here();

// The same for the AVX-512 kernel.
SumLanes avx512_sum_lanes_here();

// The fastest kernel that runs here; the processor is asked once.
SumLanes fastest_sum_lanes();
