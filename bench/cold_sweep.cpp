// One sweep's band analysis in a fresh process: the cold cost the program
// pays once at start-up (first touch of its buffers, code and libm). With
// "terms", only its floor: each visible band's envelope and phase terms
// (one exp and one sin and cos) at every distance the stretch reaches, each
// evaluated once, nothing summed, by the scalar functions the direct
// analysis calls. With a name of exp and sincos lanes (maths_lanes.h: say
// "libm", or a variant of the program's), the sweep takes those instead of
// the fastest.
// Prints the milliseconds it took, and the processor time it took (which
// leaves out the time other processes had the processor on a busy machine).
// Usage: cold_sweep RATE [terms | LANES]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "band_columns.h"
#include "band_term.h"
#include "bank_offsets.h"
#include "bench_support.h"
#include "maths_lanes.h"

namespace {

double evaluate_terms(const VisibleStretch& stretch) {
  const double sample_rate = stretch.sample_rate;
  double sink = 0.0;
  for_each_bank_offset(
      sample_rate,
      [&](const BankOffset& offset) {
        const BandTerm term = band_term_at_distance(offset.distance, sample_rate, offset.period_s);
        sink += term.envelope + term.cos_phase + term.sin_phase;
      },
      stretch.first_band, stretch.length() - 1);
  return sink;
}

}  // namespace

int main(int argc, char** argv) {
  const int sample_rate = argc > 1 ? std::atoi(argv[1]) : 44100;
  const bool terms_only = argc > 2 && std::strcmp(argv[2], "terms") == 0;
  ExactMathVariant maths = fastest_exact_math();
  if (argc > 2 && !terms_only && !find_maths(argv[2], maths)) {
    std::fprintf(stderr, "no exp and sincos lanes named %s here\n", argv[2]);
    return 2;
  }
  const VisibleStretch stretch = visible_stretch(sample_rate);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t start_cpu = std::clock();
  std::vector<BandMagnitudes> columns(stretch.centers.size());
  double result = 0.0;
  if (terms_only) {
    result = evaluate_terms(stretch);
  } else {
    analyse_band_columns({.samples = stretch.samples.data(),
                          .count = stretch.length(),
                          .sample_rate = stretch.sample_rate,
                          .column_step = sweep_column_samples,
                          .column_count = static_cast<int>(stretch.centers.size()),
                          .first_band = stretch.first_band,
                          .maths = maths},
                         columns.data());
    result = columns[0][239];
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - start_cpu) / CLOCKS_PER_SEC;
  std::printf("%.3f %.3f\n", ms, cpu_ms);
  return result >= 0.0 ? 0 : 1;
}
