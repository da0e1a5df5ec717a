#!/usr/bin/env bash
# Builds for another processor with Debian's cross GCC, in build-TARGET/
# (the preset of that name: cmake/*-linux-gnu.cmake, warnings as errors):
#   scripts/build-cross.sh [--program-only] TARGET [CMAKE_ARGUMENT...]
# TARGET is aarch64, armhf, ppc64el, riscv64 or s390x; CMAKE_ARGUMENTs go to
# the configure (scripts/package.sh passes the packages' maintainer). Builds
# the program, tools/headless_snapshot and the tests (no benchmarks: the
# cross presets leave them out); with --program-only the program alone
# (scripts/package.sh: build-aarch64/app/tonmira_scope and
# build-armhf/app/tonmira_scope are what the arm64 and armhf packages
# hold). Its programs run here under qemu-user (scripts/test-cross.sh);
# build-TARGET/run-on-target starts one by hand.
# riscv64 is headless-only and static: Debian 12 has no riscv64 libraries
# to link, so neither the program nor its window is built there
# (cmake/riscv64-linux-gnu.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
if [ "${1:-}" = --program-only ]; then
  targets=(--target tonmira_scope)
  shift
fi
target=${1:-}
[ $# -eq 0 ] || shift
case "$target" in
  aarch64 | armhf | ppc64el | s390x) ;;
  riscv64)
    if [ ${#targets[@]} -gt 0 ]; then
      echo "$0: riscv64 builds no program (headless-only)" >&2
      exit 2
    fi
    ;;
  *) echo "usage: $0 [--program-only] aarch64|armhf|ppc64el|riscv64|s390x [CMAKE_ARGUMENT...]" >&2; exit 2 ;;
esac
# The set-up group of that name. s390x: where the archive's libc6:s390x is
# not the host's libc6 version, multiarch cannot install the s390x
# libraries; they are then unpacked for the build alone (the toolchain file
# finds them there).
if ! scripts/install-deps.sh "$target"; then
  [ "$target" = s390x ] || exit 1
  scripts/unpack-cross-libraries.sh s390x
fi

echo "== $target build"
SECONDS=0
cmake --preset "$target" "$@" >/dev/null
cmake --build --preset "$target" -j "$(nproc)" "${targets[@]}"
echo "built build-$target in ${SECONDS} s"
