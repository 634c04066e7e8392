#!/usr/bin/env bash
# Builds tools/armature/gen_armature.cpp and writes the armature fixtures
# (tests/fixtures/armature/) from the descriptions in tools/armature/samples/.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O1 -Wall -Wextra -I. tools/armature/gen_armature.cpp -o "$tmp/gen_armature" \
    $(pkg-config --cflags --libs libpng)
mkdir -p tests/fixtures/armature
for description in tools/armature/samples/*.txt; do
    "$tmp/gen_armature" "$description" tests/fixtures/armature
done
