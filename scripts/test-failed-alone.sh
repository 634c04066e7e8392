#!/usr/bin/env bash
# Runs the tests of the last ctest run that did not pass once more, each alone
# in its own process, by name, with its output. Run it in the build folder
# after ctest.
#   scripts/test-failed-alone.sh [TRIES]
# ctest runs each test program as shards (many tests in one process). For each
# shard that failed, the tests its output does not report as passed (failed,
# crashed or timed out in the middle, or never reached because of that) are
# run alone, each up to TRIES times (default 1) until it passes. A shard whose
# every test passed but whose process failed anyway (at exit) is run again
# whole, up to TRIES times. Exits 0 when everything run here passed.
set -uo pipefail
tries=${1:-1}
if [ ! -f Testing/Temporary/LastTestsFailed.log ]; then
  echo "test-failed-alone: no Testing/Temporary/LastTestsFailed.log in $PWD; run ctest here first" >&2
  exit 2
fi
# Copies: every ctest call below (asking it for a test's command) starts
# these logs anew.
log=$(mktemp)
failed=$(mktemp)
trap 'rm -f "$log" "$failed"' EXIT
cp Testing/Temporary/LastTest.log "$log"
cp Testing/Temporary/LastTestsFailed.log "$failed"

# The output ctest kept of one test, from its LastTest.log.
output_of() {
  awk -v name="$1" '
    $0 ~ "^[0-9]+/[0-9]+ Testing: " { inside = ($3 == name); next }
    inside && /^<end of output>/ { inside = 0 }
    inside { print }' "$log"
}

# The test names a gtest program lists, as Suite.Name (parameters dropped).
# The list ignores sharding: with GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX
# set, only the shard's tests are kept (gtest deals the listed tests out to
# the shards in turn).
list_names() {
  awk -v total="${GTEST_TOTAL_SHARDS:-1}" -v index_="${GTEST_SHARD_INDEX:-0}" '
    /^[^ ]/ { suite = $1; next }
    /^  / { if (n++ % total == index_) print suite $1 }'
}

# Runs "$@" up to $tries times until it passes; shows the output of each try.
run_tries() {
  local n
  for ((n = 1; n <= tries; n++)); do
    if timeout 600 "$@"; then
      return 0
    fi
    [ "$n" -lt "$tries" ] && echo "test-failed-alone: failed, once more ($((n + 1)) of $tries)"
  done
  return 1
}

status=0
while IFS=: read -r _ shard; do
  [ -n "$shard" ] || continue
  info=$(ctest -R "^${shard//./\\.}\$" --show-only=json-v1)
  mapfile -t command < <(jq -r '.tests[0].command[]' <<<"$info")
  mapfile -t environment < <(jq -r '.tests[0].properties[] | select(.name == "ENVIRONMENT") | .value[]' <<<"$info")
  directory=$(jq -r '.tests[0].properties[] | select(.name == "WORKING_DIRECTORY") | .value' <<<"$info")
  if [ "${#command[@]}" -eq 0 ]; then
    echo "test-failed-alone: ctest knows no test $shard" >&2
    status=1
    continue
  fi
  # A test without an environment of its own lists under the script's own;
  # "export" with no names would print every exported variable instead.
  all=$(cd "$directory" && { [ "${#environment[@]}" -eq 0 ] || export "${environment[@]}"; } &&
        "${command[@]}" --gtest_list_tests | list_names)
  passed=$(output_of "$shard" | sed -n 's/^\[ *\(OK\|SKIPPED\) *\] \([^ ]*\).*/\2/p' | sort -u)
  mapfile -t again < <(comm -23 <(sort -u <<<"$all") <(printf '%s\n' "$passed"))
  if [ "${#again[@]}" -eq 0 ]; then
    echo "test-failed-alone: every test of $shard passed but the process failed; the shard once more"
    (cd "$directory" && run_tries env "${environment[@]}" "${command[@]}") || status=1
    continue
  fi
  for test in "${again[@]}"; do
    [ -n "$test" ] || continue
    echo "test-failed-alone: $test ($shard) alone"
    if (cd "$directory" && run_tries "${command[@]}" --gtest_filter="$test"); then
      echo "test-failed-alone: $test passed alone"
    else
      echo "test-failed-alone: $test FAILED alone"
      status=1
    fi
  done
done <"$failed"
exit "$status"
