// The lane sums, the inner loop of the column analysis: eight columns'
// sums over the same run of offsets, one column per lane. Every variant
// gives the same bits; sum_lanes_dispatch.cpp picks the one to run.
#pragma once

#include <vector>

inline constexpr int quad_lanes = 4;                // columns that read one row
inline constexpr int group_lanes = 2 * quad_lanes;  // columns summed together

// Running sums of one group of columns, carried from one run to the next.
struct GroupSums {
  double re[group_lanes];
  double im[group_lanes];
};

// For t = 0 .. terms - 1: the term (envelope[t], cos_phase[t], sin_phase[t])
// is added to lane l of the low quad for sample rows_low[4 t + l], and to
// lane 4 + l for rows_high[4 t + l], in increasing t.
using SumLanes = void (*)(const double* envelope, const double* cos_phase, const double* sin_phase,
                          const float* rows_low, const float* rows_high, int terms,
                          GroupSums& sums);

// Plain C++: any target.
void sum_lanes_portable(const double* envelope, const double* cos_phase, const double* sin_phase,
                        const float* rows_low, const float* rows_high, int terms, GroupSums& sums);

// AVX intrinsics, in builds with TONMIRA_X86_64 only; reach it through
// lane_sums_variants_here(), which knows whether this machine runs it.
void sum_lanes_avx(const double* envelope, const double* cos_phase, const double* sin_phase,
                   const float* rows_low, const float* rows_high, int terms, GroupSums& sums);

// AVX-512F intrinsics, likewise.
void sum_lanes_avx512(const double* envelope, const double* cos_phase, const double* sin_phase,
                      const float* rows_low, const float* rows_high, int terms, GroupSums& sums);

// A variant: the lane sums for one instruction set.
struct LaneSumsVariant {
  const char* name;  // "portable", "avx", "avx512"
  SumLanes sum_lanes;
};

// The fastest variant that runs here, the last of lane_sums_variants_here().
LaneSumsVariant fastest_lane_sums();

// Every variant this build has and this processor runs, slowest first (the
// portable one always, the fastest last), listed once: the processor is
// asked on the first call.
const std::vector<LaneSumsVariant>& lane_sums_variants_here();
