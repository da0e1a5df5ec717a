// The band analysis at many positions of one stretch at once, giving the
// same bits as analyse_bands at each position.
#pragma once

#include <cstdint>

#include "analysis.h"

// The code path that sums the terms: both give the same bits.
enum class SumKernel { baseline, avx2 };

// The fastest kernel this CPU runs.
SumKernel best_sum_kernel();

// Column i sits at position first_center + i * column_step of the stretch.
// Bands first_band .. 239 of out[i] are set to what
// analyse_bands(samples, that position, count, sample_rate, out[i]) gives;
// bands below first_band are left as they are. Reads only
// samples[0 .. count - 1].
void analyse_band_columns(const float* samples, std::int32_t count, std::int32_t sample_rate,
                          std::int32_t first_center, std::int32_t column_step, int column_count,
                          int first_band, BandMagnitudes* out,
                          SumKernel kernel = best_sum_kernel());
