// The accurate path of exp and sincos, per call, on every argument the band
// bank forms at 44.1 and 192 kHz (x = -u^2/2, theta = 2 pi u for
// u = (d / sr) / T, d = 0 .. M): the cost of an argument the fast path
// cannot decide. Usage: exact_math_accurate_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "band_bank.h"
#include "exact_math_accurate.h"

namespace {

std::vector<double> bank_offsets(int sample_rate) {
  const double sr = sample_rate;
  const double reach = wavelet_reach_periods();
  std::vector<double> u;
  for (int band = 0; band < BAND_COUNT; ++band) {
    const double period_s = 1.0 / band_frequency_hz(band);
    const std::int64_t half_length = wavelet_half_length(reach, period_s, sr);
    for (std::int64_t d = 0; d <= half_length; ++d)
      u.push_back((static_cast<double>(d) / sr) / period_s);
  }
  return u;
}

void accurate_exp_per_call(benchmark::State& state) {
  std::vector<double> x = bank_offsets(static_cast<int>(state.range(0)));
  for (double& v : x) v = -0.5 * (v * v);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(accurate_exp(x[i]));
    i = i + 1 == x.size() ? 0 : i + 1;
  }
}

void accurate_sincos_per_call(benchmark::State& state) {
  std::vector<double> theta = bank_offsets(static_cast<int>(state.range(0)));
  for (double& v : theta) v = two_pi * v;
  std::size_t i = 0;
  for (auto _ : state) {
    double sine = 0.0;
    double cosine = 0.0;
    accurate_sincos(theta[i], sine, cosine);
    benchmark::DoNotOptimize(sine);
    benchmark::DoNotOptimize(cosine);
    i = i + 1 == theta.size() ? 0 : i + 1;
  }
}

}  // namespace

BENCHMARK(accurate_exp_per_call)->Arg(44100)->Arg(192000);
BENCHMARK(accurate_sincos_per_call)->Arg(44100)->Arg(192000);

BENCHMARK_MAIN();
