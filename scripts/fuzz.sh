#!/usr/bin/env bash
# Fuzzes the reader and the sweep with libFuzzer under ASan + UBSan.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60; the corpus grows in build-sanitize/fuzz-corpus)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTONMIRA_SANITIZE=ON -DTONMIRA_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$(nproc)" --target wav_sweep_fuzzer write_fuzz_seeds

corpus=build-sanitize/fuzz-corpus
findings=$PWD/build-sanitize/fuzz-findings  # absolute: inputs run in a scratch folder
mkdir -p "$corpus" "$findings"
build-sanitize/tests/fuzz/write_fuzz_seeds "$corpus"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  build-sanitize/tests/fuzz/wav_sweep_fuzzer "$corpus" -max_len=512 -timeout=10 \
  -rss_limit_mb=2048 -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$findings/" 2>&1 | tail -n 25
