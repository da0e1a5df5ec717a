#!/usr/bin/env bash
# Installs the Debian packages a command needs and the machine lacks; does
# nothing when all are present. Takes one or more groups:
#   build    the compiler, CMake and Xlib: enough to build the program
#   demo     build, and Xvfb to show the window where there is no display
#   test     demo, and what the Linux tests, the fuzzer and the benchmarks
#            need: clang with its sanitizer and fuzzer runtime, GoogleTest,
#            Google Benchmark, MPFR (the maths' oracle), sox, ffmpeg and
#            libsndfile (the tool recordings)
#   windows  MinGW-w64 (GCC, posix threads, its binutils), clang and lld,
#            GoogleTest's sources and Wine, and Xvfb for the window under Wine
#   package  build, and dpkg-dev (dependencies), git (the packages' date),
#            python3 (the reproducible .zip), unzip, lintian and man-db
#            (checking the packages and the manual page)
#   aarch64  test, and the AArch64 cross build: GCC for aarch64-linux-gnu,
#            qemu-user to run its programs, and the arm64 builds of Xlib,
#            XFixes, GoogleTest, Google Benchmark and MPFR (Debian's
#            multiarch: the arm64 architecture is added to dpkg first)
# Each script that calls this names the groups it needs.
set -euo pipefail

packages_of() {
  case "$1" in
    build) echo cmake g++ make libx11-dev libxfixes-dev ;;
    demo) echo "$(packages_of build) xvfb" ;;
    test)
      echo "$(packages_of demo) clang libclang-rt-dev libgtest-dev libbenchmark-dev libmpfr-dev" \
        sox ffmpeg python3 python3-soundfile python3-numpy
      ;;
    windows)
      echo g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 clang lld googletest wine64 xvfb \
        cmake make
      ;;
    package) echo "$(packages_of build) dpkg-dev git python3 unzip lintian man-db" ;;
    aarch64)
      echo "$(packages_of test) g++-aarch64-linux-gnu qemu-user libx11-dev:arm64 libxfixes-dev:arm64" \
        libgtest-dev:arm64 libbenchmark-dev:arm64 libmpfr-dev:arm64
      ;;
    *)
      echo "install-deps.sh: unknown group '$1' (build, demo, test, windows, package, aarch64)" >&2
      return 1
      ;;
  esac
}

if [ $# -eq 0 ]; then
  echo "usage: scripts/install-deps.sh GROUP... (build, demo, test, windows, package, aarch64)" >&2
  exit 2
fi
wanted=()
for group in "$@"; do
  list=$(packages_of "$group") || exit 2
  read -r -a words <<<"$list"
  wanted+=("${words[@]}")
done

missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing for $*: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# The :arm64 packages come from dpkg's second architecture.
if [[ " ${missing[*]}" == *":arm64"* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
