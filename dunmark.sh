#!/usr/bin/env bash
# Sets up what is missing (Debian packages, configure, build), then runs the game
# ("./dunmark.sh run [arguments]") or the whole test suite ("./dunmark.sh test").
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="${DUNMARK_BUILD_DIR:-$here/build}"

packages=(
  g++ cmake ninja-build pkg-config ccache
  libsdl2-dev libsdl2-mixer-dev libenet-dev liblzo2-dev libglm-dev
  libgl-dev libegl-dev libgl1-mesa-dri libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libboost-graph-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

configure_and_build() {
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${DUNMARK_BUILD_TYPE:-Release}" \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  fi
  cmake --build "$build" --parallel "$(nproc)"
}

cmd="${1:-run}"
[ $# -gt 0 ] && shift
case "$cmd" in
  run)
    install_missing
    configure_and_build
    cd "$here/data"
    # Until the game has its window, the bundled world runs headless.
    exec "$build/headless" "$@"
    ;;
  setup)
    install_missing
    ;;
  test)
    install_missing
    configure_and_build
    cd "$build"
    exec ctest --output-on-failure --parallel "$(nproc)" "$@"
    ;;
  *)
    echo "usage: $0 run [game arguments] | test [ctest arguments] | setup" >&2
    exit 2
    ;;
esac
