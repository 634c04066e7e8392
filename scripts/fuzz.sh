#!/usr/bin/env bash
# Builds every fuzz target with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in the sanitizer tree, build-asan/ (the same tree
# and libraries as scripts/test.sh --sanitize; see scripts/sanitizer-tree.sh),
# and runs each for a fixed time, starting from its corpus in
# fuzz/corpus/<name>/. Fails when a target crashes, leaks, trips a sanitizer
# or spends longer than the time limit on one input; the input that did it is
# kept in build-asan/findings/.
#   scripts/fuzz.sh                     every target, FUZZ_SECONDS (12) each, a
#                                       target with a line "// fuzz-time-factor: N"
#                                       N times as long
#   scripts/fuzz.sh tmx_map plist       the targets named
#   FUZZ_KEEP=1 scripts/fuzz.sh ...     also merge the new inputs that reach
#                                       more code into the corpus folders
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

seconds=${FUZZ_SECONDS:-12}
per_input=${FUZZ_INPUT_SECONDS:-10}
jobs=${FUZZ_JOBS:-$(nproc)}
dir=build-asan

start=$(date +%s)
scripts/sanitizer-tree.sh
cmake --build "$dir" --target fuzzers
built=$(date +%s)
echo "fuzz: targets built in $(( built - start )) s"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

# intercept_tls_get_addr=0 as in scripts/test.sh: the runtime's guess at a
# library's thread-local block can send the leak check to a garbage address.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
export dir seconds per_input
export logs=$dir/fuzz-logs findings=$dir/findings
rm -rf "$logs" "$dir/fuzz-work"
mkdir -p "$logs" "$findings"

run_one() {
  local name=$1 work=$dir/fuzz-work/$1
  # The largest input a target takes is its own cap, where it has one above
  # libFuzzer's default (the largest corpus file, at least 4096 bytes).
  # Generated inputs start small and grow; corpus files of any size up to the
  # cap run as they are, so that a short run reaches the size checks.
  local cap factor
  cap=$(sed -n 's|^// fuzz-max-len: *\([0-9]*\).*|\1|p' "fuzz/$name.cpp")
  # A target whose inputs take long (a whole screen each) runs a multiple of
  # the time, beside the others.
  factor=$(sed -n 's|^// fuzz-time-factor: *\([0-9]*\).*|\1|p' "fuzz/$name.cpp")
  mkdir -p "$work"
  # New inputs go to the work folder; the kept corpus is only read.
  "$dir/fuzz_$name" -max_total_time="$(( seconds * ${factor:-1} ))" -timeout="$per_input" -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$findings/$name-" ${cap:+-max_len=$cap} "$work" "fuzz/corpus/$name" \
    >"$logs/$name.log" 2>&1 || echo "$name" >>"$logs/failed"
}
export -f run_one

failed=()
# The slow targets first, so that the others fill the jobs beside them.
printf '%s\n' "${targets[@]}" | while read -r name; do
  printf '%s %s\n' "$(sed -n 's|^// fuzz-time-factor: *\([0-9]*\).*|\1|p' "fuzz/$name.cpp")" "$name"
done | sort -rn | cut -d' ' -f2 | xargs -P "$jobs" -I{} bash -c 'run_one {}'
if [ -f "$logs/failed" ]; then mapfile -t failed <"$logs/failed"; fi

printf '%-32s %12s %s\n' target executions result
total=0
for name in "${targets[@]}"; do
  log=$logs/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  runs=${runs:-0}
  total=$(( total + runs ))
  result=ok
  if printf '%s\n' "${failed[@]}" | grep -qx "$name"; then
    result="FAILED: $(grep -m1 -E 'ERROR: |runtime error|SUMMARY' "$log" || tail -1 "$log")"
  fi
  printf '%-32s %12s %s\n' "$name" "$runs" "$result"
done
echo "fuzz: ${#targets[@]} targets, $total executions, ${seconds} s each (or a multiple), $(( $(date +%s) - built )) s of runs"

if [ -n "${FUZZ_KEEP:-}" ]; then
  for name in "${targets[@]}"; do
    "$dir/fuzz_$name" -merge=1 "fuzz/corpus/$name" "$dir/fuzz-work/$name" >/dev/null 2>&1
  done
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}; logs in $logs, inputs in $findings"
  exit 1
fi
