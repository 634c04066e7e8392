#!/usr/bin/env bash
# Configures the sanitizer tree, build-asan/: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, every library also instrumented for libFuzzer,
# so that one compile of the libraries serves both the test suite
# (scripts/test.sh --sanitize) and the fuzz targets (scripts/fuzz.sh).
#   scripts/sanitizer-tree.sh     configures build-asan/; quick when it is
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-asan
# A tree that an earlier version of this script configured with gcc starts over:
# CMake keeps the compiler of a tree's first configuration.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
  echo "sanitizer-tree: $dir was configured with another compiler; configuring it anew with clang"
  rm -rf "$dir"
fi
# -O1: the sanitizers' checks and libFuzzer's coverage want some optimisation
# for the fuzzers' speed; line tables are enough for the reports' stacks.
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" \
  -DENABLE_SANITIZERS=ON -DBUILD_FUZZERS=ON -DBUILD_BENCHMARKS=OFF >/dev/null
