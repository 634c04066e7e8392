#!/usr/bin/env bash
# Sets the machine up, builds the client, its data bundle and the local game
# server, and plays on this machine: the server runs in the background on
# free ports of 127.0.0.1, the client is pointed at it and run with the
# arguments given here, and the server stops when the client exits.
#
#   scripts/run.sh [client options]        e.g. --frames 60 --screenshot shot.png
#
# With no display the client draws offscreen (give it --frames N
# --screenshot FILE for a picture). The server keeps its accounts and its
# log in the client's data folder, under localserver/.
#
# A run for a player shows the login scene and waits for the player. A run
# for a picture (--frames N) logs in by itself: it plays
# scripts/autologin.txt (door, recommended server, account "player" with
# password "player", and on the first run a new character with the name the
# server offers), so that the picture is of the main scene (with the mail
# box that the answer to the login's mail request opens): the N frames are
# counted from the end of the login, however long it took. RPG_AUTOLOGIN=1
# logs in by itself on any run, RPG_AUTOLOGIN=0 never; an --input script of
# the arguments' own replaces it.
#
#   RPG_BUILD_DIR=DIR   the build folder (default: build/ in the source tree)
#   RPG_SKIP_BUILD=1    run what is built, without setup and build
#   RPG_OFFER_UPDATE=1  the server offers the newer data version the build
#                       makes (build/updates/): the client fetches it at the
#                       login, and the automatic login first confirms the
#                       updater's closing message
#   RPG_UPDATE_DIR=DIR  with RPG_OFFER_UPDATE=1, offer the update folder DIR
#                       (what updpack writes) instead of build/updates
#   RPG_UPDATE_RATE=N   the server serves the update files at N bytes a
#                       second, so that the updater is seen at work
#   RPG_EXTENSION_TOUR=1  the sample data's init.lua shows each script-only
#                       engine extension once, above the game, once the main
#                       scene is reached (tools/bundle/files/script/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${RPG_BUILD_DIR:-$root/build}
client="$build/rpgclient"
server_program="$build/gameserver"

say() { echo "run: $*" >&2; }

if [ "${RPG_SKIP_BUILD:-}" != 1 ]; then
  if [ ! -x "$client" ]; then
    say "first run: installing what is missing and building the client, its data bundle and the local server; this takes a few minutes"
  fi
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target rpgclient gameserver bundle
fi

# The folders the client will use: the ones named on the command line, or
# its defaults. Other options are left to the client to judge.
resources="$build/Resources"
data=""
own_input=""
picture=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --help | -h) exec "$client" --help ;;
    --resources) resources=${args[i + 1]:-} ;;
    --data) data=${args[i + 1]:-} ;;
    --input) own_input=1 ;;
    --frames) picture=1 ;;
  esac
done
autologin=${RPG_AUTOLOGIN:-}
if [ -z "$autologin" ]; then
  autologin=${picture:-0}
fi
login=()
autologin_file="$root/scripts/autologin.txt"
if [ -z "$own_input" ] && [ "$autologin" = 1 ]; then
  login=(--input "$autologin_file")
