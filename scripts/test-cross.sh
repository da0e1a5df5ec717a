#!/usr/bin/env bash
# A cross leg of scripts/test.sh, emulated: scripts/test-cross.sh TARGET
# (aarch64, armhf, ppc64el, riscv64, s390x). Builds for TARGET
# (scripts/build-cross.sh), then under qemu-user
# - the test preset TARGET (CMakePresets.json), the tests not labelled slow
#   (nor wine): the wav, maths, bands, display and platform rooms'
#   everywhere; the window tests (the TARGET program,
#   started through qemu, in an x86-64 Xvfb) on aarch64, armhf (32-bit) and
#   s390x (big-endian), not on ppc64el, whose program is 64-bit and
#   little-endian as AArch64's is, nor on riscv64, which has no window;
#   riscv64's maths are checked against a file of MPFR's values written here;
#   the band tests read their expectations from a native run (below);
# - the bit-identity check (scripts/compare-pictures.sh --identity): the
#   picture the TARGET build draws of each recording tools/identity_recordings
#   writes (every signal and rate of the bit-identity table, one recording of
#   each encoding family) against the x86-64 build's (build-dev/), byte for
#   byte; each must differ from the picture of no recording, or the
#   recording was never decoded.
# The slow suites (the bit-identity table over every lane-sums variant, the
# maths against MPFR) take about 40 minutes emulated and run natively only.
# Emulated times say nothing of the hardware: nothing here is timed.
# Writes build-TARGET/ctest.xml and build-TARGET/bit-identity.txt (its
# last line the count).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-}
declare -A names=([aarch64]=AArch64 [armhf]=armhf [ppc64el]=ppc64el [riscv64]=riscv64 [s390x]=s390x)
if [ -z "$target" ] || [ -z "${names[$target]:-}" ]; then
  echo "usage: $0 aarch64|armhf|ppc64el|riscv64|s390x" >&2
  exit 2
fi
name=${names[$target]}
build=build-$target

echo "== x86-64 tools"
host_tools=(identity_recordings headless_snapshot bands_tests)
[ "$target" = riscv64 ] && host_tools+=(write_mpfr_values_file)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target "${host_tools[@]}"
scripts/build-cross.sh "$target"

# The band tests' expectations, the direct analysis, recorded natively: most
# of the band tests' time under qemu was spent recomputing them. One record
# serves every leg until the x86-64 band tests are rebuilt.
direct_bands=$PWD/build-dev/direct_bands.bin
if [ ! "$direct_bands" -nt build-dev/tests/bands/bands_tests ]; then
  echo "== direct analyses for the band tests, on x86-64"
  rm -f "$direct_bands.part"
  TONMIRA_RECORD_DIRECT_BANDS=$direct_bands.part build-dev/tests/bands/bands_tests \
    --gtest_filter='-Slow*' --gtest_brief=1
  mv "$direct_bands.part" "$direct_bands"
fi
export TONMIRA_RECORDED_DIRECT_BANDS=$direct_bands

if [ "$target" = riscv64 ]; then
  TONMIRA_MPFR_VALUES_FILE=$PWD/$build/mpfr_values.bin
  build-dev/tests/maths/write_mpfr_values_file "$TONMIRA_MPFR_VALUES_FILE"
  export TONMIRA_MPFR_VALUES_FILE
fi
# The test preset of that name holds the labels left out.
echo "== $name tests under qemu (ctest --preset $target)"
ctest --preset "$target" -j "$(nproc)" --output-junit "$PWD/$build/ctest.xml"
if [ "$target" = riscv64 ]; then
  # The check against MPFR's values skips without them: here it must run.
  grep -q 'name="MpfrValuesFile.EveryValueMatchesMpfr"[^>]*status="run"' "$build/ctest.xml" ||
    { echo "MpfrValuesFile.EveryValueMatchesMpfr did not run ($name)" >&2; exit 1; }
fi

echo "== $name pictures against x86-64 pictures"
status=0
scripts/compare-pictures.sh --identity --run-new "$build/run-on-target" build-dev "$build" \
  >"$build/bit-identity.txt" || status=$?
sed -i "\$s/^/$name (qemu) against x86-64: /" "$build/bit-identity.txt"
cat "$build/bit-identity.txt"
exit "$status"
