#!/usr/bin/env bash
# Times the updater in the real client beside curl to disk, on the same
# files from the same local server: the client runs headless on the login
# screen, where the server offers an update and the updater's dialog is
# drawn at the client's own frame rate while it fetches, checks and stores
# every file; curl fetches the same files into a folder, one process for
# them all. Two sets: 2,000 small files (1 KiB each, in 20 folders) and one
# large file (100 MiB; LARGE_MB chooses); SETS="large" measures only one.
# The pairs alternate, the client
# first in odd rounds and curl first in even ones.
#
#   tools/updatetime/measure.sh OUTDIR [ROUNDS]
#
# Prints one line per pair and, per set, the median of the ratios
# (client / curl) over ROUNDS pairs (default 5). The client's time runs from
# the updater's start of the file transfers ("BeginUpgrade") to its end
# ("UpdateCompeleted"), read from its log with the time each line came; curl's
# is its whole process. CORES=2,3 pins the client and curl to those cores;
# the server stands for a remote host and runs on SERVER_CORES (e.g. 4,5;
# default: with the client). OUTDIR keeps the logs of the last round.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${RPG_BUILD_DIR:-$root/build}
out=$1
rounds=${2:-5}
large_mb=${LARGE_MB:-100}
mkdir -p "$out"
out=$(cd "$out" && pwd)
for program in rpgclient gameserver updpack; do
  [ -x "$build/$program" ] || { echo "measure: $build/$program is missing; build it" >&2; exit 2; }
done
pin=() server_pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES") && server_pin=(taskset -c "$CORES")
[ -n "${SERVER_CORES:-}" ] && server_pin=(taskset -c "$SERVER_CORES")
work=$(mktemp -d "${TMPDIR:-/tmp}/updatetime.XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The two update folders, as the server serves them (plain files, so that
# curl brings the very bytes the updater checks).
mkdir -p "$work/small-src" "$work/large-src"
python3 - "$work/small-src" <<'EOF'
import os, random, sys
rng = random.Random(5)
for i in range(2000):
    folder = os.path.join(sys.argv[1], "s%d" % (i % 20))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%d.bin" % i), "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(1024)))
EOF
head -c $((large_mb * 1024 * 1024)) /dev/urandom >"$work/large-src/large.bin"
for set in small large; do
  "$build/updpack" - "$work/$set-src" "$work/$set" 1 >/dev/null
done

stamp() { perl -MTime::HiRes=time -ne 'BEGIN { $| = 1 } printf "%.4f %s", time, $_'; }

# The seconds between the first line matching $2 and the first after it
# matching $3 in the stamped log $1; empty when either is missing.
between() {
  awk -v a="$2" -v b="$3" '!t0 && $0 ~ a { t0 = $1 } t0 && $0 ~ b { printf "%.3f\n", $1 - t0; exit }' "$1"
}

# One client run on a set: a new data folder, the update offered at the
# login; ends once the updater reports its end.
client_run() {
  local set=$1 data="$work/data-$1"
  rm -rf "$data"
  mkdir -p "$data"
  printf 'wait 4\npress-if-shown btn_close 5\nwait 900\n' >"$work/route.txt"
  # run.sh (taskset runs it in its own process) is the one to stop: it
  # passes the stop to the client, then stops its server.
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen RPG_SKIP_BUILD=1 RPG_BUILD_DIR="$build" \
    RPG_OFFER_UPDATE=1 RPG_UPDATE_DIR="$work/$set" ${pin[@]+"${pin[@]}"} \
    "$root/scripts/run.sh" --data "$data" --input "$work/route.txt" 2> >(stamp >"$out/client-$set.log") &
  local runner=$! waited=0 server=""
  # run.sh starts the server first: move it (all its threads) to its cores.
  if [ -n "${SERVER_CORES:-}" ]; then
    for _ in $(seq 100); do
      server=$(pgrep -P $runner -x gameserver || true)
      [ -n "$server" ] && break
      sleep 0.05
    done
    [ -n "$server" ] && taskset -a -p -c "$SERVER_CORES" "$server" >/dev/null
  fi
  until grep -q 'UpdateCompeleted\|update to version .* failed' "$out/client-$set.log" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    if [ $waited -gt 3000 ] || ! kill -0 $runner 2>/dev/null; then break; fi
  done
  kill -TERM $runner 2>/dev/null || true
  wait $runner 2>/dev/null || true
  sleep 0.3
  between "$out/client-$set.log" 'BeginUpgrade' 'UpdateCompeleted'
}

# curl on the same files from a server of its own, into a new folder.
curl_run() {
  local set=$1 port
  ${server_pin[@]+"${server_pin[@]}"} "$build/gameserver" --data "$work/accounts.json" --updates "$work/$set" >"$work/ports" 2>"$out/server-$set.log" &
  server_pid=$!
  for _ in $(seq 200); do
    [[ $(head -n 1 "$work/ports") =~ http\ 127\.0\.0\.1:([0-9]+)$ ]] && break
    sleep 0.05
  done
  port=${BASH_REMATCH[1]}
  rm -rf "$work/curl-out"
  mkdir -p "$work/curl-out"
  : >"$work/curl.cfg"
  (cd "$work/$set/assets_v000001" && find . -type f ! -name modify.lst | sort) | while read -r f; do
    f=${f#./}
    printf 'url = "http://127.0.0.1:%s/assets_v000001/%s"\noutput = "%s/curl-out/%s"\n' "$port" "$f" "$work" "$f"
  done >"$work/curl.cfg"
  local t0 t1
  t0=$(date +%s.%N)
  ${pin[@]+"${pin[@]}"} curl -s --create-dirs -K "$work/curl.cfg"
  t1=$(date +%s.%N)
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  echo "$t0 $t1" | awk '{ printf "%.3f\n", $2 - $1 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$out/pairs.txt"
for set in ${SETS:-small large}; do
  for ((r = 1; r <= rounds; r++)); do
    if ((r % 2)); then
      c=$(client_run "$set"); k=$(curl_run "$set")
    else
      k=$(curl_run "$set"); c=$(client_run "$set")
    fi
    if [ -z "$c" ]; then
      echo "measure: the client's update of the $set set did not end (see $out/client-$set.log)" >&2
      exit 1
    fi
    ratio=$(awk -v c="$c" -v k="$k" 'BEGIN { printf "%.2f", c / k }')
    echo "$set client ${c}s curl ${k}s ratio $ratio" | tee -a "$out/pairs.txt"
  done
  echo "$set median ratio $(grep "^$set " "$out/pairs.txt" | awk '{ print $NF }' | median) of $rounds pairs" |
    tee -a "$out/pairs.txt"
done
