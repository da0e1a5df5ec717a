#!/usr/bin/env bash
# Compares the pictures two builds draw, byte for byte:
#   scripts/compare-pictures.sh [--identity] [--window] [--run-new COMMAND] OLD_BUILD NEW_BUILD
# Over 66 recordings by default: the demo; every recording
# tools/identity_recordings writes (each signal of the bit-identity table at
# each of its rates, one recording of each encoding family); the demo as sox
# writes it in ten encodings and containers; and as ffmpeg writes it in
# nine. Use it to show that a change leaves the pictures alone: build the
# commit before it and the change, and compare. With --identity, over the
# identity recordings alone; with --run-new, NEW_BUILD's program runs through
# COMMAND (a cross build's emulator: scripts/test-cross.sh). With --window,
# the pictures are what each build's program shows in its window, on a
# private Xvfb at 96 DPI (tools/demo_snapshot), not the headless ones.
# OLD_BUILD writes the recordings and needs tools/headless_snapshot,
# tools/identity_recordings and tools/make_demo_wav (cmake --build OLD_BUILD
# --target headless_snapshot identity_recordings make_demo_wav); NEW_BUILD
# needs tools/headless_snapshot. With --window both need app/tonmira_scope,
# and OLD_BUILD tools/demo_snapshot. Without --identity it needs sox and
# ffmpeg (scripts/install-deps.sh test). Prints one line a recording and,
# last, the count; exits non-zero unless every picture is identical and
# none is the picture of no recording.
set -euo pipefail
usage() {
  echo "usage: scripts/compare-pictures.sh [--identity] [--window] [--run-new COMMAND] OLD_BUILD NEW_BUILD" >&2
  exit 2
}
identity_only=false
window=false
run_new=
while [ $# -gt 2 ]; do
  case "$1" in
    --identity) identity_only=true; shift ;;
    --window) window=true; shift ;;
    --run-new) [ $# -gt 3 ] || usage; run_new=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ $# -eq 2 ] || usage
old=$(realpath "$1")
new=$(realpath "$2")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

mkdir -p "$folder/no-recording"
mapfile -t names < <("$old/tools/identity_recordings" "$folder")

# The demo through real tools: NAME then the tool's arguments after the input.
encode() {
  local name=$1 tool=$2
  shift 2
  mkdir -p "$folder/$name"
  if [ "$tool" = sox ]; then
    sox "$folder/demo/a.wav" "$@" "$folder/$name/a.wav" 2>/dev/null
  else
    ffmpeg -nostdin -loglevel error -y -i "$folder/demo/a.wav" "$@" "$folder/$name/a.wav.tmp"
  fi
  [ "$tool" = sox ] || mv "$folder/$name/a.wav.tmp" "$folder/$name/a.wav"
  names+=("$name")
}
if ! $identity_only; then
  mkdir -p "$folder/demo"
  "$old/tools/make_demo_wav" "$folder/demo/a.wav" >/dev/null
  names+=(demo)
  encode sox-pcm16 sox -D -e signed-integer -b 16
  encode sox-pcm24 sox -D -e signed-integer -b 24
  encode sox-pcm32 sox -D -e signed-integer -b 32
  encode sox-pcm8 sox -D -e unsigned-integer -b 8
  encode sox-alaw sox -e a-law
  encode sox-mulaw sox -e mu-law
  encode sox-ima-adpcm sox -e ima-adpcm
  encode sox-ms-adpcm sox -e ms-adpcm
  encode sox-rifx sox -D -e signed-integer -b 16 -B -t wav
  encode sox-wave64 sox -D -e signed-integer -b 16 -t w64
  encode ffmpeg-pcm16 ffmpeg -c:a pcm_s16le -f wav
  encode ffmpeg-pcm24 ffmpeg -c:a pcm_s24le -f wav
  encode ffmpeg-float64 ffmpeg -c:a pcm_f64le -f wav
  encode ffmpeg-pcm8 ffmpeg -c:a pcm_u8 -f wav
  encode ffmpeg-rf64 ffmpeg -c:a pcm_s16le -rf64 always -f wav
  encode ffmpeg-wave64 ffmpeg -c:a pcm_s16le -f w64
  encode ffmpeg-8000 ffmpeg -c:a pcm_s16le -ar 8000 -f wav
  encode ffmpeg-96000 ffmpeg -c:a pcm_f32le -ar 96000 -f wav
  encode ffmpeg-mono ffmpeg -c:a pcm_s16le -ac 1 -f wav
fi

# snapshot BUILD FOLDER OUTPUT [LAUNCHER]: the picture BUILD draws of
# FOLDER/a.wav, headless or in its window.
snapshot() {
  if $window; then
    "$old/tools/demo_snapshot" ${4:+"$4"} "$1/app/tonmira_scope" "$2" "$3"
  else
    ${4:+"$4"} "$1/tools/headless_snapshot" "$2" "$3"
  fi
}
snapshot "$old" "$folder/no-recording" "$folder/no-recording/old.png"
compare() {  # NAME: prints "identical NAME" or what went wrong
  local here="$folder/$1"
  snapshot "$old" "$here" "$here/old.png" &&
    snapshot "$new" "$here" "$here/new.png" "$run_new" ||
    { echo "FAILED $1: a snapshot failed"; return; }
  if ! cmp -s "$here/old.png" "$here/new.png"; then
    echo "FAILED $1: the pictures differ"
  elif cmp -s "$here/old.png" "$folder/no-recording/old.png"; then
    echo "FAILED $1: the picture is that of no recording"
  else
    echo "identical $1"
  fi
}
export folder old new run_new window
export -f snapshot compare
printf '%s\n' "${names[@]}" | xargs -P "$(nproc)" -I{} bash -c 'compare "$1"' _ {} |
  sort >"$folder/results.txt"
cat "$folder/results.txt"
identical=$(grep -c '^identical ' "$folder/results.txt" || true)
echo "$identical of ${#names[@]} pictures identical byte for byte"
[ "$identical" -eq "${#names[@]}" ]
