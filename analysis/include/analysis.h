// Signal analysis: the recording, the band magnitudes at one position, and
// the sweep that draws the picture.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "band_bank.h"
#include "recording.h"  // the reader: open_recording, load_samples, close_recording
#include "win32.h"

// One magnitude per band; index = band number, band 0 is 110 Hz and each
// next band is 25 cents higher.
using BandMagnitudes = std::array<double, BAND_COUNT>;

// Magnitudes of the 240 bands at `center` of the stretch samples[0 .. count - 1].
// Reads nothing outside the stretch; pure and stateless.
void analyse_bands(const float* samples, std::int32_t center, std::int32_t count,
                   std::int32_t sample_rate, BandMagnitudes& out);

// The sweep's geometry. The analysed stretch reaches sweep_half_stretch_s
// to either side of the recording's middle; a column is analysed every
// sweep_column_samples samples of it and drawn sweep_column_pixels wide,
// from the left edge, as far as the picture reaches; band i is drawn in row
// BAND_COUNT - i, as far as the picture reaches.
inline constexpr double sweep_half_stretch_s = 0.02322;
inline constexpr std::int32_t sweep_column_samples = 64;
inline constexpr std::int32_t sweep_column_pixels = 8;

// Half the stretch at this rate, trunc(sr * 0.02322) samples (1024 at
// 44100 Hz); the stretch is twice that. In range for any 32-bit rate.
constexpr std::int32_t sweep_half_stretch(std::int32_t sample_rate) {
  return static_cast<std::int32_t>(sample_rate * sweep_half_stretch_s);
}

// The columns a picture `width` pixels wide shows of a stretch of `length`
// samples: those starting inside both.
constexpr int sweep_column_count(std::int32_t length, std::int32_t width) {
  if (length <= 0 || width <= 0) return 0;
  const std::int64_t in_stretch =
      (std::int64_t{length} + sweep_column_samples - 1) / sweep_column_samples;
  const std::int64_t in_picture =
      (std::int64_t{width} + sweep_column_pixels - 1) / sweep_column_pixels;
  return static_cast<int>(std::min(in_stretch, in_picture));
}

// The first band a picture `height` rows tall shows: rows at or below its
// bottom edge are not shown.
constexpr int sweep_first_band(int height) { return std::max(0, BAND_COUNT + 1 - height); }

// Loads "a.wav", analyses about 46 ms around its middle and draws it into
// the off-screen picture, one 8-pixel column per 64 samples.
void draw_spectrogram();
