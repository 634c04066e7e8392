#!/usr/bin/env bash
# Runs the tests of code that hands work between threads under
# ThreadSanitizer: only the program that holds them, and the libraries it
# links, are built, in build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS=-fsanitize=thread -Og -g1" "-DCMAKE_C_FLAGS=-fsanitize=thread -Og -g1" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan --target test_threads >/dev/null
# The armature loader thread.
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} \
  build-tsan/tests/test_threads --gtest_brief=1
