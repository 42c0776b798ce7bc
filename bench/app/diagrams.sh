#!/usr/bin/env bash
# A page with 20 Mermaid diagrams: process start to readable text (the page loaded) and to
# every diagram drawn, cold (an empty diagram cache) and from the cache; the same document
# with its fences as plain code for the text alone; and the memory of the whole process tree
# (PSS) at the end, with and without the drawing view. Runs under one virtual X server;
# each run is printed, then the medians.
#
#   xvfb-run -a bench/app/diagrams.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-5}"
program="$build/app/wrenfold-markdown"
[ -x "$program" ] || { echo "no reader at $program: build it first" >&2; exit 1; }
source "$root/bench/app/window-run.sh"
export WREN_REPORT_DIAGRAMS=1 XDG_CACHE_HOME="$scratch/cache"

# 20 diagrams of five kinds, each different, between paragraphs.
make_document() {  # fence language
  for i in $(seq 1 4); do
    printf '## Part %d\n\nSome text before the diagrams of part %d.\n\n' "$i" "$i"
    printf '```%s\nflowchart LR\n  A%d[Start] --> B%d{Check}\n  B%d -- yes --> C%d[Done]\n  B%d -- no --> A%d\n```\n\n' "$1" $i $i $i $i $i $i
    printf '```%s\nsequenceDiagram\n  Alice->>Bob: Hello %d\n  Bob-->>Alice: Hi\n```\n\n' "$1" $i
    printf '```%s\nclassDiagram\n  class Item%d {\n    +name\n    +size()\n  }\n  Item%d <|-- Part%d\n```\n\n' "$1" $i $i $i
    printf '```%s\nstateDiagram-v2\n  [*] --> Idle%d\n  Idle%d --> Busy\n  Busy --> [*]\n```\n\n' "$1" $i $i
    printf '```%s\npie title Share %d\n  "A" : %d\n  "B" : 20\n```\n\n' "$1" $i $((i * 10))
  done
}
make_document mermaid > "$scratch/diagrams.md"
make_document text > "$scratch/code.md"

descendants() {  # pid
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}

# One run: "LOADED DRAWN PSS_MB".
run() {  # file
  local out pid
  out="$("$program" "$1" 2>/dev/null & pid=$!
    # The tree's memory just before it quits: sampled while the diagrams are drawn.
    peak=0
    while kill -0 "$pid" 2>/dev/null; do
      kb=$(for p in $pid $(descendants "$pid"); do
             awk '/^Pss:/ { s += $2 } END { print s + 0 }' "/proc/$p/smaps_rollup" 2>/dev/null || true
           done | awk '{ s += $1 } END { print s + 0 }')
      [ "$kb" -gt "$peak" ] && peak=$kb
      sleep 0.05
    done
    wait "$pid" || true
    echo "peak $peak")"
  local loaded drawn peak
  loaded=$(sed -n 's/^startup: pageLoaded \([0-9.]*\) ms.*/\1/p' <<< "$out")
  drawn=$(sed -n 's/^startup: diagrams drawn \([0-9.]*\) ms.*/\1/p' <<< "$out")
  peak=$(sed -n 's/^peak //p' <<< "$out")
  echo "${loaded:-?} ${drawn:-?} $((peak / 1024))"
}

declare -A results
for i in $(seq 1 "$runs"); do
  rm -rf "$XDG_CACHE_HOME"
  results[cold]+="$(run "$scratch/diagrams.md")"$'\n'
  results[cached]+="$(run "$scratch/diagrams.md")"$'\n'
  results[code]+="$(run "$scratch/code.md")"$'\n'
done
printf '%-8s %12s %12s %10s\n' case "loaded ms" "drawn ms" "PSS MB"
for case in code cold cached; do
  printf '%s' "${results[$case]}" | sed "s/^/$case run: /"
  printf '%-8s %12s %12s %10s\n' "$case" \
    "$(printf '%s' "${results[$case]}" | awk '{ print $1 }' | median)" \
    "$(printf '%s' "${results[$case]}" | awk '{ print $2 }' | grep -v '?' | median)" \
    "$(printf '%s' "${results[$case]}" | awk '{ print $3 }' | median)"
done
