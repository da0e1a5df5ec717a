// One sweep's band analysis in a fresh process: the cold cost the program
// pays once at start-up (first touch of its buffers, code and libm).
// Usage: cold_sweep RATE   (prints milliseconds)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "band_columns.h"
#include "bench_support.h"

int main(int argc, char** argv) {
  const int sample_rate = argc > 1 ? std::atoi(argv[1]) : 44100;
  const VisibleStretch stretch = visible_stretch(sample_rate);
  const auto start = std::chrono::steady_clock::now();
  std::vector<BandMagnitudes> columns(stretch.centers.size());
  analyse_band_columns(stretch.samples.data(), stretch.length(), stretch.sample_rate, 0, 64,
                       static_cast<int>(stretch.centers.size()), stretch.first_band,
                       columns.data());
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f\n", ms);
  return columns[0][239] >= 0.0 ? 0 : 1;
}
