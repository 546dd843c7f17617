#!/usr/bin/env bash
# The adverts' costs in the windowed game (SDL's offscreen driver unless SDL_VIDEODRIVER says
# otherwise), each against the game itself in the same run:
#   - the main thread's p99 frame CPU while a die rolls, with an advert loading on the loading
#     thread all the time, against a run with --ads none and one with the house banner alone
#     (the same strip on screen, nothing loading); alternating runs, several series;
#   - the longest frame while an interstitial is shown and closed, against the game's own;
#   - peak memory after a hundred restarts, each with an interstitial, against after the first.
#   bench/ads_bench.sh [build-dir] [series=7] [seconds=40] [delay=0.05]
set -euo pipefail
cd "$(dirname "$0")/.."
b=${1:-build-rel}
series=${2:-7}
seconds=${3:-40}
delay=${4:-0.05}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
bench=$b/bench/ads_bench
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "== main-thread CPU per frame while a die rolls, the same game each run: house adverts loading all the time (each ${delay} s of game time) against none, and against the house banner alone; ${seconds} s of game time a run"
echo "making one advert on the loading thread:"; "$bench" make
: > "$tmp/none"; : > "$tmp/banner"
for i in $(seq "$series"); do
  for v in house banner none; do
    line=$("$bench" rolling "$v" "$seconds" 1 "$delay" "$tmp/frames.$v" 2>/dev/null | grep "rolling frames")
    echo "series $i: $line"
    echo "$line" | awk '{print $6, $8}' > "$tmp/$v.$i"
  done
  paste "$tmp/house.$i" "$tmp/none.$i" | awk '{printf "%.3f %.3f\n", $2 / $4, $1 / $3}' >> "$tmp/none"
  paste "$tmp/house.$i" "$tmp/banner.$i" | awk '{printf "%.3f %.3f\n", $2 / $4, $1 / $3}' >> "$tmp/banner"
done
pct() { sort -n "$tmp/frames.$1" | awk -v q="$2" '{a[NR] = $1} END {print a[int(NR * q) + 1]}'; }
for v in house banner none; do
  echo "all series together, $v: $(wc -l < "$tmp/frames.$v") frames, median $(pct "$v" 0.5) us, p99 $(pct "$v" 0.99) us"
done
for against in none banner; do
  echo "pooled p99 ratio house / $against: $(awk "BEGIN {printf \"%.3f\", $(pct house 0.99) / $(pct "$against" 0.99)}")"
  sort -n "$tmp/$against" | awk -v a="$against" 'NR == 1 {lo = $1} {hi = $1} END {
    print "p99 ratio house / " a ", series by series: " lo " to " hi}'
  sort -n -k2 "$tmp/$against" | awk -v a="$against" 'NR == 1 {lo = $2} {hi = $2} END {print "median ratio house / " a ", series by series: " lo " to " hi}'
done

echo "== showing and closing an interstitial, three times over a four-CPU game"
"$bench" show 2>/dev/null | grep -E "first frame|shows|longest|with an"

echo "== a hundred restarts, each showing an interstitial that is closed (and, for the game's own share, without adverts)"
"$bench" restarts 100 1 house 2>/dev/null | grep restarts
"$bench" restarts 100 1 none 2>/dev/null | grep restarts
