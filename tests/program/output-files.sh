#!/usr/bin/env bash
# What -o names, for every writer of the command line (html, page, docx, rtf and pdf under a
# virtual X server): a symbolic link is written through and stays a link, a private file
# stays private, a named pipe and a device are written as streams, - is standard output, a
# folder or a missing folder is refused with a message, a relative name is the current
# folder's; nothing is ever left behind.
#
#   output-files.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need xvfb-run xvfb
program="$1"
if [ "${WREN_UNDER_XVFB:-}" != 1 ]; then
  export WREN_UNDER_XVFB=1
  exec xvfb-run -a "$0" "$@"
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export GSK_RENDERER=cairo GTK_A11Y=none NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS
printf '# Output Sample\n\nSome text.\n' > "$scratch/sample.md"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# How each format's file begins.
declare -A magic=([html]='<h1' [page]='<!DOCTYPE html>' [docx]='PK' [rtf]='{\rtf1' [pdf]='%PDF-')
starts_as() {  # file format
  [ "$(head -c "${#magic[$2]}" "$1")" = "${magic[$2]}" ]
}
mode_of() { stat -c %a "$1"; }

# One run: the case's folder is the current one; the program's status, standard output
# and standard error are kept beside it.
run() {  # format destination
  local status=0
  "$program" --to "$1" "$scratch/sample.md" -o "$2" > ../stdout 2> ../stderr || status=$?
  echo "$status"
}

for format in html page docx rtf pdf; do
  for case in symlink private fifo device stdout folder relative missing-folder; do
    dir="$scratch/$format-$case/here"
    mkdir -p "$dir" && cd "$dir"
    what="--to $format -o ($case)"
    case "$case" in
      symlink)
        mkdir ../elsewhere && printf old > ../elsewhere/target && chmod 600 ../elsewhere/target
        ln -s ../elsewhere/target link
        status=$(run "$format" link)
        [ "$status" = 0 ] || fail "$what exited with $status: $(cat ../stderr)"
        [ -L link ] || fail "$what replaced the link"
        starts_as ../elsewhere/target "$format" || fail "$what did not write the link's target"
        [ "$(mode_of ../elsewhere/target)" = 600 ] || fail "$what changed the target's mode to $(mode_of ../elsewhere/target)"
        ;;
      private)
        printf old > private.out && chmod 600 private.out
        status=$(run "$format" private.out)
        [ "$status" = 0 ] || fail "$what exited with $status: $(cat ../stderr)"
        starts_as private.out "$format" || fail "$what did not write the file"
        [ "$(mode_of private.out)" = 600 ] || fail "$what made a private file $(mode_of private.out)"
        ;;
      fifo)
        mkfifo pipe
        cat pipe > ../received &
        reader=$!
        status=$(timeout 120 "$program" --to "$format" "$scratch/sample.md" -o pipe 2> ../stderr > /dev/null; echo $?)
        # A writer that never opened the pipe leaves the reader waiting: end it.
        for _ in $(seq 50); do kill -0 "$reader" 2>/dev/null || break; sleep 0.1; done
        kill "$reader" 2>/dev/null || true
        wait "$reader" 2>/dev/null || true
        [ "$status" = 0 ] || fail "$what exited with $status: $(cat ../stderr)"
        [ -p pipe ] || fail "$what replaced the named pipe"
        starts_as ../received "$format" || fail "$what sent no $format through the pipe"
        ;;
      device)
        # As root, a null device of its own: a writer that replaces it harms nothing.
        null=/dev/null
        if [ "$(id -u)" = 0 ]; then null="$PWD/null" && mknod -m 666 "$null" c 1 3; fi
        status=$(run "$format" "$null")
        [ "$status" = 0 ] || fail "$what exited with $status: $(cat ../stderr)"
        [ -c "$null" ] || fail "$what replaced the device"
        ;;
      stdout)
        status=$(run "$format" -)
        [ "$status" = 0 ] || fail "$what exited with $status: $(cat ../stderr)"
        starts_as ../stdout "$format" || fail "$what wrote no $format to standard output"
        [ ! -e ./- ] || fail "$what wrote a file named -"
        ;;
      folder)
        mkdir folder.out
        status=$(run "$format" folder.out)
        [ "$status" = 1 ] || fail "$what exited with $status"
        grep -q 'It is a folder' ../stderr || fail "$what said: $(cat ../stderr)"
        [ -d folder.out ] && [ -z "$(ls -A folder.out)" ] || fail "$what changed the folder"
        ;;
      relative)
        status=$(run "$format" "relative.$format")
        [ "$status" = 0 ] || fail "$what exited with $status: $(cat ../stderr)"
        starts_as "relative.$format" "$format" || fail "$what did not write ./relative.$format"
        ;;
      missing-folder)
        status=$(run "$format" "missing/out.$format")
        [ "$status" = 1 ] || fail "$what exited with $status"
        grep -q 'does not exist' ../stderr || fail "$what said: $(cat ../stderr)"
        ;;
    esac
    # Nothing behind: no temporary file, no stray output.pdf.
    left="$(find "$scratch/$format-$case" -name '.*' -o -name 'output.pdf' | grep -v '/\.$' || true)"
    [ -z "$left" ] || fail "$what left $left"
    cd "$scratch"
  done
done
[ ! -e "$scratch/output.pdf" ] || fail "a stray output.pdf was left"
[ "$failures" = 0 ] || exit 1
echo "output files: 8 kinds of destination for each of html, page, docx, rtf and pdf"
