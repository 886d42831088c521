#!/usr/bin/env bash
# Damaged-file trial (not part of CI): each data file the game reads at start-up is damaged in turn
# (emptied, cut in half, overwritten with random bytes; sounds also padded with 8 MiB of junk) and the
# game runs headless from a first start (the performance test, then the city). Every run must end by
# itself within the time limit with status 0, or 3 when a scene it needs does not read, and never by a
# signal. Prints one line per failure and the counts.
#   bash tools/damaged_file_trial.sh [build folder (default build)] [parallel runs (default 4)]
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
JOBS="${2:-4}"
HERO="$BUILD/hero"
GEN="$BUILD/data"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Files by the path the game asks for (hand-written data first, then the generated folder).
FILES=()
while IFS= read -r f; do FILES+=("${f#"$ROOT/data/"}"); done < <(find "$ROOT/data/Scenes" "$ROOT/data/Templates" -name '*.json' | sort)
FILES+=(TagsAndLayers.json Scenes/GamePlay.json)
for f in "$GEN"/Resources/Config/{ThirdPersonConfig,CollisionConfig,FlyConfig,CarConfig}.json; do
  FILES+=("Prefabs/Managers/GameCamera/Resources/Config/$(basename "$f")")
done
while IFS= read -r f; do FILES+=("${f#"$GEN/"}"); done < <(
  { ls "$GEN"/Animation/Controllers/*.json "$GEN"/Animation/Rigs/*.json; ls "$GEN"/Animation/Clips/*.json | head -6;
    ls "$GEN"/Music/*.ogg "$GEN"/Radio/*.ogg 2>/dev/null | head -4; ls "$GEN"/Sounds/* | head -4;
    ls "$GEN"/Resources/Traffic/*.json; } 2>/dev/null)

source_of() {  # the file's current bytes
  if [ -f "$ROOT/data/$1" ]; then echo "$ROOT/data/$1"
  elif [[ "$1" == Prefabs/* ]]; then echo "$GEN/Resources/Config/$(basename "$1")"
  else echo "$GEN/$1"; fi
}

run_one() {  # file damage index
  local file="$1" damage="$2" n="$3" dir="$WORK/$3"
  mkdir -p "$dir/user"
  cp -r "$ROOT/data" "$dir/data"
  local src out
  src="$(source_of "$file")"
  out="$dir/data/$file"
  mkdir -p "$(dirname "$out")"
  case "$damage" in
    empty) : > "$out" ;;
    cut) head -c $(( $(stat -c %s "$src") / 2 )) "$src" > "$out" ;;
    random) head -c 4096 /dev/urandom > "$out" ;;
    junk) { cat "$src"; head -c $((8 << 20)) /dev/urandom; } > "$out" ;;
  esac
  HERO_TEST=1 HERO_DATA_DIR="$dir/user" HERO_GAME_DATA="$dir/data" timeout -s KILL 120 \
    "$HERO" --headless --seconds 4 > "$dir/out.txt" 2> "$dir/err.txt"
  local rc=$?
  if [ $rc -ne 0 ] && [ $rc -ne 3 ]; then
    echo "FAIL status $rc: $damage $file"
  else
    echo "ok $rc: $damage $file"
  fi
  rm -rf "$dir"
}
export -f run_one source_of
export ROOT GEN HERO WORK

i=0
for f in "${FILES[@]}"; do
  kinds=(empty cut random)
  [[ "$f" == *.ogg || "$f" == *.wav ]] && kinds+=(junk)
  for k in "${kinds[@]}"; do
    i=$((i + 1))
    echo "$f $k $i"
  done
done | xargs -P "$JOBS" -L 1 bash -c 'run_one "$0" "$1" "$2"' > "$WORK/results.txt"
grep FAIL "$WORK/results.txt"
echo "runs: $(wc -l < "$WORK/results.txt"), exit 0: $(grep -c '^ok 0' "$WORK/results.txt"), exit 3: $(grep -c '^ok 3' "$WORK/results.txt"), failures: $(grep -c FAIL "$WORK/results.txt")"
