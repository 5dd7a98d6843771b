#!/usr/bin/env bash
# Builds the fuzzing harnesses (tests/fuzz/fuzz_*.cpp: the project built with clang, the
# address and undefined-behaviour sanitizers and the fuzzer's coverage, DUNMARK_FUZZ=ON) and
# runs each for a bounded time, as many at a time as there are cores, starting from a seed
# corpus made of the bundled data, the tests' files and the committed seeds. A crash, a
# leak, a time-out or undefined behaviour fails the run: the script prints the harness's
# report and the input that caused it (hex) and exits non-zero.
#   tests/fuzz/run.sh                   every harness; together they take about FUZZ_BUDGET
#                                       seconds (default 240) of wall time, whatever the cores
#   tests/fuzz/run.sh fuzz_map 600      one harness for longer
#   FUZZ_SECONDS=N                      each harness for N seconds
#   FUZZ_BUILD=DIR                      an existing build with DUNMARK_FUZZ=ON (CI passes its
#                                       sanitizer build), else build-fuzz/ is configured
# Findings are kept in <build>/fuzz-findings/, corpora grow in <build>/fuzz-corpus/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${FUZZ_BUILD:-$root/build-fuzz}"
build=$(mkdir -p "$build" && cd "$build" && pwd)
jobs="${FUZZ_JOBS:-$(nproc)}"
budget="${FUZZ_BUDGET:-240}"
seconds="${FUZZ_SECONDS:-}"
only=()
if [ $# -gt 0 ]; then only=("$1"); fi
if [ $# -gt 1 ]; then seconds="$2"; fi

harnesses=()
for src in "$root"/tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  if [ ${#only[@]} -gt 0 ] && [ "$name" != "${only[0]}" ]; then continue; fi
  harnesses+=("$name")
done
[ ${#harnesses[@]} -gt 0 ] || { echo "fuzz: no harness named ${only[*]}" >&2; exit 2; }
if [ -z "$seconds" ]; then
  # The budget shared out over the harnesses, jobs at a time; between 10 s and 60 s each.
  seconds=$(( budget * jobs / ${#harnesses[@]} ))
  [ "$seconds" -lt 10 ] && seconds=10
  [ "$seconds" -gt 60 ] && seconds=60
fi

if [ ! -f "$build/build.ninja" ]; then
  command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed (Debian package clang)" >&2; exit 2; }
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDUNMARK_SANITIZE=ON -DDUNMARK_FUZZ=ON \
        -DDUNMARK_UNITY=ON -DDUNMARK_BENCH=OFF "${launcher[@]}" >/dev/null
fi
grep -q '^DUNMARK_FUZZ:BOOL=ON' "$build/CMakeCache.txt" ||
  { echo "fuzz: $build is not a fuzzing build (DUNMARK_FUZZ=ON)" >&2; exit 2; }
echo "== fuzz: building the harnesses =="
if ! cmake --build "$build" --parallel "$(nproc)" --target "${harnesses[@]}" >"$build/fuzz-build.log" 2>&1; then
  grep -E -A5 'error|FAILED' "$build/fuzz-build.log" | head -n 80
  echo "fuzz: the harnesses did not build" >&2
  exit 1
fi

# Seed corpora: copies of the bundled files and the tests' files, plus the committed seeds
# (tests/fuzz/seeds/<harness without fuzz_>/).
seed() {   # harness, files...
  local dir="$build/fuzz-corpus/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do [ -f "$f" ] && cp -f "$f" "$dir/seed-$(basename "$f" | tr ' ' '_')"; done
  return 0
}
shopt -s nullglob globstar
text_files=("$root"/data/INI/* "$root"/data/Localize/**/*.CSV "$root"/data/Localize/**/*.INI)
seed fuzz_textdb "${text_files[@]}"
seed fuzz_sections "${text_files[@]}"
seed fuzz_scenario "$root"/data/SCENARIOQV/*.Scenario "$root"/tests/**/fixtures/*.Scenario
seed fuzz_map "$root"/data/MAPS/*.MAPX
seed fuzz_mesh "$root"/data/GRAPHICS/MESHES/*.x
seed fuzz_screen "$root"/data/HAPSQV/*.HAPX
# Pictures and sounds: the smallest few of the bundled ones (small inputs fuzz fast).
smallest() { [ $# -gt 0 ] && ls -S "$@" 2>/dev/null | tail -n 4 || true; }
mapfile -t pictures < <(smallest "$root"/data/GRAPHICS/*.PNG; smallest "$root"/data/GRAPHICS/**/*.JPG;
                        smallest "$root"/data/GRAPHICS/**/*.DDS)
seed fuzz_picture "${pictures[@]}"
mapfile -t sounds < <(smallest "$root"/data/SOUNDS/**/*.WAV "$root"/data/Sounds/**/*.WAV)
seed fuzz_wave "${sounds[@]}"
seed fuzz_net_message "$root"/tests/fuzz/seeds/game_command/*   # game commands arrive as messages too
seed fuzz_mesh "$root"/tests/fixtures/meshes/*
seed fuzz_player_set "$root"/data/INI/Options.INI
seed fuzz_tutorials "$root"/data/INI/Tutorials/*.INI
for h in "${harnesses[@]}"; do
  seed "$h" "$root"/tests/fuzz/seeds/"${h#fuzz_}"/*
done
# Saved games past the decompressor start from a small world's block B, which the harness
# writes itself (the input's layout follows the saved-game format).
if printf '%s\n' "${harnesses[@]}" | grep -qx fuzz_saved_blocks; then
  mkdir -p "$build/fuzz-corpus/fuzz_saved_blocks"
  ASAN_OPTIONS=detect_leaks=0 FUZZ_WRITE_SEED="$build/fuzz-corpus/fuzz_saved_blocks/seed-small-world" \
    "$build/fuzz_saved_blocks" >/dev/null 2>&1 || echo "fuzz: fuzz_saved_blocks wrote no seed" >&2
fi

mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_one() {   # harness
  local name=$1 max_len=262144
  # A small world's block B is about 500 KB (mostly zeros): longer inputs for its harness.
  [ "$name" = fuzz_saved_blocks ] && max_len=1048576
  (cd "$work" && mkdir -p "$name" && cd "$name" &&
   ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
   "$build/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len="$max_len" \
     -artifact_prefix="$build/fuzz-findings/$name-" -print_final_stats=1 \
     "$build/fuzz-corpus/$name" >"$build/fuzz-logs/$name.log" 2>&1)
}

echo "== fuzz: ${#harnesses[@]} harnesses, ${seconds} s each, $jobs at a time =="
failed=()
pids=()
names=()
wait_one() {
  local pid=${pids[0]} name=${names[0]}
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
  if wait "$pid"; then
    echo "fuzz: $name ok ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$' || echo '?') inputs)"
  else
    failed+=("$name")
    echo "fuzz: $name FAILED"
  fi
}
for name in "${harnesses[@]}"; do
  rm -f "$build/fuzz-findings/$name-"*
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  if [ ${#pids[@]} -ge "$jobs" ]; then wait_one; fi
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done

if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "== fuzz: $name report =="
    grep -v '^#[0-9]\+\s\+\(NEW\|REDUCE\|pulse\|INITED\)' "$build/fuzz-logs/$name.log" | tail -n 60
    for input in "$build/fuzz-findings/$name-"*; do
      echo "== fuzz: the input that failed $name: $input ($(stat -c %s "$input") bytes) =="
      od -A x -t x1z -v "$input" | head -n 64
      echo "(replay: $build/$name '$input')"
    done
  done
  exit 1
fi
echo "fuzz: every harness ran clean"
