#!/usr/bin/env bash
# What highlighting fenced code costs when the reader opens a document: process start to
# page loaded with the syntax module, and without it (its path pointed at nothing, so code
# stays plain), in turn under one virtual X server. Each run is printed, then the medians
# and the median of the runs' ratios, pair by pair. The document is the benchmark corpus
# (bench/make-corpus.sh) unless one is given.
#
#   bench/app/highlight-open.sh [BUILD_DIR] [RUNS] [DOCUMENT]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-5}"
document="$(realpath "${3:-$root/build/corpus.md}")"
program="$build/app/wrenfold-markdown"
module="$build/lib/wrenfold-markdown/syntax.so"
[ -x "$program" ] || { echo "no reader at $program: build it first" >&2; exit 1; }
[ -f "$module" ] || { echo "no syntax module at $module: build it first" >&2; exit 1; }
[ -f "$document" ] || { echo "no document $document: run bench/make-corpus.sh" >&2; exit 1; }

source "$root/bench/app/window-run.sh"

# Both modes must do what they say: code coloured with the module, none without it.
spans() { WREN_SYNTAX_MODULE="$1" "$program" --to html "$document" | { grep -o 'class="hl-' || true; } | wc -l; }
on="$(spans "$module")"
off="$(spans /nonexistent)"
[ "$on" -gt 0 ] && [ "$off" -eq 0 ] || { echo "highlighting on gave $on spans, off $off: not a fair pair" >&2; exit 1; }
echo "document: $(wc -c < "$document") bytes, $(grep -c -E '^ {0,3}(```|~~~)' "$document") fence lines;" \
     "highlighted: $on coloured spans"

xvfb-run -a -s "-screen 0 1440x900x24" bash -c '
  for i in $(seq "$1"); do
    echo "on  $(WREN_SYNTAX_MODULE="$4" "$2" "$3" 2>/dev/null | grep "^startup: pageLoaded")"
    sleep 1   # let the web processes of the last run finish
    echo "off $(WREN_SYNTAX_MODULE=/nonexistent "$2" "$3" 2>/dev/null | grep "^startup: pageLoaded")"
    sleep 1
  done' _ "$runs" "$program" "$document" "$module" | tee "$scratch/runs.txt"

field() { grep "^$1 " "$scratch/runs.txt" | sed -nE "s/.*$2 ([0-9.]+) ms.*/\\1/p"; }
ratios="$(paste <(field on pageLoaded) <(field off pageLoaded) | awk '{ printf "%.3f\n", $1 / $2 }')"
for mode in on off; do
  echo "highlighting $mode, median of $runs runs: pageLoaded $(field $mode pageLoaded | median) ms" \
       "(read and parse $(field $mode parse | median) ms, render $(field $mode render | median) ms," \
       "load $(field $mode load | median) ms)"
done
echo "pageLoaded on/off, median of the pairs' ratios: $(median <<< "$ratios")"
