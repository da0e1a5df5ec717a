// The band analysis at many positions of one stretch at once, giving the
// same bits as analyse_bands at each position.
#pragma once

#include <cstdint>

#include "analysis.h"
#include "exact_math.h"
#include "lane_sums.h"

// Rows of the stretch (one sample for each column of a quad) walked at a
// time. Memory beyond the output is at most about 112 bytes per tile row
// (16 for the row, 96 for the terms of up to two rows' offsets, for a band
// and the band an octave below it), 3.5 MB by default, whatever the stretch.
inline constexpr std::int32_t default_tile_rows = 1 << 15;

// One stretch and the columns to analyse in it: column i sits at position
// first_center + i * column_step of the stretch.
struct BandColumnsRequest {
  const float* samples = nullptr;  // samples[0 .. count - 1]
  std::int32_t count = 0;
  std::int32_t sample_rate = 0;
  std::int32_t first_center = 0;
  std::int32_t column_step = 0;
  int column_count = 0;
  int first_band = 0;
  SumLanes sum_lanes = fastest_lane_sums().sum_lanes;
  ExactMathVariant maths = fastest_exact_math();
  std::int32_t tile_rows = default_tile_rows;
};

// Bands first_band .. 239 of out[i] are set to what
// analyse_bands(samples, column i's position, count, sample_rate, out[i])
// gives; bands below first_band are left as they are. Reads only
// samples[0 .. count - 1] and writes only out[0 .. column_count - 1]. Any
// variants that run here (the lane sums' and the exp and sincos lanes') and any
// tile size (>= 1 row) give the same bits.
void analyse_band_columns(const BandColumnsRequest& request, BandMagnitudes* out);
