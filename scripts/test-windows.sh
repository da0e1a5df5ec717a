#!/usr/bin/env bash
# The Windows legs of scripts/test.sh: builds the Windows program with
# MinGW-GCC and with clang, then, for each, runs under Wine on a private Xvfb
# the Windows unit tests (.exe) and the end-to-end tests, which compare the
# window with the picture the Linux build (build-dev/, built first by
# test.sh) draws headless. One Wine prefix in a temporary folder serves the whole run.
# Writes build-windows-COMPILER/ctest.xml and build-windows-COMPILER/e2e.xml.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test windows
for tool in wine/wine_e2e_tests maths/write_mpfr_values_file; do
  [ -x "build-dev/tests/$tool" ] ||
    { echo "build the Linux tests first (scripts/test.sh, or the dev preset)" >&2; exit 1; }
done

scripts/build-windows.sh gcc clang

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
scratch=$(mktemp -d)
xvfb_pid=""
cleanup() {
  WINEPREFIX="$scratch/prefix" "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display of our own; Xvfb writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all TONMIRA_WINE="$wine"

echo "== Wine prefix"
SECONDS=0
mkdir "$WINEPREFIX"
# One server for the whole run, kept until cleanup, instead of one per test.
"$(dirname "$wine")/wineserver" -p
"$wine" wineboot -i >"$scratch/wineboot.log" 2>&1 || { cat "$scratch/wineboot.log" >&2; exit 1; }
echo "prepared in ${SECONDS} s"

echo "== Table of MPFR's exp, sin and cos values for the Windows unit tests"
# Written here by the Linux build (MPFR is Linux-only); its path in Wine's
# spelling (drive Z: is the root).
build-dev/tests/maths/write_mpfr_values_file "$scratch/mpfr_values.bin"
export TONMIRA_MPFR_VALUES_FILE="Z:${scratch//\//\\}\\mpfr_values.bin"

for compiler in gcc clang; do
  SECONDS=0
  echo "== Windows unit tests under Wine ($compiler)"
  ctest --preset "windows-$compiler" -j "$(nproc)" \
    --output-junit "$PWD/build-windows-$compiler/ctest.xml"
  # The check against MPFR's table skips without the table: here it must run.
  grep -q 'name="MpfrValuesFile.EveryValueMatchesMpfr"[^>]*status="run"' \
    "build-windows-$compiler/ctest.xml" ||
    { echo "MpfrValuesFile.EveryValueMatchesMpfr did not run ($compiler)" >&2; exit 1; }
  echo "== Windows end-to-end tests under Wine ($compiler)"
  TONMIRA_WINDOWS_PROGRAM="$PWD/build-windows-$compiler/app/tonmira_scope.exe" \
    ctest --preset dev -L wine \
    --output-junit "$PWD/build-windows-$compiler/e2e.xml"
  echo "Windows tests ($compiler) took ${SECONDS} s"
done
