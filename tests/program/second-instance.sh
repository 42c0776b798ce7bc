#!/usr/bin/env bash
# One reader for the user: with a reader running (on a private session bus, under a
# virtual X server), a second start with another file hands it over and returns, and the
# first reader shows that file in a window of its own; a file named after -- that starts
# with - is opened too, and a start with only a missing file exits with status 2.
#
#   second-instance.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need dbus-run-session dbus-daemon
need xvfb-run xvfb
need xdotool xdotool
program="$1"
if [ "${WREN_INSIDE_SESSION:-}" != 1 ]; then
  export WREN_INSIDE_SESSION=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi
scratch="$(mktemp -d)"
first=""
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/config" "$scratch/data"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export GSK_RENDERER=cairo GTK_A11Y=none NO_AT_BRIDGE=1
printf '# First\n' > "$scratch/First.md"
printf '# Second\n' > "$scratch/Second.md"
printf '# Dash\n' > "$scratch/-dash.md"
fail() { echo "FAIL: $*"; exit 1; }

WREN_REPORT_STARTUP=1 "$program" "$scratch/First.md" > "$scratch/first.log" 2>&1 &
first=$!
for _ in $(seq 100); do
  grep -q '^startup: pageLoaded' "$scratch/first.log" && break
  sleep 0.1
done
grep -q '^startup: pageLoaded' "$scratch/first.log" || fail "the first reader never showed its page"

start=$(date +%s%N)
timeout 10 "$program" "$scratch/Second.md" > "$scratch/second.log" 2>&1 || fail "the second start failed: $(cat "$scratch/second.log")"
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
# How fast the hand-over is belongs to a benchmark; here the second start only has to
# return (within the timeout above) rather than stay and show a window of its own.
echo "the second start returned after $elapsed_ms ms"

# A window is titled with the document's name and its folder.
for _ in $(seq 50); do
  xdotool search --name '^Second\.md — ' >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --name '^Second\.md — ' >/dev/null 2>&1 || fail "the first reader shows no window for Second.md"
kill -0 "$first" 2>/dev/null || fail "the first reader is gone"
echo "the first reader opened Second.md"

(cd "$scratch" && timeout 10 "$program" -- -dash.md) > "$scratch/dash.log" 2>&1 ||
  fail "the start with -- -dash.md failed: $(cat "$scratch/dash.log")"
for _ in $(seq 50); do
  xdotool search --name '^-dash\.md — ' >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --name '^-dash\.md — ' >/dev/null 2>&1 || fail "the first reader shows no window for -dash.md"
echo "the first reader opened -dash.md"

status=0
timeout 10 "$program" "$scratch/missing.md" > "$scratch/missing.log" 2>&1 || status=$?
[ "$status" = 2 ] || fail "a second start with a missing file exited with $status"
kill -0 "$first" 2>/dev/null || fail "the first reader is gone"
echo "a second start with a missing file exits with status 2"
