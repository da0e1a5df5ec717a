#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need and the
# machine lacks. Does nothing when all are present.
set -euo pipefail

packages=(cmake g++ clang libclang-rt-dev libgtest-dev libbenchmark-dev libx11-dev libxfixes-dev xvfb sox ffmpeg
  python3 python3-soundfile  # libsndfile for the tool-recording tests
  libmpfr-dev  # MPFR: the tests' oracle for the program's exp, sin and cos
  # The Windows program and its tests: MinGW-w64 (GCC, posix threads; its
  # binutils for objdump), lld for clang's Windows build, GoogleTest's
  # sources to build for Windows, and Wine to run them.
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 lld googletest wine64)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
