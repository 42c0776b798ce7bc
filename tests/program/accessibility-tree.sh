#!/usr/bin/env bash
# The reader's window read over AT-SPI, as a screen reader reads it: the program on a private
# session bus (whose accessibility bus is started on demand) under a virtual X server, a
# document open with its main menu, Preferences, and the message that another file could not
# be opened. Prints the tree; fails when a button or menu item has no name, or when the
# window is not named after the document.
#
#   accessibility-tree.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need xvfb-run xvfb
need dbus-run-session dbus-daemon
need xdotool xdotool
need /usr/libexec/at-spi-bus-launcher at-spi2-core
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' 2>/dev/null || {
  echo "FAIL: Python's AT-SPI bindings are missing: install the Debian packages python3-gi gir1.2-atspi-2.0" \
       "(scripts/install-deps.sh names them)" >&2
  exit 1
}
program="$1"
reader="$(cd "$(dirname "$0")" && pwd)/accessibility-tree.py"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
printf '# Read Aloud\n\nA page to read.\n\n## Second Part\n\nMore of it.\n' > "$scratch/Spoken.md"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export GSK_RENDERER=cairo
unset GTK_A11Y NO_AT_BRIDGE DBUS_SESSION_BUS_ADDRESS
# The reader is ended by its process id once the tree is read.
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  "$1" "$2" "$2.missing.md" >/dev/null 2>&1 &
  shown=$!
  status=0
  /usr/bin/python3 "$3" Spoken.md --menu || status=$?
  kill "$shown" 2>/dev/null || true
  wait "$shown" 2>/dev/null || true
  exit "$status"' accessibility "$program" "$scratch/Spoken.md" "$reader"
