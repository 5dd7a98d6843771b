#!/usr/bin/env bash
# The processor time a network game's copy spends waiting for a partner that does not answer:
# two headless runners leading regions on loopback; once both play, the joiner is stopped
# (SIGSTOP) for a while, and the host's processor time over that while is printed beside the
# while itself. A copy that waits well uses next to none of it.
#   bench/lag_wait_cpu.sh [BUILD_DIR] [SECONDS]     (default: build, 15)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
hold=${2:-15}
work=$(mktemp -d)
trap 'kill -9 ${host:-} ${join:-} 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$here/data" "$work/host-data"
cp -r "$here/data" "$work/join-data"
port=$((45000 + $$ % 4000))
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share"

"$build/headless" --data "$work/host-data" --days 60 --host --players 2 --port "$port" --orders \
  >"$work/host.txt" 2>&1 &
host=$!
"$build/headless" --data "$work/join-data" --days 60 --join 127.0.0.1 --port "$port" --name J --orders \
  >"$work/join.txt" 2>&1 &
join=$!
for _ in $(seq 600); do
  grep -q '^leading region ' "$work/join.txt" 2>/dev/null && break
  sleep 0.1
done
sleep 1

# utime + stime of a process, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
kill -STOP "$join"
before=$(ticks "$host")
started=$(date +%s.%N)
sleep "$hold"
after=$(ticks "$host")
ended=$(date +%s.%N)
kill -CONT "$join"
awk -v t=$((after - before)) -v hz="$hz" -v a="$started" -v b="$ended" 'BEGIN {
  wall = b - a; cpu = t / hz
  printf "the host waited %.1f s for its stopped joiner and used %.2f s of processor time (%.1f %% of a core)\n",
         wall, cpu, 100 * cpu / wall }'
wait "$host" "$join" || true
grep '^state hash: ' "$work/host.txt" "$work/join.txt" || { tail -5 "$work/host.txt" "$work/join.txt"; exit 1; }
