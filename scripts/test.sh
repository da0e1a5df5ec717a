#!/usr/bin/env bash
# Builds and runs every test twice: in the normal build, then with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang); then a fuzz smoke
# run of the reader and the sweep, the same inputs every time; then the
# Windows program, built with MinGW-GCC and with clang, and its unit and
# end-to-end tests under Wine; then the cross builds for AArch64, armhf,
# s390x, riscv64 and ppc64el, their tests and their pictures against these
# under qemu (scripts/test-cross.sh TARGET); then the packages (.deb for
# amd64, arm64 and armhf, .zip), made and checked, and made twice more from
# fresh clones to check that they are reproducible.
# Ends with a summary of what ran and what was skipped, and why, and the
# time each stage took.
# Each build has its preset and folder (CMakePresets.json: build-dev,
# build-sanitize, ...). A quicker loop while working:
#   cmake --preset dev && cmake --build --preset dev -j2 && ctest --preset quick -j2
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's time, printed when it ends and again in the summary.
timings=()
stage_started=$SECONDS
end_stage() {
  local took=$((SECONDS - stage_started))
  timings+=("$(printf '%-34s %s' "$1:" "$((took / 60)) min $((took % 60)) s")")
  echo "-- $1 took $((took / 60)) min $((took % 60)) s"
  stage_started=$SECONDS
}

cross_targets=(aarch64 armhf s390x riscv64 ppc64el)
# The .debs of other processors, beside this machine's: their installed
# programs run under qemu.
other_debs=(arm64 armhf)
# Each cross leg installs its own (scripts/build-cross.sh).
scripts/install-deps.sh test windows package
end_stage "installing what the machine lacks"

jobs=$(nproc)
echo "== normal build"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
# The tests labelled "wine" run in the Windows legs below.
ctest --preset dev -j "$jobs" -LE wine --output-junit "$PWD/build-dev/ctest.xml"
end_stage "normal build and tests"

echo "== sanitizer build (ASan + UBSan)"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
# The preset sets ASAN_OPTIONS and UBSAN_OPTIONS and leaves out the wine tests.
ctest --preset sanitize -j "$jobs" --output-junit "$PWD/build-sanitize/ctest.xml"
end_stage "sanitizer build and tests"

echo "== fuzz smoke run"
scripts/fuzz.sh --smoke | tee build-sanitize/fuzz-smoke.txt
end_stage "fuzz smoke run"

echo "== Windows builds and tests under Wine"
scripts/test-windows.sh
end_stage "Windows builds and tests (Wine)"

for target in "${cross_targets[@]}"; do
  echo "== $target build and tests under qemu"
  scripts/test-cross.sh "$target"
  end_stage "$target build and tests (qemu)"
done

echo "== packages"
scripts/package.sh
scripts/test-packages.sh | tee build-dev/test-packages.txt
for arch in "${other_debs[@]}"; do
  scripts/test-packages.sh "$arch" | tee "build-dev/test-packages-$arch.txt"
done
end_stage "packages, made and checked"

echo "== reproducible packages"
scripts/check-reproducible.sh | tee build-dev/check-reproducible.txt
end_stage "packages made twice and compared"

echo "== summary"
python3 scripts/test_summary.py "normal build (GCC, -Werror)" build-dev/ctest.xml \
  "sanitizer build (clang, ASan + UBSan + LSan, -Werror)" build-sanitize/ctest.xml
tail -n 1 build-sanitize/fuzz-smoke.txt
python3 scripts/test_summary.py \
  "Windows, MinGW-GCC (-Werror): unit tests under Wine" build-windows-gcc/ctest.xml \
  "Windows, MinGW-GCC: end to end under Wine" build-windows-gcc/e2e.xml \
  "Windows, clang for MinGW (-Werror): unit tests under Wine" build-windows-clang/ctest.xml \
  "Windows, clang for MinGW: end to end under Wine" build-windows-clang/e2e.xml
for target in "${cross_targets[@]}"; do
  python3 scripts/test_summary.py \
    "$target, cross GCC (-Werror): all but slow under qemu" "build-$target/ctest.xml"
  tail -n 1 "build-$target/bit-identity.txt"
done
tail -n 1 build-dev/test-packages.txt
for arch in "${other_debs[@]}"; do
  tail -n 1 "build-dev/test-packages-$arch.txt"
done
tail -n 1 build-dev/check-reproducible.txt
echo "time taken:"
printf '  %s\n' "${timings[@]}"
printf '  %-34s %s\n' "total:" "$((SECONDS / 60)) min $((SECONDS % 60)) s"
echo "== all tests passed"
