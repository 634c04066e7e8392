#!/usr/bin/env bash
# Writes the IMA ADPCM sound fixture and its reference decode with sox
# (Debian package "sox"), an implementation independent of the client's:
#   tests/fixtures/audio/ima_tone.wav      11025 Hz mono IMA ADPCM, 256-byte blocks
#   tests/fixtures/audio/ima_tone_ref.raw  sox's decode of it, 16-bit little-endian
# The tone is synthetic: a rising sweep with a second sine on top, loud
# enough to drive the step index across its range.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures/audio
mkdir -p "$out"
command -v sox >/dev/null || { echo "gen_audio_fixtures: needs sox (apt-get install sox)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 11025 -c 1 -b 16 "$tmp/tone.wav" synth 0.3 sine 200-3000 synth 0.3 sine mix 440 vol 0.9
sox "$tmp/tone.wav" -e ima-adpcm "$out/ima_tone.wav"
sox "$out/ima_tone.wav" -t raw -e signed-integer -b 16 -L "$out/ima_tone_ref.raw"
echo "gen_audio_fixtures: wrote $out/ima_tone.wav and $out/ima_tone_ref.raw"
