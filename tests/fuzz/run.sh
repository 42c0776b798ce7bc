#!/usr/bin/env bash
# Builds the fuzz target with clang (libFuzzer + ASan + UBSan) and runs it for a while.
# Usage: tests/fuzz/run.sh [SECONDS]   (crashes land in tests/fuzz/regressions/)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWREN_FUZZ=ON -DWREN_SANITIZE=ON -DWREN_GUI=OFF -DWREN_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_parse_render
mkdir -p "$root/build/fuzz-corpus" "$root/tests/fuzz/regressions"  # libFuzzer needs the artifact folder
cp -n "$root"/tests/fuzz/regressions/* "$root/build/fuzz-corpus/" 2>/dev/null || true
"$build/tests/fuzz/fuzz_parse_render" -max_total_time="${1:-300}" -max_len=4096 -timeout=5 \
  -artifact_prefix="$root/tests/fuzz/regressions/" "$root/build/fuzz-corpus"
