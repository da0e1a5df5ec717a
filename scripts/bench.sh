#!/usr/bin/env bash
# Performance figures: the band analysis direct and fast (with their ratio),
# the headless start-up, a single cold sweep in a fresh process, and the time
# from start to the window's first paint.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target sweep_bench cold_sweep first_paint bare_window tonmira_scope

build/bench/sweep_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true |
  grep -E "median|direct/fast|^Run|CPU"

echo "single cold sweep, median of 11 fresh processes:"
for rate in 44100 48000 96000 192000; do
  printf "  %6d Hz: %s ms\n" "$rate" \
    "$(for _ in $(seq 11); do build/bench/cold_sweep "$rate"; done | sort -n | sed -n 6p)"
done

build/bench/first_paint build/bench/bare_window 21 build/app/tonmira_scope
