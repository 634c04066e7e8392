#!/usr/bin/env bash
# Builds and runs tools/fixtures/gen_image_fixtures.cpp, which writes the
# image fixtures (tests/fixtures/images/) and the image fuzz seeds
# (fuzz/corpus/image_*/) from synthetic patterns.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O1 -Wall -Wextra -I. tools/fixtures/gen_image_fixtures.cpp -o "$tmp/gen_image_fixtures" \
    $(pkg-config --cflags --libs libpng libjpeg libtiff-4 libwebp zlib)
"$tmp/gen_image_fixtures" "$PWD"
