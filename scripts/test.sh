#!/usr/bin/env bash
# Builds and runs every test twice: in the normal build, then with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang); then fuzzes the
# reader and the sweep for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONMIRA_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build (ASan + UBSan)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTONMIRA_SANITIZE=ON -DTONMIRA_BENCH=OFF -DTONMIRA_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
echo "== fuzz smoke run (60 s)"
scripts/fuzz.sh 60
echo "== all tests passed"
