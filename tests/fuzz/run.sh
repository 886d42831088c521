#!/usr/bin/env bash
# Fuzzes the typed JSON reader for a while (default 600 s) with leak detection on. The seeds in
# tests/fuzz/corpus are only read; new inputs go to build/fuzz/corpus and any crash, leak or
# timeout input to build/fuzz/artifacts. Exits 0 when nothing was found.
#   bash tests/fuzz/run.sh [seconds] [more libFuzzer options]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
SECONDS_TO_RUN="${1:-600}"
shift || true
OUT="$ROOT/build/fuzz"
bash "$ROOT/tests/fuzz/build.sh" "$OUT/json_fuzz" >/dev/null
mkdir -p "$OUT/corpus" "$OUT/artifacts"
cd "$OUT"
exec ./json_fuzz -max_total_time="$SECONDS_TO_RUN" -detect_leaks=1 -artifact_prefix="$OUT/artifacts/" \
  "$@" "$OUT/corpus" "$ROOT/tests/fuzz/corpus"
