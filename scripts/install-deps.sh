#!/usr/bin/env bash
# Checks that the machine has what a command needs and installs what it
# lacks, and no more. Each piece is checked by what it is (a command on PATH,
# a library's header and file where CMake looks for them, a Python module, a
# cross library in Debian's multiarch folder), so the check means the same on
# any Linux. Where there is apt (apt-get and dpkg: Debian, Ubuntu and their
# kin) the missing pieces' packages are installed; elsewhere each missing
# piece is named with Debian's package for it, and the script exits 1. With
# everything present it installs nothing and runs no package manager.
# Takes one or more groups:
#   build    a C++20 compiler, CMake, make, and the Xlib and XFixes headers
#            and libraries: enough to build the program
#   demo     build, and Xvfb to show the window where there is no display
#   test     demo, and what the Linux tests, the fuzzer and the benchmarks
#            need: clang with its sanitizer and fuzzer runtimes, GoogleTest,
#            Google Benchmark, MPFR (the maths' oracle), sox, ffmpeg and
#            Python's soundfile (libsndfile) and NumPy (the tool recordings)
#   windows  MinGW-w64 (GCC, posix threads, its binutils), clang and lld,
#            GoogleTest's sources and Wine, and Xvfb for the window under Wine
#   package  build, and dpkg-dev (dependencies), git (the packages' date),
#            Python (the reproducible .zip), unzip, lintian and man-db
#            (checking the packages and the manual page)
#   aarch64  test, and the AArch64 cross build (its preset, no benchmarks):
#            GCC for aarch64-linux-gnu, qemu-user to run its programs, and
#            the arm64 builds of Xlib, XFixes, GoogleTest and MPFR (Debian's
#            multiarch: the arm64 architecture is added to dpkg first)
#   armhf, ppc64el, s390x
#            test, and that processor's cross build as for aarch64 (its
#            GCC, qemu-user, its builds of Xlib, XFixes, GoogleTest and
#            MPFR); where multiarch cannot install the s390x libraries,
#            scripts/build-cross.sh unpacks them instead
#   riscv64  test, GCC for riscv64-linux-gnu, qemu-user and GoogleTest's
#            sources: Debian 12 has no riscv64 libraries, so that build is
#            static and headless
# Each script that calls this names the groups it needs. A group is one
# `group` line below (and a cross build's, one `cross` line more), naming
# pieces declared once each by `piece`.
# INSTALL_DEPS_ROOT, for its tests: the folder that stands for / where files
# are looked for (by default /).
set -euo pipefail
root=${INSTALL_DEPS_ROOT:-}

declare -A what package check members
groups=()

# piece NAME WHAT DEBIAN_PACKAGE KIND ARGUMENT...
# KIND and ARGUMENTs say how the piece is found:
#   command NAME...        one of the NAMEs on PATH (a NAME with a slash: that
#                          executable file)
#   version NAME MINIMUM   the command NAME on PATH, which says with --version
#                          that it is version MINIMUM or later
#   library HEADER NAME    HEADER under include/ and libNAME.so or libNAME.a
#                          under lib/ of a prefix CMake searches
#                          (CMAKE_PREFIX_PATH, /usr/local, /usr)
#   clang_runtime NAME...  clang's runtime libraries libclang_rt.NAME
#   python MODULE          the system's Python (/usr/bin/python3, which the
#                          tests run) finds MODULE
#   file PATH...           one of the PATHs exists
piece() {
  what[$1]=$2
  package[$1]=$3
  check[$1]=${*:4}
}

# group NAME MEMBER...: the pieces a group needs; a MEMBER may be a group.
group() {
  groups+=("$1")
  members[$1]=${*:2}
}

# cross GROUP ARCH TRIPLET QEMU LIBRARY...: adds to GROUP the cross build for
# Debian's architecture ARCH: GCC for TRIPLET, qemu-user's QEMU, and ARCH's
# build of each LIBRARY piece, in Debian's multiarch folder.
cross() {
  local group_name=$1 arch=$2 triplet=$3 qemu=$4 library name
  shift 4
  piece "$triplet-g++" "GCC for $triplet" "g++-$triplet" command "$triplet-g++"
  piece "$qemu" "$qemu, to run $arch programs" qemu-user command "$qemu"
  members[$group_name]+=" $triplet-g++ $qemu"
  for library in "$@"; do
    read -r _ _ name <<<"${check[$library]}"  # library HEADER NAME
    piece "$library:$arch" "${what[$library]} for $arch" "${package[$library]}:$arch" \
      file "/usr/lib/$triplet/lib$name.so" "/usr/lib/$triplet/lib$name.a"
    members[$group_name]+=" $library:$arch"
  done
}

# The compiler CMake takes: CXX's first word, else c++.
cxx=${CXX:-c++}
cxx=${cxx%% *}

