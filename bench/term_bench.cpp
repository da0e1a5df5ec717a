// exp and sincos of every term a sweep evaluates (each band's distances
// 0 .. M at the rate, u, exp(-u^2/2) and sincos(2 pi u)), a batch of 128 a
// call, for each set of lanes a benchmark can name (maths_lanes.h): the
// program's against the C library's. Reports the time per term.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "band_bank.h"
#include "maths_lanes.h"

namespace {

struct Arguments {
  std::vector<double> exponent;
  std::vector<double> phase;
};

Arguments sweep_arguments(int sample_rate) {
  const double sr = sample_rate;
  Arguments arguments;
  for (int band = 0; band < BAND_COUNT; ++band) {
    const double period_s = 1.0 / band_frequency_hz(band);
    const std::int32_t reach = wavelet_half_length(wavelet_reach_periods(), period_s, sr);
    for (std::int32_t d = 0; d <= reach; ++d) {
      const double u = (static_cast<double>(d) / sr) / period_s;
      arguments.exponent.push_back(-0.5 * (u * u));
      arguments.phase.push_back(two_pi * u);
    }
  }
  return arguments;
}

void BM_Terms(benchmark::State& state, ExactMathKernels maths) {
  const Arguments arguments = sweep_arguments(static_cast<int>(state.range(0)));
  const auto terms = static_cast<int>(arguments.phase.size());
  constexpr int batch = 128;
  std::vector<double> envelope(batch);
  std::vector<double> sine(batch);
  std::vector<double> cosine(batch);
  for (auto _ : state) {
    for (int first = 0; first < terms; first += batch) {
      const int count = std::min(batch, terms - first);
      maths.exp(arguments.exponent.data() + first, envelope.data(), count);
      maths.sincos(arguments.phase.data() + first, sine.data(), cosine.data(), count);
      benchmark::DoNotOptimize(envelope.data());
      benchmark::DoNotOptimize(sine.data());
      benchmark::DoNotOptimize(cosine.data());
    }
  }
  state.counters["terms"] = terms;
  state.counters["per_term"] = benchmark::Counter(
      terms, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
  for (const ExactMathKernels& maths : named_maths()) {
    benchmark::RegisterBenchmark((std::string("BM_Terms/") + maths.name).c_str(), BM_Terms, maths)
        ->Arg(44100)
        ->Arg(192000)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
