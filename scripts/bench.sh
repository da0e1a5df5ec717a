#!/usr/bin/env bash
# Performance figures: the band analysis direct and by columns (with their
# ratio), the headless start-up, a single cold sweep in a fresh process, and
# the time from start to the window's first paint; start-up against the
# recording's length (up to a sparse 10 GB RF64 file; needs ~1.3 GB in
# /tmp); the stream codecs' decoding against sox, ffmpeg and libsndfile;
# then the column analysis at the largest rate (several minutes: the
# longest stretch sums about 10^11 terms).
#
#   scripts/bench.sh --against REV [ROUNDS] [LANES...]
#
# compares this build with the program at git revision REV (say, the commit
# before a change), built in a worktree of its own under a temporary folder
# that is removed afterwards: cold sweeps at 44.1 and 192 kHz, each
# program's and, for this build, the sweep with each named set of exp and
# sincos lanes (bench/maths_lanes.h: "libm", a variant), in fresh processes
# interleaved round by round (ROUNDS, 41 by default), with medians and
# ratios to REV; then the first paint of both against a bare Xlib window,
# interleaved (21 runs). Processor time is the sweep's own where REV's
# cold_sweep prints it; where it does not (before fc125a3), that of each
# whole process, from outside (bench/child_processor_time.py), for both.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
  echo "usage: scripts/bench.sh [--against REV [ROUNDS] [LANES...]]" >&2
  exit 2
}
case "${1:-}" in
  "") ;;
  --against) [ $# -ge 2 ] && git rev-parse -q --verify "$2^{commit}" >/dev/null || usage ;;
  *) usage ;;
esac
scripts/install-deps.sh test  # the benchmarks are built in the test build, build-dev/

# Cold sweeps of each "LABEL=COMMAND" once a round, the order turning by one
# each round, each run through sweep_runner (none, or the helper that
# measures the process from outside); each label's median in ms and its
# ratio to the first label's, wall-clock and processor time.
sweep_runner=()
interleaved_cold_sweeps() {
  local rate=$1 rounds=$2
  shift 2
  local labels=() commands=() times_dir
  times_dir=$(mktemp -d)
  for pair in "$@"; do
    labels+=("${pair%%=*}")
    commands+=("${pair#*=}")
  done
  local n=${#labels[@]}
  for ((round = 0; round < rounds; ++round)); do
    for ((i = 0; i < n; ++i)); do
      local j=$(((i + round) % n)) words
      read -r -a words <<<"${commands[j]}"
      "${sweep_runner[@]}" "${words[0]}" "$rate" "${words[@]:1}" >>"$times_dir/$j"
    done
  done
  # Wall-clock and, where the build prints it, processor time.
  local first_wall="" first_cpu=""
  for ((j = 0; j < n; ++j)); do
    local wall cpu
    wall=$(cut -d' ' -f1 "$times_dir/$j" | sort -n | sed -n "$(((rounds + 1) / 2))p")
    cpu=$(cut -s -d' ' -f2 "$times_dir/$j" | sort -n | sed -n "$(((rounds + 1) / 2))p")
    [ -n "$first_wall" ] || first_wall=$wall
    [ -n "$first_cpu" ] || first_cpu=${cpu:-0}
    awk -v rate="$rate" -v label="${labels[j]}" -v t="$wall" -v t0="$first_wall" \
      -v c="${cpu:-0}" -v c0="$first_cpu" 'BEGIN {
        printf "  %6d Hz  %-24s %8.3f ms  %.3fx", rate, label, t, t / t0
        if (c > 0 && c0 > 0) printf "   processor %8.3f ms  %.3fx", c, c / c0
        printf "\n" }'
  done
  rm -r "$times_dir"
}

# Builds revision $1's cold_sweep and program in a worktree of its own in
# folder $2 ($2/source, built by the bench preset in $2/source/build-bench).
# A revision from before the presets is given this checkout's as its
# CMakeUserPresets.json: configuration only, its sources are built as they
# are.
build_revision() {
  git worktree add --quiet --detach "$2/source" "$1"
  grep -qs '"name": "bench"' "$2/source/CMakePresets.json" ||
    cp CMakePresets.json "$2/source/CMakeUserPresets.json"
  (cd "$2/source" && cmake --preset bench >/dev/null &&
    cmake --build --preset bench -j "$(nproc)" --target cold_sweep tonmira_scope >/dev/null)
}

if [ "${1:-}" = "--against" ]; then
  revision=$2
  rounds=${3:-41}
  shift $(($# < 3 ? $# : 3))
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/tonmira-against.XXXXXX")
  trap 'git worktree remove --force "$scratch/source" 2>/dev/null || true; rm -rf "$scratch"' EXIT
  echo "== building $revision ($(git rev-parse --short "$revision^{commit}")) in $scratch"
  build_revision "$revision" "$scratch"
  before=$scratch/source/build-bench
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j "$(nproc)" --target cold_sweep first_paint bare_window tonmira_scope
  processor="the sweep's own"
  if [ "$("$before/bench/cold_sweep" 44100 | wc -w)" -lt 2 ]; then
    sweep_runner=(bench/child_processor_time.py)
    processor="each whole process's, from outside, as $revision's sweep does not print it"
  fi
  echo "cold sweep, medians of $rounds interleaved fresh processes (load: $(cut -d' ' -f1-3 /proc/loadavg));" \
    "processor time: $processor:"
  for rate in 44100 192000; do
    sweeps=("before=$before/bench/cold_sweep" "after=build-dev/bench/cold_sweep")
    for lanes in "$@"; do sweeps+=("after, $lanes lanes=build-dev/bench/cold_sweep $lanes"); done
    interleaved_cold_sweeps "$rate" "$rounds" "${sweeps[@]}"
  done
  build-dev/bench/first_paint build-dev/bench/bare_window 21 "$before/app/tonmira_scope" \
    build-dev/app/tonmira_scope
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target sweep_bench cold_sweep first_paint bare_window \
  startup_by_length codec_speed huge_rate_bench tonmira_scope

build-dev/bench/sweep_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true |
  grep -E "median|direct/fast|^Run|CPU"

echo "single cold sweep, and its floor (the terms' exp, sin and cos alone), medians of 11 fresh processes:"
for rate in 44100 48000 96000 192000; do
  printf "  %6d Hz: %s ms, terms alone %s ms\n" "$rate" \
    "$(for _ in $(seq 11); do build-dev/bench/cold_sweep "$rate"; done | cut -d' ' -f1 | sort -n | sed -n 6p)" \
    "$(for _ in $(seq 11); do build-dev/bench/cold_sweep "$rate" terms; done | cut -d' ' -f1 | sort -n | sed -n 6p)"
done

build-dev/bench/first_paint --scale 2 build-dev/bench/bare_window 21 build-dev/app/tonmira_scope

build-dev/bench/startup_by_length build-dev/app/tonmira_scope 9

echo "the stream codecs against their peers, seconds of audio a second of processor time:"
build-dev/bench/codec_speed 5 11

echo "largest rate (2^31 - 1 Hz): time per summed term over 8, 40 and 64 MB and the longest stretch:"
build-dev/bench/huge_rate_bench --benchmark_filter='MB:(8|40|64)/' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true | grep median
build-dev/bench/huge_rate_bench --benchmark_filter='MB:0/' | grep BM_
