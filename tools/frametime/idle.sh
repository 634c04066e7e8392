#!/usr/bin/env bash
# Measures what the client costs while it stands idle: it logs in on the
# local server (scripts/autologin.txt), leaves the main scene alone for a
# minute and prints the share of one core its process used in that minute
# (user and system time of all its threads, from /proc).
#
#   tools/frametime/idle.sh OUTDIR [hud|mail]
#
# hud: the mail box that the login opens is closed first, so the main
# scene's bar stands alone; mail: the mail box stays open over it.
# Headless unless WINDOWED=1 (then on the display in DISPLAY). The
# client's own environment passes through: CC_FRAME_SKIP=0 draws every
# frame, as the client did before it left out unchanged frames. Give
# CORES=2,3 to pin the run, IDLE_SECONDS=N for another span than 60.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${RPG_BUILD_DIR:-$root/build}
out=$1
what=${2:-hud}
seconds=${IDLE_SECONDS:-60}
case "$what" in hud | mail) ;; *) echo "idle: the second argument is hud or mail" >&2; exit 2 ;; esac
mkdir -p "$out"
out=$(cd "$out" && pwd)
data=$(mktemp -d "${TMPDIR:-/tmp}/idle.XXXXXX")
trap 'rm -rf "$data"' EXIT

route="$out/idle-$what.txt"
{
  grep -v '^#' "$root/scripts/autologin.txt"
  echo "wait 3"
  [ "$what" = hud ] && echo "close"
  echo "wait 3"
  echo "shot idle-start"
  echo "wait $seconds"
  echo "shot idle-end"
  # Time to read the counts before the client goes.
  echo "wait 3"
  echo "quit"
} >"$route"
rm -f "$out/idle-start.png" "$out/idle-end.png"

display=(-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen)
[ "${WINDOWED:-}" = 1 ] && display=()
pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")
(cd "$out" && env ${display[@]+"${display[@]}"} RPG_SKIP_BUILD=1 RPG_BUILD_DIR="$build" \
  ${pin[@]+"${pin[@]}"} timeout --kill-after=10 $((seconds + 240)) \
  "$root/scripts/run.sh" --data "$data" --input "$route") 2>"$out/idle-$what.log" &
runner=$!

# The client is the run's descendant named rpgclient.
client_pid() {
  local pids=($runner) next=() p
  while [ ${#pids[@]} -gt 0 ]; do
    next=()
    for p in "${pids[@]}"; do
      if [ "$(cat "/proc/$p/comm" 2>/dev/null)" = rpgclient ]; then
        echo "$p"
        return 0
      fi
      next+=($(ps -o pid= --ppid "$p" 2>/dev/null || true))
    done
    pids=(${next[@]+"${next[@]}"})
  done
  return 1
}

# utime + stime of the whole process, in clock ticks, and the time now.
sample() {
  local stat
  stat=$(cat "/proc/$1/stat") || return 1
  stat=${stat##*) }
  set -- $stat
  echo "${12} ${13} $(date +%s.%N)"
}

wait_for() {
  local file=$1 limit=$2 waited=0
  while [ ! -f "$file" ]; do
    sleep 0.05
    waited=$((waited + 1))
    if [ $waited -gt $((limit * 20)) ] || ! kill -0 $runner 2>/dev/null; then
      echo "idle: $file did not come (see $out/idle-$what.log)" >&2
      return 1
    fi
  done
}

status=0
if wait_for "$out/idle-start.png" 200; then
  pid=$(client_pid) || { echo "idle: the client's process was not found" >&2; status=1; }
  if [ $status = 0 ]; then
    read -r u0 s0 t0 < <(sample "$pid")
    if wait_for "$out/idle-end.png" $((seconds + 60)); then
      read -r u1 s1 t1 < <(sample "$pid")
      ticks=$(getconf CLK_TCK)
      python3 -c "import sys; u0,s0,t0,u1,s1,t1,hz=map(float,sys.argv[1:]); \
print('idle %s: %.1f %% of a core over %.1f s (user %.1f s, system %.1f s)' % \
('$what', 100*((u1+s1)-(u0+s0))/hz/(t1-t0), t1-t0, (u1-u0)/hz, (s1-s0)/hz))" \
        "$u0" "$s0" "$t0" "$u1" "$s1" "$t1" "$ticks"
    else
      status=1
    fi
  fi
else
  status=1
fi
wait $runner || status=$?
exit $status
