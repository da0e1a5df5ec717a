#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// A recording's analysed stretch and the columns the 249 x 231 picture shows.
struct VisibleStretch {
  int sample_rate;
  std::vector<float> samples;
  std::vector<std::int32_t> centers;
  int first_band;
  std::int32_t length() const { return static_cast<std::int32_t>(samples.size()); }
};

VisibleStretch visible_stretch(int sample_rate);

// A fresh folder holding a one-second "a.wav" of noise at this rate.
std::filesystem::path write_recording_folder(int sample_rate);

// The value at fraction `q` (0 .. 1) of the sorted values, the nearest rank
// rounding up: q = 0.5 is the median, the upper one of an even count.
double quantile(std::vector<double> values, double q);
