#!/usr/bin/env bash
# The build's translation units by compile time: a fresh build as the test command configures
# it (-O2 -g1, precompiled headers), each compiler run timed by a launcher; the slowest ten.
#   bench/tu_times.sh [jobs] [build-dir]   (default 4 jobs, build-tu, made anew)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-4}
b=${2:-build-tu}
log=$(realpath -m "$b/tu_times.log")
rm -rf "$b"
mkdir -p "$b"
launcher="$b/time_tu"
cat > "$launcher" <<'SH'
#!/usr/bin/env bash
# Runs one compiler command and appends its wall time and source file to TU_LOG.
start=$(date +%s%N)
"$@"
status=$?
end=$(date +%s%N)
src=""
prev=""
for a in "$@"; do [[ "$prev" == -c ]] && src="$a"; prev="$a"; done
echo "$(( (end - start) / 1000000 )) ${src:-link}" >> "$TU_LOG"
exit $status
SH
chmod +x "$launcher"
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(realpath "$launcher")" > /dev/null
TU_LOG="$log" cmake --build "$b" -j"$jobs" > /dev/null
echo "slowest translation units (ms, $jobs jobs at once):"
grep -v " link$" "$log" | sort -rn | head -10 | sed "s|$(pwd)/||"
echo "total compile time: $(grep -v ' link$' "$log" | awk '{s += $1} END {printf "%.0f", s / 1000}') s over $(grep -vc ' link$' "$log") units"
