#!/usr/bin/env bash
# Checks the packages scripts/package.sh left in dist/:
#   scripts/test-packages.sh         the .deb of this machine's architecture
#                                    and the .zip
#   scripts/test-packages.sh arm64   the .deb of another architecture (its
#   scripts/test-packages.sh armhf   program run under qemu-user), alone
# - lintian -I --pedantic reports nothing for each .deb (skipped, with a
#   message, only where lintian cannot be installed);
# - each .deb's Maintainer is build-dev/'s TONMIRA_PACKAGE_CONTACT, which
#   scripts/package.sh sets in every tree;
# - the .deb holds exactly the program, its manual page, the README and the
#   files it links to (docs/), Debian's copyright file and changelog; it
#   depends on libx11 and the C and C++ runtimes; unpacked into a temporary
#   root (dpkg-deb -x), its manual page renders without warnings, its
#   README's links all lead to files, and its program shows on a private
#   Xvfb server exactly the picture build-dev/ draws headless of the demo
#   recording;
# - cmake --install of build-dev/ into a temporary prefix holds the same and the
#   licence, and its README's links work;
# - the .zip holds exactly tonmira_scope.exe, README.md with the files it
#   links to, and LICENSE.txt; the .exe imports only system DLLs and says
#   what it is (version resource and manifest).
# Needs build-dev/ (its tools; the dev preset). Ends with one line: what was checked.
set -euo pipefail
cd "$(dirname "$0")/.."
host_arch=$(dpkg --print-architecture)
arch=${1:-$host_arch}
case "$arch" in
  "$host_arch") launcher=() ;;
  arm64) launcher=("$(command -v qemu-aarch64)") ;;
  armhf) launcher=("$(command -v qemu-arm)") ;;
  *) echo "usage: $0 [arm64|armhf]" >&2; exit 2 ;;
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
  [ -x "build-dev/tools/$tool" ] || fail "build-dev/tools/$tool is missing (build the dev preset first)"
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The files the README links to, as the source has them (docs/...).
readme_files=$(cmake -D FOLDER=. -D LIST=ON -P cmake/readme-links.cmake)
with_readme() {  # FOLDER/ of the README ("" for the top): the README and its files there
  echo "${1}README.md"
  for file in $readme_files; do echo "$1$file"; done
}
check_readme() {  # FOLDER where the README is installed
  cmp README.md "$1/README.md"
  for file in $readme_files; do cmp "$file" "$1/$file"; done
  cmake -D FOLDER="$1" -P cmake/readme-links.cmake
}
check_manual_page() {  # the installed .gz: renders, without a warning
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >"$scratch/man.out") ||
    fail "man -l $1 failed: $warnings"
  [ -z "$warnings" ] || fail "man -l $1 warns:"$'\n'"$warnings"
  grep -q 'EXIT STATUS' <(LC_ALL=C.UTF-8 man -l "$1" 2>/dev/null) || fail "$1 renders without its sections"
  echo "$1 renders without warnings"
}

echo "== lintian"
if command -v lintian >/dev/null; then
  # stdout holds the tags; stderr only lintian's own notes (running as root).
  # It exits non-zero on an error tag: the tags are shown all the same.
  status=0
  tags=$(lintian -I --pedantic "$deb") || status=$?
  [ -z "$tags" ] && [ "$status" -eq 0 ] || fail "lintian on $deb (exit $status):"$'\n'"$tags"
  echo "lintian -I --pedantic $deb: nothing reported"
  lintian_result="lintian reports nothing"
else
  echo "SKIPPED: lintian is not installed and could not be (scripts/install-deps.sh package)"
  lintian_result="lintian SKIPPED (not installed)"
fi

echo "== $deb"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = tonmira-scope ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture"
# scripts/package.sh sets one maintainer in every tree it packs.
maintainer=$(sed -n 's/^TONMIRA_PACKAGE_CONTACT:[A-Z]*=//p' build-dev/CMakeCache.txt)
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "maintainer, not build-dev's $maintainer"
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
# The licence is in the copyright file only.
expect_files "$root" usr/bin/tonmira_scope usr/share/man/man1/tonmira_scope.1.gz \
  $(with_readme usr/share/doc/tonmira_scope/) \
  usr/share/doc/tonmira-scope/copyright usr/share/doc/tonmira-scope/changelog.gz
[ -x "$root/usr/bin/tonmira_scope" ] || fail "usr/bin/tonmira_scope is not executable"
check_readme "$root/usr/share/doc/tonmira_scope"
check_manual_page "$root/usr/share/man/man1/tonmira_scope.1.gz"
head -n 1 "$root/usr/share/doc/tonmira-scope/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in Debian's machine-readable format"
grep -qx 'License: Expat' "$root/usr/share/doc/tonmira-scope/copyright" || fail "copyright names no licence"

echo "== the installed program on the demo recording"
demo="$scratch/demo"
mkdir "$demo"
build-dev/tools/make_demo_wav "$demo/a.wav"
build-dev/tools/headless_snapshot "$demo" "$scratch/headless.png"
build-dev/tools/demo_snapshot "${launcher[@]}" "$root/usr/bin/tonmira_scope" "$demo" "$scratch/window.png" ||
  fail "the installed program did not show its window or did not end cleanly: $(cat "$demo"/*.log)"
cmp -s "$scratch/headless.png" "$scratch/window.png" || {
  cp "$scratch/headless.png" "$scratch/window.png" build-dev/
  fail "the installed program's window differs from the headless picture (build-dev/window.png, build-dev/headless.png)"
}
echo "its window shows exactly the headless picture of the demo recording"
if [ "$arch" != "$host_arch" ]; then
  echo "packages: ${lintian_result}; $(basename "$deb") (files, Depends: ${depends}; the manual" \
    "page renders; the README's links work; the installed program shows the demo picture exactly," \
    "under ${launcher[*]}) passed"
  exit 0
fi

echo "== cmake --install build-dev"
prefix="$scratch/prefix"
cmake --install build-dev --prefix "$prefix" >/dev/null
expect_files "$prefix" bin/tonmira_scope share/man/man1/tonmira_scope.1.gz \
  $(with_readme share/doc/tonmira_scope/) share/doc/tonmira_scope/LICENSE
cmp LICENSE "$prefix/share/doc/tonmira_scope/LICENSE"
check_readme "$prefix/share/doc/tonmira_scope"
check_manual_page "$prefix/share/man/man1/tonmira_scope.1.gz"

echo "== $zip"
unzip -l "$zip"
unzip -q "$zip" -d "$scratch/zip"
expect_files "$scratch/zip" tonmira_scope.exe $(with_readme "") LICENSE.txt
check_readme "$scratch/zip"
cmp LICENSE "$scratch/zip/LICENSE.txt"
cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DPROGRAM="$scratch/zip/tonmira_scope.exe" \
  -P tests/wine/check_imports.cmake
python3 tests/wine/check_resources.py "$scratch/zip/tonmira_scope.exe" \
  "$(dpkg-deb -f "$deb" Version)" LICENSE

echo "packages: ${lintian_result}; $(basename "$deb") (files, Depends: ${depends}; the manual page" \
  "renders; the README's links work; the installed program shows the demo picture exactly)," \
  "cmake --install (files, links, manual page) and $(basename "$zip") (files, links; the .exe" \
  "imports only system DLLs, its version resource and manifest read back) passed"
