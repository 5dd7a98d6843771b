#!/usr/bin/env bash
# Builds the fuzzing harnesses with clang in build-fuzz/ (ccache when present) and runs each
# for a bounded time, two at a time, starting from a seed corpus made of the bundled data and
# the tests' records. A crash, a leak, a time-out or undefined behaviour fails the run: the
# script prints the harness's report and the input that caused it (hex) and exits non-zero.
#   tests/fuzz/run.sh                   every harness, FUZZ_SECONDS (default 45) each
#   tests/fuzz/run.sh fuzz_map 600      one harness for longer
# Findings are kept in build-fuzz/findings/, corpora grow in build-fuzz/corpus/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-45}"
jobs="${FUZZ_JOBS:-2}"
only=()
if [ $# -gt 0 ]; then only=("$1"); fi
if [ $# -gt 1 ]; then seconds="$2"; fi

command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed (Debian package clang)" >&2; exit 2; }
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Configured every time: the list of code folders is read when configuring.
cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
echo "== fuzz: building the harnesses =="
if ! cmake --build "$build" --parallel "$(nproc)" >"$build/build.log" 2>&1; then
  grep -E -A5 'error|FAILED' "$build/build.log" | head -n 80
  echo "fuzz: the harnesses did not build" >&2
  exit 1
fi

# Seed corpora: copies of the bundled files and the tests' records, plus the committed seeds.
seed() {   # harness, files...
  local dir="$build/corpus/$1"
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
for h in game_command sys_command settings command_line format; do
  seed "fuzz_$h" "$root"/tests/fuzz/seeds/$h/*
done

harnesses=()
for exe in "$build"/fuzz_*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  name=$(basename "$exe")
  if [ ${#only[@]} -gt 0 ] && [ "$name" != "${only[0]}" ]; then continue; fi
  harnesses+=("$name")
done
[ ${#harnesses[@]} -gt 0 ] || { echo "fuzz: no harness named ${only[*]}" >&2; exit 2; }

mkdir -p "$build/findings" "$build/logs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_one() {   # harness
  local name=$1
  (cd "$work" && mkdir -p "$name" && cd "$name" &&
   ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
   "$build/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=262144 \
     -artifact_prefix="$build/findings/$name-" -print_final_stats=1 \
     "$build/corpus/$name" >"$build/logs/$name.log" 2>&1)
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
    echo "fuzz: $name ok ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" | grep -o '[0-9]*$' || echo '?') inputs)"
  else
    failed+=("$name")
    echo "fuzz: $name FAILED"
  fi
}
for name in "${harnesses[@]}"; do
  rm -f "$build/findings/$name-"*
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  if [ ${#pids[@]} -ge "$jobs" ]; then wait_one; fi
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done

if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "== fuzz: $name report =="
    grep -v '^#[0-9]\+\s\+\(NEW\|REDUCE\|pulse\|INITED\)' "$build/logs/$name.log" | tail -n 60
    for input in "$build/findings/$name-"*; do
      echo "== fuzz: the input that failed $name: $input ($(stat -c %s "$input") bytes) =="
      od -A x -t x1z -v "$input" | head -n 64
      echo "(replay: $build/$name '$input')"
    done
  done
  exit 1
fi
echo "fuzz: every harness ran clean"
