#!/usr/bin/env bash
# Prints what the failed tests of a ctest run said, read from the run's
# whole log (Testing/Temporary/LastTest.log): for each failed test or
# shard, its failure messages and sanitizer reports, or, when it said none
# (a crash, a time limit), its last lines; the client's own dated log lines
# are left out.
set -euo pipefail
log=${1:?usage: scripts/failures.sh Testing/Temporary/LastTest.log}
[ -r "$log" ] || { echo "failures: no test log at $log"; exit 0; }
echo "==== what the failed tests said ===="
awk '
  function flush(   i, from) {
    if (name == "" || passed) return
    print "---- " name
    if (said != "") { printf "%s", said; return }
    from = n > 30 ? n - 30 : 0
    for (i = from; i < n; i++) print tail[i]
  }
  / Testing: / && $2 == "Testing:" {
    flush(); name = $3; passed = 0; said = ""; keep = 0; n = 0; next
  }
  /^Test Passed\.$/ { passed = 1; next }
  /^Test Failed\.$/ || /^Test time = / { next }
  /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9:.]+ / { next }
  /^\[ RUN      \] / { test = $4 }
  /: Failure$/ || /runtime error:/ || /^==[0-9]+==ERROR/ || /WARNING: ThreadSanitizer/ {
    said = said "[" test "]\n"; keep = 40
  }
  keep > 0 {
    said = said $0 "\n"; keep--
    if ($0 ~ /^\[  FAILED  \] / || $0 ~ /^\[       OK \] /) keep = 0
  }
  { tail[n++] = $0 }
  END { flush() }
' "$log"
