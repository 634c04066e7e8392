#!/usr/bin/env bash
# Walks through every screen of the real client the way a player meets it,
# and says what is wrong on each: the client runs headless against the local
# game server on the built-in bundle and plays the route in tools/walk/
# (register and log in, create a character, open every screen and dialog,
# press each button once, log out and in again, fetch an offered update,
# then the first run's screens again with the client in portrait), picturing
# each screen.
#
#   scripts/walk.sh [--report-only] OUTDIR
#
# OUTDIR gets one PNG per screen, named after the screen, index.html showing
# them all with their faults, report.txt, the client's and server's logs
# (client.log, server.log) and the list of runs with their statuses
# (runs.txt). The faults looked for are listed in
# tools/walk/report.py. The walk fails (status 1) when any screen has a
# fault; with --report-only it writes the same report and fails only when
# the walk itself could not be run.
#
#   RPG_BUILD_DIR=DIR   the build folder (default: build/ in the source tree)
#   RPG_SKIP_BUILD=1    walk what is built, without setup and build
#   RPG_WALK_LIMIT=S    seconds a run of the client may take (default 900)
#   CC_FRAME_CHECK=0    let the client leave out unchanged frames as a player's
#                       does (default 1: every frame drawn and checked)
#   RPG_WALK_ROUTE=FILE play only this route, as the first run, on a new
#                       account (to try the walk on a few screens)
#
# The portrait run shares nothing with the others (its own server, data
# folder and account): it is played beside them, at the same time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${RPG_BUILD_DIR:-$root/build}
limit=${RPG_WALK_LIMIT:-900}

report_only=0
if [ "${1:-}" = --report-only ]; then
  report_only=1
  shift
fi
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: scripts/walk.sh [--report-only] OUTDIR" >&2
  exit 2
fi
mkdir -p "$1"
outdir=$(cd "$1" && pwd)

if [ "${RPG_SKIP_BUILD:-}" != 1 ]; then
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target rpgclient gameserver bundle updpack
fi

rm -f "$outdir"/*.png "$outdir/index.html" "$outdir/report.txt" "$outdir/client.log" "$outdir/server.log" \
  "$outdir/runs.txt" "$outdir/route-portrait.txt"
data=$(mktemp -d "${TMPDIR:-/tmp}/walk.XXXXXX")
trap 'rm -rf "$data"' EXIT

# One run of the client, named, on the route (a file), with the data folder
# DATA: headless, in OUTDIR (where its "shot" steps write), its log kept as
# NAME.client and the local server's as NAME.server in the walk's own
# folder. What follows the route is the run's environment (NAME=VALUE) and,
# from the first word that begins with "--", the client's own options. The
# run's name, status, whether the server left its log, and route go to
# NAME.run. Every run is played, whatever the status of the one before;
# gather() puts them together in the order of the runs.
play() {
  local name=$1 folder=$2 route=$3 status=0 served=yes vars=() options=()
  shift 3
  while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do
    vars+=("$1")
    shift
  done
  options=("$@")
  mkdir -p "$folder"
  rm -f "$folder/localserver/gameserver.log"
  (cd "$outdir" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen RPG_SKIP_BUILD=1 \
    CC_FRAME_CHECK="${CC_FRAME_CHECK:-1}" ${vars[@]+"${vars[@]}"} \
    RPG_BUILD_DIR="$build" timeout --kill-after=10 "$limit" \
    "$root/scripts/run.sh" --data "$folder" --input "$route" ${options[@]+"${options[@]}"}) \
    2>"$data/$name.client" || status=$?
  if [ -f "$folder/localserver/gameserver.log" ]; then
    cp "$folder/localserver/gameserver.log" "$data/$name.server"
  else
    served=no
  fi
  echo "$name $status $served $route" >"$data/$name.run"
}

# The runs' logs one after another in client.log and server.log, each after
# a line naming the run, and the runs in runs.txt, which the report reads.
gather() {
  local name
  for name in "$@"; do
    echo "walk.sh: run $name" >>"$outdir/client.log"
    echo "walk.sh: run $name" >>"$outdir/server.log"
    if [ -f "$data/$name.client" ]; then cat "$data/$name.client" >>"$outdir/client.log"; fi
    if [ -f "$data/$name.server" ]; then cat "$data/$name.server" >>"$outdir/server.log"; fi
    if [ -f "$data/$name.run" ]; then
      cat "$data/$name.run" >>"$outdir/runs.txt"
    else
      echo "$name 1 no unplayed" >>"$outdir/runs.txt"
    fi
  done
}

start=$(date +%s)
: >"$outdir/runs.txt"
if [ -n "${RPG_WALK_ROUTE:-}" ]; then
  play first "$data/first" "$RPG_WALK_ROUTE"
  runs=(first)
else
  # The fourth run, started first, plays the game as a player holding the
  # device upright: the client starts in portrait (a 640x960 design area,
  # the screens' portrait layouts) and goes along the first run's route with
  # another new account, so through the login, the creation of a character
  # and every screen of the first run, each pictured under its name with
  # "-portrait" after it. It shares nothing with the other runs: it is
  # played beside them.
  sed -e 's/^shot \(.*\)$/shot \1-portrait/' -e 's/^type walker$/type upright/' \
    "$root/tools/walk/route.txt" >"$outdir/route-portrait.txt"
  play portrait "$data/portrait" "$outdir/route-portrait.txt" --portrait &
  portrait=$!
  play first "$data/first" "$root/tools/walk/route.txt"
  # The second run goes on where the first stopped: log in again, no creation.
  play again "$data/first" "$root/tools/walk/route-again.txt"
  # The third fetches the newer data version the server offers, then logs in.
  # The updater counts its progress in whole kilobytes, and the bundle's
  # update is a few lines of text: the walk's copy of it also carries 96 KiB
  # that do not compress, served at 12 KiB a second (eight seconds, past the
  # splash that covers the first three), so that the route's
  # picture catches the progress bar on its way.
  update_src="$data/update-src" update_out="$data/update-out"
  rm -rf "$update_src" "$update_out"
  cp -r "$root/tools/bundle/update" "$update_src"
  mkdir -p "$update_src/notes"
  head -c 98304 /dev/urandom >"$update_src/notes/walk-progress.bin"
  if "$build/updpack" - "$update_src" "$update_out" 1 --pack >/dev/null; then
    play update "$data/first" "$root/tools/walk/route-update.txt" RPG_OFFER_UPDATE=1 RPG_UPDATE_DIR="$update_out" RPG_UPDATE_RATE=12288
  else
    echo "walk: the walk's update could not be packed" >&2
    echo "update 1 no $root/tools/walk/route-update.txt" >"$data/update.run"
  fi
  wait "$portrait" || true
  runs=(first again update portrait)
fi
seconds=$(( $(date +%s) - start ))
gather "${runs[@]}"

result=0
python3 "$root/tools/walk/report.py" "$outdir" "$outdir/client.log" "$outdir/server.log" "$outdir/runs.txt" "$seconds" ||
  result=$?
echo "walk: pictures, index.html and report.txt in $outdir"
if [ "$result" -gt 1 ]; then
  echo "walk: the report could not be written" >&2
  exit 1
fi
if [ "$report_only" = 1 ]; then
  exit 0
fi
exit "$result"
