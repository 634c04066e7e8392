#!/usr/bin/env bash
# Sets the machine up, builds everything and runs the whole test suite.
#   scripts/test.sh              optimised build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#                                (clang; scripts/sanitizer-tree.sh), fuzz targets' short runs included
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

dir=build
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  scripts/sanitizer-tree.sh
  # intercept_tls_get_addr=0: the sanitizer runtime guesses the bounds of a
  # loaded library's thread-local block from the bytes before it when the
  # block starts 16 bytes into a page, and the leak check then scans from a
  # garbage address and crashes ("Tracer caught signal 11" in
  # ScanRangeForPointers) after a test has passed. Without the interception
  # those blocks are still scanned, as the heap blocks they are.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp}
else
  cmake -S . -B "$dir" -G Ninja >/dev/null
fi
cmake --build "$dir"
cd "$dir"
# The tests make and remove many small files and folders; on a file system
# in memory that costs less than on a disk. When there is one to write
# to, the run's temporary files go to a folder of its own there, removed
# when the run ends, however it ends. Others may pass through it, as
# through /tmp: a test runs the client as another user on a folder in it.
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ -w /dev/shm ] &&
   tmp=$(mktemp -d /dev/shm/rpgclient-tests.XXXXXX 2>/dev/null); then
  trap 'rm -rf "$tmp"' EXIT
  chmod 755 "$tmp"
  export TMPDIR=$tmp
fi
# One test a core, and under the sanitizers one more: there the client's own
# tests, which ctest starts first, wait for their frames much of the time,
# and little else runs beside the suite to use what they leave (in CI only
# the benchmarks' short runs).
jobs=$(nproc)
if [ "$dir" = build-asan ]; then
  jobs=$((jobs + 1))
fi
# ctest runs each test program as a few shards (see tests/CMakeLists.txt). A
# failed shard's output is kept whole, so that each failed test shows with
# what it logged. A test that fails fails the run: nothing is run again.
# The shards' output is long; when one fails, what each failed test said
# is repeated at the end, without the client's log lines, where a reader
# of only the run's last lines finds it.
if ! ctest --output-on-failure --test-output-size-failed 100000000 -j "$jobs"; then
  "$OLDPWD/scripts/failures.sh" Testing/Temporary/LastTest.log
  exit 1
fi
