#!/bin/sh
# Makes the bundled sounds in data/SOUNDS: the cues straight from tools/sound_generator, the
# music through the MP3 encoder "lame" (Debian package lame). Run from the repository's top
# after a build:  tools/make_sounds.sh [BUILD_FOLDER]
set -eu
usage="usage: tools/make_sounds.sh [BUILD_FOLDER]   (BUILD_FOLDER default: build; run from the repository's top)"
case "${1:-}" in
  -h|--help) echo "$usage"; exit 0 ;;
  -*) printf '%s: "%s" is not an option\n%s\n' make_sounds "$1" "$usage" >&2; exit 2 ;;
esac
if [ $# -gt 1 ]; then printf '%s: "%s" is one argument too many\n%s\n' make_sounds "$2" "$usage" >&2; exit 2; fi
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/sound_generator" data "$work"
command -v lame >/dev/null || { echo "make_sounds: the encoder 'lame' is missing (apt-get install lame)" >&2; exit 1; }
mkdir -p data/SOUNDS/Music
# 22050 Hz mono at 32 kbit/s: small, and enough for synthesised music.
lame --quiet -m m -b 32 --resample 22.05 "$work/menu.wav" data/SOUNDS/MENU.MP3
lame --quiet -m m -b 32 --resample 22.05 "$work/game.wav" "$work/game.mp3"
# The intro is the menu piece; every region's track is the game piece (one stored copy each).
cp data/SOUNDS/MENU.MP3 data/SOUNDS/Intro.MP3
for n in 01 02 03 04 05 06 07 08; do cp "$work/game.mp3" "data/SOUNDS/Music/$n.mp3"; done
