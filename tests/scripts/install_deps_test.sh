#!/usr/bin/env bash
# scripts/install-deps.sh demo on a machine made by PATH: a folder holding
# only what a case allows. bash and env are the real ones; the commands
# checked by name alone (cmake, make, Xvfb) are empty stand-ins; the compiler
# is the build's own (CXX), which finds the Xlib and XFixes the build links.
# With apt, apt-get, dpkg and sudo are stand-ins that log their calls and
# install nothing, but for an install of xvfb, which brings the Xvfb
# stand-in. Nothing here needs root or touches the system.
#   install_deps_test.sh CASE SCRIPT COMPILER
# The stand-ins' lines hold $ expanded when they run:
# shellcheck disable=SC2016
set -euo pipefail
case_name=$1 script=$2 compiler=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bin=$scratch/bin
mkdir "$bin"
log=$scratch/package-manager.log
touch "$log"
ln -s "$(command -v bash)" "$bin/bash"
ln -s "$(command -v env)" "$bin/env"

stand_in() {  # NAME [SHELL LINE...]
  { echo '#!/bin/sh'; printf '%s\n' "${@:2}"; } >"$bin/$1"
  chmod +x "$bin/$1"
}
stand_in cmake
stand_in make
[[ $case_name == *XvfbMissing ]] || stand_in Xvfb
if [[ $case_name == Apt* ]]; then
  stand_in sudo 'exec "$@"'
  stand_in dpkg "echo \"dpkg \$*\" >>'$log'" '[ "$1" = --print-architecture ] && echo amd64' 'exit 0'
  # An install logs its packages alone (the words that are not options).
  stand_in apt-get \
    "[ \"\$1\" = install ] || { echo \"apt-get \$*\" >>'$log'; exit 0; }" \
    'shift; packages=""' \
    'while [ $# -gt 0 ]; do' \
    '  case $1 in -o) shift ;; -*) ;; *) packages="$packages $1" ;; esac; shift' \
    'done' \
    "echo \"apt-get install\$packages\" >>'$log'" \
    "case \"\$packages \" in *' xvfb '*) '$(command -v cp)' '$bin/make' '$bin/Xvfb' ;; esac"
  stand_in dpkg-query 'exit 1'
fi

group=demo
[ "$case_name" != UnknownGroup ] || group=demos
status=0
env -i PATH="$bin" HOME="$scratch" CXX="$compiler" "$script" "$group" >"$scratch/out" 2>&1 || status=$?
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

case $case_name in
  # Everything there: it goes on, silent, and asks no package manager.
  NoAptAllThere | AptAllThere)
    expect_status 0
    [ -z "$output" ] || fail "output where all is there"
    [ -z "$calls" ] || fail "a package manager was called where all is there"
    ;;
  # No apt and no Xvfb: it names the piece, how it looks for it and
  # Debian's package, and that piece alone.
  NoAptXvfbMissing)
    expect_status 1
    expect_output "Xvfb, the X server without a screen: the command Xvfb (Debian's package: xvfb)"
    [ "$(grep -c "Debian's package" <<<"$output")" -eq 1 ] || fail "more than Xvfb named as missing"
    ;;
  # apt and no Xvfb: apt is asked for xvfb alone, after its lists are read,
  # and no architecture is added.
  AptXvfbMissing)
    expect_status 0
    [ "$(grep -v -- ' --print-' <<<"$calls")" = $'apt-get update -qq\napt-get install xvfb' ] ||
      fail "calls other than apt's update and an install of xvfb"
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
