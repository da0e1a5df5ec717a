// exp and sincos per value on the bank's own arguments (every band's terms
// d = 0 .. M at one rate: x = -u^2 / 2 and theta = 2 pi u with
// u = (d / sr) / T): each exact variant this processor runs, against the C
// library's exp and sincos.
//   build-dev/bench/exact_math_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <math.h>

#include <cmath>
#include <string>
#include <vector>

#include "band_term.h"
#include "bank_offsets.h"
#include "exact_math.h"

namespace {

struct Arguments {
  std::vector<double> exp;
  std::vector<double> phase;
};

Arguments bank_arguments(double sample_rate) {
  Arguments arguments;
  for_each_bank_offset(sample_rate, [&](const BankOffset& offset) {
    arguments.exp.push_back(envelope_exponent(offset.u));
    arguments.phase.push_back(term_phase(offset.u));
  });
  return arguments;
}

const Arguments& arguments_at(double sample_rate) {
  static const Arguments at_44100 = bank_arguments(44100.0);
  static const Arguments at_192000 = bank_arguments(192000.0);
  return sample_rate == 44100.0 ? at_44100 : at_192000;
}

void count_values(benchmark::State& state, std::size_t values) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values));
  // time / (values / 1e9): nanoseconds per value
  state.counters["ns/value"] =
      benchmark::Counter(static_cast<double>(state.iterations() * values) / 1e9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Exp(benchmark::State& state, ExpLanes exp, double sample_rate) {
  const std::vector<double>& x = arguments_at(sample_rate).exp;
  std::vector<double> y(x.size());
  for (auto _ : state) {
    exp(x.data(), y.data(), static_cast<int>(x.size()));
    benchmark::DoNotOptimize(y.data());
  }
  count_values(state, x.size());
}

void BM_Sincos(benchmark::State& state, SincosLanes sincos_lanes, double sample_rate) {
  const std::vector<double>& x = arguments_at(sample_rate).phase;
  std::vector<double> s(x.size()), c(x.size());
  for (auto _ : state) {
    sincos_lanes(x.data(), s.data(), c.data(), static_cast<int>(x.size()));
    benchmark::DoNotOptimize(s.data());
    benchmark::DoNotOptimize(c.data());
  }
  count_values(state, x.size());
}

void library_exp(const double* x, double* result, int count) {
  for (int i = 0; i < count; ++i) result[i] = std::exp(x[i]);
}

void library_sincos(const double* x, double* sine, double* cosine, int count) {
  for (int i = 0; i < count; ++i) ::sincos(x[i], &sine[i], &cosine[i]);
}

void register_all() {
  std::vector<ExactMathKernels> kernels = exact_math_kernels_here();
  kernels.insert(kernels.begin(), {"glibc", library_exp, library_sincos});
  for (const double rate : {44100.0, 192000.0}) {
    // Appended rather than "/" + to_string(...), which GCC 12 at -O3 flags with
    // a spurious -Wrestrict (its inlined concatenation, not this code).
    const std::string at = std::string("/").append(std::to_string(static_cast<int>(rate)));
    for (const ExactMathKernels& kernel : kernels) {
      benchmark::RegisterBenchmark(("exp/" + std::string(kernel.name) + at).c_str(), BM_Exp,
                                   kernel.exp, rate);
      benchmark::RegisterBenchmark(("sincos/" + std::string(kernel.name) + at).c_str(), BM_Sincos,
                                   kernel.sincos, rate);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
