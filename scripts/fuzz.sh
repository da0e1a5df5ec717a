#!/usr/bin/env bash
# Fuzzes the reader and the sweep with libFuzzer under ASan + UBSan.
# Usage: scripts/fuzz.sh [SECONDS] [WORKERS]
#   SECONDS defaults to 60; WORKERS (default 1) above 1 runs libFuzzer's fork
#   mode with that many processes. The corpus grows in build-sanitize/fuzz-corpus,
#   the whole log goes to build-sanitize/fuzz.log.
# Usage: scripts/fuzz.sh --smoke
#   The test command's run, the same every time: 30 000 inputs mutated with
#   seed 1 from the seed corpus alone; prints one line.
# Usage: scripts/fuzz.sh --reader [SECONDS] [WORKERS]
#   The reader alone (every frame of each input, no sweep), inputs up to
#   1 KiB: many times more executions a second, for the codecs. Its corpus
#   grows in build-sanitize/fuzz-reader-corpus, its log in
#   build-sanitize/fuzz-reader.log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
target=wav_sweep_fuzzer
max_len=512
name=fuzz
if [ "${1:-}" = "--reader" ]; then
  target=wav_reader_fuzzer
  max_len=1024
  name=fuzz-reader
  shift
fi
# The sanitize preset's tree, which scripts/test.sh tests.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$(nproc)" --target "$target" write_fuzz_seeds

findings=$PWD/build-sanitize/fuzz-findings  # absolute: inputs run in a scratch folder
log=build-sanitize/$name.log
if [ "${1:-}" = "--smoke" ]; then
  runs=30000
  corpus=build-sanitize/fuzz-smoke-corpus
  rm -rf "$corpus"
  options=(-seed=1 -runs="$runs" -max_total_time=600)
else
  corpus=build-sanitize/$name-corpus
  options=(-max_total_time="${1:-60}" -print_final_stats=1)
  workers=${2:-1}
  [ "$workers" -gt 1 ] && options+=(-fork="$workers")
fi
mkdir -p "$corpus" "$findings"
build-sanitize/tests/fuzz/write_fuzz_seeds "$corpus"
before=$(find "$findings" -type f | wc -l)
status=0
# Each input is written as a file: on a memory file system where there is one
# (several times faster than rewriting a file on ext4).
scratch=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
TMPDIR=$scratch UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  "build-sanitize/tests/fuzz/$target" "$corpus" -max_len="$max_len" -timeout=10 \
  -rss_limit_mb=2048 "${options[@]}" -artifact_prefix="$findings/" >"$log" 2>&1 || status=$?
new_findings=$(($(find "$findings" -type f | wc -l) - before))
if [ "${1:-}" = "--smoke" ]; then
  done_line=$(grep -E '^Done [0-9]+ runs' "$log" || true)
  echo "fuzz smoke run (seed 1): ${done_line:-did not finish, see $log}; $new_findings new findings"
  [ "$status" -eq 0 ] || tail -n 40 "$log"
else
  tail -n 25 "$log"
  echo "corpus: $(find "$corpus" -type f | wc -l) inputs; new findings: $new_findings"
fi
exit "$status"
