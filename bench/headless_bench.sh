#!/usr/bin/env bash
# The headless four-computer match as a whole process, as a user runs it: wall time from the
# shell's start of the process to its exit after "Game Over", one run a seed; the median and
# range of each series. Beside it the least process (`ludo --version`) in the same runs.
#   bench/headless_bench.sh [build-dir] [seeds] [series]   (default build-rel, 20 seeds, 1 series)
set -euo pipefail
cd "$(dirname "$0")/.."
b=${1:-build-rel}
seeds=${2:-20}
series=${3:-1}
ludo=$b/src/app/ludo
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ns() { date +%s%N; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in $(seq "$series"); do
  : > "$tmp/match"; : > "$tmp/least"
  for seed in $(seq "$seeds"); do
    t0=$(ns); "$ludo" --version > /dev/null; t1=$(ns)
    echo $(( (t1 - t0) / 1000 )) >> "$tmp/least"
    t0=$(ns); "$ludo" --headless --scene LudoGame --players cpu,cpu,cpu,cpu --until-game-over --seed "$seed" > /dev/null; t1=$(ns)
    echo $(( (t1 - t0) / 1000 )) >> "$tmp/match"
  done
  echo "series $s: match median $(awk "BEGIN {printf \"%.3f\", $(median < "$tmp/match") / 1e6}") s" \
       "(range $(awk "BEGIN {printf \"%.3f\", $(sort -n "$tmp/match" | head -1) / 1e6}")-$(awk "BEGIN {printf \"%.3f\", $(sort -n "$tmp/match" | tail -1) / 1e6}") s over $seeds seeds);" \
       "ludo --version median $(awk "BEGIN {printf \"%.1f\", $(median < "$tmp/least") / 1e3}") ms"
done
