#!/usr/bin/env bash
# Builds the Windows program on Linux, with warnings as errors (the presets
# windows-gcc and windows-clang):
#   scripts/build-windows.sh            MinGW-GCC: build-windows-gcc/app/tonmira_scope.exe
#   scripts/build-windows.sh clang      clang for x86_64-w64-mingw32 with lld:
#                                       build-windows-clang/app/tonmira_scope.exe
#   scripts/build-windows.sh gcc clang  both
#   scripts/build-windows.sh --program-only gcc
#                                       the program alone, not the tests
#                                       (nor does installing build them)
# The executable needs only the system's DLLs. The Windows unit tests
# (tests/*/*_tests.exe) are built beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows

targets=()
if [ "${1:-}" = --program-only ]; then
  targets=(--target tonmira_scope)
  shift
fi
for compiler in "${@:-gcc}"; do
  case "$compiler" in
    gcc | clang) ;;
    *) echo "usage: $0 [--program-only] [gcc] [clang]" >&2; exit 2 ;;
  esac
  echo "== Windows build ($compiler)"
  SECONDS=0
  cmake --preset "windows-$compiler" >/dev/null
  cmake --build --preset "windows-$compiler" -j "$(nproc)" "${targets[@]}"
  echo "built build-windows-$compiler/app/tonmira_scope.exe in ${SECONDS} s"
done