piece cxx "a C++20 compiler" g++ command "$cxx"
piece cmake "CMake 3.25 or later" cmake version cmake 3.25
piece make "make" make command make
piece xlib "the Xlib headers and library" libx11-dev library X11/Xlib.h X11
piece xfixes "the XFixes headers and library" libxfixes-dev library X11/extensions/Xfixes.h Xfixes
piece xvfb "Xvfb, the X server without a screen" xvfb command Xvfb
piece clang "clang" clang command clang++
piece clang-runtime "clang's sanitizer and fuzzer runtimes" libclang-rt-dev clang_runtime asan fuzzer
piece gtest "GoogleTest" libgtest-dev library gtest/gtest.h gtest
piece benchmark "Google Benchmark" libbenchmark-dev library benchmark/benchmark.h benchmark
piece mpfr "MPFR" libmpfr-dev library mpfr.h mpfr
piece sox "sox" sox command sox
piece ffmpeg "ffmpeg" ffmpeg command ffmpeg
piece python3 "Python 3" python3 command python3
piece soundfile "Python's soundfile module (libsndfile)" python3-soundfile python soundfile
piece numpy "Python's NumPy" python3-numpy python numpy
piece mingw-gcc "MinGW-w64 GCC for x86-64 Windows, posix threads" g++-mingw-w64-x86-64-posix \
  command x86_64-w64-mingw32-g++-posix
piece mingw-binutils "MinGW-w64's binutils for x86-64 (windres, objdump)" binutils-mingw-w64-x86-64 \
  command x86_64-w64-mingw32-windres
piece lld "lld, LLVM's linker" lld command ld.lld
piece gtest-sources "GoogleTest's sources in /usr/src/googletest" googletest \
  file /usr/src/googletest/CMakeLists.txt
piece wine "Wine for 64-bit Windows programs" wine64 command wine64 wine /usr/lib/wine/wine64
piece dpkg-dev "dpkg-shlibdeps (the packages' dependencies)" dpkg-dev command dpkg-shlibdeps
piece git "git" git command git
piece unzip "unzip" unzip command unzip
piece lintian "lintian (checks the packages)" lintian command lintian
piece man "man (renders the manual page)" man-db command man

group build cxx cmake make xlib xfixes
group demo build xvfb
group test demo clang clang-runtime gtest benchmark mpfr sox ffmpeg python3 soundfile numpy
group windows mingw-gcc mingw-binutils clang lld gtest-sources wine xvfb cmake make
group package build dpkg-dev git python3 unzip lintian man
group aarch64 test
cross aarch64 arm64 aarch64-linux-gnu qemu-aarch64 xlib xfixes gtest mpfr
group armhf test
cross armhf armhf arm-linux-gnueabihf qemu-arm xlib xfixes gtest mpfr
group ppc64el test
cross ppc64el ppc64el powerpc64le-linux-gnu qemu-ppc64le xlib xfixes gtest mpfr
group s390x test
cross s390x s390x s390x-linux-gnu qemu-s390x xlib xfixes gtest mpfr
group riscv64 test gtest-sources
cross riscv64 riscv64 riscv64-linux-gnu qemu-riscv64

