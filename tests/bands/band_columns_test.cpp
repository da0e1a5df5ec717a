#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis.h"
#include "band_bank.h"
#include "band_columns.h"
#include "band_term.h"
#include "exact_math.h"
#include "lane_sums.h"
#include "recorded_direct_bands.h"
#include "signals.h"
#include "test_support.h"

namespace {

bool same_bits_or_both_nan(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The exact functions one argument at a time, as the direct analysis calls
// them: lanes that no batching can make differ from the scalar functions.
void exp_one_at_a_time(const double* x, double* result, int count) {
  for (int i = 0; i < count; ++i) result[i] = exact_exp(x[i]);
}
void sincos_one_at_a_time(const double* x, double* sine, double* cosine, int count) {
  for (int i = 0; i < count; ++i) exact_sincos(x[i], sine[i], cosine[i]);
}
constexpr ExactMathVariant one_at_a_time{"one at a time", exp_one_at_a_time, sincos_one_at_a_time};

// A lane sums variant with an exact maths variant.
struct VariantPair {
  std::string name;
  SumLanes sum_lanes;
  ExactMathVariant maths;
};

// Each lane sums variant this machine runs with the fastest exp and sincos
// lanes, the portable sums with every other variant of the lanes this
// machine runs, and with the scalar functions.
std::vector<VariantPair> variant_pairs_here() {
  const ExactMathVariant fastest = fastest_exact_math();
  std::vector<VariantPair> pairs = {
      {std::string("portable sums, ") + one_at_a_time.name, sum_lanes_portable, one_at_a_time}};
  for (const ExactMathVariant& maths : exact_math_variants_here()) {
    if (std::string(maths.name) != fastest.name) {
      pairs.push_back({std::string("portable sums, ") + maths.name, sum_lanes_portable, maths});
    }
  }
  for (const LaneSumsVariant& sums : lane_sums_variants_here()) {
    pairs.push_back({std::string(sums.name) + " sums, " + fastest.name, sums.sum_lanes, fastest});
  }
  return pairs;
}

// The column analysis must not only agree on average: for every pair, every
// column and every computed band, the bits of analyse_bands.
struct Columns {
  std::int32_t first_center;
  std::int32_t step;
  int count;
};

void expect_same_as_direct(const std::vector<float>& stretch, int sample_rate,
                           const Columns& columns, int first_band,
                           std::int32_t tile_rows = default_tile_rows) {
  const auto count = static_cast<std::int32_t>(stretch.size());
  const BandColumnsRequest request{.samples = stretch.data(),
                                   .count = count,
                                   .sample_rate = sample_rate,
                                   .first_center = columns.first_center,
                                   .column_step = columns.step,
                                   .column_count = columns.count,
                                   .first_band = first_band};
  std::vector<std::int32_t> centers;
  for (int i = 0; i < columns.count; ++i)
    centers.push_back(columns.first_center + columns.step * i);
  std::vector<BandMagnitudes> direct(centers.size());
  for (std::size_t i = 0; i < centers.size(); ++i) {
    direct_bands(stretch.data(), centers[i], count, sample_rate, direct[i]);
  }
  auto expect_direct_bits = [&](const std::vector<BandMagnitudes>& fast) {
    for (std::size_t i = 0; i < centers.size(); ++i) {
      for (int band = 0; band < BAND_COUNT; ++band) {
        const double expected = band < first_band ? -1.0 : direct[i][band];
        ASSERT_TRUE(same_bits_or_both_nan(fast[i][band], expected))
            << "centre " << centers[i] << ", band " << band << ": " << fast[i][band] << " vs "
            << expected;
      }
    }
  };
  BandMagnitudes untouched;
  untouched.fill(-1.0);
  for (const VariantPair& pair : variant_pairs_here()) {
    SCOPED_TRACE(pair.name);
    std::vector<BandMagnitudes> fast(centers.size(), untouched);
    BandColumnsRequest with_variants = request;
    with_variants.sum_lanes = pair.sum_lanes;
    with_variants.maths = pair.maths;
    with_variants.tile_rows = tile_rows;
    analyse_band_columns(with_variants, fast.data());
    expect_direct_bits(fast);
  }
  if (tile_rows == default_tile_rows) {
    SCOPED_TRACE("the variants the program takes, as it calls the analysis");
    std::vector<BandMagnitudes> fast(centers.size(), untouched);
    analyse_band_columns(request, fast.data());
    expect_direct_bits(fast);
  }
}

// Every 64th position of the stretch as the sweep takes them (up to the 32
// a picture shows), the last position, and columns before and beyond both ends.
std::vector<Columns> column_sets(std::int32_t count) {
  return {{0, 64, std::min(32, (count + 63) / 64)},
          {count - 1, 64, 1},
          {-300, 97, 13},
          {count - 200, 50, 9}};
}

TEST(SlowBandColumns, SameBitsAsDirectAnalysisAcrossRatesAndSignals) {
  for (const int sample_rate : bit_identity_rates) {
    SCOPED_TRACE(sample_rate);
    const std::int32_t count = bit_identity_count(sample_rate);
    for (const NamedSignal& signal : bit_identity_signals(static_cast<std::size_t>(count))) {
      SCOPED_TRACE(signal.name);
      for (const Columns& columns : column_sets(count)) {
        expect_same_as_direct(signal.samples, sample_rate, columns, 10);
      }
    }
  }
}

TEST(BandColumns, SameBitsForShortStretchesDegenerateRatesAndOddColumnSteps) {
  struct Case {
    const char* name;
    int sample_rate;
    std::int32_t count;
    int first_band;
  };
  const Case cases[] = {
      {"stretch shorter than the wavelet", 44100, 300, 0},
      {"single sample", 44100, 1, 0},
      {"empty stretch", 44100, 0, 0},
      {"all bands, full stretch", 44100, 2048, 0},
      {"zero rate", 0, 100, 0},
      {"negative rate", -44100, 100, 0},
      {"huge rate, short stretch", 0x7FFFFFFF, 200, 10},
      {"no band computed", 44100, 2048, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Columns& columns :
         {Columns{0, 64, 12}, Columns{-7, 1, 20}, Columns{c.count / 2, -64, 5},
          Columns{c.count + 5, 64, 3}, Columns{3, 0, 9}}) {
      expect_same_as_direct(noise(static_cast<std::size_t>(c.count), 5, 1.0f), c.sample_rate,
                            columns, c.first_band);
    }
  }
}

// The lane sums are listed slowest first, each variant once, from the
// portable one; builds without the x86 code offer only that one. The
// column analysis takes, unless told otherwise, the last of the lane sums
// and of the exp and sincos lanes, the fastest, as the sweep asks for it
// (every variant is held to the direct bits above). (That the system's
// answers about the processor are right is the platform's tests' business.)
TEST(BandColumns, LaneSumsSlowestFirstFromThePortableAndTheFastestChosen) {
  std::vector<std::string> listed;
  for (const LaneSumsVariant& variant : lane_sums_variants_here())
    listed.emplace_back(variant.name);
  ASSERT_FALSE(listed.empty());
  expect_listed_slowest_first(listed, {"portable", "avx", "avx512"});
#if !defined(TONMIRA_X86_64)
  EXPECT_EQ(listed.size(), 1u) << "a build without the x86 code offers only the portable one";
#endif
  const BandColumnsRequest unless_told{};
  EXPECT_EQ(unless_told.sum_lanes, lane_sums_variants_here().back().sum_lanes);
  EXPECT_EQ(unless_told.maths.exp, exact_math_variants_here().back().exp);
  EXPECT_EQ(unless_told.maths.sincos, exact_math_variants_here().back().sincos);
}

// Stretches walked in tiles far smaller than the default, so that runs,
// rows and tables are cut at many places; the default walk takes every
// common rate in one tile.
TEST(BandColumns, SameBitsWhenTheStretchIsWalkedInSmallTiles) {
  constexpr int largest_rate = 0x7FFFFFFF;
  struct Case {
    const char* name;
    int sample_rate;
    std::int32_t count;
    Columns columns;
    std::int32_t tile_rows;
  };
  const Case cases[] = {
      {"sweep columns at 44100 Hz, 7-row tiles", 44100, 2048, {0, 64, 32}, 7},
      {"sweep columns at 44100 Hz, 1000-row tiles", 44100, 2048, {0, 64, 32}, 1000},
      {"columns beyond both ends", 22050, 1024, {-300, 97, 13}, 100},
      {"descending columns", 48000, 2228, {1114, -64, 17}, 333},
      {"one row per tile", 8000, 370, {0, 64, 6}, 1},
      {"largest rate, columns long before the stretch", largest_rate, 2000, {-2000000, 64, 8}, 600},
      {"largest rate, columns long after the stretch", largest_rate, 2000, {2000000, 64, 8}, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_same_as_direct(noise(static_cast<std::size_t>(c.count), 13, 1.0f), c.sample_rate,
                          c.columns, 0, c.tile_rows);
  }
}

// Bands b and b + 48 whose frequencies are exactly an octave apart, by the
// doubles' bits.
bool exact_octave_below(int band) {
  if (band < 48) return false;
  const double upper = band_frequency_hz(band);
  const double doubled = 2.0 * band_frequency_hz(band - 48);
  return std::memcmp(&upper, &doubled, sizeof upper) == 0;
}

// Where f(b + 48) = 2 f(b) exactly, band b + 48's term at distance d is band
// b's at 2d, bit for bit: the column analysis copies those terms instead of
// evaluating them. Checked over each such band's whole wavelet at common
// rates, and at its ends at the extreme ones.
TEST(BandColumns, ExactOctaveTermsAreTheTermsAtTwiceTheDistance) {
  int pairs = 0;
  for (int band = 48; band < BAND_COUNT; ++band) pairs += exact_octave_below(band) ? 1 : 0;
  EXPECT_EQ(pairs, 127);
  for (const int sample_rate : {1, 1100, 8000, 44100, 192000, 0x7FFFFFFF, -44100}) {
    SCOPED_TRACE(sample_rate);
    const double sr = sample_rate;
    for (int band = 48; band < BAND_COUNT; ++band) {
      if (!exact_octave_below(band)) continue;
      const double period_s = 1.0 / band_frequency_hz(band);
      const double lower_period_s = 1.0 / band_frequency_hz(band - 48);
      const std::int64_t reach =
          wavelet_half_length(wavelet_reach_periods(), period_s, std::abs(sr));
      for (std::int64_t d = 0; d <= reach; d = d == 2000 && reach > 4000 ? reach - 2000 : d + 1) {
        const BandTerm upper = band_term_at_distance(d, sr, period_s);
        const BandTerm lower = band_term_at_distance(2 * d, sr, lower_period_s);
        ASSERT_TRUE(same_bits_or_both_nan(upper.envelope, lower.envelope) &&
                    same_bits_or_both_nan(upper.cos_phase, lower.cos_phase) &&
                    same_bits_or_both_nan(upper.sin_phase, lower.sin_phase))
            << "band " << band << ", distance " << d;
      }
    }
  }
}

// exp and sincos lanes that count the arguments they are given.
std::int64_t exp_arguments = 0;
std::int64_t sincos_arguments = 0;
void counting_exp(const double* x, double* result, int count) {
  exp_arguments += count;
  exp_one_at_a_time(x, result, count);
}
void counting_sincos(const double* x, double* sine, double* cosine, int count) {
  sincos_arguments += count;
  sincos_one_at_a_time(x, sine, cosine, count);
}

// With every band's wavelet inside the stretch, each band evaluates each
// distance 0 .. M once, and the bands an exact octave above another
// evaluate none (35 % of all 240 bands' terms are such copies).
TEST(BandColumns, EachDistanceEvaluatedOnceAndExactOctavesCopied) {
  for (const int sample_rate : {8000, 44100, 192000}) {
    SCOPED_TRACE(sample_rate);
    const double sr = sample_rate;
    const std::int32_t widest = wavelet_half_length(wavelet_reach_periods(), 1.0 / 110.0, sr);
    const Columns columns{widest + 1, 64, 20};
    const std::vector<float> stretch =
        noise(static_cast<std::size_t>(2 * widest + 2 + 64 * columns.count), 17, 1.0f);
    std::int64_t expected = 0;
    for (int band = 0; band < BAND_COUNT; ++band) {
      const std::int64_t distances =
          wavelet_half_length(wavelet_reach_periods(), 1.0 / band_frequency_hz(band), sr) + 1;
      if (!exact_octave_below(band)) expected += distances;
    }
    exp_arguments = 0;
    sincos_arguments = 0;
    std::vector<BandMagnitudes> out(static_cast<std::size_t>(columns.count));
    analyse_band_columns({.samples = stretch.data(),
                          .count = static_cast<std::int32_t>(stretch.size()),
                          .sample_rate = sample_rate,
                          .first_center = columns.first_center,
                          .column_step = columns.step,
                          .column_count = columns.count,
                          .sum_lanes = sum_lanes_portable,
                          .maths = {"counting", counting_exp, counting_sincos}},
                         out.data());
    EXPECT_EQ(exp_arguments, expected);
    EXPECT_EQ(sincos_arguments, expected);
  }
}

}  // namespace
