#!/usr/bin/env bash
# The command line's grammar, one row a case: unknown options print the usage to standard
# error and exit 2 without a window; -o works for html and page too and "-" is standard
# output; "--" makes a name that starts with "-" a file's; /dev/zero stops at the limit
# without holding the data twice.
#
#   command-line.sh PROGRAM [PEAK]   (PEAK=0: no memory figure, as under the sanitizers)
set -uo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need /usr/bin/time time
program="$1"
check_peak="${2:-1}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
printf '# Dash\n' > ./-dash.md
printf '# Plain\n' > plain.md
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# status | standard output holds (grep -E, or "empty") | standard error holds | arguments...
cases=(
  "2|empty|^Usage: wrenfold-markdown|--foo"
  "2|empty|unknown option \"-v\"|-v"
  "2|empty|unknown option \"-\"|-"
  "2|empty|--snapshots needs a value|--snapshots"
  "2|empty|^Usage: wrenfold-markdown|plain.md --foo"
  "2|empty|unexpected argument \"--foo\"|--to html plain.md --foo"
  "0|^<h1 id=\"dash\">Dash</h1>$|empty|--to html -- -dash.md"
  "0|^<h1 id=\"plain\">Plain</h1>$|empty|--to html plain.md -o -"
  "0|empty|empty|--to html plain.md -o k.html"
  "0|empty|empty|--to page plain.md -o k-page.html"
  "0|^PK|empty|--to docx plain.md -o -"
  "0|^\{.rtf1|empty|--to rtf plain.md -o -"
  "1|empty|cannot write \"missing/k.html\": The folder .missing. does not exist|--to html plain.md -o missing/k.html"
)
for row in "${cases[@]}"; do
  IFS='|' read -r expected out err args <<<"$row"
  read -ra argv <<<"$args"
  # Without a display: nothing here may need a window.
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" "${argv[@]}" > stdout 2> stderr || status=$?
  [ "$status" = "$expected" ] || fail "$args: exit status $status, not $expected ($(head -c 300 stderr))"
  for stream in stdout stderr; do
    [ "$stream" = stdout ] && want="$out" || want="$err"
    if [ "$want" = empty ]; then
      [ ! -s "$stream" ] || fail "$args: wrote to $stream: $(head -c 200 "$stream")"
    else
      grep -qE -- "$want" "$stream" || fail "$args: $stream lacks $want: $(head -c 300 "$stream")"
    fi
  done
done
grep -qx '<h1 id="plain">Plain</h1>' k.html || fail "--to html -o k.html wrote: $(cat k.html 2>&1)"
grep -q '<title>plain.md</title>' k-page.html || fail "--to page -o k-page.html wrote: $(head -c 200 k-page.html 2>&1)"
[ ! -e ./- ] || fail "-o - wrote a file named -"

# /dev/zero: refused at the limit (1 GiB), holding it about once (the guard is generous).
status=0
/usr/bin/time -f '%M' -o peak "$program" --to html /dev/zero > /dev/null 2> stderr || status=$?
[ "$status" = 2 ] || fail "--to html /dev/zero exited with $status"
grep -q 'larger than the limit' stderr || fail "--to html /dev/zero said: $(cat stderr)"
peak_kb="$(tail -1 peak)"
if [ "$check_peak" = 1 ]; then
  [ "$peak_kb" -lt $((1536 * 1024)) ] || fail "--to html /dev/zero peaked at $((peak_kb / 1024)) MB"
fi
echo "/dev/zero refused at a peak of $((peak_kb / 1024)) MB"

[ "$failures" = 0 ] || exit 1
echo "command line: ${#cases[@]} cases"
