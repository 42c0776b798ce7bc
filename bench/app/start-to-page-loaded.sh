#!/usr/bin/env bash
# How long the reader takes from process start to a loaded page, for a 1 MB and a 10 MB
# Markdown file, against a bare WebKitGTK program (bench/app/bare_webkit_load.c) loading the
# same page, as the reader renders it, in turn in the same run. The reader's time is split
# into reading and parsing, rendering the page, filling the source pane and loading the
# page in the web view. Both run several times under one virtual X server; each run is
# printed, then the medians.
#
#   bench/app/start-to-page-loaded.sh [BUILD_DIR] [RUNS] [SIZES_IN_MB...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-5}"
shift 2 2>/dev/null || shift $#
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10)
program="$build/app/wrenfold-markdown"
bare="$build/bench/app/bare_webkit_load"
[ -x "$program" ] || { echo "no reader at $program: build it first" >&2; exit 1; }
[ -x "$bare" ] || { echo "no bare WebKit program at $bare: build the target bare_webkit_load" >&2; exit 1; }

source "$root/bench/app/window-run.sh"

# A document of about N MB mixing what real documents hold.
make_document() {
  awk -v limit="$(($1 * 1048576))" 'BEGIN {
    size = 0; section = 0
    while (size < limit) {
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
  }'
}

for mb in "${sizes[@]}"; do
  document="$scratch/Document of $mb MB.md"
  page="$scratch/page-$mb.html"
  make_document "$mb" > "$document"
  # The page the reader shows: its rendering with the preview style, pictures resolved
  # against the document's folder as the reader's own scheme does.
  "$program" --to page "$document" > "$page"
  echo "document: $(wc -c < "$document") bytes, page: $(wc -c < "$page") bytes"
  : > "$scratch/ours-$mb.txt"
  : > "$scratch/bare-$mb.txt"
  xvfb-run -a -s "-screen 0 1440x900x24" bash -c '
    for i in $(seq "$1"); do
      "$2" "$3" 2>/dev/null | grep "^startup: pageLoaded" | tee -a "$5"
      sleep 1   # let the web processes of the last run finish
      "$4" "$6" "file://$(dirname "$3")/" 2>/dev/null | grep "^bare:" | tee -a "$7"
      sleep 1
    done' _ "$runs" "$program" "$document" "$bare" "$scratch/ours-$mb.txt" "$page" "$scratch/bare-$mb.txt"
  field() { sed -E "s/.*$1 ([0-9.]+) ms.*/\\1/" "$scratch/ours-$mb.txt" | median; }
  ours="$(sed -E 's/.*pageLoaded ([0-9.]+) ms.*/\1/' "$scratch/ours-$mb.txt" | median)"
  theirs="$(sed -E 's/.*pageLoaded ([0-9.]+) ms.*/\1/' "$scratch/bare-$mb.txt" | median)"
  echo "$mb MB, median of $runs runs: reader pageLoaded $ours ms" \
       "(read and parse $(field 'parse') ms, render $(field 'render') ms, source pane $(field 'source pane') ms," \
       "load $(field 'load') ms); bare WebKit pageLoaded $theirs ms"
done
