#!/usr/bin/env bash
# scripts/install-deps.sh on a machine made by PATH: a folder holding only
# what a case allows. bash and env are the real ones; the other commands are
# stand-ins (cmake says its version, the others are empty).
# - The demo cases (demo, for the group): the compiler is the build's own
#   (CXX), which finds the Xlib and XFixes the build links.
# - The cross cases (armhf, for a cross group): a machine of its own
#   (INSTALL_DEPS_ROOT), where the test group is all there, as empty files
#   and stand-ins, and armhf's GCC, qemu and libraries are there or not.
# With apt, apt-get, dpkg and sudo are stand-ins that log their calls; an
# install brings what its packages would (the Xvfb stand-in for xvfb, the
# cross pieces for the cross packages). Nothing here needs root or touches
# the system.
#   install_deps_test.sh CASE SCRIPT COMPILER
# The stand-ins' lines hold $ expanded when they run:
# shellcheck disable=SC2016
set -euo pipefail
case_name=$1 script=$2 compiler=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bin=$scratch/bin
root=$scratch/root
mkdir -p "$bin" "$root"
log=$scratch/package-manager.log
touch "$log"
ln -s "$(command -v bash)" "$bin/bash"
ln -s "$(command -v env)" "$bin/env"

stand_in() {  # NAME [SHELL LINE...]
  { echo '#!/bin/sh'; printf '%s\n' "${@:2}"; } >"$bin/$1"
  chmod +x "$bin/$1"
}
files() {  # PATH... under the machine's root
  local path
  for path in "$@"; do
    mkdir -p "$(dirname "$root/$path")"
    touch "$root/$path"
  done
}

cmake_version=3.25.1
[[ $case_name != *CmakeTooOld ]] || cmake_version=3.22.1
stand_in cmake "echo 'cmake version $cmake_version'"
stand_in make
[[ $case_name == *XvfbMissing ]] || stand_in Xvfb

group=demo
environment=(CXX="$compiler")
if [[ $case_name == *Cross* ]]; then
  group=armhf
  environment=(CXX=c++ INSTALL_DEPS_ROOT="$root")
  # The test group, all there.
  stand_in c++ '[ "$1" = -print-multiarch ] && echo x86_64-linux-gnu' 'exit 0'
  stand_in clang++ "[ \"\$1\" = -print-runtime-dir ] && echo '$root/clang-runtime'" 'exit 0'
  stand_in sox
  stand_in ffmpeg
  stand_in python3
  files usr/bin/python3
  chmod +x "$root/usr/bin/python3"  # finds every module
  files clang-runtime/libclang_rt.asan-x86_64.a clang-runtime/libclang_rt.fuzzer-x86_64.a
  for header_and_library in X11/Xlib.h:libX11.so X11/extensions/Xfixes.h:libXfixes.so \
    gtest/gtest.h:libgtest.a benchmark/benchmark.h:libbenchmark.a mpfr.h:libmpfr.so; do
    files "usr/include/${header_and_library%%:*}" "usr/lib/x86_64-linux-gnu/${header_and_library#*:}"
  done
fi

# What installing a package brings.
cp=$(command -v cp)
cat >"$scratch/install" <<EOF
#!/bin/sh
case \$1 in
  xvfb) '$cp' '$bin/make' '$bin/Xvfb' ;;
  g++-arm-linux-gnueabihf) '$cp' '$bin/make' '$bin/arm-linux-gnueabihf-g++' ;;
  qemu-user) '$cp' '$bin/make' '$bin/qemu-arm' ;;
  libx11-dev:armhf) library=libX11.so ;;
  libxfixes-dev:armhf) library=libXfixes.so ;;
  libgtest-dev:armhf) library=libgtest.a ;;
  libmpfr-dev:armhf) library=libmpfr.so ;;
esac
[ -z "\${library:-}" ] || : >'$root/usr/lib/arm-linux-gnueabihf/'\$library
EOF
chmod +x "$scratch/install"
mkdir -p "$root/usr/lib/arm-linux-gnueabihf"
if [[ $case_name == *CrossAllThere ]]; then
  "$scratch/install" g++-arm-linux-gnueabihf
  for package in qemu-user libx11-dev libxfixes-dev libgtest-dev libmpfr-dev; do
    "$scratch/install" "${package/%-dev/-dev:armhf}"
  done
fi

