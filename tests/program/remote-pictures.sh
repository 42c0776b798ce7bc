#!/usr/bin/env bash
# --remote-pictures and the Remote Pictures setting in the command line's exports, against a
# local server that counts every request: --to docx and --to pdf fetch the document's remote
# pictures with load, and ask nothing with never; without the option they follow the
# settings file (Ask: only in a folder allowed); --to rtf never asks; a wrong value is refused.
#
#   remote-pictures.sh PROGRAM PICTURE
set -euo pipefail
source "$(dirname "$0")/../outside-programs.sh"
need xvfb-run xvfb
need python3 python3
program="$1"
picture="$2"
scratch="$(mktemp -d)"
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The server: every request is a line in the log; each answer is the picture.
cat > "$scratch/server.py" <<'PY'
import http.server, sys
picture = open(sys.argv[1], "rb").read()
log = open(sys.argv[2], "a", buffering=1)
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        log.write(self.path + "\n")
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Content-Length", str(len(picture)))
        self.end_headers()
        self.wfile.write(picture)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
open(sys.argv[3], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
: > "$scratch/requests"
python3 "$scratch/server.py" "$picture" "$scratch/requests" "$scratch/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$scratch/port" ] && break; sleep 0.1; done
port="$(cat "$scratch/port")"
[ -n "$port" ] || fail "the server did not start"
export WREN_TEST_LOOPBACK_PORT="$port"

mkdir -p "$scratch/docs/below" "$scratch/config/wrenfold-markdown"
printf '# Remote\n\n![remote](http://127.0.0.1:%s/remote.png)\n' "$port" > "$scratch/docs/below/remote.md"
export XDG_CONFIG_HOME="$scratch/config"
settings="$scratch/config/wrenfold-markdown/settings.ini"
export GSK_RENDERER=cairo GTK_A11Y=none NO_AT_BRIDGE=1
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
unset DBUS_SESSION_BUS_ADDRESS

requests() { wc -l < "$scratch/requests"; }
# export FORMAT EXPECTED-REQUESTS(0 or some) OPTIONS...
check() {
  local format="$1" expected="$2"; shift 2
  : > "$scratch/requests"
  local run=("$program")
  [ "$format" = pdf ] && run=(xvfb-run -a "$program")
  "${run[@]}" --to "$format" "$@" "$scratch/docs/below/remote.md" -o "$scratch/out.$format" \
    || fail "--to $format $* failed"
  local asked; asked="$(requests)"
  if [ "$expected" = 0 ]; then
    [ "$asked" -eq 0 ] || fail "--to $format $* (settings: $(tr '\n' ' ' < "$settings" 2>/dev/null)) made $asked requests"
  else
    [ "$asked" -gt 0 ] || fail "--to $format $* fetched nothing"
  fi
}

rm -f "$settings"
check docx some
check docx some --remote-pictures=load
check docx 0 --remote-pictures=never
check pdf some --remote-pictures=load
check pdf 0 --remote-pictures=never
check rtf 0 --remote-pictures=load

printf '[Reader]\nRemotePictures=never\n' > "$settings"
check docx 0
check pdf 0
check docx some --remote-pictures=load

printf '[Reader]\nRemotePictures=ask\n' > "$settings"
check docx 0
check pdf 0
printf '[Reader]\nRemotePictures=ask\nRemotePictureFolders=%s;\n' "$scratch/docs" > "$settings"
check docx some
check pdf some
check docx 0 --remote-pictures=never

if "$program" --to docx --remote-pictures=sometimes "$scratch/docs/below/remote.md" -o "$scratch/x.docx" 2> "$scratch/err"; then
  fail "a wrong --remote-pictures value was taken"
fi
grep -q "load or never" "$scratch/err" || fail "no message for a wrong value: $(cat "$scratch/err")"
"$program" --help | grep -q -- "--remote-pictures=load|never" || fail "--help does not name --remote-pictures"
echo "remote pictures in the command line's exports: ok"
