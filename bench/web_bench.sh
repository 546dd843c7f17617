#!/usr/bin/env bash
# The browser build against a bare SDL2 + WebGL 2 page (bench/web_bare.cpp) in headless
# Chromium, alternating, over several series: first presented frame, bytes downloaded, a
# headless four-computer match against the native program's (a Release build), the main
# thread's time per frame while a die rolls (bench/web_bench.mjs says more).
#   bench/web_bench.sh [series] [native build folder]
# LUDO_WEB_BEFORE=SITE measures another build's site (one made from an earlier commit) in the
# same series; LUDO_WEB_PARTS=first only the first frame and the download.
set -euo pipefail
cd "$(dirname "$0")/.."
series=${1:-5}
native_build=${2:-build-release}
jobs=${LUDO_JOBS:-6}

# The native program, optimised as a player's would be.
cmake -S . -B "$native_build" -DCMAKE_BUILD_TYPE=Release -DLUDO_TESTS=OFF -DLUDO_BENCH=OFF >/dev/null
cmake --build "$native_build" -j"$jobs" --target ludo >/dev/null
native=$native_build/src/app/ludo
# The browser build, Chromium, the driver and musl's maths for the native program.
tests/web/prepare build-web/bench "$native"
# The bare page: the game's page with the bare program in the game's place.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake --build build-web/game -j"$jobs" --target web_bare >/dev/null
bare=build-web/bare-site
rm -rf "$bare"
mkdir -p "$bare"
# It fetches and compiles its own WebAssembly from the start, as the game's page does, and has
# no files to fetch (the page's pack workers are left out).
sed -e '/^<script id="pack">$/,/^<\/script>$/d' -e 's/ludo\.wasm/web_bare.wasm/g' web/index.html >"$bare/index.html"
if grep -q '\.pack\|id="pack"\|ludo\.wasm' "$bare/index.html" || ! grep -q 'web_bare.wasm' "$bare/index.html"; then
  echo "web_bench: the bare page is not the game's page with the bare program" >&2
  exit 1
fi
cp build-web/game/bench/web_bare.js "$bare/ludo.js"
cp build-web/game/bench/web_bare.wasm "$bare/"
for f in "$bare"/*; do gzip -9 -k -f -n "$f"; done
node bench/web_bench.mjs build-web/site "$bare" "$native" build-web/bench/musl-math.so "$series"
