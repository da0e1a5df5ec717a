#!/usr/bin/env bash
# Checks that the packages are reproducible: makes them twice
# (scripts/package.sh --program-only) from two fresh clones of the last
# commit, in folders of different names and lengths, one after the other,
# with other umasks, time zones and locales, and compares the two dist/
# byte for byte. On a difference it shows where: with diffoscope if it is
# installed, otherwise the archives' differing members and a hexdump of
# the first differing bytes. Uncommitted changes are not in the clones.
# Ends with one line: the packages and their SHA-256 sums.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

commit=$(git rev-parse HEAD)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
first="$scratch/a"
second="$scratch/the-second-clone-in-a-longer-folder/b"

build_in() {  # FOLDER UMASK TZ LOCALE
  echo "== clone of ${commit:0:12} in $1 (umask $2, TZ=$3, LC_ALL=$4)"
  git clone -q --no-checkout "$PWD" "$1"
  git -C "$1" checkout -q --detach "$commit"
  (umask "$2" && cd "$1" && TZ=$3 LC_ALL=$4 scripts/package.sh --program-only >"$1.log" 2>&1) || {
    tail -n 30 "$1.log" >&2
    echo "FAILED: scripts/package.sh in $1 (log above)" >&2
    exit 1
  }
}
build_in "$first" 022 UTC C
build_in "$second" 077 Pacific/Kiritimati C.UTF-8

# The listing of an archive's members with their modes, owners and times.
listing() {
  case "$1" in
    *.deb) dpkg-deb -I "$1" | sed -n '/^ new Debian/,/^ [A-Z]/p'
           dpkg-deb --ctrl-tarfile "$1" | tar -tv --full-time
           dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time ;;
    *.zip) zipinfo -v "$1" | grep -v '^Archive:' ;;
  esac
}
unpack() {  # ARCHIVE FOLDER
  mkdir -p "$2"
  case "$1" in
    *.deb) dpkg-deb -R "$1" "$2" ;;
    *.zip) unzip -q "$1" -d "$2" ;;
  esac
}
# The first differing byte of two files, and 64 bytes around it in each.
hexdump_first_difference() {
  local offset
  offset=$(cmp "$1" "$2" | awk '{ sub(",", "", $5); print $5 - 1; exit }') || true
  [ -n "$offset" ] || return 0
  local from=$((offset > 16 ? offset - 16 : 0))
  echo "first difference at byte $offset:"
  for file in "$1" "$2"; do
    echo "  $file"
    od -A d -t x1z -j "$from" -N 64 "$file" | sed 's/^/    /'
  done
}
show_difference() {  # PACKAGE_1 PACKAGE_2
  if command -v diffoscope >/dev/null; then
    diffoscope "$1" "$2" || true
    return
  fi
  echo "(diffoscope is not installed: the archives' listings, differing members and bytes)"
  diff <(listing "$1") <(listing "$2") || true
  unpack "$1" "$scratch/unpacked-1"
  unpack "$2" "$scratch/unpacked-2"
  diff -r "$scratch/unpacked-1" "$scratch/unpacked-2" | grep -v '^Only in' || true
  for member in $(cd "$scratch/unpacked-1" && find . -type f | sort); do
    if ! cmp -s "$scratch/unpacked-1/$member" "$scratch/unpacked-2/$member"; then
      hexdump_first_difference "$scratch/unpacked-1/$member" "$scratch/unpacked-2/$member"
    fi
  done
  hexdump_first_difference "$1" "$2"
}

echo "== comparing"
packages=$(cd "$first/dist" && ls)
[ -n "$packages" ] || { echo "FAILED: no packages in $first/dist" >&2; exit 1; }
[ "$packages" = "$(cd "$second/dist" && ls)" ] || {
  echo "FAILED: the two builds made different packages: $packages / $(ls "$second/dist")" >&2
  exit 1
}
different=()
for package in $packages; do
  if cmp -s "$first/dist/$package" "$second/dist/$package"; then
    echo "$package: identical"
  else
    echo "$package: DIFFERS"
    show_difference "$first/dist/$package" "$second/dist/$package"
    different+=("$package")
  fi
done
[ ${#different[@]} -eq 0 ] || { echo "FAILED: not reproducible: ${different[*]}" >&2; exit 1; }
echo "reproducible: two builds of ${commit:0:12} gave identical packages:" \
  "$(cd "$first/dist" && sha256sum $packages | awk '{ printf "%s%s %s", sep, $2, $1; sep = ", " }')"
