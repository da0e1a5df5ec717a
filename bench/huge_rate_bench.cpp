// The column analysis on a header that claims the largest rate, 2^31 - 1 Hz: the
// stretch is then W = 2 * trunc(sr * 0.02322) ~ 99.7 M samples and the lowest
// bands reach ~59 M samples to either side, so every sample the file holds is
// summed by many bands. The rows hold 8, 40 and 64 MB of samples, and the
// largest stretch the sweep can be handed (W + 2 samples, ~399 MB). The cost
// should grow with the terms summed: the counter `per_term` (CPU time per
// column-band-sample term) should stay flat across the rows.
// Usage: huge_rate_bench [--benchmark_filter=...]; the largest row takes minutes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "analysis.h"
#include "band_bank.h"
#include "band_columns.h"
#include "window_size.h"

namespace {

constexpr std::int32_t huge_rate = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t half_stretch = sweep_half_stretch(huge_rate);
constexpr int visible_columns = sweep_column_count(2 * half_stretch, picture_width);
constexpr int first_visible_band = sweep_first_band(picture_height);
constexpr std::int32_t column_step = sweep_column_samples;
static_assert(visible_columns == 32 && first_visible_band == 10);

// What the sweep hands the column analysis for a recording of `count` samples:
// the part of the stretch the file holds and the columns' positions in it.
struct HeldStretch {
  std::vector<float> samples;
  std::int32_t first_center;
};

HeldStretch held_stretch(std::int64_t count) {
  const std::int64_t start = count / 2 - half_stretch - 1;
  const std::int64_t held_first = std::max<std::int64_t>(start, 0);
  const std::int64_t held_end = std::min<std::int64_t>(start + 2 * half_stretch, count);
  std::mt19937 random(42);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  HeldStretch held{std::vector<float>(static_cast<std::size_t>(held_end - held_first)),
                   static_cast<std::int32_t>(start - held_first)};
  for (float& sample : held.samples) sample = uniform(random);
  return held;
}

// Column-band-sample terms the direct analysis would sum.
double summed_terms(const HeldStretch& held) {
  const double reach = wavelet_reach_periods();
  const auto count = static_cast<std::int64_t>(held.samples.size());
  double terms = 0;
  for (int band = first_visible_band; band < BAND_COUNT; ++band) {
    const std::int64_t half_length =
        wavelet_half_length(reach, 1.0 / band_frequency_hz(band), huge_rate);
    for (int column = 0; column < visible_columns; ++column) {
      const std::int64_t center = held.first_center + std::int64_t{column_step} * column;
      const std::int64_t first = std::max(-half_length, -center);
      const std::int64_t last = std::min(half_length, count - 1 - center);
      if (last >= first) terms += static_cast<double>(last - first + 1);
    }
  }
  return terms;
}

// Arg: megabytes of samples in the file, 0 for the largest stretch.
void BM_HugeRate(benchmark::State& state) {
  const std::int64_t count =
      state.range(0) == 0 ? 2 * std::int64_t{half_stretch} + 2 : state.range(0) * (1 << 20) / 4;
  const HeldStretch held = held_stretch(count);
  std::vector<BandMagnitudes> columns(visible_columns);
  for (auto _ : state) {
    analyse_band_columns({.samples = held.samples.data(),
                          .count = static_cast<std::int32_t>(held.samples.size()),
                          .sample_rate = huge_rate,
                          .first_center = held.first_center,
                          .column_step = column_step,
                          .column_count = visible_columns,
                          .first_band = first_visible_band},
                         columns.data());
    benchmark::DoNotOptimize(columns.data());
  }
  const double terms = summed_terms(held);
  state.counters["terms"] = terms;
  state.counters["per_term"] = benchmark::Counter(
      terms, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_HugeRate)
    ->ArgName("MB")
    ->Arg(8)
    ->Arg(40)
    ->Arg(64)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);  // per_term from CPU time: this machine is shared

BENCHMARK_MAIN();
