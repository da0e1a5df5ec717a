// The band bank against MPFR: its constants, its terms, and the analysis
// against a reference whose every exp, sin, cos, pow and log is MPFR's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include "band_bank.h"
#include "band_reference.h"
#include "band_term.h"
#include "mpfr_oracle.h"
#include "test_support.h"

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(BandBankConstants, AreMpfrsCorrectlyRoundedValues) {
  MpfrOracle mpfr;
  for (int band = 0; band < BAND_COUNT; ++band) {
    const double expected =
        mpfr.pow(2.0, band * cents_per_band / cents_per_octave) * base_frequency_hz;
    EXPECT_TRUE(same_bits(band_frequency_hz(band), expected))
        << "band " << band << ": " << std::hexfloat << band_frequency_hz(band) << ", MPFR "
        << expected << " (tests/bands/print_band_constants prints the table)";
  }
  EXPECT_TRUE(same_bits(ln_envelope_cutoff, mpfr.log(envelope_cutoff)))
      << std::hexfloat << ln_envelope_cutoff << ", MPFR " << mpfr.log(envelope_cutoff);
  EXPECT_TRUE(same_bits(wavelet_reach_periods(), std::sqrt(mpfr.log(envelope_cutoff) * -2.0)));
}

// The definition with MPFR's maths throughout: the frequencies and the reach
// from MPFR's pow and log, and every term's exp, sin and cos.
struct MpfrMaths {
  MpfrOracle mpfr;
  double frequency_hz(int band) {
    return mpfr.pow(2.0, band * cents_per_band / cents_per_octave) * base_frequency_hz;
  }
  double reach_periods() { return std::sqrt(mpfr.log(envelope_cutoff) * -2.0); }
  double exp(double x) { return mpfr.exp(x).value; }
  double sin(double x) { return sincos(x).sine.value; }
  double cos(double x) { return sincos(x).cosine.value; }

  // The reference asks for cos and sin at the same phase: one MPFR call.
  struct SinCos {
    double x = std::numeric_limits<double>::quiet_NaN();
    Rounded sine, cosine;
  } last;
  const SinCos& sincos(double x) {
    if (!same_bits(x, last.x)) {
      last.x = x;
      mpfr.sincos(x, last.sine, last.cosine);
    }
    return last;
  }
};

TEST(BandAnalysisMpfr, MatchesMpfrReferenceBitForBitWithoutReadingOutside) {
  MpfrMaths maths;
  expect_reference_bits(maths);
}

// Every term of every band at both signs of the offset, as the analysis takes
// it (band_term), against MPFR at the offset itself: negative offsets reuse
// the positive ones' evaluation, and these are the defined values. The walk
// and the formulas are written out here from the definition on purpose,
// not taken from bank_offsets.h or band_term.h, so that a slip in those is
// caught rather than shared.
TEST(BandTermMpfr, EveryTermAtBothSignsIsMpfrs) {
  MpfrOracle mpfr;
  const double inverse_sqrt_two_pi = 1.0 / std::sqrt(2.0 * std::numbers::pi);
  for (const int sample_rate : {8000, 44100}) {
    const double sr = sample_rate;
    for (int band = 0; band < BAND_COUNT; ++band) {
      const double period_s = 1.0 / band_frequency_hz(band);
      const std::int32_t half_length = wavelet_half_length(wavelet_reach_periods(), period_s, sr);
      for (std::int32_t k = -half_length; k <= half_length; ++k) {
        const double u = (k / sr) / period_s;
        const BandTerm term = band_term(k, sr, period_s);
        Rounded sine, cosine;
        mpfr.sincos(2.0 * std::numbers::pi * u, sine, cosine);
        const double envelope = inverse_sqrt_two_pi * mpfr.exp(-0.5 * (u * u)).value;
        ASSERT_TRUE(same_bits(term.envelope, envelope)) << "band " << band << ", k " << k;
        ASSERT_TRUE(same_bits(term.cos_phase, cosine.value)) << "band " << band << ", k " << k;
        ASSERT_TRUE(same_bits(term.sin_phase, sine.value)) << "band " << band << ", k " << k;
      }
    }
  }
}

}  // namespace
