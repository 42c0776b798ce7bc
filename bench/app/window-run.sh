# Sourced by the benchmarks that time the reader's window: a scratch home of its own (no
# settings, recent files or session bus of the user's), the reader reporting its start-up
# and quitting once the page has loaded, and a median helper.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config/wrenfold-markdown" "$scratch/data" "$scratch/runtime" "$scratch/state"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_STATE_HOME="$scratch/state"
export GSK_RENDERER="${GSK_RENDERER:-cairo}" GTK_A11Y=none NO_AT_BRIDGE=1 WREN_REPORT_STARTUP=quit
unset DBUS_SESSION_BUS_ADDRESS

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
