#!/usr/bin/env bash
# Makes the packages, in dist/:
#   tonmira-scope_VERSION_ARCH.deb   the Linux program from build-dev/
#   tonmira-scope_VERSION_arm64.deb  the AArch64 program from build-aarch64/
#   tonmira-scope_VERSION_armhf.deb  the 32-bit ARM program from build-armhf/
#   tonmira_scope-VERSION-win64.zip  the Windows program from build-windows-gcc/
#                                    (MinGW-GCC)
# These are the builds scripts/test.sh tests, made here from the same
# presets (dev, aarch64, armhf, windows-gcc) if they are not there yet; the
# packages hold their programs stripped. scripts/test-packages.sh checks the packages.
#   scripts/package.sh                 builds the trees whole (tests too)
#   scripts/package.sh --program-only  builds only what the packages hold
#                                      (and cpack builds nothing more: the
#                                      presets of packaged trees skip the
#                                      install's dependency on everything)
#   --maintainer "NAME <ADDRESS>"      (before or after --program-only) the
#                                      Maintainer of every .deb and the
#                                      signature of its changelog; without
#                                      it, the project's (each tree's
#                                      TONMIRA_PACKAGE_CONTACT is set again)
# The packages are reproducible: the same commit gives the same bytes in any
# folder, at any time, umask and time zone (scripts/check-reproducible.sh
# checks it). Their date is SOURCE_DATE_EPOCH, the last commit's time unless
# it is set.
set -euo pipefail
cd "$(dirname "$0")/.."
program_only=()
targets=()
# Unset, the cache's entry goes and the project's default comes back.
maintainer=(-UTONMIRA_PACKAGE_CONTACT)
while [ $# -gt 0 ]; do
  case "$1" in
    --program-only)
      program_only=(--program-only)
      targets=(--target tonmira_scope)
      ;;
    --maintainer)
      [ $# -ge 2 ] || { echo "scripts/package.sh: --maintainer needs \"NAME <ADDRESS>\"" >&2; exit 2; }
      maintainer=("-DTONMIRA_PACKAGE_CONTACT=$2")
      shift
      ;;
    *) echo "usage: scripts/package.sh [--program-only] [--maintainer \"NAME <ADDRESS>\"]" >&2; exit 2 ;;
  esac
  shift
done
scripts/install-deps.sh test windows package
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
# cpack's staging folders take their modes from the umask (install rules
# set the files' own): the .deb's folders are 755 whatever the user's.
umask 022

echo "== Linux build"
cmake --preset dev "${maintainer[@]}" >/dev/null
cmake --build --preset dev -j "$(nproc)" "${targets[@]}"
scripts/build-windows.sh "${program_only[@]}" gcc
for target in aarch64 armhf; do
  scripts/build-cross.sh "${program_only[@]}" "$target" "${maintainer[@]}"
done

rm -rf dist
mkdir dist
for tree in build-dev build-aarch64 build-armhf build-windows-gcc; do
  echo "== packing $tree"
  rm -rf "$tree/packages"
  cpack --config "$tree/CPackConfig.cmake" -B "$PWD/$tree/packages"
  # Only the package itself: cpack's staging folder stays behind.
  find "$tree/packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) -exec cp {} dist/ \;
done
# cpack dates a .deb by SOURCE_DATE_EPOCH, but a .zip by the files' times.
for zip in dist/*.zip; do
  python3 scripts/reproducible_zip.py "$zip"
done
echo "== packages in dist/"
ls -l dist
