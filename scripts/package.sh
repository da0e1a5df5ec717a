#!/usr/bin/env bash
# Makes the packages, in dist/:
#   tonmira-scope_VERSION_ARCH.deb   the Linux program from build/
#   tonmira-scope_VERSION_arm64.deb  the AArch64 program from build-aarch64/
#   tonmira_scope-VERSION-win64.zip  the Windows program from build-windows-gcc/
#                                    (MinGW-GCC)
# These are the builds scripts/test.sh tests, made here with the same
# options if they are not there yet; the packages hold their programs
# stripped. scripts/test-packages.sh checks the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test windows package

echo "== Linux build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONMIRA_WERROR=ON -DTONMIRA_TESTS=ON \
  -DTONMIRA_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"
scripts/build-windows.sh gcc
scripts/build-aarch64.sh

rm -rf dist
mkdir dist
for tree in build build-aarch64 build-windows-gcc; do
  echo "== packing $tree"
  rm -rf "$tree/packages"
  cpack --config "$tree/CPackConfig.cmake" -B "$PWD/$tree/packages"
  # Only the package itself: cpack's staging folder stays behind.
  find "$tree/packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) -exec cp {} dist/ \;
done
echo "== packages in dist/"
ls -l dist
