#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan) and runs each for a while.
# Usage: tests/fuzz/run.sh [SECONDS] [TARGET...]   (default 300 seconds, every target)
# Targets: parse_render (the engine), docx (the Word export), rtf (the Rich Text export and
# the RTF reader), decode_text (file decoding), math (LaTeX formulas to MathML, Office Math
# and linear text), local_files (which local files a page may read), pdf (the PDF finishing
# step, on malformed printed PDFs), picture_size (picture headers against what gdk-pixbuf
# decodes), svg_sanitizer (drawn diagrams made safe for the page).
# Each keeps its corpus in build/fuzz-corpus/<target>/; crashes land in
# tests/fuzz/regressions/<target>/, where the unit tests replay them.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-300}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(parse_render docx rtf decode_text math local_files pdf picture_size svg_sanitizer)
for target in "${targets[@]}"; do
  [ -f "$root/tests/fuzz/fuzz_$target.cpp" ] || { echo "no fuzz target '$target'" >&2; exit 2; }
done

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWREN_FUZZ=ON -DWREN_SANITIZE=ON -DWREN_GUI=OFF -DWREN_BENCH=OFF >/dev/null
ninja -C "$build" "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
  corpus="$root/build/fuzz-corpus/$target"
  crashes="$root/tests/fuzz/regressions/$target"
  mkdir -p "$corpus" "$crashes"  # libFuzzer needs the artifact folder
  cp -n "$crashes"/* "$corpus/" 2>/dev/null || true
  extra=()
  case "$target" in
    decode_text | local_files) ;;
    pdf) cp -n "$root/tests/fuzz/seeds/pdf/"* "$corpus/" ;;  # small PDFs printed as WebKit prints
    picture_size)
      # The pictures the project ships start the corpus; an allocation past the pixel
      # budget's bitmap (256 MB) means a header was believed that should not have been.
      cp -n "$root"/resources/*.png "$root"/resources/*.svg "$corpus/" 2>/dev/null || true
      extra=(-malloc_limit_mb=400) ;;
    *)
      # The welcome document touches most of the syntax: a head start for the Markdown targets.
      cp -n "$root/resources/Welcome to Wrenfold Markdown.md" "$corpus/welcome.md" ;;
  esac
  echo "== fuzz_$target for ${seconds}s"
  # A crash ends only this target's run; the others still get theirs.
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=5 "${extra[@]}" \
    -artifact_prefix="$crashes/" "$corpus" || status=1
done
exit $status
