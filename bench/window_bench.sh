#!/usr/bin/env bash
# The windowed game measured against a bare SDL2 + OpenGL clear-and-swap program and the floor
# program (bench/floor_gl, and floor_gl -g: with the game's pictures and kept pictures) built in
# the same tree, alternating runs so that the ratios hold on any machine; each figure once a
# series, then its range over the series. Runs with no X server
# (SDL's offscreen driver) unless SDL_VIDEODRIVER says otherwise.
#   bench/window_bench.sh [build-dir] [series]   (default build-rel, a Release build with the
#   benchmarks; 1 series)
set -euo pipefail
cd "$(dirname "$0")/.."
b=${1:-build-rel}
series=${2:-1}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
ludo=$b/src/app/ludo
bare=$b/bench/bare_gl
floor=$b/bench/floor_gl
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ratio() { awk "BEGIN {printf \"%.2f\", $1 / ($2 > 0 ? $2 : 0.01)}"; }
mb() { awk "BEGIN {printf \"%.1f\", ($1) / 1024}"; }  # an expression in KB, in MB
us() { echo $(( $(date +%s%N) / 1000 )); }
cpu() { /usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{print $1 + $2}'; }
# Figures of every series, one file each: "name value".
figure() { echo "$2" >> "$tmp/fig_$1"; }

for s in $(seq "$series"); do
  echo "=== series $s of $series"
  echo "== start-up: from the shell's start of the process to its first presented frame (and, apart, to its exit after that frame), 9 runs each"
  : > "$tmp/bare_first"; : > "$tmp/bare_exit"; : > "$tmp/floor_first"; : > "$tmp/floorg_first"; : > "$tmp/game_first"; : > "$tmp/game_exit"
  for i in $(seq 9); do
    t0=$(us); p=$("$bare" 1 | awk '{print $NF}'); t1=$(us)
    echo $(( (p - t0) / 1000 )) >> "$tmp/bare_first"; echo $(( (t1 - t0) / 1000 )) >> "$tmp/bare_exit"
    t0=$(us); p=$("$floor" | awk '{print $NF}')
    echo $(( (p - t0) / 1000 )) >> "$tmp/floor_first"
    t0=$(us); p=$("$floor" -g | awk '{print $NF}')
    echo $(( (p - t0) / 1000 )) >> "$tmp/floorg_first"
    t0=$(us); "$ludo" --scene LudoGame --frames 1 --frame-stats "$tmp/first" > /dev/null; t1=$(us)
    echo $(( ($(awk 'NR == 1 {print $6}' "$tmp/first") - t0) / 1000 )) >> "$tmp/game_first"; echo $(( (t1 - t0) / 1000 )) >> "$tmp/game_exit"
  done
  bf=$(median < "$tmp/bare_first"); gf=$(median < "$tmp/game_first")
  be=$(median < "$tmp/bare_exit"); ge=$(median < "$tmp/game_exit")
  ff=$(median < "$tmp/floor_first"); fg=$(median < "$tmp/floorg_first")
  echo "first present: bare ${bf} ms, floor_gl ${ff} ms, floor_gl -g ${fg} ms, game ${gf} ms; game / bare $(ratio "$gf" "$bf"), game / floor_gl $(ratio "$gf" "$ff"), game / floor_gl -g $(ratio "$gf" "$fg"), floor_gl / bare $(ratio "$ff" "$bf")"
  echo "to exit: bare ${be} ms, game ${ge} ms, ratio $(ratio "$ge" "$be")"
  figure startup_vs_floor "$(ratio "$gf" "$ff")"; figure floor_vs_bare "$(ratio "$ff" "$bf")"
  figure startup_vs_floor_g "$(ratio "$gf" "$fg")"
  figure floor_first_ms "$ff"; figure floor_g_first_ms "$fg"; figure game_first_ms "$gf"

  echo "== main-thread CPU per frame while a die rolls, 540 x 960, from the first throw"
  "$ludo" --scene LudoGame --players cpu,cpu,cpu,cpu --skip-instructions --frames 1500 --frame-stats "$tmp/frames" > /dev/null
  awk '$2 == 1 {print $1}' "$tmp/frames" | sort -n > "$tmp/rolling"
  n=$(wc -l < "$tmp/rolling")
  p50=$(awk -v n="$n" 'NR == int(n * 0.5) + 1' "$tmp/rolling"); p99=$(awk -v n="$n" 'NR == int(n * 0.99) + 1' "$tmp/rolling")
  first=$(awk '$2 == 1 && !s {s = 1} s && $2 == 1 {print $1} s && $2 == 0 {exit}' "$tmp/frames" | sort -n | tail -1)
  echo "frames with a rolling die: $n, median ${p50} us, p99 ${p99} us; longest of the first throw ${first} us"
  figure rolling_p99_us "$p99"; figure first_throw_max_us "$first"

  echo "== CPU use over 10 s of waiting for a tap (the game from 3 s on, after its opening camera move; bare: a 10 s run, clear and swap at 60 Hz)"
  bi=$(cpu "$bare" 0 10)
  "$ludo" --scene LudoGame --players human,none,cpu,none --skip-instructions --seconds 13 --frame-stats "$tmp/idle" > /dev/null
  gi=$(awk '$5 >= 3 && !a {a = 1; c0 = $4; t0 = $5} END {printf "%.2f", ($4 - c0) / 1e6 / ($5 - t0) * 10}' "$tmp/idle")
  drawn=$(awk '$5 >= 3 && $3 == 1' "$tmp/idle" | wc -l)
  echo "bare ${bi} s, game ${gi} s of CPU (${drawn} frames drawn), ratio $(ratio "$gi" "$bi")"
  figure idle_vs_bare "$(ratio "$gi" "$bi")"

  echo "== peak memory"
  bm=$(/usr/bin/time -f "%M" "$bare" 120 2>&1 >/dev/null | tail -1)
  fm=$(/usr/bin/time -f "%M" "$floor" 2>&1 >/dev/null | tail -1)
  fgm=$(/usr/bin/time -f "%M" "$floor" -g 2>&1 >/dev/null | tail -1)
  gm=$(/usr/bin/time -f "%M" "$ludo" --scene LudoGame --players cpu,cpu,cpu,cpu --skip-instructions --frames 600 2>&1 >/dev/null | tail -1)
  echo "bare ${bm} KB, floor_gl ${fm} KB, floor_gl -g ${fgm} KB, game ${gm} KB: game - floor_gl $(mb "$gm - $fm") MB, game - floor_gl -g $(mb "$gm - $fgm") MB, game - bare $(mb "$gm - $bm") MB"
  figure memory_over_floor_mb "$(mb "$gm - $fm")"; figure memory_over_floor_g_mb "$(mb "$gm - $fgm")"
  figure floor_memory_mb "$(mb "$fm")"; figure floor_g_memory_mb "$(mb "$fgm")"; figure game_memory_mb "$(mb "$gm")"
done

strip -o "$tmp/ludo.stripped" "$ludo"
echo "stripped program: $(( $(stat -c %s "$tmp/ludo.stripped") / 1024 )) KB"
echo "=== ranges over $series series (min, median, max)"
for f in startup_vs_floor startup_vs_floor_g floor_vs_bare floor_first_ms floor_g_first_ms game_first_ms \
         rolling_p99_us first_throw_max_us idle_vs_bare memory_over_floor_mb memory_over_floor_g_mb \
         floor_memory_mb floor_g_memory_mb game_memory_mb; do
  echo "$f: $(sort -n "$tmp/fig_$f" | head -1), $(median < "$tmp/fig_$f"), $(sort -n "$tmp/fig_$f" | tail -1)"
done
