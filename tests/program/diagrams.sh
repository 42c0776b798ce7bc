#!/usr/bin/env bash
# Diagrams in the command line's exports: without a display the fences stay code blocks and
# standard error says why, once; under a virtual X server --to page and --to html inline
# the sanitised SVG (no script), Word and Rich Text get pictures, a syntax error shows above
# its source, the PDF prints them as vector pictures; a second run takes the diagrams from
# the cache without drawing; a cache folder that cannot be written does not stop them.
#
#   diagrams.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need xvfb-run xvfb
need unzip unzip
need pdftotext poppler-utils
program="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache"
export GSK_RENDERER=cairo GTK_A11Y=none NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS
cat > "$scratch/d.md" <<'MD'
# Diagrams

```mermaid
flowchart LR
  A[Start] --> B[Stop]
  click A href "javascript:alert(1)"
```

```mermaid
sequenceDiagram
  Alice->>Bob: Hello
```

```mermaid
flowchart TD
  A --> B --
```
MD
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$scratch"

# No display: code blocks, and the reason once.
for format in html page docx rtf; do
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" --to "$format" d.md -o "out.$format" 2> err || status=$?
  [ "$status" = 0 ] || fail "$format without a display: status $status"
  [ "$(grep -c 'diagrams are kept as code blocks' err)" = 1 ] || fail "$format without a display: $(cat err)"
done
grep -q 'class="language-mermaid"' out.html || fail "html without a display keeps no code block"
grep -q '<svg' out.html && fail "html without a display has a picture"

# A display: pictures.
draw() {  # format output
  xvfb-run -a "$program" --to "$1" d.md -o "$2" 2> err
}
draw page drawn.page || fail "page: status $?"
[ "$(grep -o '<svg' drawn.page | wc -l)" = 4 ] || fail "page: not two pictures of each of two diagrams"
tr -d '\n' < drawn.page | grep -oP '<svg.*?</svg>' > pictures
[ "$(wc -l < pictures)" = 4 ] || fail "page: pictures not found whole"
grep -qi '<script\|javascript:\|<foreignObject\|<image\| on[a-z]*=' pictures && fail "page: a picture with something that runs or loads"
grep -q 'class="diagram-error">Parse error on line' drawn.page || fail "page: no parse error above the source"
grep -q 'diagrams are kept' err && fail "page with a display: $(cat err)"
# The cache has them now: no display needed any more.
env -u DISPLAY "$program" --to html d.md -o cached.html 2> err || fail "html from the cache: status $?"
[ "$(grep -o '<svg' cached.html | wc -l)" = 2 ] || fail "html from the cache: not one light picture of each"
[ -s err ] && fail "html from the cache said: $(cat err)"
env -u DISPLAY "$program" --to docx d.md -o d.docx 2> err || fail "docx: status $?"
[ "$(unzip -l d.docx | grep -c 'word/media/image')" = 2 ] || fail "docx: not two pictures"
env -u DISPLAY "$program" --to rtf d.md -o d.rtf 2> err || fail "rtf: status $?"
[ "$(grep -o 'pngblip' d.rtf | wc -l)" = 2 ] || fail "rtf: not two pictures"

# The PDF prints the drawn diagrams as vector pictures: their text is text.
xvfb-run -a "$program" --to pdf d.md -o d.pdf 2> err || fail "pdf: status $?"
pdftotext d.pdf - | grep -q 'Alice' || fail "pdf: no diagram text"
pdftotext d.pdf - | grep -q 'sequenceDiagram' && fail "pdf: a drawn diagram printed as code"

# A cache folder that cannot be written (a file stands where it would be: root may write
# anywhere else): the run draws the diagrams all the same and leaves nothing behind.
touch not-a-folder
mkdir -p tmp
unwritable() {  # format output
  XDG_CACHE_HOME="$scratch/not-a-folder" xvfb-run -a env TMPDIR="$scratch/tmp" "$program" --to "$1" d.md -o "$2" 2> err
}
unwritable html uncached.html || fail "html, cache not writable: status $?"
[ "$(grep -o '<svg' uncached.html | wc -l)" = 2 ] || fail "html, cache not writable: not one picture of each"
unwritable page uncached.page || fail "page, cache not writable: status $?"
[ "$(grep -o '<svg' uncached.page | wc -l)" = 4 ] || fail "page, cache not writable: not two pictures of each"
unwritable docx uncached.docx || fail "docx, cache not writable: status $?"
[ "$(unzip -l uncached.docx | grep -c 'word/media/image')" = 2 ] || fail "docx, cache not writable: not two pictures"
unwritable rtf uncached.rtf || fail "rtf, cache not writable: status $?"
[ "$(grep -o 'pngblip' uncached.rtf | wc -l)" = 2 ] || fail "rtf, cache not writable: not two pictures"
grep -q 'diagrams are kept' err && fail "rtf, cache not writable: $(cat err)"
[ -z "$(ls -A tmp)" ] || fail "cache not writable: left behind in the temporary folder: $(ls -A tmp)"
# Nor a temporary folder: code blocks, and the reason once.
XDG_CACHE_HOME="$scratch/not-a-folder" xvfb-run -a env TMPDIR="$scratch/not-a-folder" \
  "$program" --to docx d.md -o none.docx 2> err || fail "docx, no folder at all: status $?"
[ "$(grep -c 'diagrams are kept as code blocks: the diagram cache folder cannot be written' err)" = 1 ] ||
  fail "docx, no folder at all: $(cat err)"
[ "$(unzip -l none.docx | grep -c 'word/media/image')" = 0 ] || fail "docx, no folder at all: pictures"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "diagrams in exports: all passed"
