#!/usr/bin/env bash
# The program's scripted runs under a virtual X server, as a harness runs them:
# - the UI self-test, whose report must read "OK" and then an "ok" line for every check;
# - the same with a file where the cache folder should be;
# - the same with one step stuck and a short time limit, whose report must end with the
#   failed "finished within two minutes" check;
# - the screenshot run, which must write its seven files and the pictures of the main menu,
#   Preferences and Keyboard Shortcuts.
#
#   scripted-runs.sh PROGRAM [REPORT_COPY]   (the passing run's report is also copied there)
set -euo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need xvfb-run xvfb
program="$1"
copy="${2:-}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export GSK_RENDERER=cairo GTK_A11Y=none NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS WREN_UI_SELF_TEST_STALL WREN_UI_SELF_TEST_LIMIT_MS
checks=21  # one line for each step of the run but the one that writes the sample files
fail() { echo "FAIL: $*"; exit 1; }

run() {  # folder, then environment assignments
  local folder="$scratch/$1"; shift
  mkdir -p "$folder"
  env "$@" timeout 180 xvfb-run -a -s "-screen 0 1280x900x24" "$program" \
    --ui-self-test "$folder" --smoke-marker "$folder/report.txt" >/dev/null 2>&1 || true
  [ -f "$folder/report.txt" ] || fail "no report in $folder"
  cat "$folder/report.txt"
}

report="$(run passing)"
echo "$report"
[ -z "$copy" ] || printf '%s\n' "$report" > "$copy"
[ "$(head -n 1 <<<"$report")" = OK ] || fail "the UI self-test did not pass"
[ "$(tail -n +2 <<<"$report" | grep -c '^ok   ')" -eq "$checks" ] || fail "the report does not hold $checks ok lines"
[ "$(wc -l <<<"$report")" -eq $((checks + 1)) ] || fail "the report has other lines"

# A file where the cache folder should be: WebKit could not start its processes there, so
# the run keeps its caches elsewhere and leaves nothing behind.
touch "$scratch/not-a-folder"
mkdir -p "$scratch/tmp"
report="$(run no-cache-folder XDG_CACHE_HOME="$scratch/not-a-folder" TMPDIR="$scratch/tmp")"
[ "$(head -n 1 <<<"$report")" = OK ] || fail "with a file for the cache folder the UI self-test did not pass: $report"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "with a file for the cache folder the run left $(ls -A "$scratch/tmp")"
echo "a file for the cache folder: OK"

report="$(run stuck WREN_UI_SELF_TEST_STALL=15 WREN_UI_SELF_TEST_LIMIT_MS=5000)"
[[ "$(head -n 1 <<<"$report")" == "FAILED ("* ]] || fail "a stuck run did not report FAILED: $report"
[ "$(tail -n 1 <<<"$report")" = "FAIL finished within two minutes" ] || fail "a stuck run ended with: $(tail -n 1 <<<"$report")"
echo "stuck step: $(head -n 1 <<<"$report"), ends with the time limit"

shots="$scratch/shots"
mkdir -p "$shots"
printf '# Screenshots\n\nA *sample* page.\n' > "$scratch/Shown.md"
timeout 180 xvfb-run -a -s "-screen 0 1280x900x24" "$program" --snapshots "$shots" "$scratch/Shown.md" \
  >/dev/null 2>&1 || true
for name in 1-reader-light.png 2-view-markdown.png 3-reader-dark.png 4-about.png 5-export.pdf 6-export.docx \
            7-export.rtf 8-primary-menu.png 9-preferences.png 10-shortcuts.png; do
  [ -s "$shots/$name" ] || fail "the screenshot run did not write $name"
done
for picture in "$shots"/*.png; do
  [ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$picture is not a PNG"
done
echo "screenshot run: ten files"
