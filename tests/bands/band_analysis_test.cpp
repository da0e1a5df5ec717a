#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "analysis.h"
#include "band_bank.h"
#include "band_reference.h"
#include "exact_math.h"
#include "test_support.h"

namespace {

// The program's own correctly rounded functions, checked against MPFR on
// every argument the bank forms (exact_math_test.cpp), and the definition's
// frequencies and reach; sin and cos at negative phases by their symmetry
// (rounding to nearest is symmetric). band_mpfr_test.cpp runs the same
// reference with MPFR's values.
struct ProgramMaths {
  double frequency_hz(int band) { return band_frequency_hz(band); }
  double reach_periods() { return wavelet_reach_periods(); }
  double exp(double x) { return exact_exp(x); }
  double sin(double x) {
    double sine, cosine;
    exact_sincos(std::fabs(x), sine, cosine);
    return x < 0 ? -sine : sine;
  }
  double cos(double x) {
    double sine, cosine;
    exact_sincos(std::fabs(x), sine, cosine);
    return cosine;
  }
};

TEST(BandBank, FrequenciesAndHalfLengthsOfTellingBands) {
  const std::pair<int, double> frequencies[] = {{0, 110.0},   {48, 220.0},   {96, 440.0},
                                                {144, 880.0}, {192, 1760.0}, {239, 3469.53}};
  for (const auto& [band, frequency_hz] : frequencies) {
    EXPECT_NEAR(band_frequency_hz(band), frequency_hz, 0.005) << "band " << band;
  }
  const std::pair<int, int> half_lengths_at_44100[] = {{0, 1216},  {1, 1199}, {48, 608}, {96, 304},
                                                       {120, 215}, {192, 76}, {239, 38}};
  for (const auto& [band, half_length] : half_lengths_at_44100) {
    EXPECT_EQ(wavelet_half_length(wavelet_reach_periods(), 1.0 / band_frequency_hz(band), 44100.0),
              half_length)
        << "band " << band;
  }
  EXPECT_NEAR(wavelet_reach_periods(), 3.034854, 1e-6);
}

TEST(BandAnalysis, MatchesReferenceBitForBitWithoutReadingOutside) {
  ProgramMaths maths;
  expect_reference_bits(maths);
}

TEST(BandAnalysis, SilenceGivesExactlyZeroInEveryBand) {
  const BandMagnitudes got = fenced_bands(std::vector<float>(2048, 0.0f), 1024, 44100);
  for (double magnitude : got) EXPECT_EQ(magnitude, 0.0);
}

TEST(BandAnalysis, Sine440PeaksAtBand95) {
  const BandMagnitudes got = fenced_bands(sine(440.0, 0.1, 44100, 2048), 1024, 44100);
  int peak = 0;
  for (int band = 1; band < BAND_COUNT; ++band) {
    if (got[band] > got[peak]) peak = band;
  }
  EXPECT_EQ(peak, 95);
  EXPECT_NEAR(got[95], 105.2, 0.1);
  EXPECT_NEAR(got[96], 104.9, 0.1);
}

TEST(BandAnalysis, BandOfHalfLengthZeroSumsOnlyThePosition) {
  // At 1143 Hz band 239's half-length is 0: only k = 0 is summed.
  const std::vector<float> stretch = {0.5f, -0.25f, 0.75f};
  const double f = band_frequency_hz(239);
  const BandMagnitudes inside = fenced_bands(stretch, 1, 1143);
  EXPECT_NEAR(inside[239], 0.25 * std::sqrt(f) / std::sqrt(2.0 * std::numbers::pi), 1e-12);
  const BandMagnitudes outside = fenced_bands(stretch, 5, 1143);
  EXPECT_EQ(outside[239], 0.0);
}

}  // namespace
