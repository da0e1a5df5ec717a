#!/usr/bin/env bash
# Builds the program, its tests and benchmarks for Linux on AArch64 with
# Debian's cross GCC and the arm64 multiarch libraries (cmake/aarch64-linux-gnu.cmake),
# with warnings as errors, in build-aarch64/. Its programs run here under
# qemu-aarch64 (scripts/test-aarch64.sh); build-aarch64/app/tonmira_scope
# is what the arm64 package holds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh aarch64

echo "== AArch64 build"
SECONDS=0
cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONMIRA_WERROR=ON -DTONMIRA_TESTS=ON -DTONMIRA_BENCH=ON \
  >/dev/null
cmake --build build-aarch64 -j "$(nproc)"
echo "built build-aarch64/app/tonmira_scope in ${SECONDS} s"
