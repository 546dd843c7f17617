#!/usr/bin/env bash
# The menu and the loads between the scenes, in a window (SDL's offscreen driver unless
# SDL_VIDEODRIVER says otherwise), against the game's own cold start and the bare SDL2 + OpenGL
# program, alternating runs:
#   - loading "LudoGame" from the menu, from the start of the frame with the tap to the end of the
#     game's first presented frame, against the game's cold start to its first presented frame;
#     back to the menu likewise, against the menu's cold start;
#   - peak memory after 20 round trips menu -> game -> menu against one;
#   - CPU over 10 s of the menu standing still, against the bare program's.
#   bench/menu_bench.sh [build-dir] [series]   (default build-rel, 5 series)
set -euo pipefail
cd "$(dirname "$0")/.."
b=${1:-build-rel}
series=${2:-5}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
ludo=$b/src/app/ludo
bare=$b/bench/bare_gl
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
us() { echo $(( $(date +%s%N) / 1000 )); }
wall() { awk -v f="$2" 'NR == f {print $6}' "$1"; }

# Frames run back to back (--step): the frames around a load are timed without the pacing.
printf '2 click Single_Player\n4 click HideInstructions3D\n80 click SettingsButtonGame\n82 click ShowConfirmPanel2\n84 click Confirm_Yes\n' > "$tmp/trip"
trips() {
  : > "$tmp/trips$1"
  for i in $(seq 0 $(( $1 - 1 ))); do
    f=$(( i * 100 ))
    printf '%d click Single_Player\n%d click HideInstructions3D\n%d click SettingsButtonGame\n%d click ShowConfirmPanel2\n%d click Confirm_Yes\n' \
      $((f + 2)) $((f + 4)) $((f + 80)) $((f + 82)) $((f + 84)) >> "$tmp/trips$1"
  done
}
trips 1; trips 20

echo "== scene loads, $series series of 5 runs each (ms)"
for s in $(seq "$series"); do
  : > "$tmp/cold_game"; : > "$tmp/cold_menu"; : > "$tmp/to_game"; : > "$tmp/to_menu"
  for i in $(seq 5); do
    t0=$(us); "$ludo" --scene LudoGame --ads none --frames 1 --frame-stats "$tmp/cg" > /dev/null
    echo $(( ($(wall "$tmp/cg" 1) - t0) / 1000 )) >> "$tmp/cold_game"
    t0=$(us); "$ludo" --ads none --frames 1 --frame-stats "$tmp/cm" > /dev/null
    echo $(( ($(wall "$tmp/cm" 1) - t0) / 1000 )) >> "$tmp/cold_menu"
    "$ludo" --ads none --step 0.0166667 --input "$tmp/trip" --frames 90 --frame-stats "$tmp/rt" > /dev/null
    echo $(( ($(wall "$tmp/rt" 3) - $(wall "$tmp/rt" 1)) / 1000 )) >> "$tmp/to_game"
    echo $(( ($(wall "$tmp/rt" 85) - $(wall "$tmp/rt" 83)) / 1000 )) >> "$tmp/to_menu"
  done
  cg=$(median < "$tmp/cold_game"); cm=$(median < "$tmp/cold_menu")
  tg=$(median < "$tmp/to_game"); tm=$(median < "$tmp/to_menu")
  echo "series $s: game cold $cg, from the menu $tg (ratio $(awk "BEGIN {printf \"%.2f\", $tg / $cg}")); menu cold $cm, from the game $tm (ratio $(awk "BEGIN {printf \"%.2f\", $tm / $cm}"))"
done

echo "== peak memory: one round trip and twenty (KB)"
for s in $(seq "$series"); do
  one=$(/usr/bin/time -f "%M" "$ludo" --ads none --step 0.0166667 --input "$tmp/trips1" --frames 120 2>&1 >/dev/null | tail -1)
  twenty=$(/usr/bin/time -f "%M" "$ludo" --ads none --step 0.0166667 --input "$tmp/trips20" --frames 2020 2>&1 >/dev/null | tail -1)
  echo "series $s: one $one, twenty $twenty, difference $(( (twenty - one) )) KB"
done

echo "== CPU over 10 s of the menu standing still (from 3 s on), against bare_gl's 10 s at 60 Hz"
cpu() { /usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{print $1 + $2}'; }
for s in $(seq "$series"); do
  bi=$(cpu "$bare" 0 10)
  "$ludo" --ads none --seconds 13 --frame-stats "$tmp/idle" > /dev/null
  mi=$(awk '$5 >= 3 && !a {a = 1; c0 = $4; t0 = $5} END {printf "%.2f", ($4 - c0) / 1e6 / ($5 - t0) * 10}' "$tmp/idle")
  drawn=$(awk '$5 >= 3 && $3 == 1' "$tmp/idle" | wc -l)
  echo "series $s: bare ${bi} s, menu ${mi} s (${drawn} frames drawn), ratio $(awk "BEGIN {printf \"%.2f\", ($mi) / ($bi > 0 ? $bi : 0.01)}")"
done
