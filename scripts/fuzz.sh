#!/usr/bin/env bash
# Fuzzes the reader and the sweep with libFuzzer under ASan + UBSan.
# Usage: scripts/fuzz.sh [SECONDS] [WORKERS]
#   SECONDS defaults to 60; WORKERS (default 1) above 1 runs libFuzzer's fork
#   mode with that many processes. The corpus grows in build-sanitize/fuzz-corpus,
#   the whole log goes to build-sanitize/fuzz.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${2:-1}
scripts/install-deps.sh
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTONMIRA_SANITIZE=ON -DTONMIRA_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$(nproc)" --target wav_sweep_fuzzer write_fuzz_seeds

corpus=build-sanitize/fuzz-corpus
findings=$PWD/build-sanitize/fuzz-findings  # absolute: inputs run in a scratch folder
mkdir -p "$corpus" "$findings"
build-sanitize/tests/fuzz/write_fuzz_seeds "$corpus"
parallel=()
[ "$workers" -gt 1 ] && parallel=(-fork="$workers")
status=0
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  build-sanitize/tests/fuzz/wav_sweep_fuzzer "$corpus" -max_len=512 -timeout=10 \
  -rss_limit_mb=2048 -max_total_time="$seconds" -print_final_stats=1 "${parallel[@]}" \
  -artifact_prefix="$findings/" >build-sanitize/fuzz.log 2>&1 || status=$?
tail -n 25 build-sanitize/fuzz.log
echo "corpus: $(find "$corpus" -type f | wc -l) inputs; findings: $(find "$findings" -type f | wc -l)"
exit "$status"
