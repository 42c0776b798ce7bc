#!/usr/bin/env bash
# --to pdf of a real document of about 1 MB (cut from the benchmark corpus at a line end)
# against Chromium printing the same --to page output, time and size; and the share of our
# time the PDF finishing step takes (links, bookmarks, page numbers, fonts subset). Each run
# is printed, then the medians and their ratio.
#
#   bench/app/pdf-against-chromium.sh [BUILD_DIR] [RUNS] [BYTES]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-3}"
bytes="${3:-1000000}"
program="$build/app/wrenfold-markdown"
corpus="$root/build/corpus.md"
[ -x "$program" ] || { echo "no reader at $program: build it first" >&2; exit 1; }
[ -f "$corpus" ] || { echo "no corpus $corpus: run bench/make-corpus.sh" >&2; exit 1; }
command -v chromium >/dev/null || { echo "chromium is missing (Debian package chromium)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)" >&2; exit 1; }

source "$root/bench/app/window-run.sh"
unset WREN_REPORT_STARTUP
document="$scratch/document.md"
head -c "$bytes" "$corpus" | sed '$d' > "$document"
"$program" --to page "$document" > "$scratch/page.html"
echo "document: $(wc -c < "$document") bytes; page: $(wc -c < "$scratch/page.html") bytes"

now() { date +%s%N; }
for i in $(seq "$runs"); do
  start=$(now)
  WREN_PDF_TIMING=1 xvfb-run -a -s "-screen 0 1440x900x24" "$program" --to pdf "$document" -o "$scratch/ours.pdf" \
    2> "$scratch/ours.err"
  ours=$(( ($(now) - start) / 1000000 ))
  finishing="$(sed -nE 's/^pdf-finishing: ([0-9.]+) ms.*/\1/p' "$scratch/ours.err")"
  profile="$(mktemp -d)"
  start=$(now)
  chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" --generate-pdf-document-outline \
    --print-to-pdf="$scratch/chromium.pdf" "file://$scratch/page.html" > /dev/null 2>&1
  theirs=$(( ($(now) - start) / 1000000 ))
  rm -rf "$profile"
  echo "run $i: ours ${ours} ms (finishing ${finishing:-?} ms), chromium ${theirs} ms" | tee -a "$scratch/runs.txt"
  sleep 1
done

field() { sed -nE "s/.*$1 ([0-9.]+) ms.*/\\1/p" "$scratch/runs.txt"; }
ours="$(field ours | median)"
finishing="$(field "\\(finishing" | median)"
theirs="$(field chromium | median)"
echo "median: ours $ours ms, of which finishing $finishing ms ($(awk -v f="$finishing" -v t="$ours" 'BEGIN { printf "%.0f%%", 100 * f / t }'));" \
     "chromium $theirs ms; ours / chromium $(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"
echo "size: ours $(wc -c < "$scratch/ours.pdf") bytes ($(pdfinfo "$scratch/ours.pdf" | sed -n 's/^Pages: *//p') pages)," \
     "chromium $(wc -c < "$scratch/chromium.pdf") bytes ($(pdfinfo "$scratch/chromium.pdf" | sed -n 's/^Pages: *//p') pages)"
