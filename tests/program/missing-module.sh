#!/usr/bin/env bash
# The program copied somewhere without its modules, then beside a damaged window module:
# opening a window fails with a clear message and status 1, converting still works.
#
#   missing-module.sh PROGRAM MODULE_RELATIVE_DIR
set -euo pipefail
program="$1"
relative="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
cp "$program" "$scratch/bin/wrenfold-markdown"
printf '# Title\n' > "$scratch/doc.md"

expect_failure() {
  local what="$1" pattern="$2" output status=0
  output="$("$scratch/bin/wrenfold-markdown" "$scratch/doc.md" 2>&1)" || status=$?
  if [ "$status" -ne 1 ] || ! grep -q "$pattern" <<<"$output"; then
    echo "FAIL: $what: status $status, output: $output"
    exit 1
  fi
  echo "$what: $output"
}

expect_failure "no module" "the reader window is not available: .*window.so: cannot open shared object file"
mkdir -p "$scratch/bin/$relative"
echo "not a library" > "$scratch/bin/$relative/window.so"
expect_failure "damaged module" "the reader window is not available: .*window.so"

html="$("$scratch/bin/wrenfold-markdown" --to html "$scratch/doc.md")"
[ "$html" = '<h1 id="title">Title</h1>' ] || { echo "FAIL: --to html without modules gave: $html"; exit 1; }
echo "converting without modules works"
