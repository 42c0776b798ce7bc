#!/usr/bin/env bash
# Builds the reader and opens it on the given file, or on the welcome document.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/release" -j "$(nproc)" --target wrenfold-markdown
exec "$root/build/release/app/wrenfold-markdown" "$@"
