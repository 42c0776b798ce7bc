#!/usr/bin/env bash
# The command line's exports end to end: Word, Rich Text and PDF (under a virtual X server)
# of a sample with a picture, a table, a footnote and a task list; every text is found in
# each file; the PDF with page numbers, or without them (--no-page-numbers). Without a display
# --to pdf prints on a private Xvfb; without a display and without Xvfb it says so and exits
# with status 2.
#
#   exports.sh PROGRAM PICTURE
set -euo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need xvfb-run xvfb
need pdfinfo poppler-utils
need pdftotext poppler-utils
program="$1"
picture="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$picture" "$scratch/picture.png"
cat > "$scratch/sample.md" <<'MD'
# Export Sample

Plain paragraph with a note.[^n]

![Picture](picture.png)

| Name | Value |
|------|------:|
| alpha | 1 |
| beta | 2 |

- [x] Done task
- [ ] Open task

[^n]: Footnote body.
MD
texts=("Export Sample" "Plain paragraph" "alpha" "beta" "Done task" "Open task" "Footnote body")
fail() { echo "FAIL: $*"; exit 1; }
has_texts() {  # what, text
  for t in "${texts[@]}"; do grep -qF "$t" <<<"$2" || fail "$1 lacks \"$t\""; done
}

"$program" --to docx "$scratch/sample.md" -o "$scratch/sample.docx"
listing="$(python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print("\n".join(z.namelist())); print(z.read("word/document.xml").decode() + z.read("word/footnotes.xml").decode())' "$scratch/sample.docx")"
grep -q '^word/media/' <<<"$listing" || fail "the Word file holds no picture"
has_texts "the Word file" "$listing"

"$program" --to rtf "$scratch/sample.md" -o "$scratch/sample.rtf"
rtf="$(cat "$scratch/sample.rtf")"
[[ "$rtf" == '{\rtf1'* ]] || fail "the Rich Text file does not start as RTF"
grep -q 'pngblip' <<<"$rtf" || fail "the Rich Text file holds no picture"
has_texts "the Rich Text file" "$rtf"

export GSK_RENDERER=cairo GTK_A11Y=none NO_AT_BRIDGE=1
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
unset DBUS_SESSION_BUS_ADDRESS
xvfb-run -a "$program" --to pdf "$scratch/sample.md" -o "$scratch/sample.pdf"
[ "$(pdfinfo "$scratch/sample.pdf" | sed -n 's/^Pages: *//p')" -ge 1 ] || fail "the PDF has no page"
has_texts "the PDF" "$(pdftotext "$scratch/sample.pdf" -)"

pages="$(pdfinfo "$scratch/sample.pdf" | sed -n 's/^Pages: *//p')"
pdftotext "$scratch/sample.pdf" - | tr -d ' ' | grep -q "^1/$pages\$" || fail "the PDF has no page number 1/$pages"
xvfb-run -a "$program" --to pdf --no-page-numbers "$scratch/sample.md" -o "$scratch/plain.pdf"
! pdftotext "$scratch/plain.pdf" - | tr -d ' ' | grep -q "^1/$pages\$" || fail "--no-page-numbers left the numbers"

# No display: a private X server for the run.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --to pdf "$scratch/sample.md" -o "$scratch/private.pdf" \
  || fail "--to pdf without a display but with Xvfb failed"
has_texts "the PDF printed on a private display" "$(pdftotext "$scratch/private.pdf" -)"

# No display and no Xvfb to be found: the message.
mkdir -p "$scratch/no-programs"
status=0
message="$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$scratch/no-programs" "$program" --to pdf "$scratch/sample.md" \
  -o "$scratch/none.pdf" 2>&1)" || status=$?
[ "$status" -eq 2 ] || fail "--to pdf without a display exited with $status"
grep -q "needs a display" <<<"$message" || fail "--to pdf without a display said: $message"
[ ! -e "$scratch/none.pdf" ] || fail "--to pdf without a display left a file"
echo "exports: Word, Rich Text and PDF hold every text"
