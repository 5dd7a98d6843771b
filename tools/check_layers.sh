#!/usr/bin/env bash
# Fails when a source file includes a header of a folder it may not depend on: every folder
# includes only the folders below it (the table), never one above or a sibling outside the
# allowed pairs. Run from anywhere; prints each offending include.
set -euo pipefail
case "${1:-}" in
  "") ;;
  -h|--help) echo "usage: tools/check_layers.sh   (no arguments; status 1 when an include points up)"; exit 0 ;;
  *) echo "check_layers: \"$1\" is not an option" >&2; echo "usage: tools/check_layers.sh" >&2; exit 2 ;;
esac
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# folder: the folders it may include (besides itself).
declare -A allowed=(
  [platform]=""
  [core]="platform"
  [world]="core platform"
  [nation]="military world core platform"
  [military]="nation world core platform"
  [ai]="nation military world core platform"
  [sim]="nation military ai world core platform"
  [display]="world core platform"
  [sound]="world core platform"
  [net]="world core platform"
  [mapview]="display world core platform"
  [screens]="mapview display sound net sim nation military ai world core platform"
  [game]="screens mapview display sound net sim nation military ai world core platform"
  [app]="game screens mapview display sound net sim nation military ai world core platform"
  [tools]="game screens mapview display sound net sim nation military ai world core platform"
)

status=0
for dir in "${!allowed[@]}"; do
  [ -d "$dir" ] || continue
  while IFS=: read -r file line target; do
    [ "$target" = "$dir" ] && continue
    case " ${allowed[$dir]} " in
      *" $target "*) ;;
      *) echo "$file:$line: $dir/ may not include $target/"; status=1 ;;
    esac
  done < <(grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' \
             --include='*.h' --include='*.cpp' -r "$dir" |
           sed -E 's/^([^:]+):([0-9]+):.*"([a-z_]+)\/$/\1:\2:\3/')
done
if [ $status -eq 0 ]; then echo "layers: every include points down"; fi
exit $status
