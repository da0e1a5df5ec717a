// The inner loop of the fast band analysis: eight columns' sums over the same
// run of offsets, one column per lane. Each kernel gives the same bits.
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

// AVX intrinsics (x86-64 builds but GCC's for Windows); call only where the
// CPU and the system run AVX.
void sum_lanes_avx(const double* envelope, const double* cos_phase, const double* sin_phase,
                   const float* rows_low, const float* rows_high, int terms, LaneSums& sums);

enum class SumKernel;

// The kernel to run for a requested one: the portable kernel where the
// requested one does not run.
SumLanes sum_lanes_for(SumKernel kernel);