fi
if [ -z "$data" ]; then
  if [[ ${XDG_DATA_HOME:-} == /* ]]; then
    data="$XDG_DATA_HOME/rpgclient"
  else
    data="${HOME:-/tmp}/.local/share/rpgclient"
  fi
  mkdir -p "$data"
elif [ ! -d "$data" ]; then
  exec "$client" "$@" # the client says what is wrong with the folder
fi

# The client reads "platform.txt" and "config/ip.plist" from its writable
# "assets" folder before the bundle, so the server's address goes there. At
# its start the client empties that folder when its version mark differs
# from the bundle's "ipaVersion"; that reset is done here first, the same
# way, so the files written below survive it.
assets="$data/Documents/assets"
ipa_version="$resources/ipaVersion"
if [ -f "$ipa_version" ]; then
  if ! cmp -s "$ipa_version" "$assets/versionMark"; then
    rm -rf "$assets"
    mkdir -p "$assets"
    cp "$ipa_version" "$assets/versionMark"
  fi
elif [ ! -f "$assets/versionMark" ] || [ -s "$assets/versionMark" ]; then
  rm -rf "$assets"
  mkdir -p "$assets"
  : >"$assets/versionMark"
fi
# The sample data's init.lua shows its tour of the script-only extensions
# when it finds this mark in the writable folder; a run that does not ask
# leaves none behind.
if [ "${RPG_EXTENSION_TOUR:-0}" = 1 ]; then
  : >"$assets/extension_tour.on"
else
  rm -f "$assets/extension_tour.on"
fi

state="$data/localserver"
mkdir -p "$state"
server_log="$state/gameserver.log"
ports_file=$(mktemp "$state/ports.XXXXXX")
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
  rm -f "$ports_file"
}
# A stop asked of this script (Ctrl+C, or a signal from whatever started it)
# is passed to the client, which then closes as if its window were closed;
# then the server stops.
client_pid=""
on_signal() {
  if [ -n "$client_pid" ]; then
    kill -TERM "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
  fi
  exit "$1"
}
trap stop_server EXIT
trap 'on_signal 130' INT
trap 'on_signal 143' TERM

updates=()
if [ "${RPG_OFFER_UPDATE:-0}" = 1 ]; then
  update_dir=${RPG_UPDATE_DIR:-$build/updates}
  if [ ! -d "$update_dir" ]; then
    say "RPG_OFFER_UPDATE=1: there is no $update_dir to offer (the bundle target makes $build/updates)"
    exit 1
  fi
  updates=(--updates "$update_dir")
  if [ -n "${RPG_UPDATE_RATE:-}" ]; then
    updates+=(--slow-updates "$RPG_UPDATE_RATE")
  fi
  if [ ${#login[@]} -gt 0 ]; then
    # The update ends with a message box, which comes before or after the
    # server's notice, as the machine's pace has it: the login goes on once
    # both are closed (a run that finds nothing to fetch waits here in vain).
    # The splash takes the touches of the first three seconds.
    update_login="$state/autologin-update.txt"
    { printf 'wait 3\npress-if-shown btn_close 60\n'; cat "$autologin_file"; } >"$update_login"
    login=(--input "$update_login")
  fi
fi

"$server_program" --data "$state/accounts.json" "${updates[@]}" >"$ports_file" 2>"$server_log" &
server_pid=$!

# The server's first line names its ports.
ws_port="" http_port=""
for ((tries = 0; tries < 200; tries++)); do
  line=$(head -n 1 "$ports_file")
  if [[ $line =~ ^gameserver:\ ws\ 127\.0\.0\.1:([0-9]+)\ http\ 127\.0\.0\.1:([0-9]+)$ ]]; then
    ws_port=${BASH_REMATCH[1]}
    http_port=${BASH_REMATCH[2]}
    break
  fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    server_pid=""
    break
  fi
  sleep 0.05
done
if [ -z "$ws_port" ]; then
  say "the local game server did not start; its log ($server_log) says:"
  cat "$server_log" >&2
  exit 1
fi
say "local game server on ws 127.0.0.1:$ws_port, http 127.0.0.1:$http_port; its log: $server_log"

printf '\xEF\xBB\xBF$defaultUrl\tloginBySdk\nhttp://127.0.0.1:%s\tfalse\n' "$http_port" >"$assets/platform.txt"
mkdir -p "$assets/config"
cat >"$assets/config/ip.plist" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>ip</key>
	<string>127.0.0.1</string>
	<key>port</key>
	<integer>$ws_port</integer>
</dict>
</plist>
EOF

# The client runs in the background so that a signal reaches the traps at
# once, not only after the client has ended.
status=0
"$client" "${login[@]}" "$@" &
client_pid=$!
wait "$client_pid" || status=$?
client_pid=""
exit "$status"