if [[ $case_name == Apt* ]]; then
  foreign=""
  [[ $case_name != *KnownArchitecture ]] || foreign='echo arm64; echo armhf'
  stand_in sudo 'exec "$@"'
  stand_in dpkg "echo \"dpkg \$*\" >>'$log'" \
    '[ "$1" = --print-architecture ] && echo amd64' \
    "[ \"\$1\" = --print-foreign-architectures ] && { $foreign :; }" 'exit 0'
  # An install logs its packages alone (the words that are not options).
  stand_in apt-get \
    "[ \"\$1\" = install ] || { echo \"apt-get \$*\" >>'$log'; exit 0; }" \
    'shift; packages=""' \
    'while [ $# -gt 0 ]; do' \
    '  case $1 in -o) shift ;; -*) ;; *) packages="$packages $1" ;; esac; shift' \
    'done' \
    "echo \"apt-get install\$packages\" >>'$log'" \
    "for package in \$packages; do '$scratch/install' \"\$package\"; done"
fi

[ "$case_name" != UnknownGroup ] || group=demos
status=0
env -i PATH="$bin" HOME="$scratch" "${environment[@]}" "$script" "$group" >"$scratch/out" 2>&1 ||
  status=$?
output=$(<"$scratch/out")
calls=$(<"$log")

fail() {
  echo "FAILED ($case_name): $1"
  echo "exit status $status; output:"
  echo "$output"
  echo "package manager calls:"
  echo "$calls"
  exit 1
}
expect_status() { [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"; }
expect_output() { grep -qF -- "$1" <<<"$output" || fail "the output lacks '$1'"; }
expect_named() {  # COUNT: the pieces named as missing
  [ "$(grep -c "Debian's package" <<<"$output")" -eq "$1" ] || fail "not $1 pieces named as missing"
}
# The calls but dpkg's questions, one a line.
expect_calls() {
  [ "$(grep -v -- ' --print-' <<<"$calls")" = "$1" ] || fail "calls other than: $1"
}
armhf_packages="g++-arm-linux-gnueabihf qemu-user libx11-dev:armhf libxfixes-dev:armhf"
armhf_packages+=" libgtest-dev:armhf libmpfr-dev:armhf"

case $case_name in
  # Everything there: it goes on, silent, and asks no package manager.
  NoAptAllThere | AptAllThere | NoAptCrossAllThere | AptCrossAllThere)
    expect_status 0
    [ -z "$output" ] || fail "output where all is there"
    [ -z "$calls" ] || fail "a package manager was called where all is there"
    ;;
  # No apt and no Xvfb: it names the piece, how it looks for it and
  # Debian's package, and that piece alone.
  NoAptXvfbMissing)
    expect_status 1
    expect_output "Xvfb, the X server without a screen: the command Xvfb (Debian's package: xvfb)"
    expect_named 1
    ;;
  # A CMake older than the presets need counts as none.
  NoAptCmakeTooOld)
    expect_status 1
    expect_output "CMake 3.25 or later: the command cmake, version 3.25 or later (Debian's package: cmake)"
    expect_named 1
    ;;
  # apt and no Xvfb: apt is asked for xvfb alone, after its lists are read,
  # and no architecture is added.
  AptXvfbMissing)
    expect_status 0
    expect_calls $'apt-get update -qq\napt-get install xvfb'
    ;;
  # No apt and no armhf build: each cross piece named, with Debian's package
  # of armhf's architecture for each library.
  NoAptCrossMissing)
    expect_status 1
    expect_output "GCC for arm-linux-gnueabihf: the command arm-linux-gnueabihf-g++ (Debian's package: g++-arm-linux-gnueabihf)"
    expect_output "qemu-arm, to run armhf programs: the command qemu-arm (Debian's package: qemu-user)"
    expect_output "the Xlib headers and library for armhf: the file /usr/lib/arm-linux-gnueabihf/libX11.so or /usr/lib/arm-linux-gnueabihf/libX11.a (Debian's package: libx11-dev:armhf)"
    expect_output "(Debian's package: libxfixes-dev:armhf)"
    expect_output "(Debian's package: libgtest-dev:armhf)"
    expect_output "(Debian's package: libmpfr-dev:armhf)"
    expect_named 6
    ;;
  # apt, and armhf not yet one of dpkg's architectures: it is added before
  # apt reads its lists, then the cross packages are installed.
  AptCrossNewArchitecture)
    expect_status 0
    expect_calls $'dpkg --add-architecture armhf\napt-get update -qq\napt-get install '"$armhf_packages"
    ;;
  # apt, and armhf already one: nothing is added.
  AptCrossKnownArchitecture)
    expect_status 0
    expect_calls $'apt-get update -qq\napt-get install '"$armhf_packages"
    ;;
  UnknownGroup)
    expect_status 2
    expect_output "unknown group 'demos'"
    expect_output "usage: scripts/install-deps.sh GROUP... (build demo test"
    ;;
  *)
    echo "unknown case '$case_name'" >&2
    exit 2
    ;;
esac
echo "$case_name: as expected"
