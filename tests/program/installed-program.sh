#!/usr/bin/env bash
# Installs the build into a scratch prefix and uses the installed program from there: it
# converts headlessly, passes its self-test (which loads the installed export module), and
# opens a window on a document (the installed window module) under a virtual X server.
#
#   installed-program.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need xvfb-run xvfb
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
program="$prefix/bin/wrenfold-markdown"
printf '# Installed\n\nIt *works*.\n' > "$scratch/doc.md"

html="$("$program" --to html "$scratch/doc.md")"
[ "$html" = $'<h1 id="installed">Installed</h1>\n<p>It <em>works</em>.</p>' ] ||
  { echo "FAIL: --to html gave: $html"; exit 1; }
"$program" --self-test | grep -q "cases passed" || { echo "FAIL: self-test of the installed program"; exit 1; }
[ -f "$prefix/share/wrenfold-markdown/Welcome to Wrenfold Markdown.md" ] ||
  { echo "FAIL: the welcome document is not installed"; exit 1; }

mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export GSK_RENDERER=cairo GTK_A11Y=none NO_AT_BRIDGE=1 WREN_REPORT_STARTUP=quit
unset DBUS_SESSION_BUS_ADDRESS WREN_RESOURCE_DIR
report="$(timeout 60 xvfb-run -a -s "-screen 0 1280x800x24" "$program" "$scratch/doc.md" 2>&1)" || true
grep -q "^startup: pageLoaded" <<<"$report" || { echo "FAIL: no window opened: $report"; exit 1; }
echo "installed program: converts, passes its self-test, opens a window"
