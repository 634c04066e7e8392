#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Quick and quiet when everything is already there; safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  # test and benchmark frameworks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libmsgpack-dev libmsgpack-cxx-dev
  # compression, network, data formats
  zlib1g-dev libsnappy-dev libwebsockets-dev libcurl4-openssl-dev libssl-dev ca-certificates
  libtinyxml2-dev libminizip-dev rapidjson-dev libboost-dev uthash-dev
  # scripting
  liblua5.1-0-dev libtolua++5.1-dev
  # images and text
  libpng-dev libjpeg-dev libtiff-dev libwebp-dev libfreetype-dev libfontconfig-dev
  fonts-wqy-microhei fonts-dejavu-core
  # window, GL, audio, voice codec
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libbcg729-dev
  # the web server the updater tests and benchmark run against
  nginx-light
  # the report of the walk through the screens
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${#missing[@]} package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
