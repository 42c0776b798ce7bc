#!/usr/bin/env python3
"""From process start to the first text on screen, and memory once the page has loaded.

Documents of the given sizes are made by repeating the benchmark corpus (bench/make-corpus.sh)
and cutting it at a line. For each, in turn and in one run, the reader opens it in a scratch
home (WREN_REPORT_STARTUP=1 prints when the first text was on screen and when the page had
loaded), then a bare WebKitGTK program (bench/app/bare_webkit_load.c) loads the page the
reader renders. Once the reader's page has loaded and a second has passed, the proportional
memory (Pss) of the reader and of every process it started (WebKit's web and network
processes) is summed, and the reader is ended. Each run is printed, then the medians.

    xvfb-run -a -s "-screen 0 1440x900x24" bench/app/first-screen.py [BUILD_DIR] [RUNS] [SIZE_KB...]

WREN_BARE_WEBKIT names another bare program, or "none" to leave it out (its page of 100 MB
takes minutes). A reader that prints no first-text line (older builds) counts its page loaded as the first text.
"""
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def make_document(path, corpus, kilobytes):
    limit = kilobytes * 1024
    with open(corpus, "rb") as f:
        text = f.read()
    out = bytearray()
    while len(out) < limit:
        out += text[: limit - len(out)]
    end = out.rfind(b"\n")
    with open(path, "wb") as f:
        f.write(out[: end + 1] if end > 0 else out)


def scratch_environment(scratch):
    """The reader's environment with a home of its own under `scratch`: its settings, data,
    runtime and state (places remembered) never touch the user's."""
    env = dict(os.environ)
    for name in ("config", "data", "runtime", "state"):
        os.makedirs(os.path.join(scratch, name), mode=0o700)
    env.update(XDG_CONFIG_HOME=f"{scratch}/config", XDG_DATA_HOME=f"{scratch}/data",
               XDG_RUNTIME_DIR=f"{scratch}/runtime", XDG_STATE_HOME=f"{scratch}/state",
               GSK_RENDERER=env.get("GSK_RENDERER", "cairo"), GTK_A11Y="none", NO_AT_BRIDGE="1",
               WREN_REPORT_STARTUP="1")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return env


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def pss_megabytes(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


def run_reader(program, document, env):
    reader = subprocess.Popen([program, document], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                              start_new_session=True)
    first_text = loaded = None
    output = b""
    # The page may load before its first text is painted: both are waited for, the first
    # text a few seconds at most (older builds never tell it).
    deadline = time.monotonic() + 180
    try:
        while time.monotonic() < deadline and (loaded is None or first_text is None):
            ready, _, _ = select.select([reader.stdout], [], [], 0.1)
            if ready:
                chunk = os.read(reader.stdout.fileno(), 65536)
                if not chunk:
                    break
                output += chunk
            text = output.decode(errors="replace")
            match = re.search(r"startup: firstText ([0-9.]+) ms", text)
            if match:
                first_text = float(match.group(1))
            match = re.search(r"startup: pageLoaded ([0-9.]+) ms", text)
            if match and loaded is None:
                loaded = float(match.group(1))
                deadline = min(deadline, time.monotonic() + 5)
        time.sleep(1)
        memory = pss_megabytes(descendants(reader.pid))
    finally:
        os.killpg(reader.pid, signal.SIGTERM)
        reader.wait()
    return (first_text if first_text is not None else loaded), loaded, memory


def run_bare(bare, page, folder):
    out = subprocess.run([bare, page, "file://" + folder + "/"], capture_output=True, text=True, timeout=300).stdout
    match = re.search(r"bare: pageLoaded ([0-9.]+) ms", out)
    return float(match.group(1)) if match else None


def main():
    build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/release")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    sizes = [int(s) for s in sys.argv[3:]] or [2, 10240, 102400]
    program = os.path.join(build, "app/wrenfold-markdown")
    bare = os.environ.get("WREN_BARE_WEBKIT", os.path.join(build, "bench/app/bare_webkit_load"))
    corpus = os.path.join(ROOT, "build/corpus.md")
    skip_bare = bare == "none"
    for needed in (program, corpus) + (() if skip_bare else (bare,)):
        if not os.path.exists(needed):
            sys.exit(f"missing {needed}: build it (bench/make-corpus.sh for the corpus)")
    scratch = tempfile.mkdtemp()
    try:
        env = scratch_environment(scratch)
        for kb in sizes:
            document = os.path.join(scratch, f"Document of {kb} KB.md")
            page = os.path.join(scratch, f"page-{kb}.html")
            make_document(document, corpus, kb)
            with open(page, "w") as f:
                subprocess.run([program, "--to", "page", document], stdout=f, env=env, check=True)
            print(f"document: {os.path.getsize(document)} bytes, page: {os.path.getsize(page)} bytes", flush=True)
            rows = []
            for _ in range(runs):
                first, loaded, memory = run_reader(program, document, env)
                time.sleep(1)
                theirs = None if skip_bare else run_bare(bare, page, scratch)
                if not skip_bare:
                    time.sleep(1)
                rows.append((first, loaded, memory, theirs))
                print(f"  reader first text {first} ms, page loaded {loaded} ms, memory {memory:.0f} MB;"
                      f" bare WebKit page loaded {theirs} ms", flush=True)

            def median(i):
                values = [r[i] for r in rows if r[i] is not None]
                return statistics.median(values) if values else float("nan")

            print(f"{kb} KB, median of {runs} runs: reader first text {median(0):.0f} ms, page loaded"
                  f" {median(1):.0f} ms, memory {median(2):.0f} MB; bare WebKit page loaded {median(3):.0f} ms",
                  flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
