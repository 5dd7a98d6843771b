#!/bin/sh
# Makes the tutorials' game, data/CacheQV/Gaiaworld.SAV: the bundled "Sixteen Realms" started by
# the headless runner (no computer players), one day played, saved. Run from the repository's
# top after a build:  tools/make_tutorial_game.sh [BUILD_FOLDER]
# Make it again whenever the saved-game format changes (a test loads the bundled file).
set -eu
usage="usage: tools/make_tutorial_game.sh [BUILD_FOLDER]   (BUILD_FOLDER default: build; run from the repository's top)"
case "${1:-}" in
  -h|--help) echo "$usage"; exit 0 ;;
  -*) printf '%s: "%s" is not an option\n%s\n' make_tutorial_game "$1" "$usage" >&2; exit 2 ;;
esac
if [ $# -gt 1 ]; then printf '%s: "%s" is one argument too many\n%s\n' make_tutorial_game "$2" "$usage" >&2; exit 2; fi
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd data && XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    "$build/headless" --scenario "Sixteen Realms" --days 1 --no-ai --save Gaiaworld >/dev/null)
mkdir -p data/CacheQV
cp "$work/data/Ravelstone/Dunmark QV/Savegame/Gaiaworld-QV.SAV" data/CacheQV/Gaiaworld.SAV
echo "make_tutorial_game: data/CacheQV/Gaiaworld.SAV written"
