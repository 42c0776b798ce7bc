#!/usr/bin/env bash
# How long a document with 10 000 headings takes to show its outline: process start to the
# outline's first frame, with the outline shown from the start (as the settings file says),
# next to process start to page loaded. Several runs under one virtual X server; medians.
#
#   bench/app/outline-first-frame.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-5}"
program="$build/app/wrenfold-markdown"
[ -x "$program" ] || { echo "no reader at $program: build it first" >&2; exit 1; }

source "$root/bench/app/window-run.sh"
printf '[WrenMarkdownReader]\nOutlineShown=true\n' > "$scratch/config/wrenfold-markdown/settings.ini"
document="$scratch/Ten thousand headings.md"
awk 'BEGIN { for (i = 1; i <= 10000; i++) {
  level = (i % 10 == 1) ? 1 : (i % 3 == 0 ? 3 : 2)
  printf "%s Heading number %d\n\nA short paragraph under heading %d.\n\n", substr("###", 1, level), i, i } }' > "$document"
echo "document: $(grep -c '^#' "$document") headings, $(wc -c < "$document") bytes"

xvfb-run -a -s "-screen 0 1440x900x24" bash -c '
  for i in $(seq "$1"); do
    "$2" "$3" 2>/dev/null | grep "^startup:"
    sleep 1
  done' _ "$runs" "$program" "$document" | tee "$scratch/runs.txt"

echo "median of $runs runs: page loaded $(sed -nE 's/.*pageLoaded ([0-9.]+) ms.*/\1/p' "$scratch/runs.txt" | median) ms," \
     "outline first frame $(sed -nE 's/.*outline first frame ([0-9.]+) ms.*/\1/p' "$scratch/runs.txt" | median) ms" \
     "after process start"
