#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UBSan into build/fuzz:
#   json_fuzz           the typed JSON reader and the profile's conversions
#   scene_fuzz          the scene and template reader
#   camera_config_fuzz  the camera parameter file reader
#   bash tests/fuzz/build.sh [build folder]     (default: build/fuzz)
# tests/fuzz/run.sh builds and runs one of them with everything it writes kept under build/fuzz.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT="${1:-$ROOT/build/fuzz}"
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$OUT/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHERO_FUZZ=ON -DHERO_SANITIZE=ON \
  -DHERO_TESTS=OFF -DHERO_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build "$OUT/cmake" --target json_fuzz scene_fuzz camera_config_fuzz -j "${FUZZ_JOBS:-$(nproc)}"
mkdir -p "$OUT/bin"
for f in json_fuzz scene_fuzz camera_config_fuzz; do cp "$OUT/cmake/$f" "$OUT/bin/$f"; done
echo "$OUT"
