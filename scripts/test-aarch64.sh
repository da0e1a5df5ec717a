#!/usr/bin/env bash
# The AArch64 leg of scripts/test.sh, emulated: builds for AArch64
# (scripts/build-aarch64.sh), then under qemu-aarch64
# - every test not labelled slow (nor wine), the window tests among them:
#   the AArch64 program, started through qemu, in an x86-64 Xvfb;
# - the bit-identity check: the picture the AArch64 build draws of each
#   recording tools/identity_recordings writes (every signal and rate of the
#   bit-identity table, one recording of each encoding family) against the
#   x86-64 build's (build-dev/), byte for byte; each must differ from the
#   picture of no recording, or the recording was never decoded.
# The slow suites (the bit-identity table over every kernel, the maths
# against MPFR) take about 40 minutes emulated and run natively only.
# Emulated times say nothing of AArch64 hardware: nothing here is timed.
# Writes build-aarch64/ctest.xml and build-aarch64/bit-identity.txt (its
# last line the count).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh aarch64

echo "== x86-64 tools"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target identity_recordings headless_snapshot
scripts/build-aarch64.sh

echo "== AArch64 tests under qemu-aarch64 (all but slow)"
ctest --test-dir build-aarch64 --output-on-failure -j "$(nproc)" -LE 'slow|wine' \
  --output-junit "$PWD/build-aarch64/ctest.xml"

echo "== AArch64 pictures against x86-64 pictures"
folder=build-aarch64/identity
rm -rf "$folder"
mkdir -p "$folder/no-recording"
build-dev/tools/headless_snapshot "$folder/no-recording" "$folder/no-recording/x86-64.png"
mapfile -t names < <(build-dev/tools/identity_recordings "$folder")
compare() {  # NAME: prints "identical NAME" or what went wrong
  local name=$1 here="$folder/$1"
  build-dev/tools/headless_snapshot "$here" "$here/x86-64.png" &&
    qemu-aarch64 build-aarch64/tools/headless_snapshot "$here" "$here/aarch64.png" ||
    { echo "FAILED $name: a snapshot failed"; return; }
  if ! cmp -s "$here/x86-64.png" "$here/aarch64.png"; then
    echo "FAILED $name: the pictures differ ($here/*.png)"
  elif cmp -s "$here/x86-64.png" "$folder/no-recording/x86-64.png"; then
    echo "FAILED $name: the picture is that of no recording"
  else
    echo "identical $name"
  fi
}
export folder
export -f compare
printf '%s\n' "${names[@]}" | xargs -P "$(nproc)" -I{} bash -c 'compare "$1"' _ {} |
  sort >"$folder/results.txt"
cat "$folder/results.txt"
identical=$(grep -c '^identical ' "$folder/results.txt" || true)
{
  cat "$folder/results.txt"
  echo "AArch64 (qemu) against x86-64 pictures: $identical of ${#names[@]} identical byte for byte" \
    "(table: every signal at every rate; encodings: float, PCM 8/16/24/32, A-law, mu-law," \
    "IMA and MS ADPCM, RIFX, Wave64)"
} >build-aarch64/bit-identity.txt
tail -n 1 build-aarch64/bit-identity.txt
[ "$identical" -eq "${#names[@]}" ]
