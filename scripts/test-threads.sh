#!/usr/bin/env bash
# Runs the tests of every thread the code starts (see test_threads in
# tests/CMakeLists.txt) under ThreadSanitizer: only the program that holds
# them, and the libraries it links, are built, in build-tsan/. A race, or a
# failed test, fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS=-fsanitize=thread -Og -g1" "-DCMAKE_C_FLAGS=-fsanitize=thread -Og -g1" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan --target test_threads >/dev/null
# atexit_sleep_ms=0: the runtime would otherwise wait a second at every
# exit, _exit too, and the threads still running (the user defaults'
# writer in a forked test process) would do meanwhile what no exit allows.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:atexit_sleep_ms=0}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
program=build-tsan/tests/test_threads
# The user defaults' tests are each a client start: a process of its own
# (as ctest runs them in the other trees).
"$program" --gtest_brief=1 --gtest_filter='-UserDefaults.*'
for test in $("$program" --gtest_list_tests --gtest_filter='UserDefaults.*' | awk '/^  / { print $1 }'); do
  "$program" --gtest_brief=1 --gtest_filter="UserDefaults.$test"
done
