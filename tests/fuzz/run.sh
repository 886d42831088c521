#!/usr/bin/env bash
# Fuzzes one target for a while (default 600 s) with leak detection on. The seeds in the target's
# corpus under tests/fuzz are only read; new inputs go to build/fuzz/<target>/corpus and any crash,
# leak or timeout input to build/fuzz/<target>/artifacts. Exits 0 when nothing was found.
#   bash tests/fuzz/run.sh [json_fuzz|scene_fuzz|camera_config_fuzz] [seconds] [more libFuzzer options]
# FUZZ_NO_BUILD=1 skips the build (./test builds once, then runs each target).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
TARGET="${1:-json_fuzz}"
shift || true
SECONDS_TO_RUN="${1:-600}"
shift || true
case "$TARGET" in
  json_fuzz) SEEDS="$ROOT/tests/fuzz/corpus" ;;
  scene_fuzz) SEEDS="$ROOT/tests/fuzz/corpus_scene" ;;
  camera_config_fuzz) SEEDS="$ROOT/tests/fuzz/corpus_camera" ;;
  *) echo "unknown fuzz target $TARGET" >&2; exit 2 ;;
esac
OUT="$ROOT/build/fuzz"
[ -n "${FUZZ_NO_BUILD:-}" ] || bash "$ROOT/tests/fuzz/build.sh" "$OUT" >/dev/null
mkdir -p "$OUT/$TARGET/corpus" "$OUT/$TARGET/artifacts"
cd "$OUT/$TARGET"
exec "$OUT/bin/$TARGET" -max_total_time="$SECONDS_TO_RUN" -detect_leaks=1 -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix="$OUT/$TARGET/artifacts/" "$@" "$OUT/$TARGET/corpus" "$SEEDS"