# Where CMake's find_path and find_library look: the prefixes
# (CMAKE_PREFIX_PATH, /usr/local, /usr), each with include/, and with lib/
# in the multiarch folder the compiler names (lib/x86_64-linux-gnu), lib64/
# and lib/. Asked once, when a library is first looked for.
include_dirs=()
lib_dirs=()
find_dirs() {
  [ ${#include_dirs[@]} -eq 0 ] || return 0
  local prefixes prefix multiarch
  IFS=: read -r -a prefixes <<<"${CMAKE_PREFIX_PATH:-}"
  prefixes+=("$root/usr/local" "$root/usr")
  # Without a compiler, Debian's name for this machine's own folder.
  multiarch=$HOSTTYPE-linux-gnu
  if command -v "$cxx" >/dev/null; then
    multiarch=$("$cxx" -print-multiarch 2>/dev/null) || multiarch=""
  fi
  for prefix in "${prefixes[@]}"; do
    include_dirs+=("$prefix/include")
    [ -z "$multiarch" ] || lib_dirs+=("$prefix/lib/$multiarch")
    lib_dirs+=("$prefix/lib64" "$prefix/lib")
  done
}

any_file() {
  local path
  for path in "$@"; do
    [ -e "$path" ] && return 0
  done
  return 1
}

# at_least VERSION MINIMUM: VERSION (dotted numbers) is MINIMUM or later.
at_least() {
  local IFS=. have want i
  read -r -a have <<<"$1"
  read -r -a want <<<"$2"
  [ ${#have[@]} -gt 0 ] || return 1
  for i in "${!want[@]}"; do
    [ "${have[i]:-0}" -gt "${want[i]}" ] && return 0
    [ "${have[i]:-0}" -lt "${want[i]}" ] && return 1
  done
  return 0
}

present() {
  local words name dir
  read -r -a words <<<"${check[$1]}"
  set -- "${words[@]:1}"
  case ${words[0]} in
    command)
      for name in "$@"; do
        if [[ $name == */* ]]; then
          [ -x "$root$name" ] && return 0
        else
          command -v "$name" >/dev/null && return 0
        fi
      done
      return 1
      ;;
    library)
      find_dirs
      any_file "${include_dirs[@]/%//$1}" &&
        any_file "${lib_dirs[@]/%//lib$2.so}" "${lib_dirs[@]/%//lib$2.a}"
      ;;
    version)
      command -v "$1" >/dev/null || return 1
      [[ $("$1" --version 2>/dev/null) =~ [0-9]+(\.[0-9]+)+ ]] && at_least "${BASH_REMATCH[0]}" "$2"
      ;;
    clang_runtime)
      command -v clang++ >/dev/null || return 1
      dir=$(clang++ -print-runtime-dir 2>/dev/null) || return 1
      for name in "$@"; do
        compgen -G "$dir/libclang_rt.$name*.a" >/dev/null || return 1
      done
      ;;
    python)
      [ -x "$root/usr/bin/python3" ] && "$root/usr/bin/python3" -c \
        'import importlib.util, sys; sys.exit(importlib.util.find_spec(sys.argv[1]) is None)' "$1"
      ;;
    file) any_file "${@/#/$root}" ;;
  esac
}

joined() {  # WORD ITEM...: "a, b WORD c"
  local word=$1 list
  shift
  printf -v list '%s, ' "${@:1:$#-1}"
  [ $# -eq 1 ] && echo "$1" || echo "${list%, } $word ${*: -1}"
}

# How a piece is found, in words.
how_found() {
  local words
  read -r -a words <<<"${check[$1]}"
  set -- "${words[@]:1}"
  case ${words[0]} in
    command) echo "the command $(joined or "$@")" ;;
    version) echo "the command $1, version $2 or later" ;;
    library) echo "the header $1 and the library lib$2" ;;
    clang_runtime) echo "clang's runtime libraries $(joined and "${@/#/libclang_rt.}")" ;;
    python) echo "the module $1 of /usr/bin/python3" ;;
    file) echo "the file $(joined or "$@")" ;;
  esac
}

tell() {
  local name
  for name in "$@"; do
    echo "  - ${what[$name]}: $(how_found "$name") (Debian's package: ${package[$name]})" >&2
  done
}

# The pieces of the named groups, each once, in order.
wanted=()
declare -A seen
add_pieces() {
  local member group_members
  for member in "$@"; do
    if [ -n "${members[$member]+set}" ]; then
      read -r -a group_members <<<"${members[$member]}"
      add_pieces "${group_members[@]}"
    elif [ -z "${seen[$member]+set}" ]; then
      seen[$member]=1
      wanted+=("$member")
    fi
  done
}

missing_pieces() {
  local name
  missing=()
  for name in "${wanted[@]}"; do
    present "$name" || missing+=("$name")
  done
}

usage="usage: scripts/install-deps.sh GROUP... (${groups[*]})"
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
for group_name in "$@"; do
  if [ -z "${members[$group_name]+set}" ]; then
    echo "install-deps.sh: unknown group '$group_name'" >&2
    echo "$usage" >&2
    exit 2
  fi
done
add_pieces "$@"
missing_pieces
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null || ! command -v dpkg >/dev/null; then
  echo "install-deps.sh: this machine lacks what '$*' needs, and has no apt to install it:" >&2
  tell "${missing[@]}"
  echo "Install them with the system's package manager, then run this again." >&2
  exit 1
fi

packages=()
declare -A listed
for name in "${missing[@]}"; do
  [ -n "${listed[${package[$name]}]+set}" ] || packages+=("${package[$name]}")
  listed[${package[$name]}]=1
done
echo "Installing for $*: ${packages[*]}"
sudo=()
[ "$EUID" -eq 0 ] || sudo=(sudo)
# Another architecture's packages (name:arm64) come from dpkg's foreign
# architectures.
foreign=$(dpkg --print-foreign-architectures)
architectures=" $(dpkg --print-architecture) ${foreign//$'\n'/ } "
for name in "${packages[@]}"; do
  if [[ $name == *:* && $architectures != *" ${name##*:} "* ]]; then
    "${sudo[@]}" dpkg --add-architecture "${name##*:}"
    architectures+="${name##*:} "
  fi
done
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "${packages[@]}"

# A piece still missing is one that Debian's package does not bring here.
missing_pieces
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps.sh: apt installed ${packages[*]}, yet this machine still lacks:" >&2
  tell "${missing[@]}"
  exit 1
fi
