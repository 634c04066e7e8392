#!/usr/bin/env bash
# Builds and runs every benchmark in bench/, in the optimised tree the tests
# use (build/), pinned to two cores and repeated, and writes each
# benchmark's results as JSON into build/bench-results/<name>.json. The cores
# come from BENCH_CORES, a taskset core list (default 0,1); on a shared
# machine choose two that others leave alone, e.g. BENCH_CORES=6,7. With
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
cores="${BENCH_CORES:-0,1}"
pin=()
if command -v taskset >/dev/null; then
  if taskset -c "$cores" true 2>/dev/null; then
    pin=(taskset -c "$cores")
  else
    echo "bench.sh: cannot pin to cores '$cores' (BENCH_CORES); running unpinned" >&2
  fi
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
