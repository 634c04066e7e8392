#!/usr/bin/env bash
# Sets the machine up, builds the client and runs it; arguments go to the client.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target rpgclient
exec build/rpgclient "$@"
