#!/usr/bin/env python3
"""Memory of the reader with several windows, each showing a small document of its own.

For each count of windows the reader starts with that many documents (2 KB of the benchmark
corpus, each under its own name, so each opens a window), waits for the first page and a few
more seconds for the others, then sums the proportional memory (Pss) of the reader and of every
process it started (WebKit's web and network processes). Each run is printed, then the median
of each count and what each window beyond the previous count cost.

    xvfb-run -a -s "-screen 0 1440x900x24" bench/app/windows-memory.py [BUILD_DIR] [RUNS] [WINDOWS...]

The default counts are 1 5 9 10: the last two give the cost of the tenth window.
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
first_screen = __import__("first-screen")

ROOT = first_screen.ROOT


def process_names(pids):
    names = []
    for p in pids:
        try:
            with open(f"/proc/{p}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return names


def run_reader(program, documents, env):
    reader = subprocess.Popen([program, *documents], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                              start_new_session=True)
    output = b""
    deadline = time.monotonic() + 120
    try:
        while time.monotonic() < deadline and not re.search(rb"startup: pageLoaded", output):
            ready, _, _ = select.select([reader.stdout], [], [], 0.1)
            if ready:
                chunk = os.read(reader.stdout.fileno(), 65536)
                if not chunk:
                    break
                output += chunk
        # The other windows load their pages after the first.
        time.sleep(3 + 0.5 * len(documents))
        pids = first_screen.descendants(reader.pid)
        memory = first_screen.pss_megabytes(pids)
        web = sum(1 for name in process_names(pids) if name.startswith("WebKitWebProces"))
    finally:
        os.killpg(reader.pid, signal.SIGTERM)
        reader.wait()
    return memory, web


def main():
    build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/release")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    counts = [int(s) for s in sys.argv[3:]] or [1, 5, 9, 10]
    program = os.path.join(build, "app/wrenfold-markdown")
    corpus = os.path.join(ROOT, "build/corpus.md")
    for needed in (program, corpus):
        if not os.path.exists(needed):
            sys.exit(f"missing {needed}: build it (bench/make-corpus.sh for the corpus)")
    scratch = tempfile.mkdtemp()
    try:
        env = first_screen.scratch_environment(scratch)
        documents = []
        for n in range(max(counts)):
            documents.append(os.path.join(scratch, f"Document {n + 1}.md"))
            first_screen.make_document(documents[-1], corpus, 2)
        medians = {}
        for count in counts:
            rows = []
            for _ in range(runs):
                memory, web = run_reader(program, documents[:count], env)
                rows.append(memory)
                print(f"  {count} windows: memory {memory:.0f} MB, web processes {web}", flush=True)
                time.sleep(1)
            medians[count] = statistics.median(rows)
            print(f"{count} windows, median of {runs} runs: memory {medians[count]:.0f} MB", flush=True)
        for before, after in zip(counts, counts[1:]):
            each = (medians[after] - medians[before]) / (after - before)
            which = f"window {after}" if after == before + 1 else f"windows {before + 1} to {after}"
            print(f"{which}: {each:.0f} MB each", flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
