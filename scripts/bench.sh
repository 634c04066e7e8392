#!/usr/bin/env bash
# Builds and runs every benchmark in bench/. With --quick each runs only
# briefly, to show that it works; numbers worth comparing need the full run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target benchmarks
min_time=0.5
[ "${1:-}" = "--quick" ] && min_time=0.01
for b in build/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time="$min_time"
done
