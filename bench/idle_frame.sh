#!/usr/bin/env bash
# The cost of a loop iteration that draws nothing: the windowed game waiting for a tap (from 3 s
# on, after its opening camera move) and the menu standing still, main-thread CPU per frame of
# the frames that drew nothing (median, p90, p99), how many frames were drawn, and the process's
# CPU over the time. Several build trees are run in turn, series after series, so that their
# figures come from the same minutes of a shared machine.
#   bench/idle_frame.sh [series] [seconds] [build-dir...]   (default 3 series of 8 s, build-rel)
set -euo pipefail
cd "$(dirname "$0")/.."
series=${1:-3}
seconds=${2:-8}
shift $(( $# > 2 ? 2 : $# ))
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=(build-rel)
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Per-frame line: cpu_us rolling drawn process_cpu_us game_time wall_us
report() {
  awk -v from=3 '$5 >= from { if ($3 == 0) print $1 }' "$1" | sort -n > "$tmp/undrawn"
  local n p50 p90 p99 drawn cpu
  n=$(wc -l < "$tmp/undrawn")
  p50=$(awk -v n="$n" 'NR == int(n * 0.5) + 1' "$tmp/undrawn")
  p90=$(awk -v n="$n" 'NR == int(n * 0.9) + 1' "$tmp/undrawn")
  p99=$(awk -v n="$n" 'NR == int(n * 0.99) + 1' "$tmp/undrawn")
  drawn=$(awk '$5 >= 3 && $3 == 1' "$1" | wc -l)
  cpu=$(awk '$5 >= 3 && !a {a = 1; c0 = $4; t0 = $5} END {printf "%.3f", ($4 - c0) / 1e6 / ($5 - t0)}' "$1")
  printf "%-28s %-6s undrawn %5d: median %6s us, p90 %6s us, p99 %6s us; drawn %4d; process CPU %s s/s\n" \
    "$2" "$3" "$n" "$p50" "$p90" "$p99" "$drawn" "$cpu"
}
for s in $(seq "$series"); do
  for d in "${dirs[@]}"; do
    ludo=$d/src/app/ludo
    "$ludo" --scene LudoGame --players human,none,cpu,none --skip-instructions --seconds $((seconds + 3)) \
      --frame-stats "$tmp/game" > /dev/null
    report "$tmp/game" "$d" game
    "$ludo" --seconds $((seconds + 3)) --frame-stats "$tmp/menu" > /dev/null
    report "$tmp/menu" "$d" menu
  done
done
