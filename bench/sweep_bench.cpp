// Times the band analysis of the visible columns, direct and by the column
// analysis (BM_Fast), and the whole headless start-up, at common sample
// rates; prints the ratio direct/fast (direct over columns) of this run at
// the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis.h"
#include "band_columns.h"
#include "bench_support.h"
#include "headless_picture.h"

namespace {

void BM_Direct(benchmark::State& state) {
  const VisibleStretch stretch = visible_stretch(static_cast<int>(state.range(0)));
  BandMagnitudes magnitudes;
  for (auto _ : state) {
    for (std::int32_t center : stretch.centers) {
      analyse_bands(stretch.samples.data(), center, stretch.length(), stretch.sample_rate,
                    magnitudes);
      benchmark::DoNotOptimize(magnitudes);
    }
  }
}

void time_fast(benchmark::State& state, bool all_bands) {
  const VisibleStretch stretch = visible_stretch(static_cast<int>(state.range(0)));
  std::vector<BandMagnitudes> columns(stretch.centers.size());
  for (auto _ : state) {
    analyse_band_columns({.samples = stretch.samples.data(),
                          .count = stretch.length(),
                          .sample_rate = stretch.sample_rate,
                          .column_step = sweep_column_samples,
                          .column_count = static_cast<int>(stretch.centers.size()),
                          .first_band = all_bands ? 0 : stretch.first_band},
                         columns.data());
    benchmark::DoNotOptimize(columns.data());
  }
}

// The bands the picture shows, as the sweep computes them.
void BM_Fast(benchmark::State& state) { time_fast(state, false); }

// All 240 bands, as the direct analysis computes them: the like-for-like
// comparison (bands 0 to 9, below the picture, have the longest wavelets).
void BM_FastAllBands(benchmark::State& state) { time_fast(state, true); }

// Reading "a.wav", creating the picture and drawing it, as the program does
// before its window appears.
void BM_Startup(benchmark::State& state) {
  const std::filesystem::path folder = write_recording_folder(static_cast<int>(state.range(0)));
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  for (auto _ : state) {
    make_headless_picture();
    draw_spectrogram();
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

const int rates[] = {44100, 48000, 96000, 192000};

// Keeps each benchmark's time and prints direct/fast per rate at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        times_[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (int rate : rates) {
      // Names are appended to, not prepended: GCC 12 warns (-Wrestrict) on
      // a literal + std::string in a Release build.
      auto time_at_rate = [&](std::string name) {
        name += '/';
        name += std::to_string(rate);
        return times_[name];
      };
      const double direct = time_at_rate("BM_Direct");
      const double fast = time_at_rate("BM_Fast");
      const double fast_all = time_at_rate("BM_FastAllBands");
      if (direct > 0 && fast > 0 && fast_all > 0) {
        std::printf("direct/fast at %6d Hz: %6.1fx (all 240 bands on both sides: %.1fx)\n", rate,
                    direct / fast, direct / fast_all);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(BM_Direct)->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Fast)->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastAllBands)
    ->Arg(44100)
    ->Arg(48000)
    ->Arg(96000)
    ->Arg(192000)
    ->Unit(benchmark::kMillisecond);
// Each start-up keeps its picture until exit, as the program does: bounded.
BENCHMARK(BM_Startup)
    ->Arg(44100)
    ->Arg(48000)
    ->Arg(96000)
    ->Arg(192000)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
