#!/usr/bin/env bash
# Runs a GUI test program under a virtual X server with a private configuration, data and
# runtime folder, so it touches nothing of the user's.
set -euo pipefail
source "$(dirname "$0")/../../outside-programs.sh"
need xvfb-run xvfb
program="$1"; shift
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime" "$scratch/cache" "$scratch/state"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state"
# The software renderer is lighter under Xvfb; no accessibility bus exists there.
export GSK_RENDERER="${GSK_RENDERER:-cairo}" GTK_A11Y="${GTK_A11Y:-none}" NO_AT_BRIDGE=1
# Never join a running instance of the reader on the user's session bus. With
# WREN_TEST_SESSION_BUS=1 the program gets a private bus of its own instead.
unset DBUS_SESSION_BUS_ADDRESS
if [ "${WREN_TEST_SESSION_BUS:-0}" = 1 ]; then
  need dbus-run-session dbus-daemon
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1440x900x24" "$program" "$@"
fi
exec xvfb-run -a -s "-screen 0 1440x900x24" "$program" "$@"
