#!/usr/bin/env bash
# Runs the client headless on tools/frametime/route.txt against the local
# server with FrameTimeLog loaded, and prints report.py's figures.
#
#   tools/frametime/measure.sh OUTDIR [cold|warm]
#
# cold: Mesa's shader cache starts empty (a fresh folder); warm: it is
# OUTDIR/../mesa-warm, kept between runs (the first warm run fills it).
# Give CORES=2,3 to pin the run (default: not pinned); GLSTATES=1 also
# writes the census of GL states first drawn (OUTDIR/states.txt; it slows
# the draws, so its run's times are not the figures).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${RPG_BUILD_DIR:-$root/build}
out=$1
cache=${2:-warm}
mkdir -p "$out"
out=$(cd "$out" && pwd)
shim=${FRAMETIME_SHIM:-$build/libframetime.so}
[ -f "$shim" ] || { echo "measure: $shim is missing; build the frametime target" >&2; exit 2; }
data=$(mktemp -d "${TMPDIR:-/tmp}/frametime.XXXXXX")
trap 'rm -rf "$data"' EXIT
if [ "$cache" = cold ]; then
  shaders="$data/mesa"
else
  shaders="$out/../mesa-warm"
fi
mkdir -p "$shaders"
pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")
uptime >"$out/load.txt"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen RPG_SKIP_BUILD=1 RPG_BUILD_DIR="$build" \
  MESA_SHADER_CACHE_DIR="$shaders" FRAMETIME_LOG="$out/frames.txt" GLSTATES_LOG="${GLSTATES:+$out/states.txt}" LD_PRELOAD="$shim" \
  ${pin[@]+"${pin[@]}"} timeout --kill-after=10 300 "$root/scripts/run.sh" --data "$data" \
  --input "$root/tools/frametime/route.txt" 2>"$out/client.log" || status=$?
uptime >>"$out/load.txt"
[ "$status" = 0 ] || echo "measure: the client ended with status $status (see $out/client.log)" >&2
states=()
[ -n "${GLSTATES:-}" ] && states=(0.5 "$out/states.txt")
python3 "$root/tools/frametime/report.py" "$out/frames.txt" "$out/client.log" ${states[@]+"${states[@]}"}
