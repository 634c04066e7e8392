#!/usr/bin/env bash
# Builds and runs every benchmark in bench/, in the optimised tree the tests
# use (build/), pinned to two cores (0 and 1) and repeated, and writes each
# benchmark's results as JSON into build/bench-results/<name>.json. With
# --quick each runs once and only briefly, to show that it works; numbers
# worth comparing need the full run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build build --target benchmarks
min_time=0.5
repetitions=5
if [ "${1:-}" = "--quick" ]; then
  min_time=0.01
  repetitions=1
fi
pin=()
if command -v taskset >/dev/null && taskset -c 0,1 true 2>/dev/null; then
  pin=(taskset -c 0,1)
fi
out=build/bench-results
mkdir -p "$out"
for b in build/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  "${pin[@]}" "$b" --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
    --benchmark_display_aggregates_only=true --benchmark_out="$out/$name.json" --benchmark_out_format=json
done
