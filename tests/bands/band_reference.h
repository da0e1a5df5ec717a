// The band analysis's independent reference, straight from the definition,
// with the maths it is given (the program's correctly rounded functions, or
// MPFR's), and the cases both are compared on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "analysis.h"
#include "band_bank.h"
#include "signals.h"

// Every k from -M to M, skipping those outside the stretch. `maths` gives
// frequency_hz(band), reach_periods(), exp(x), sin(x) and cos(x) for any sign
// of x.
template <typename Maths>
BandMagnitudes naive_bands(const std::vector<float>& x, int center, int sample_rate, Maths& maths) {
  BandMagnitudes out{};
  const double sr = sample_rate;
  const double reach = maths.reach_periods();
  for (int i = 0; i < BAND_COUNT; ++i) {
    const double T = 1.0 / maths.frequency_hz(i);
    const int M = static_cast<int>(reach * T * sr);
    double re = 0.0, im = 0.0;
    for (int k = -M; k <= M; ++k) {
      const long j = long{center} + k;
      if (j < 0 || j >= static_cast<long>(x.size())) continue;
      const double u = (k / sr) / T;
      const double w = (1.0 / std::sqrt(2.0 * std::numbers::pi)) * maths.exp(-0.5 * (u * u)) * x[j];
      re = re + w * maths.cos(2.0 * std::numbers::pi * u);
      im = im + w * maths.sin(2.0 * std::numbers::pi * u);
    }
    out[i] = (1.0 / std::sqrt(T)) * std::sqrt(re * re + im * im);
  }
  return out;
}

// Runs the analysis on a copy of `stretch` fenced by NaN on both sides: any
// read outside the stretch turns a magnitude into NaN.
inline BandMagnitudes fenced_bands(const std::vector<float>& stretch, int center, int sample_rate) {
  constexpr int fence = 4096;
  std::vector<float> fenced(stretch.size() + 2 * fence, std::numeric_limits<float>::quiet_NaN());
  std::copy(stretch.begin(), stretch.end(), fenced.begin() + fence);
  BandMagnitudes out;
  analyse_bands(fenced.data() + fence, center, static_cast<int>(stretch.size()), sample_rate, out);
  return out;
}

struct BandReferenceCase {
  const char* name;
  int sample_rate;
  int count;
  int center;
};

inline constexpr BandReferenceCase band_reference_cases[] = {
    {"middle of a 44.1 kHz stretch", 44100, 2048, 1024},
    {"position 0: only k >= 0", 44100, 2048, 0},
    {"last position", 44100, 2048, 2047},
    {"stretch shorter than the wavelet", 44100, 100, 50},
    {"position before the stretch", 48000, 300, -200},
    {"position after the stretch", 22050, 300, 500},
    {"low rate", 8000, 370, 192},
};

// The analysis on every case against naive_bands with `maths`, bit for bit,
// on a tone that is not pure, fenced by NaN.
template <typename Maths>
void expect_reference_bits(Maths& maths) {
  for (const BandReferenceCase& c : band_reference_cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> stretch = sine(523.25, 0.3, c.sample_rate, c.count);
    for (std::size_t i = 0; i < stretch.size(); i += 7) stretch[i] += 0.05f;  // not a pure tone
    const BandMagnitudes expected = naive_bands(stretch, c.center, c.sample_rate, maths);
    const BandMagnitudes got = fenced_bands(stretch, c.center, c.sample_rate);
    for (int band = 0; band < BAND_COUNT; ++band) {
      ASSERT_EQ(std::memcmp(&got[band], &expected[band], sizeof(double)), 0)
          << "band " << band << ": " << got[band] << " vs " << expected[band];
    }
  }
}
