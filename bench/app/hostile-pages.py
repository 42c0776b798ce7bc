#!/usr/bin/env python3
"""Time and peak memory of the reader (its process and WebKit's) on hostile documents.

Each case runs the reader in a scratch home under one virtual X server: opening a window
that quits once its page has loaded (WREN_REPORT_STARTUP=quit), or a headless export. A
local HTTP server serves a picture that never ends and one that never finishes. A case is
stopped at its time limit or when the processes pass the memory cap, and reported so.

    xvfb-run -a bench/app/hostile-pages.py [BUILD_DIR] [CASE...]
"""
import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MEMORY_CAP_MB = 6144


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("/endless"):
            self.send_response(200)
            self.send_header("Content-Type", "image/png")
            self.end_headers()
            chunk = b"\x7f" * 65536
            try:
                while True:
                    self.wfile.write(chunk)
            except OSError:
                return
        if self.path.startswith("/hang"):
            self.send_response(200)
            self.send_header("Content-Type", "image/png")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"\x89PNG")
            self.wfile.flush()
            time.sleep(600)
            return
        self.send_response(404)
        self.end_headers()


def write_bmp(path, width, height):
    """A 24-bit BMP of one colour: pictures the Rich Text export has to convert."""
    row = b"\x99\x66\x33" * width + b"\0" * ((4 - width * 3 % 4) % 4)
    size = 54 + len(row) * height
    header = (b"BM" + size.to_bytes(4, "little") + b"\0\0\0\0" + (54).to_bytes(4, "little") +
              (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little") +
              (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + b"\0" * 24)
    with open(path, "wb") as f:
        f.write(header)
        for _ in range(height):
            f.write(row)


def write_bilevel_png(path, width, height):
    """A one-bit PNG of zeros: a few kilobytes on disk, width x height pixels decoded."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    packer = zlib.compressobj(9)
    row = b"\0" * (1 + (width + 7) // 8)
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0))
                + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def tree_rss_kb(pid):
    parents = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    parents[int(name)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    tree, i = [pid], 0
    while i < len(tree):
        tree += [p for p, parent in parents.items() if parent == tree[i]]
        i += 1
    total = 0
    for p in tree:
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total, tree


def run(command, env, limit):
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               start_new_session=True)
    peak, outcome = 0, "done"
    while process.poll() is None:
        rss, _ = tree_rss_kb(process.pid)
        peak = max(peak, rss)
        if peak > MEMORY_CAP_MB * 1024:
            outcome = f"stopped above {MEMORY_CAP_MB} MB"
        elif time.monotonic() - started > limit:
            outcome = f"stopped after {limit} s"
        if outcome != "done":
            os.killpg(process.pid, signal.SIGKILL)
            break
        time.sleep(0.05)
    process.wait()
    seconds = time.monotonic() - started
    stderr = process.stderr.read().decode(errors="replace").strip().splitlines()
    return seconds, peak // 1024, outcome, stderr[-1] if stderr else ""


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release")
    wanted = sys.argv[2:]
    program = os.path.join(build, "app/wrenfold-markdown")
    scratch = tempfile.mkdtemp()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    web = f"http://127.0.0.1:{server.server_address[1]}"
    env = dict(os.environ, XDG_CONFIG_HOME=f"{scratch}/config", XDG_DATA_HOME=f"{scratch}/data",
               XDG_CACHE_HOME=f"{scratch}/cache", GSK_RENDERER="cairo", GTK_A11Y="none", NO_AT_BRIDGE="1",
               WREN_REPORT_STARTUP="quit", WREN_TEST_LOOPBACK_PORT=str(server.server_address[1]))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    def document(name, text):
        path = os.path.join(scratch, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    with open(os.path.join(scratch, "library.so"), "wb") as f:
        f.write(b"\x5a" * (40 << 20))
    for letter in "abc":
        write_bmp(os.path.join(scratch, f"{letter}.bmp"), 4000, 4000)
    write_bilevel_png(os.path.join(scratch, "huge.png"), 20000, 20000)
    wide = "|" + "h|" * 2000 + "\n|" + "-|" * 2000 + "\n" + "|x|\n" * 2000
    aliases = "---\nbig: &a \"" + "x" * 50000 + "\"\nlist:\n" + "  - *a\n" * 19000 + "---\n\n# Aliases\n"
    cases = {
        "wide-table": ([document("wide.md", wide)], 120),
        "aliases": ([document("aliases.md", aliases)], 120),
        "huge-picture": ([document("huge.md", "# Huge\n\n![x](huge.png)\n")], 120),
        "sixty-queries": ([document("sixty.md", "".join(f"![x](library.so?{i})\n" for i in range(60)))], 120),
        "endless-picture": ([document("endless.md", f"# Endless\n\n![x]({web}/endless.png)\n")], 120),
        "hang-pdf": (["--to", "pdf", document("hang.md", f"# Hang\n\n![x]({web}/hang.png)\n"), "-o",
                      os.path.join(scratch, "hang.pdf")], 90),
        "bmp-rtf": (["--to", "rtf", document("bmp.md", "![a](a.bmp)\n![b](b.bmp)\n![c](c.bmp)\n"), "-o",
                     os.path.join(scratch, "bmp.rtf")], 120),
    }
    try:
        for name, (arguments, limit) in cases.items():
            if wanted and name not in wanted:
                continue
            seconds, peak, outcome, last = run([program] + arguments, env, limit)
            print(f"{name:16} {seconds:7.2f} s  peak {peak:6d} MB  {outcome}  {last}", flush=True)
            time.sleep(2)  # let WebKit's processes of the last run end
    finally:
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
