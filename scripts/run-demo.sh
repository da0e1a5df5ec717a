#!/usr/bin/env bash
# Builds the program, writes the demo recording into demo/ if it is not
# there, and shows it. Without a display (no DISPLAY: a server, CI) the
# program runs on a private Xvfb server instead and what its window shows is
# saved as demo/tonmira_scope.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh demo  # the compiler, CMake, Xlib and Xvfb

# The default preset (build-default/): the program and the demo tools, no
# tests, no benchmarks, nothing they need.
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tonmira_scope make_demo_wav demo_snapshot
mkdir -p demo
[ -f demo/a.wav ] || build-default/tools/make_demo_wav demo/a.wav

if [ -n "${DISPLAY:-}" ]; then
  cd demo && exec ../build-default/app/tonmira_scope
fi
build-default/tools/demo_snapshot "$PWD/build-default/app/tonmira_scope" "$PWD/demo" \
  "$PWD/demo/tonmira_scope.png"
echo "No display here: the program ran on Xvfb; its window is saved in demo/tonmira_scope.png"
