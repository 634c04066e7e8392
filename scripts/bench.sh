#!/usr/bin/env bash
# Builds and runs every benchmark in bench/, optimised (Release) in a build
# folder of its own, build-bench/, apart from the test build. With --quick
# each runs only briefly, to show that it works; numbers worth comparing need
# the full run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build build-bench --target benchmarks
min_time=0.5
[ "${1:-}" = "--quick" ] && min_time=0.01
for b in build-bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time="$min_time"
done
