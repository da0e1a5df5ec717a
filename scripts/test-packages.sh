#!/usr/bin/env bash
# Checks the packages scripts/package.sh left in dist/:
#   scripts/test-packages.sh         the .deb of this machine's architecture
#                                    and the .zip
#   scripts/test-packages.sh arm64   the .deb of another architecture (its
#                                    program run under qemu-user), alone
# - the .deb holds exactly the program, the README and the licence, and
#   Debian's copyright file; it depends on libx11 and the C and C++
#   runtimes; unpacked into a temporary root (dpkg-deb -x), its program shows
#   on a private Xvfb server exactly the picture build/ draws headless of the
#   demo recording;
# - the .zip holds exactly tonmira_scope.exe, README.md and LICENSE.txt, and
#   the .exe imports only system DLLs.
# Needs build/ (its tools). Ends with one line: what was checked.
set -euo pipefail
cd "$(dirname "$0")/.."
host_arch=$(dpkg --print-architecture)
arch=${1:-$host_arch}
case "$arch" in
  "$host_arch") launcher=() ;;
  arm64) launcher=("$(command -v qemu-aarch64)") ;;
  *) echo "usage: $0 [arm64]" >&2; exit 2 ;;
esac

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
only_file() {  # the one file in dist/ matching the pattern
  local matches=(dist/$1)
  [ ${#matches[@]} -eq 1 ] && [ -f "${matches[0]}" ] || fail "expected one dist/$1 (scripts/package.sh)"
  echo "${matches[0]}"
}
expect_files() {  # FOLDER, then the files it must hold, and nothing else
  local folder=$1
  shift
  local expected actual
  expected=$(printf '%s\n' "$@" | sort)
  actual=$(cd "$folder" && find . -type f -printf '%P\n' | sort)
  [ "$actual" = "$expected" ] || fail "$folder holds:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"
}

deb=$(only_file "tonmira-scope_*_$arch.deb")
[ "$arch" != "$host_arch" ] || zip=$(only_file 'tonmira_scope-*-win64.zip')
for tool in make_demo_wav demo_snapshot headless_snapshot; do
  [ -x "build/tools/$tool" ] || fail "build/tools/$tool is missing (build build/ first)"
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== $deb"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = tonmira-scope ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
# Depends names the package of every shared library the program loads
# (the C++ runtime is linked in), and so libx11-6 and libc6.
depends=$(dpkg-deb -f "$deb" Depends)
depended=" $(echo "$depends" | sed 's/([^)]*)//g; s/[,|]/ /g' | tr -s ' ') "
multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
needed=$(objdump -p "$root/usr/bin/tonmira_scope" | awk '$1 == "NEEDED" { print $2 }')
for library in $needed; do
  package=$(dpkg -S "*/$multiarch/$library" | head -n 1 | cut -d: -f1)
  [[ "$depended" == *" $package "* ]] || fail "Depends ($depends) lacks $package, which has $library"
done
for package in libx11-6 libc6; do
  [[ "$depended" == *" $package "* ]] || fail "Depends ($depends) lacks $package"
done
expect_files "$root" usr/bin/tonmira_scope usr/share/doc/tonmira_scope/README.md \
  usr/share/doc/tonmira_scope/LICENSE usr/share/doc/tonmira-scope/copyright
[ -x "$root/usr/bin/tonmira_scope" ] || fail "usr/bin/tonmira_scope is not executable"
cmp README.md "$root/usr/share/doc/tonmira_scope/README.md"
cmp LICENSE "$root/usr/share/doc/tonmira_scope/LICENSE"
head -n 1 "$root/usr/share/doc/tonmira-scope/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in Debian's machine-readable format"
grep -qx 'License: Expat' "$root/usr/share/doc/tonmira-scope/copyright" || fail "copyright names no licence"

echo "== the installed program on the demo recording"
demo="$scratch/demo"
mkdir "$demo"
build/tools/make_demo_wav "$demo/a.wav"
build/tools/headless_snapshot "$demo" "$scratch/headless.png"
build/tools/demo_snapshot "${launcher[@]}" "$root/usr/bin/tonmira_scope" "$demo" "$scratch/window.png" ||
  fail "the installed program did not show its window or did not end cleanly: $(cat "$demo"/*.log)"
cmp -s "$scratch/headless.png" "$scratch/window.png" || {
  cp "$scratch/headless.png" "$scratch/window.png" build/
  fail "the installed program's window differs from the headless picture (build/window.png, build/headless.png)"
}
echo "its window shows exactly the headless picture of the demo recording"
if [ "$arch" != "$host_arch" ]; then
  echo "packages: $(basename "$deb") (files, Depends: ${depends}; the installed program shows the" \
    "demo picture exactly, under ${launcher[*]}) passed"
  exit 0
fi

echo "== $zip"
unzip -l "$zip"
unzip -q "$zip" -d "$scratch/zip"
expect_files "$scratch/zip" tonmira_scope.exe README.md LICENSE.txt
cmp README.md "$scratch/zip/README.md"
cmp LICENSE "$scratch/zip/LICENSE.txt"
cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DPROGRAM="$scratch/zip/tonmira_scope.exe" \
  -P tests/windows/check_imports.cmake

echo "packages: $(basename "$deb") (files, Depends: ${depends}; the installed program shows the demo" \
  "picture exactly) and $(basename "$zip") (files; the .exe imports only system DLLs) passed"
