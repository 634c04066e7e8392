#!/usr/bin/env bash
# Builds and runs tools/fixtures/gen_tmx_fixtures.cpp, which writes the seeds
# of the TMX fuzz target (fuzz/corpus/tmx_map/). The tile-map tests write
# their own maps as they run.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p fuzz/corpus/tmx_map
g++ -std=c++17 -O1 -Wall -Wextra -I. tools/fixtures/gen_tmx_fixtures.cpp -o "$tmp/gen_tmx_fixtures" \
    $(pkg-config --cflags --libs zlib)
"$tmp/gen_tmx_fixtures" "$PWD"
