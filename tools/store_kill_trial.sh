#!/usr/bin/env bash
# Kill -9 trial of the settings store (not part of CI): a writer saves rounds in a loop and is
# killed at a random moment; the reopened store must open without an error line and hold one
# complete save, at least the last one the writer saw return, with the values saved before the
# rounds intact. Every tenth trial starts a new store and kills within its first milliseconds.
# Prints the figures.
#   bash tools/store_kill_trial.sh [trials (default 300)] [build folder (default build)]
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
TRIALS="${1:-300}"
BUILD="${2:-$ROOT/build}"
cmake --build "$BUILD" --target store_trial >/dev/null || exit 2
TOOL="$BUILD/store_trial"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0
for ((i = 1; i <= TRIALS; i++)); do
  if ((i % 10 == 1)); then
    rm -rf "$WORK/store"
    mkdir -p "$WORK/store"
    known=0    # the last round any writer saw saved
    begun=0    # the last round any writer began
    base=none  # whether the values before the rounds were ever saved
    delay="0.00$((RANDOM % 10))"
  else
    # From the first instants (opening, first writes) to well into the rounds.
    delay="0.$(printf '%03d' $((RANDOM % 400)))"
  fi
  # Emptied here: a kill that lands before the child's own redirection must not leave the last
  # trial's lines to be read as this one's.
  : >"$WORK/out"
  : >"$WORK/err"
  "$TOOL" write "$WORK/store" >"$WORK/out" 2>"$WORK/err" &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  grep -q '^base' "$WORK/out" && base=saved
  last="$(grep '^saved' "$WORK/out" | tail -n 1 | sed 's/^saved //')"
  [ -n "$last" ] && known="$last"
  started="$(grep '^begin' "$WORK/out" | tail -n 1 | sed 's/^begin //')"
  [ -n "$started" ] && begun="$started"
  if ! result="$("$TOOL" check "$WORK/store" "$known" "$begun" "$base" 2>/dev/null)"; then
    failures=$((failures + 1))
    echo "trial $i (last saved round: $known): $result"
    [ -s "$WORK/err" ] && echo "  the writer said: $(head -c 400 "$WORK/err")"
  fi
done
rounds="$(grep -c '^saved' "$WORK/out" || true)"
echo "trials: $TRIALS, failures: $failures (last trial saved $rounds rounds before the kill)"
[ "$failures" -eq 0 ]
