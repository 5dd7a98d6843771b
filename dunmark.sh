#!/usr/bin/env bash
# Sets up what is missing (Debian packages, configure, build), then runs the game
# ("./dunmark.sh run [--headless] [arguments]": the game program where there is a display,
# else the headless runner) or the whole test suite ("./dunmark.sh test"); "./dunmark.sh setup"
# only installs the missing packages, "./dunmark.sh help" says all this.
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
  echo "dunmark.sh: installing the missing Debian packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# Configures once, then builds the given targets (none: everything), saying first what it
# builds and in how many steps (a first build of the game takes many minutes), and showing
# each step as it goes.
configure_and_build() {
  if [ ! -f "$build/build.ninja" ]; then
    echo "dunmark.sh: configuring the build in $build"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${DUNMARK_BUILD_TYPE:-Release}" \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  fi
  local what="${*:-everything}" steps
  # A dry run stops at the build's own re-check of the globbed folders (which may run CMake
  # again): run that re-check now, then count the steps with it left out of the manifest.
  ninja -C "$build" build.ninja >/dev/null 2>&1 || true
  awk '/^build build\.ninja:/ { skip = 1 } skip && /^$/ { skip = 0; next } !skip' \
    "$build/build.ninja" > "$build/.steps.ninja"
  steps=$(ninja -C "$build" -f .steps.ninja -n "$@" 2>/dev/null | grep -c '^\[' || true)
  rm -f "$build/.steps.ninja"
  if [ "${steps:-0}" -gt 0 ]; then
    echo "dunmark.sh: building $what: $steps steps on $(nproc) cores (a first build takes a while)"
  fi
  local started=$SECONDS
  if [ $# -gt 0 ]; then
    NINJA_STATUS="[%f/%t %es] " cmake --build "$build" --parallel "$(nproc)" --target "$@"
  else
    NINJA_STATUS="[%f/%t %es] " cmake --build "$build" --parallel "$(nproc)"
  fi
  if [ "${steps:-0}" -gt 0 ]; then
    echo "dunmark.sh: built $what in $((SECONDS - started)) s"
  fi
}

usage() {
  cat <<EOF
usage: $0 [COMMAND] [ARGUMENTS]
  run [--headless] [ARGUMENTS]  install the missing Debian packages, build the program it runs and run
                                it from data/: the game program where there is a display, else (or
                                with --headless) the headless runner; the ARGUMENTS go to the program
                                (the command without a COMMAND)
  test [CTEST ARGUMENTS]        install the missing packages, build everything and run the whole test
                                suite through ctest
  setup                         install the missing packages only
  help, -h, --help              this text
EOF
}

cmd="${1:-run}"
[ $# -gt 0 ] && shift
case "$cmd" in
  run)
    # The game where there is a display, else (or with --headless) the headless runner;
    # only the program that runs is built.
    headless=0
    args=()
    for a in "$@"; do
      if [ "$a" = "--headless" ]; then headless=1; else args+=("$a"); fi
    done
    if [ $headless -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "dunmark.sh: no display (DISPLAY and WAYLAND_DISPLAY are not set): running the headless runner" >&2
      headless=1
    fi
    install_missing
    program=dunmark
    [ $headless -eq 1 ] && program=headless
    configure_and_build "$program"
    cd "$here/data"
    exec "$build/$program" ${args[@]+"${args[@]}"}
    ;;
  setup)
    install_missing
    ;;
  test)
    install_missing
    configure_and_build
    cd "$build"
    # One test more than the cores: the scripted runs and the network games spend part of
    # their time waiting on each other and on the clock.
    exec ctest --output-on-failure --parallel "$(($(nproc) + 1))" "$@"
    ;;
  help|-h|--help)
    usage
    ;;
  *)
    echo "dunmark.sh: \"$cmd\" is not a command" >&2
    usage >&2
    exit 2
    ;;
esac
