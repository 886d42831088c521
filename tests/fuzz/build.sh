#!/usr/bin/env bash
# Builds the fuzzer of the typed JSON reader with libFuzzer, AddressSanitizer and UBSan.
#   bash tests/fuzz/build.sh [output]         (default: build/fuzz/json_fuzz)
# tests/fuzz/run.sh builds and runs it with everything it writes kept under build/fuzz.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
OUT="${1:-$ROOT/build/fuzz/json_fuzz}"
mkdir -p "$(dirname "$OUT")"
SOURCES=(
  tests/fuzz/json_fuzz.cpp
  foundation/VerdanSerializier.cpp
  economy/WeaponNameList.cpp
  platform/core/JsonValue.cpp
  platform/core/JsonParser.cpp
  platform/core/JsonWriter.cpp
  platform/core/Serializer.cpp
  platform/core/SerializerEngineTypes.cpp
  platform/core/TypeInfo.cpp
  platform/math/AnimationCurve.cpp
)
cd "$ROOT"
clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -I"$ROOT" "${SOURCES[@]}" -o "$OUT" -lpthread
echo "$OUT"
