#!/usr/bin/env bash
# How long the reader takes from process start to a loaded page for a 1 MB Markdown file,
# with the time split into reading and parsing, rendering the page, filling the source pane
# and loading the page in the web view. Runs the reader several times under one virtual X
# server and prints each run and the medians.
#
#   bench/app/start-to-page-loaded.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-7}"
program="$build/app/wrenfold-markdown"
[ -x "$program" ] || { echo "no reader at $program: build it first" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
document="$scratch/One Megabyte.md"

# A document of about 1 MB mixing what real documents hold.
awk 'BEGIN {
  size = 0; section = 0
  while (size < 1048576) {
    section++
    chunk = "## Section " section "\n\n" \
      "Some *emphasis*, some **strong text**, a [link](https://example.org/" section ") and `code`, " \
      "then a sentence long enough to wrap over more than one line of the preview page.\n\n" \
      "- first item with ~~struck~~ text\n- second item\n  - nested item " section "\n\n" \
      "| Name | Value |\n|:-----|------:|\n| alpha | " section " |\n| beta | " section * 2 " |\n\n" \
      "```\nfor (int i = 0; i < " section "; ++i) { work(i); }\n```\n\n" \
      "> A quotation in section " section ", with a footnote.[^n" section "]\n\n" \
      "[^n" section "]: The footnote of section " section ".\n\n"
    printf "%s", chunk
    size += length(chunk)
  }
}' > "$document"
echo "document: $(wc -c < "$document") bytes"

export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export GSK_RENDERER="${GSK_RENDERER:-cairo}" GTK_A11Y=none NO_AT_BRIDGE=1 WREN_REPORT_STARTUP=quit
unset DBUS_SESSION_BUS_ADDRESS

xvfb-run -a -s "-screen 0 1440x900x24" bash -c '
  for i in $(seq "$1"); do
    "$2" "$3" 2>/dev/null | grep "^startup:"
    sleep 1   # let the web processes of the last run finish
  done' _ "$runs" "$program" "$document" | tee "$scratch/runs.txt"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -E "s/.*$1 ([0-9.]+) ms.*/\\1/" "$scratch/runs.txt" | median; }
echo "median of $runs runs: pageLoaded $(sed -E 's/.*pageLoaded ([0-9.]+) ms.*/\1/' "$scratch/runs.txt" | median) ms" \
     "(read and parse $(field 'parse') ms, render $(field 'render') ms, source pane $(field 'source pane') ms," \
     "load $(field 'load') ms)"
