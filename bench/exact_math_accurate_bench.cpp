// The accurate path of exp and sincos, per call, on every argument the band
// bank forms at 44.1 and 192 kHz (x = -u^2/2, theta = 2 pi u for
// u = (d / sr) / T, d = 0 .. M): the cost of an argument the fast path
// cannot decide. Usage: exact_math_accurate_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "band_term.h"
#include "bank_offsets.h"
#include "exact_math_accurate.h"

namespace {

// The bank's exponents (or phases) at one rate, in the walk's order.
template <typename Argument>
std::vector<double> bank_arguments(std::int64_t sample_rate, Argument argument) {
  std::vector<double> x;
  for_each_bank_offset(static_cast<double>(sample_rate),
                       [&](const BankOffset& offset) { x.push_back(argument(offset.u)); });
  return x;
}

void accurate_exp_per_call(benchmark::State& state) {
  const std::vector<double> x = bank_arguments(state.range(0), envelope_exponent);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(accurate_exp(x[i]));
    i = i + 1 == x.size() ? 0 : i + 1;
  }
}

void accurate_sincos_per_call(benchmark::State& state) {
  const std::vector<double> theta = bank_arguments(state.range(0), term_phase);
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
