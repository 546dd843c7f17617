#!/usr/bin/env bash
# The windowed game measured against a bare SDL2 + OpenGL clear-and-swap program built in the
# same tree, alternating runs so that the ratios hold on any machine. Runs with no X server
# (SDL's offscreen driver) unless SDL_VIDEODRIVER says otherwise.
#   bench/window_bench.sh [build-dir]   (default build-rel, a Release build with the benchmarks)
set -euo pipefail
cd "$(dirname "$0")/.."
b=${1:-build-rel}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
ludo=$b/src/app/ludo
bare=$b/bench/bare_gl
floor=$b/bench/floor_gl
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

echo "== start-up: from the shell's start of the process to its first presented frame (and, apart, to its exit after that frame), 9 runs each"
us() { echo $(( $(date +%s%N) / 1000 )); }
for i in $(seq 9); do
  t0=$(us); p=$("$bare" 1 | awk '{print $NF}'); t1=$(us)
  echo $(( (p - t0) / 1000 )) >> "$tmp/bare_first"; echo $(( (t1 - t0) / 1000 )) >> "$tmp/bare_exit"
  t0=$(us); p=$("$floor" | awk '{print $NF}')
  echo $(( (p - t0) / 1000 )) >> "$tmp/floor_first"
  t0=$(us); "$ludo" --scene LudoGame --frames 1 --frame-stats "$tmp/first" > /dev/null; t1=$(us)
  echo $(( ($(awk 'NR == 1 {print $6}' "$tmp/first") - t0) / 1000 )) >> "$tmp/game_first"; echo $(( (t1 - t0) / 1000 )) >> "$tmp/game_exit"
done
bf=$(median < "$tmp/bare_first"); gf=$(median < "$tmp/game_first")
be=$(median < "$tmp/bare_exit"); ge=$(median < "$tmp/game_exit")
ff=$(median < "$tmp/floor_first")
echo "first present: bare ${bf} ms, game ${gf} ms, ratio $(awk "BEGIN {printf \"%.2f\", $gf / $bf}")"
echo "  the least shadowed, lit, textured frame with text (floor_gl): ${ff} ms, ratio $(awk "BEGIN {printf \"%.2f\", $ff / $bf}")"
echo "to exit: bare ${be} ms, game ${ge} ms, ratio $(awk "BEGIN {printf \"%.2f\", $ge / $be}")"

echo "== main-thread CPU per frame while a die rolls, 540 x 960"
"$ludo" --scene LudoGame --players cpu,cpu,cpu,cpu --skip-instructions --frames 1500 --frame-stats "$tmp/frames" > /dev/null
awk '$2 == 1 {print $1}' "$tmp/frames" | sort -n > "$tmp/rolling"
n=$(wc -l < "$tmp/rolling")
p50=$(awk -v n="$n" 'NR == int(n * 0.5) + 1' "$tmp/rolling"); p99=$(awk -v n="$n" 'NR == int(n * 0.99) + 1' "$tmp/rolling")
echo "frames with a rolling die: $n, median ${p50} us, p99 ${p99} us"

echo "== CPU use over 10 s of waiting for a tap (the game from 3 s on, after its opening camera move; bare: a 10 s run, clear and swap at 60 Hz)"
cpu() { /usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{print $1 + $2}'; }
bi=$(cpu "$bare" 0 10)
"$ludo" --scene LudoGame --players human,none,cpu,none --skip-instructions --seconds 13 --frame-stats "$tmp/idle" > /dev/null
gi=$(awk '$5 >= 3 && !a {a = 1; c0 = $4; t0 = $5} END {printf "%.2f", ($4 - c0) / 1e6 / ($5 - t0) * 10}' "$tmp/idle")
drawn=$(awk '$5 >= 3 && $3 == 1' "$tmp/idle" | wc -l)
echo "bare ${bi} s, game ${gi} s of CPU (${drawn} frames drawn), ratio $(awk "BEGIN {printf \"%.2f\", ($gi) / ($bi > 0 ? $bi : 0.01)}")"

echo "== peak memory and program size"
bm=$(/usr/bin/time -f "%M" "$bare" 120 2>&1 >/dev/null | tail -1)
fm=$(/usr/bin/time -f "%M" "$floor" 2>&1 >/dev/null | tail -1)
gm=$(/usr/bin/time -f "%M" "$ludo" --scene LudoGame --players cpu,cpu,cpu,cpu --skip-instructions --frames 600 2>&1 >/dev/null | tail -1)
echo "bare ${bm} KB, game ${gm} KB, difference $(( (gm - bm) / 1024 )) MB (floor_gl: ${fm} KB, $(( (fm - bm) / 1024 )) MB)"
strip -o "$tmp/ludo.stripped" "$ludo"
echo "stripped program: $(( $(stat -c %s "$tmp/ludo.stripped") / 1024 )) KB"
