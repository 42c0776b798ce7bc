#!/usr/bin/env bash
# Frame times while documents made from the benchmark corpus scroll from top to bottom
# (bench/app/scroll_frames.cpp), one run per size, under a virtual X server.
#
#     bench/app/scroll-frames.sh [BUILD_DIR] [STEPS] [SIZE_MB...]      (default: 600 steps, 100 MB)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
steps="${2:-600}"
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100)
corpus="$root/build/corpus.md"
[ -s "$corpus" ] || "$root/bench/make-corpus.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export GSK_RENDERER="${GSK_RENDERER:-cairo}" GTK_A11Y=none NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS
for mb in "${sizes[@]}"; do
  document="$scratch/scroll-$mb-MB.md"
  python3 - "$corpus" "$document" "$mb" <<'PY'
import sys
corpus, path, mb = sys.argv[1], sys.argv[2], int(sys.argv[3])
text = open(corpus, "rb").read()
limit = mb * 1024 * 1024
out = bytearray()
while len(out) < limit:
    out += text[: limit - len(out)]
end = out.rfind(b"\n")
open(path, "wb").write(out[: end + 1] if end > 0 else out)
PY
  printf '%s MB, %s steps: ' "$mb" "$steps"
  xvfb-run -a -s "-screen 0 1440x900x24" "$build/bench/app/scroll_frames" "$document" "$steps" || true
done
